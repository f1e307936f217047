#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/factory_presets.h"
#include "engine/core/param_catalogue.h"
#include "tools/preset_render/as_played.h"
#include "tools/preset_render/factory_preset_player.h"
#include "tools/preset_render/listening_plan.h"

// The whole factory table as a player meets it: every record loaded the way
// the page loads it plays a clean note, its description fits the page, and its
// sample is one of the files the application ships.

using namespace corvalune;
namespace fs = std::filesystem;

namespace {

// The factory sample files of the source tree: the instance reads a name
// "Factory/" + file from its resources folder, which in the application holds
// these files.
const std::string kResources = std::string(CORVALUNE_SOURCE_DIR) + "/resources/Factory";

// The factory sample files the application ships in its resources.
const std::set<std::string> kFactorySamples = {
    "Ocean Drum C3.wav",        "Grand Piano C4.wav",       "Wine Glass Eb5.wav",      "Bowed Psaltery C5.wav",
    "Didgeridoo Db2.wav",       "Wind Chimes C3.wav",       "Gong C3.wav",             "Kalimba A4.wav",
    "Hand Chime C5.wav",        "Clap C3.wav",              "Shaker C3.wav",           "Tambourine C3.wav",
    "Cabasa C3.wav",            "Hi-Hat C3.wav",            "Snare C3.wav",            "Darbuka C3.wav",
    "Frame Drum C3.wav",        "Claves C3.wav",            "Conga C3.wav",            "Violin Section C5.wav",
    "Violin Tremolo C5.wav",    "Viola Section C5.wav",     "Cello Section C4.wav",    "Flute C5.wav",
    "Clarinet D5.wav",          "French Horn C4.wav",       "Chamber Organ Eb3.wav",   "Harp D4.wav",
    "Erhu D5.wav",              "Squidpipes A4.wav",        "Lyre Ab4.wav",            "Zither A4.wav",
    "Body Snap C3.wav",         "Body Stomp C3.wav",        "Chest Thump C3.wav",      "Giant Hat Open C3.wav",
    "Giant Hat Closed C3.wav",  "Bowed Vibraphone D5.wav",  "Vibraphone C4.wav",       "Marimba C5.wav",
    "Glockenspiel C6.wav",      "Tubular Bell C4.wav",      "Pipe Organ A4.wav",       "Bell Tree C3.wav",
    "Siren Whistle C3.wav",     "Balafon C4.wav",           "Saturn Radio C3.wav",     "Saturn Whistlers C3.wav",
    "Jupiter Radio C3.wav",     "Earth Chorus C3.wav",      "Enceladus C3.wav",        "Upright Piano C5.wav",
    "Cello C4.wav",             "Cello Pizz C4.wav",        "Cello Harmonics D3.wav",  "Cello Tremolo C4.wav",
    "Contrabass E3.wav",        "Contrabass Pizz E3.wav",   "E-Guitar Pluck A2.wav",   "E-Guitar Twang A2.wav",
    "E-Guitar Mute A2.wav",     "E-Guitar Shiny A3.wav",    "E-Guitar Feedback B4.wav",
};

// One sentence the meta JSON can carry as it stands: printable ASCII without
// a double quote or backslash, ending in a full stop and with none before.
bool isOneSafeSentence(const std::string& text) {
    if (text.size() < 12 || text.back() != '.') return false;
    for (char c : text)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    return text.find(". ") == std::string::npos;
}

// The key a record is heard at: its sample's own, else one that suits it.
int keyFor(const FactoryPresetPlayer& player, int index) {
    const int root = player.sampleRoot();
    return root >= 0 ? root : std::string(factoryPresets[index].category) == "Bass" ? 36 : 60;
}

// Plays `indices` split between a few workers, each with an engine of its own;
// a worker takes the next record when it is done with one, so a few long
// records do not hold up the rest.
template <typename Play>
void playEach(const std::vector<int>& indices, Play play) {
    constexpr int kWorkers = 4;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&indices, &play, &next] {
            FactoryPresetPlayer player(kResources);
            for (size_t k = next++; k < indices.size(); k = next++) play(player, indices[k]);
        });
    for (std::thread& t : workers) t.join();
}

