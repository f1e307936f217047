#include "instance/instance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "instance/spectrum_analyser.h"

namespace corvalune {

Instance::Instance(Host& h) : host(h) {
    // The members took their starting values in their declarations. A folder
    // that cannot be made now is made again by the calls that need it, so a
    // failure here must not stop the instance from coming up.
    std::error_code ec;
    std::filesystem::create_directories(wavetablesFolder(), ec);
    ec.clear();
    std::filesystem::create_directories(samplesFolder(), ec);
}

Instance::~Instance() {
    // First, so that a file panel completing later does nothing; the members
    // then go in reverse order, the engine last.
    *alive = false;
}

void Instance::prepare(double sampleRate, int32_t /*blockSize*/) {
    synth.prepare(sampleRate);
    // The engine keeps its state for a rate no device can have; the oscilloscope
    // step stays with it.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate)) return;
    // About 12000 oscilloscope frames a second whatever the rate.
    const double ratio = std::min(sampleRate / 12000.0, static_cast<double>(INT32_MAX));
    scopeDecimation = static_cast<int32_t>(std::max(1L, std::lround(ratio)));
}

bool Instance::aboutBox() {
    if (!pageLive) return false;
    event("about", "true");
    return true;
}

std::string Instance::wavetablesFolder() const { return host.dataFolder() + "/Wavetables"; }

std::string Instance::samplesFolder() const { return host.dataFolder() + "/Samples"; }

}  // namespace corvalune
