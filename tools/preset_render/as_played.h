#pragma once

// A factory record measured as it is played: the loudness and peak of its
// listening plan's performance, one note per octave from C1 to C7 at full
// velocity, and what velocity 40 does against velocity 127. The renderer
// prints these figures and the volume that levels the record; the factory
// table's test holds the bank to them.

#include <array>
#include <vector>

#include "tools/preset_render/factory_preset_player.h"
#include "tools/preset_render/listening_plan.h"

namespace corvalune {

// The loudness every record is levelled to, as played (K-weighted, loudest
// 400 ms), how far one may stray from it, and how far the records of one
// category may lie apart.
inline constexpr double kBankLoudness = -18;
inline constexpr double kLoudnessTolerance = 2;
inline constexpr double kCategorySpread = 4;
// No note and no chord of a record goes above this, so a player's velocity
// and a second hand keep some room before full scale.
inline constexpr double kCeilingDb = -0.5;
// Melodic records keep every octave of their playing range within this of
// their loudest.
inline constexpr double kOctaveSpan = 12;

inline constexpr int kSweepOctaves = 7;  // C1 .. C7
inline constexpr int kSweepLowKey = 24;  // C1
inline constexpr int kSoftVelocity = 40;
inline constexpr int kFullVelocity = 127;

// Records a player strikes, plucks or plays as a line answer how hard they are
// played, in level or in brightness: the part of the sound above
// `kBrightnessAbove`, counted while it is no further than `kAudibleBrightness`
// under the whole sound at full velocity.
inline constexpr double kTouchDb = 6;
inline constexpr double kBrightnessAbove = 1000;
inline constexpr double kAudibleBrightness = 20;
bool asksForTouch(const char* category);

// How long the sweep's notes and the touch notes sound: records played as
// held chords and keys get `heldHold`, the rest `hold`, and each render runs
// `tail` seconds past the key's release. The renderer holds them long enough
// for slow attacks; the test plays short notes and may leave out the touch.
struct SweepTiming {
    double hold;
    double heldHold;
    double tail;
    bool touch;
};
inline constexpr SweepTiming kListeningTiming{1.5, 1.5, 0.5, true};
inline constexpr SweepTiming kCheckTiming{0.35, 0.9, 0.1, false};

struct AsPlayed {
    ListeningPlan plan;
    double loudness = -200;  // of the performance
    double peakDb = -200;    // of the performance
    std::array<double, kSweepOctaves> notePeakDb{};  // C1 .. C7, velocity 127
    std::array<double, kSweepOctaves> noteLoudness{};
    double velocityDb = 0;    // loudness at velocity 127 minus at velocity 40, one key (when measured)
    double brightnessDb = 0;  // the same for the part above kBrightnessAbove
    double brightnessUnderDb = 200;  // that part under the whole sound at velocity 127
    bool finite = true;

    // The highest of the performance and every note of the sweep.
    double worstPeakDb() const;
    // Loudest octave minus quietest, over the octaves a melodic record is
    // played in (C2 .. C6, a bass C1 .. C5); 0 for others.
    double octaveSpanDb() const;
    // The change of "volume" that brings the record to the bank's loudness
    // without any note or chord passing the ceiling.
    double levelCorrectionDb() const;
    // What velocity changes: the level, or the brightness where that is heard.
    double touchDb() const;
};

// The plan of record `index`, already loaded in `player`, with nothing
// measured yet.
AsPlayed planAsPlayed(const FactoryPresetPlayer& player, int index);
// The plan's performance: loudness and peak. Its render is left in `left`
// and `right`.
void playPerformance(FactoryPresetPlayer& player, AsPlayed& a, std::vector<float>& left, std::vector<float>& right);
// One note per octave from C1 to C7 at full velocity, and the touch when the
// timing asks for it.
void playSweep(FactoryPresetPlayer& player, AsPlayed& a, const SweepTiming& timing);
// The plan's key at velocity 40 and at 127.
void playTouch(FactoryPresetPlayer& player, AsPlayed& a, const SweepTiming& timing);
// All of it: what the renderer prints.
AsPlayed playAsPlayed(FactoryPresetPlayer& player, int index, const SweepTiming& timing, std::vector<float>& left,
                      std::vector<float>& right);

}  // namespace corvalune