// Every record loaded, planned as a player plays it and measured by
// `measure`, the table split between the workers.
template <typename Measure>
std::vector<AsPlayed> measureBank(Measure measure) {
    std::vector<AsPlayed> played(kFactoryPresetCount);
    std::vector<int> all(kFactoryPresetCount);
    for (int index = 0; index < kFactoryPresetCount; ++index) all[index] = index;
    playEach(all, [&played, &measure](FactoryPresetPlayer& player, int index) {
        std::string error;
        player.load(index, error);
        played[index] = planAsPlayed(player, index);
        measure(player, played[index]);
    });
    return played;
}

float valueOf(const FactoryPreset& preset, int id) {
    for (int k = 0; k < preset.count; ++k)
        if (preset.values[k].param == id) return preset.values[k].value;
    return paramTable[id].def;
}

double rmsDb(const std::vector<float>& left, const std::vector<float>& right, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += 0.5 * (left[i] * left[i] + right[i] * right[i]);
    return 10 * std::log10(sum / static_cast<double>(to - from) + 1e-30);
}

}  // namespace

TEST(FactoryTable, EveryRecordPlaysOneCleanNote) {
    // The sample files come with the application's resources; a tree without
    // them still checks every record's values.
    const bool samplesShipped = fs::is_directory(kResources);

    // One note at velocity 100, at the sample's own key where there is one.
    // Each worker has an engine of its own; the table is split between them.
    struct Result {
        bool loaded = false;
        std::string error;
        float peak = 0;
        bool finite = true;
    };
    std::vector<Result> results(kFactoryPresetCount);
    std::vector<int> all(kFactoryPresetCount);
    for (int index = 0; index < kFactoryPresetCount; ++index) all[index] = index;
    playEach(all, [&results](FactoryPresetPlayer& player, int index) {
        Result& r = results[index];
        r.loaded = player.load(index, r.error);
        std::vector<float> left, right;
        player.render({{0.0, 0.25, keyFor(player, index), 100}}, 0.3, {}, left, right);
        for (size_t i = 0; i < left.size(); ++i) {
            r.finite = r.finite && std::isfinite(left[i]) && std::isfinite(right[i]);
            r.peak = std::max({r.peak, std::fabs(left[i]), std::fabs(right[i])});
        }
    });

    for (int index = 0; index < kFactoryPresetCount; ++index) {
        const Result& r = results[index];
        SCOPED_TRACE(std::to_string(index) + " " + factoryPresets[index].name);
        if (samplesShipped) {
            EXPECT_TRUE(r.loaded) << r.error;
        }
        EXPECT_TRUE(r.finite);
        EXPECT_LT(r.peak, 1.0f) << "clips";
        if (r.loaded) {
            EXPECT_GT(r.peak, 0.001f) << "silent";
        }
    }
}

// Every record as a player plays it (a hit, one key, a phrase, a held chord,
// two bars of rhythm) stays below full scale and sits at the bank's loudness,
// so that moving from one record to the next needs no hand on the volume. The
// bank once ranged from -29 to -6 as played.
TEST(FactoryTable, EveryRecordAsPlayedSitsAtTheBanksLoudnessWithoutClipping) {
    const std::vector<AsPlayed> played = measureBank([](FactoryPresetPlayer& player, AsPlayed& a) {
        std::vector<float> left, right;
        playPerformance(player, a, left, right);
    });

    std::map<std::string, std::pair<double, double>> categoryRange;
    for (int index = 0; index < kFactoryPresetCount; ++index) {
        const AsPlayed& a = played[index];
        const FactoryPreset& p = factoryPresets[index];
        SCOPED_TRACE(std::to_string(index) + " " + p.name + " played as " + playingWayName(a.plan.way));
        EXPECT_TRUE(a.finite);
        EXPECT_LT(a.peakDb, 0) << "the performance clips";
        EXPECT_NEAR(a.loudness, kBankLoudness, kLoudnessTolerance);
        auto [range, fresh] = categoryRange.try_emplace(p.category, a.loudness, a.loudness);
        range->second = {std::min(range->second.first, a.loudness), std::max(range->second.second, a.loudness)};
    }
    for (const auto& [category, range] : categoryRange)
        EXPECT_LE(range.second - range.first, kCategorySpread) << category;
}

