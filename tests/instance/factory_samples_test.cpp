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
// instance's own reader, is loud but not clipped, starts at once, has no
// tick, sounds at the note its name ends with (the root key a preset plays it
// from) over its whole sustain, and a struck or plucked one rings out before
// its file ends.
const fs::path kFolder = fs::path(CORVALUNE_SOURCE_DIR) / "resources" / "Factory";

// How a file ends: a texture loops over its whole length; a note the player
// holds ends with the player's release; a struck or plucked note rings out.
enum class Ending { kLoops, kReleased, kRingsOut };

struct FactorySample {
    const char* name;
    // Which partial of the named note is measured: 1 the fundamental; 2 for a
    // tube whose strike tone is heard but not present; 0 unpitched.
    int harmonic;
    Ending ending;
};

using enum Ending;
const FactorySample kSamples[] = {
    {"Ocean Drum C3", 0, kReleased},
    {"Grand Piano C4", 1, kReleased},
    {"Wine Glass Eb5", 1, kReleased},
    {"Bowed Psaltery C5", 1, kReleased},
    {"Didgeridoo Db2", 1, kReleased},
    {"Wind Chimes C3", 0, kRingsOut},
    {"Gong C3", 1, kRingsOut},
    {"Kalimba A4", 1, kRingsOut},
    {"Hand Chime C5", 1, kRingsOut},
    {"Clap C3", 0, kRingsOut},
    {"Shaker C3", 0, kRingsOut},
    {"Tambourine C3", 0, kRingsOut},
    {"Cabasa C3", 0, kRingsOut},
    {"Hi-Hat C3", 0, kRingsOut},
    {"Snare C3", 0, kRingsOut},
    {"Darbuka C3", 0, kRingsOut},
    {"Frame Drum C3", 0, kRingsOut},
    {"Claves C3", 0, kRingsOut},
    {"Conga C3", 0, kRingsOut},
    {"Violin Section C5", 1, kReleased},
    {"Violin Tremolo C5", 1, kReleased},
    {"Viola Section C5", 1, kReleased},
    {"Cello Section C4", 1, kReleased},
    {"Flute C5", 1, kReleased},
    {"Clarinet D5", 1, kReleased},
    {"French Horn C4", 1, kReleased},
    {"Chamber Organ Eb3", 1, kReleased},
    {"Harp D4", 1, kRingsOut},
    {"Erhu D5", 1, kReleased},
    {"Squidpipes A4", 1, kReleased},
    {"Lyre Ab4", 1, kRingsOut},
    {"Zither A4", 1, kRingsOut},
    {"Body Snap C3", 0, kRingsOut},
    {"Body Stomp C3", 0, kRingsOut},
    {"Chest Thump C3", 0, kRingsOut},
    {"Giant Hat Open C3", 0, kRingsOut},
    {"Giant Hat Closed C3", 0, kRingsOut},
    {"Bowed Vibraphone D5", 1, kReleased},
    {"Vibraphone C4", 1, kRingsOut},
    {"Marimba C5", 1, kRingsOut},
    {"Glockenspiel C6", 1, kRingsOut},
    {"Tubular Bell C4", 2, kRingsOut},
    {"Pipe Organ A4", 1, kReleased},
    {"Bell Tree C3", 0, kRingsOut},
    {"Siren Whistle C3", 0, kReleased},
    {"Balafon C4", 1, kRingsOut},
    {"Saturn Radio C3", 0, kLoops},
    {"Saturn Whistlers C3", 0, kLoops},
    {"Jupiter Radio C3", 0, kLoops},
    {"Earth Chorus C3", 0, kLoops},
    {"Enceladus C3", 0, kLoops},
    {"Upright Piano C5", 1, kReleased},
    {"Cello C4", 1, kReleased},
    {"Cello Pizz C4", 1, kRingsOut},
    {"Cello Harmonics D3", 1, kReleased},
    {"Cello Tremolo C4", 1, kReleased},
    {"Contrabass E3", 1, kReleased},
    {"Contrabass Pizz E3", 1, kRingsOut},
    {"E-Guitar Pluck A2", 1, kRingsOut},
    {"E-Guitar Twang A2", 1, kRingsOut},
    {"E-Guitar Mute A2", 1, kRingsOut},
    {"E-Guitar Shiny A3", 1, kRingsOut},
    {"E-Guitar Feedback B4", 1, kReleased},
};

constexpr int kHop = probe::kRate / 100;  // 10 ms

// Level in dB of each whole 10 ms of x.
std::vector<double> envelopeDb(const std::vector<float>& x) {
    std::vector<double> env(x.size() / kHop);
    for (size_t f = 0; f < env.size(); ++f) {
        double sum = 0;
        for (size_t i = f * kHop; i < (f + 1) * kHop; ++i) sum += static_cast<double>(x[i]) * x[i];
        env[f] = probe::db(sum / kHop + 1e-20);
    }
    return env;
}

// Where a listener hears the pitch: from a tenth of a second after the sound
// first comes within 6 dB of its loudest (past the bite of a bow, the snap of
// a pick, the slide into a note) to where it has fallen 30 dB. The loudest
// stretch alone is the attack of many sounds, and can be in tune while the
// note that follows is not.
constexpr double kSustainFromDb = -6, kSustainToDb = -30, kSettleSeconds = 0.1;

