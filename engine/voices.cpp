/*
 * Apart from setSustain, which records the pedal, the key and voice calls here change nothing. The
 * read-outs report no sounding voices, no active notes, no playheads and chord settings of -1.
 */
#include "engine/synth.h"

// Keys, voices and the read-outs the engine instance takes after each block.

namespace corvalune {

void Synth::noteOn(int, float) {}

void Synth::noteOff(int) {}

void Synth::setSustain(bool down) { sustain = down; }

void Synth::allNotesOff() {}

void Synth::playKey(int, bool) {}

void Synth::startVoice(int, int) {}

void Synth::stopKey(int) {}

void Synth::releaseVoice(Voice&) {}

void Synth::releaseLatched() {}

int Synth::chordSettings() const { return -1; }

int Synth::soundingVoices() const { return 0; }

void Synth::activeNotes(unsigned long long& low, unsigned long long& high) const {
    low = 0;
    high = 0;
}

int Synth::playheads(int, float*, int) const { return 0; }

bool Synth::isNoteSounding(int) const { return false; }

}  // namespace corvalune
