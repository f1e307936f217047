/*
 * Picks the RtAudio and RtMidi back ends the host plays through, names them for the preferences,
 * and closes MIDI outputs before they are destroyed. Audio is probed by opening each compiled API
 * and counting its devices. The two-argument ChooseAudioApi takes that count as a function, so the
 * choice can run on any list and counts; the plain one supplies RtAudio's real list and devicesOf.
 * JackServerRunning reuses the same probe, and its answer is meant for ChooseMidiApi.
 */
#include "app/sound_system.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>

namespace iplug {

namespace {

// A throwaway RtAudio is opened on that API. An RtAudioError while opening it or counting counts
// as no devices, so an API that fails is passed over like an empty one.
unsigned devicesOf(RtAudio::Api api) {
    try {
        RtAudio probe(api);
        return probe.getDeviceCount();
    } catch (const RtAudioError&) {
        return 0;
    }
}

}  // namespace

RtAudio::Api ChooseAudioApi(const std::vector<RtAudio::Api>& compiled,
                            const std::function<unsigned(RtAudio::Api)>& deviceCount) {
    // APIs are tried in this order, and deviceCount is asked only for APIs that were compiled in,
    // stopping at the first one with a device. Example: compiled {ALSA, PULSE} with 0 PulseAudio
    // devices and 2 ALSA devices gives ALSA.
    constexpr std::array<RtAudio::Api, 3> kOrder = {RtAudio::UNIX_JACK, RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA};
    for (const RtAudio::Api api : kOrder)
        if (std::find(compiled.begin(), compiled.end(), api) != compiled.end() && deviceCount(api) > 0) return api;
    // JACK is answered even when it was not compiled in.
    return RtAudio::UNIX_JACK;
}

RtAudio::Api ChooseAudioApi() {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    return ChooseAudioApi(compiled, devicesOf);
}

RtMidi::Api ChooseMidiApi(bool jackRunning) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    const bool alsa = std::find(compiled.begin(), compiled.end(), RtMidi::LINUX_ALSA) != compiled.end();
    // ALSA is chosen only when no JACK server runs and ALSA was compiled in; in every other case
    // the answer is JACK.
    return jackRunning || !alsa ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

// RtAudio's JACK side opens a client without starting a server: it finds
// devices only when one runs.
bool JackServerRunning() { return devicesOf(RtAudio::UNIX_JACK) > 0; }

void CloseMidiOutForDestruction(RtMidiOut& out) {
    // The port is closed before the pause, so that a cycle already running is the last one that
    // can touch the buffer. Other APIs return without waiting.
    out.closePort();
    // Far longer than any period a JACK server runs with.
    if (out.getCurrentApi() == RtMidi::UNIX_JACK) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::string AudioApiName(RtAudio::Api api) {
    switch (api) {
        case RtAudio::UNIX_JACK: return "JACK";
        case RtAudio::LINUX_PULSE: return "PulseAudio";
        case RtAudio::LINUX_ALSA: return "ALSA";
        // Any other API takes the display name RtAudio gives it.
        default: return RtAudio::getApiDisplayName(api);
    }
}

}  // namespace iplug
