#pragma once

// How a player plays a factory record, read from its category, its chord mode
// and what its description asks for: a hit for drums, one key for basses (at
// C2 and at C1), leads and chord-mode records, a phrase for plucks, keys and
// bells, a held chord for pads, strings and choirs, a held key or chord for
// textures, two bars at the record's own tempo for rhythms. The record is
// levelled and measured by this performance.

#include <vector>

#include "engine/content/factory_presets.h"
#include "tools/preset_render/factory_preset_player.h"

namespace corvalune {

enum class PlayingWay { kHit, kKey, kBassKeys, kPhrase, kChord, kShortChord, kHeldKey, kRhythmKey, kRhythmChord };

struct ListeningPlan {
    PlayingWay way = PlayingWay::kKey;
    int key = 60;  // the key the performance is built on, and velocity and touch are tried at
    std::vector<FactoryPresetPlayer::Note> performance;
    double seconds = 3;  // length of the performance's render
    // No host tempo, as in the standalone application: the slicer and the
    // arpeggiator run at the record's own "slicerTempo".
    FactoryPresetPlayer::Transport transport;
    bool melodic = false;  // played up and down the keyboard, so its octaves should match
};

// `sampleRoot` is the root key of the record's sample, -1 without one.
ListeningPlan listeningPlan(const FactoryPreset& preset, int sampleRoot);

const char* playingWayName(PlayingWay way);

// Drum categories: played as hits on the sample's key, velocity-sensitive.
bool isDrumCategory(const char* category);

}  // namespace corvalune
