#pragma once

// How the renderer plays a preset of each category: the key and the length of
// the one measured note, and the performance written to the WAV file (a hit
// for drums, a phrase for basses and leads, a swelling chord for pads, notes
// that ring out for plucks and bells, two bars with the transport running for
// rhythms).

#include <string>
#include <vector>

#include "tools/preset_render/factory_preset_player.h"

namespace corvalune {

struct ListeningPlan {
    int key = 60;          // the measured note
    double hold = 1;       // how long its key stays down, seconds
    double seconds = 3;    // length of the measured renders
    std::vector<FactoryPresetPlayer::Note> performance;
    double performanceSeconds = 3;
    FactoryPresetPlayer::Transport transport;
};

// `key` is the key to measure at (the sample's root for sample presets);
// every note of the performance moves with it.
ListeningPlan listeningPlan(const std::string& category, int key);

// The key a category is measured at when no sample fixes it.
int categoryKey(const std::string& category);

}  // namespace corvalune