// One note per octave from C1 to C7 at full velocity: none reaches full scale,
// and a record played up and down the keyboard keeps its octaves together. A
// chord set below full scale once let one low note of the same record clip,
// and mallets fell silent two octaves above middle C.
TEST(FactoryTable, EveryNoteOfTheKeyboardStaysBelowFullScaleAndItsOctavesTogether) {
    const std::vector<AsPlayed> played =
        measureBank([](FactoryPresetPlayer& player, AsPlayed& a) { playSweep(player, a, kCheckTiming); });

    for (int index = 0; index < kFactoryPresetCount; ++index) {
        const AsPlayed& a = played[index];
        SCOPED_TRACE(std::to_string(index) + " " + factoryPresets[index].name);
        EXPECT_TRUE(a.finite);
        for (int octave = 0; octave < kSweepOctaves; ++octave)
            EXPECT_LT(a.notePeakDb[octave], 0) << "C" << octave + 1 << " clips";
        EXPECT_LE(a.octaveSpanDb(), kOctaveSpan) << "an octave falls away";
    }
}

// Drums, plucks, keys, basses and leads answer how hard they are played: one
// key at velocity 127 is louder than at velocity 40 by kTouchDb, or brighter by
// as much where the brightness is heard. All but eleven once sounded the same
// at every velocity.
TEST(FactoryTable, EveryStruckPluckedKeyBassAndLeadRecordAnswersVelocity) {
    std::vector<int> asking;
    for (int index = 0; index < kFactoryPresetCount; ++index)
        if (asksForTouch(factoryPresets[index].category)) asking.push_back(index);
    ASSERT_GE(asking.size(), 90u);
    std::vector<AsPlayed> played(kFactoryPresetCount);
    playEach(asking, [&played](FactoryPresetPlayer& player, int index) {
        std::string error;
        player.load(index, error);
        played[index] = planAsPlayed(player, index);
        playTouch(player, played[index], kCheckTiming);
    });
    for (int index : asking) {
        const AsPlayed& a = played[index];
        SCOPED_TRACE(std::to_string(index) + " " + factoryPresets[index].name + " level " +
                     std::to_string(a.velocityDb) + " dB, brightness " + std::to_string(a.brightnessDb) + " dB, " +
                     std::to_string(a.brightnessUnderDb) + " dB under the sound");
        EXPECT_GE(a.touchDb(), kTouchDb);
    }
}

// The mod wheel has a job in every record (vibrato, a filter that opens,
// a vowel, a brighter FM or phase-distortion tone) that its description names:
// the same key played with the wheel up sounds different from the wheel down.
// No record set the wheel's destination once, and none said what it did.
TEST(FactoryTable, EveryRecordGivesTheModWheelAJobItsDescriptionNames) {
    std::vector<double> change(kFactoryPresetCount, 0);  // dB of the difference against the sound
    std::vector<int> all(kFactoryPresetCount);
    for (int index = 0; index < kFactoryPresetCount; ++index) all[index] = index;
    playEach(all, [&change](FactoryPresetPlayer& player, int index) {
        std::string error;
        player.load(index, error);
        const ListeningPlan plan = listeningPlan(factoryPresets[index], player.sampleRoot());
        constexpr double kHold = 0.6, kSeconds = 0.7;
        constexpr int kWheelUp = 127;
        std::vector<float> downL, downR, upL, upR;
        player.render({{0, kHold, plan.key, 100}}, kSeconds, plan.transport, downL, downR);
        player.render({{0, kHold, plan.key, 100}}, kSeconds, plan.transport, upL, upR, kWheelUp);
        double sound = 0, difference = 0;
        for (size_t i = 0; i < downL.size(); ++i) {
            sound += downL[i] * downL[i] + downR[i] * downR[i];
            difference += (upL[i] - downL[i]) * (upL[i] - downL[i]) + (upR[i] - downR[i]) * (upR[i] - downR[i]);
        }
        change[index] = 10 * std::log10((difference + 1e-30) / (sound + 1e-30));
    });
    // A wheel that changes nothing leaves the renders equal to the bit.
    constexpr double kHeardChangeDb = -30;
    for (int index = 0; index < kFactoryPresetCount; ++index) {
        SCOPED_TRACE(std::to_string(index) + " " + factoryPresets[index].name);
        EXPECT_GT(change[index], kHeardChangeDb);
        // "Init" keeps the text the table has always had.
        if (index > 0) {
            EXPECT_NE(std::string(factoryPresets[index].description).find("mod wheel"), std::string::npos);
        }
    }
}