std::vector<double> sustainSpectrum(const std::vector<float>& x, int& n) {
    const std::vector<double> env = envelopeDb(x);
    const double loud = *std::max_element(env.begin(), env.end());
    size_t first = 0, last = 0;
    for (size_t f = 0; f < env.size(); ++f)
        if (env[f] >= loud + kSustainToDb) last = f;
    while (env[first] < loud + kSustainFromDb) ++first;
    size_t start = first * kHop + static_cast<size_t>(kSettleSeconds * probe::kRate);
    n = x.size() >= start + 32768 ? 32768 : 16384;
    start = std::min(start, x.size() - static_cast<size_t>(n));
    const size_t end = std::min(x.size(), std::max((last + 1) * kHop, start + static_cast<size_t>(n)));
    std::vector<double> sum(n / 2 + 1, 0.0);
    for (size_t s = start; s + n <= end; s += n / 4) {
        const std::vector<double> p = probe::spectrum(x, static_cast<int>(s), n);
        for (size_t k = 0; k < p.size(); ++k) sum[k] += p[k];
    }
    return sum;
}

struct Pitch {
    double hz;        // the fundamental the measured partial implies
    double strength;  // dB of that partial against the loudest one
    double lower;     // dB of the loudest partial below it against it
};

// The partial within half a semitone of harmonic x expected in the spectrum of
// the sustain, at its power-weighted mean frequency over 60 cents either side
// of its peak: vibrato spreads a partial into sidebands, and the strongest of
// them can sit a sideband away from the centre the note swings about. A sound
// pitched lower than its name shows its real fundamental below it; one pitched
// elsewhere has no strong partial there.
Pitch measurePitch(const std::vector<float>& x, double expected, int harmonic) {
    int n = 0;
    const std::vector<double> p = sustainSpectrum(x, n);
    const double target = harmonic * expected;
    const double binHz = static_cast<double>(probe::kRate) / n;
    const int lo = static_cast<int>(std::floor(target * std::pow(2.0, -50.0 / 1200) / binHz));
    const int hi = static_cast<int>(std::ceil(target * std::pow(2.0, 50.0 / 1200) / binHz));
    int k = lo;
    for (int j = lo; j <= hi; ++j)
        if (p[j] > p[k]) k = j;
    const int reach = std::max(6, static_cast<int>(std::ceil(k * (std::pow(2.0, 60.0 / 1200) - 1))));
    double weighted = 0, power = 0;
    for (int j = std::max(1, k - reach); j <= std::min(static_cast<int>(p.size()) - 1, k + reach); ++j) {
        weighted += j * p[j];
        power += p[j];
    }
    const double loudest = *std::max_element(p.begin() + 1, p.end());
    double below = 0;
    for (int j = std::max(1, static_cast<int>(30.0 / binHz)); j < static_cast<int>(0.9 * target / binHz); ++j)
        below = std::max(below, p[j]);
    return {weighted / power * binHz / harmonic, probe::db(p[k] / loudest), below > 0 ? probe::db(below / p[k]) : -200};
}

struct Click {
    double ratio;  // the step against its neighbourhood's RMS step
    size_t at;     // the sample it lands on
};

// The largest sample step past a strike's own edge against the RMS step of the
// 20 ms around it, leaving out the millisecond that belongs to the step: a
// lone tick in a quiet tail stands far above its neighbourhood, while noise,
// however loud, stays within a few times its own RMS.
Click loudestClick(const std::vector<float>& x) {
    constexpr size_t kNear = probe::kRate / 50, kOwn = probe::kRate / 1000;
    const size_t steps = x.size() - 1;
    std::vector<double> sums(steps + 1, 0.0);
    for (size_t i = 0; i < steps; ++i) {
        const double d = static_cast<double>(x[i + 1]) - x[i];
        sums[i + 1] = sums[i] + d * d;
    }
    Click worst{0, 0};
    for (size_t i = probe::kRate / 20; i < steps; ++i) {
        const size_t lo = i > kNear ? i - kNear : 0, hi = std::min(steps, i + kNear + 1);
        const size_t ownLo = i > kOwn ? i - kOwn : 0, ownHi = std::min(steps, i + kOwn + 1);
        const double energy = (sums[hi] - sums[lo]) - (sums[ownHi] - sums[ownLo]);
        const double count = static_cast<double>((hi - lo) - (ownHi - ownLo));
        const double step = std::sqrt(sums[i + 1] - sums[i]);
        const double ratio = step / (std::sqrt(std::max(energy, 0.0) / count) + 1e-5);
        if (ratio > worst.ratio) worst = {ratio, i};
    }
    return worst;
}

// How far a note has died away before its file ends: the loudest 10 ms of the
// last quarter second (of the last quarter of a shorter file) against the
// loudest 10 ms of all. A fade over a note still sounding is heard as a cut.
double endDb(const std::vector<float>& x) {
    const std::vector<double> env = envelopeDb(x);
    const size_t last = std::clamp<size_t>(env.size() / 4, 1, 25);
    return *std::max_element(env.end() - static_cast<std::ptrdiff_t>(last), env.end()) -
           *std::max_element(env.begin(), env.end());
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
        const Click click = loudestClick(x);
        EXPECT_LT(click.ratio, 15.0) << "a tick at " << static_cast<double>(click.at) / probe::kRate << " s";
        if (s.ending == kRingsOut) {
            EXPECT_LT(endDb(x), -50.0) << "cut off while still ringing";
        }

        const int note = Sample::noteInName(std::string(s.name) + ".wav");
        ASSERT_GE(note, 0);
        if (s.harmonic == 0) continue;
        // The pitch is heard over a sustain of a third of a second at least.
        ASSERT_GE(x.size(), 16384u);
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
