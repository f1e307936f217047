#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/content/factory_presets.h"
#include "engine/sources/sample.h"
#include "instance/audio_file.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;
namespace fs = std::filesystem;

namespace {

// The factory samples as a listener checks them: each decodes with the
// instance's own reader, is loud but not clipped, starts at once, and sounds
// at the note its name ends with (the root key a preset plays it from).
const fs::path kFolder = fs::path(CORVALUNE_SOURCE_DIR) / "resources" / "Factory";

struct FactorySample {
    const char* name;
    // Which partial of the named note is measured: 1 the fundamental; 2 for a
    // tube whose strike tone is heard but not present; 0 unpitched.
    int harmonic;
};

const FactorySample kSamples[] = {
    {"Ocean Drum C3", 0},          {"Grand Piano C4", 1},       {"Wine Glass Eb5", 1},
    {"Bowed Psaltery C5", 1},      {"Didgeridoo Db2", 1},       {"Wind Chimes C3", 0},
    {"Gong C3", 1},                {"Kalimba A4", 1},           {"Hand Chime C5", 1},
    {"Clap C3", 0},                {"Shaker C3", 0},            {"Tambourine C3", 0},
    {"Cabasa C3", 0},              {"Hi-Hat C3", 0},            {"Snare C3", 0},
    {"Darbuka C3", 0},             {"Frame Drum C3", 0},        {"Claves C3", 0},
    {"Conga C3", 0},               {"Violin Section C5", 1},    {"Violin Tremolo C5", 1},
    {"Viola Section C5", 1},       {"Cello Section C4", 1},     {"Flute C5", 1},
    {"Clarinet D5", 1},            {"French Horn C4", 1},       {"Chamber Organ Eb3", 1},
    {"Harp D4", 1},                {"Erhu D5", 1},              {"Squidpipes A4", 1},
    {"Lyre Ab4", 1},               {"Zither A4", 1},            {"Body Snap C3", 0},
    {"Body Stomp C3", 0},          {"Chest Thump C3", 0},       {"Giant Hat Open C3", 0},
    {"Giant Hat Closed C3", 0},    {"Bowed Vibraphone D5", 1},  {"Vibraphone C4", 1},
    {"Marimba C5", 1},             {"Glockenspiel C6", 1},      {"Tubular Bell C4", 2},
    {"Pipe Organ A4", 1},          {"Bell Tree C3", 0},         {"Siren Whistle C3", 0},
    {"Balafon C4", 1},             {"Saturn Radio C3", 0},      {"Saturn Whistlers C3", 0},
    {"Jupiter Radio C3", 0},       {"Earth Chorus C3", 0},      {"Enceladus C3", 0},
    {"Upright Piano C5", 1},       {"Cello C4", 1},             {"Cello Pizz C4", 1},
    {"Cello Harmonics D3", 1},     {"Cello Tremolo C4", 1},     {"Contrabass E3", 1},
    {"Contrabass Pizz E3", 1},     {"E-Guitar Pluck A2", 1},    {"E-Guitar Twang A2", 1},
    {"E-Guitar Mute A2", 1},       {"E-Guitar Shiny A3", 1},    {"E-Guitar Feedback B4", 1},
};

// Start of the loudest of the 4096-sample windows that step by 2048.
size_t loudestWindow(const std::vector<float>& x) {
    constexpr size_t kWindow = 4096;
    size_t best = 0;
    double bestEnergy = -1;
    for (size_t s = 0; s + kWindow <= std::max(x.size(), kWindow); s += kWindow / 2) {
        double e = 0;
        for (size_t i = s; i < std::min(x.size(), s + kWindow); ++i) e += static_cast<double>(x[i]) * x[i];
        if (e > bestEnergy) bestEnergy = e, best = s;
    }
    return best;
}

struct Pitch {
    double hz;        // the fundamental the measured partial implies
    double strength;  // dB of that partial against the loudest one
    double lower;     // dB of the loudest partial below it against it
};

// The partial within half a semitone of harmonic x expected, placed between
// bins by a parabola through the log powers, in a long spectrum of the
// loudest stretch. A sound pitched lower than its name shows its real
// fundamental below it; one pitched elsewhere has no strong partial there.
Pitch measurePitch(const std::vector<float>& x, double expected, int harmonic) {
    const size_t start = std::min(loudestWindow(x), x.size() - 4096);
    int n = 4096;
    while (n * 2 <= 65536 && start + static_cast<size_t>(n) * 2 <= x.size()) n *= 2;
    const std::vector<double> p = probe::spectrum(x, static_cast<int>(start), n);
    const double target = harmonic * expected;
    const double binHz = static_cast<double>(probe::kRate) / n;
    const int lo = static_cast<int>(std::floor(target * std::pow(2.0, -50.0 / 1200) / binHz));
    const int hi = static_cast<int>(std::ceil(target * std::pow(2.0, 50.0 / 1200) / binHz));
    int k = lo;
    for (int j = lo; j <= hi; ++j)
        if (p[j] > p[k]) k = j;
    const double a = std::log(p[k - 1] + 1e-30), b = std::log(p[k] + 1e-30), c = std::log(p[k + 1] + 1e-30);
    const double h = a - 2 * b + c;
    const double offset = std::fabs(h) > 1e-12 ? 0.5 * (a - c) / h : 0.0;
    const double loudest = *std::max_element(p.begin() + 1, p.end());
    double below = 0;
    for (int j = std::max(1, static_cast<int>(30.0 / binHz)); j < static_cast<int>(0.9 * target / binHz); ++j)
        below = std::max(below, p[j]);
    return {(k + offset) * binHz / harmonic, probe::db(p[k] / loudest), below > 0 ? probe::db(below / p[k]) : -200};
}

TEST(FactorySamples, EachDecodesLoudCleanAndAtItsNote) {
    for (const FactorySample& s : kSamples) {
        SCOPED_TRACE(s.name);
        const fs::path path = kFolder / (std::string(s.name) + ".wav");
        ASSERT_TRUE(fs::is_regular_file(path));
        std::vector<std::vector<float>> channels;
        float rate = 0;
        std::string error;
        ASSERT_TRUE(decodeAudioFile(path.string(), channels, rate, error)) << error;
        ASSERT_EQ(rate, probe::kRate);
        const std::vector<float>& x = channels[0];
        ASSERT_GE(x.size(), 4096u);
        EXPECT_LE(x.size(), static_cast<size_t>(10.5 * probe::kRate));

        const double peakDb = probe::amplitudeDb(probe::peak(x));
        EXPECT_GE(peakDb, -3.0);
        EXPECT_LE(peakDb, -0.5);
        double sum = 0;
        for (float v : x) sum += v;
        EXPECT_LT(std::fabs(sum / static_cast<double>(x.size())), 1e-3) << "DC";
        // The attack is at the start: no silence a player would hear as lag
        // (a rubbed or bowed sound may still take its time to grow).
        const float audible = 0.001f * probe::peak(x);
        const auto first = std::find_if(x.begin(), x.end(), [&](float v) { return std::fabs(v) > audible; });
        EXPECT_LT(first - x.begin(), probe::kRate / 200);

        // No clicks: past a strike's own edge no step stands out from the
        // typical large ones, and a loop over the whole file has no seam.
        std::vector<float> steps(x.size() - 1);
        for (size_t i = 1; i < x.size(); ++i) steps[i - 1] = std::fabs(x[i] - x[i - 1]);
        const float largestAfterAttack = *std::max_element(steps.begin() + probe::kRate / 20, steps.end());
        std::vector<float> sorted = steps;
        const auto p99 = sorted.begin() + static_cast<std::ptrdiff_t>(0.99 * static_cast<double>(sorted.size()));
        std::nth_element(sorted.begin(), p99, sorted.end());
        EXPECT_LT(largestAfterAttack, 5 * *p99) << "click";
        EXPECT_LT(std::fabs(x.back() - x.front()), 5 * *p99) << "seam";

        const int note = Sample::noteInName(std::string(s.name) + ".wav");
        ASSERT_GE(note, 0);
        if (s.harmonic == 0) continue;
        const double expected = probe::noteHz(note);
        const Pitch pitch = measurePitch(x, expected, s.harmonic);
        EXPECT_NEAR(probe::cents(pitch.hz, expected), 0.0, 5.0) << pitch.hz << " Hz";
        EXPECT_GT(pitch.strength, -25.0) << "the named note is hardly there";
        if (s.harmonic == 1) {
            EXPECT_LT(pitch.lower, -12.0) << "something lower carries the pitch";
        }
    }
}

TEST(FactorySamples, TheFolderHoldsExactlyTheFactoryFilesWithinItsSize) {
    std::set<std::string> expected;
    for (const FactorySample& s : kSamples) expected.insert(std::string(s.name) + ".wav");
    ASSERT_EQ(expected.size(), 63u);
    std::set<std::string> found;
    uintmax_t bytes = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(kFolder))
        if (e.path().extension() == ".wav") {
            found.insert(e.path().filename().string());
            bytes += e.file_size();
        }
    EXPECT_EQ(found, expected);
    EXPECT_LT(bytes, 40u * 1000 * 1000);
    EXPECT_TRUE(fs::is_regular_file(kFolder / "LICENSE-soundfont.txt"));
}

TEST(FactorySamples, EveryPresetSampleIsShipped) {
    for (const FactoryPreset& preset : factoryPresets) {
        if (!preset.samplePath) continue;
        const std::string path = preset.samplePath;
        ASSERT_TRUE(path.starts_with("Factory/")) << preset.name;
        EXPECT_TRUE(fs::is_regular_file(kFolder / path.substr(8))) << preset.name << ": " << path;
    }
}

}  // namespace