TEST(FactoryTable, DescriptionsAndSamplesFitThePageAndTheResources) {
    std::set<std::string> used;
    std::set<std::string> sounds;
    int intoSourceOne = 0;
    for (int index = 0; index < kFactoryPresetCount; ++index) {
        const FactoryPreset& preset = factoryPresets[index];
        SCOPED_TRACE(std::to_string(index) + " " + preset.name);
        EXPECT_TRUE(isOneSafeSentence(preset.description)) << preset.description;
        // Every record is a sound of its own, not a copy of another's settings.
        std::ostringstream sound;
        sound << preset.slicerPattern << '|' << (preset.samplePath ? preset.samplePath : "");
        for (int k = 0; k < preset.count; ++k) sound << '|' << preset.values[k].param << '=' << preset.values[k].value;
        EXPECT_TRUE(sounds.insert(sound.str()).second) << "the same settings as an earlier record";
        if (!preset.samplePath) continue;
        const std::string path = preset.samplePath;
        ASSERT_EQ(path.rfind("Factory/", 0), 0u) << path;
        EXPECT_TRUE(kFactorySamples.count(path.substr(8))) << path << " is not a shipped sample";
        EXPECT_TRUE(fs::is_regular_file(kResources + "/" + path.substr(8))) << path << " is missing";
        used.insert(path.substr(8));
        intoSourceOne += preset.sampleSource == 0;
    }
    EXPECT_EQ(used.size(), kFactorySamples.size()) << "every factory sample is played by a preset";
    EXPECT_EQ(intoSourceOne, 98);
}

TEST(FactoryTable, NoiseOfTheMediaFallsSilentWithTheMusic) {
    // Tape hiss, record surface and a bucket-brigade ensemble make sound of
    // their own. After a short note a record using them may ring on in its
    // echoes and hall, but that tail keeps falling (a 60 dB fall takes at
    // most about 20 s in this bank); a noise floor that holds its level, or
    // comes back, never ends for the player.
    std::vector<int> noisy;
    for (int index = 0; index < kFactoryPresetCount; ++index) {
        const FactoryPreset& p = factoryPresets[index];
        if (valueOf(p, param("tapeOn")) > 0 || valueOf(p, param("vinylOn")) > 0 ||
            (valueOf(p, param("fxOn")) > 0 && valueOf(p, param("fxBbd")) > 0))
            noisy.push_back(index);
    }
    ASSERT_FALSE(noisy.empty());
    struct Tail {
        double early = 0;  // dBFS, 2 to 3 s after the key is released
        double late = 0;   // dBFS, 4 to 5 s after it
    };
    std::vector<Tail> tails(kFactoryPresetCount);
    playEach(noisy, [&tails](FactoryPresetPlayer& player, int index) {
        std::string error;
        player.load(index, error);
        constexpr double kHold = 0.2;
        std::vector<float> left, right;
        player.render({{0.0, kHold, keyFor(player, index), 100}}, kHold + 5, {}, left, right);
        auto at = [&](double seconds) { return static_cast<size_t>((kHold + seconds) * player.sampleRate()); };
        tails[index] = {rmsDb(left, right, at(2), at(3)), rmsDb(left, right, at(4), at(5))};
    });
    for (int index : noisy) {
        SCOPED_TRACE(std::to_string(index) + " " + factoryPresets[index].name);
        const Tail& t = tails[index];
        EXPECT_TRUE(t.late < -90 || t.late < t.early - 4)
            << "the tail holds at " << t.early << " then " << t.late << " dBFS";
    }
}
