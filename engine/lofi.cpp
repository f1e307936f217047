/*
 * Records the sample rate that prepare receives for the lo-fi stages.
 */
#include "engine/lofi.h"

namespace corvalune {

void Lofi::prepare(float rate) { sampleRate = rate; }

void Lofi::tick() {}

void Lofi::processStages(int, float&, float&) {}

}  // namespace corvalune
