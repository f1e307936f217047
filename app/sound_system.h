#pragma once

#include <RtAudio.h>
#include <RtMidi.h>

#include <functional>
#include <string>

namespace iplug {

// The sound system the host plays through. A running JACK server comes first:
// when it runs, the player has chosen it for all the music programs. Without
// one, PulseAudio (PipeWire's desktop sound answers as PulseAudio), then ALSA.
// An API with no device is passed over; with none at all, JACK stays, whose
// errors then say what is missing.
RtAudio::Api ChooseAudioApi(const std::vector<RtAudio::Api>& compiled,
                            const std::function<unsigned(RtAudio::Api)>& deviceCount);
// The same choice among the APIs this RtAudio was built with, asking each.
RtAudio::Api ChooseAudioApi();

// MIDI follows the same rule: JACK's MIDI while a JACK server runs, otherwise
// the ALSA sequencer.
RtMidi::Api ChooseMidiApi(bool jackRunning);
bool JackServerRunning();

// Closes an output's port so that it can be destroyed safely. RtMidi's JACK
// output frees its message buffer before it closes its client, so a process
// cycle that began before the port went would read freed memory; with the
// port closed first and that cycle given time to end, no cycle reads it.
void CloseMidiOutForDestruction(RtMidiOut& out);

// The name the preferences show for the sound system.
std::string AudioApiName(RtAudio::Api api);

}  // namespace iplug
