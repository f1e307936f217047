#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/heavy_patch.h"
#include "engine/core/synth.h"
#include "engine/sources/sample.h"

// The heaviest patches a player can build (bench/heavy_patch.h: sixteen
// voices of eight sources of one type, every filter running and moved,
// per-voice modulation ramping the mix) rendered bit for bit as the plain
// voice render rendered them: the fingerprints below are of that render. A
// faster render that changes a single bit of any sample fails here.

using namespace corvalune;

namespace {

using namespace corvalune::bench;

constexpr int kBlock = 64;
constexpr int kVoices = 16;

struct HeavyCase {
    HeavyKind kind;
    int filterType;  // 0 LP 24, 2 BP, 8 All-pass, 9 Vox
    bool parallel;   // source and sum pairs in parallel instead of in series
    bool listening;  // source 1 plays a table wave and the other sources (Resonators) hear it
    uint64_t fingerprint;
};

// FNV-1a over the bits of every output sample, left and right interleaved.
uint64_t fingerprint(const std::vector<float>& l, const std::vector<float>& r) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](float x) {
        uint32_t bits = std::bit_cast<uint32_t>(x);
        for (int b = 0; b < 4; ++b, bits >>= 8) {
            h ^= bits & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (size_t i = 0; i < l.size(); ++i) {
        mix(l[i]);
        mix(r[i]);
    }
    return h;
}

struct HeavyRender {
    uint64_t fingerprint;
    float peak;
};

// About a quarter second of the whole engine, with half the voices released
// halfway so that voices also fade and end.
HeavyRender renderHeavy(const HeavyCase& c, const Sample* sample) {
    auto synth = std::make_unique<Synth>();
    setUpHeavyPatch(*synth, c.kind, c.filterType, sample);
    for (int s = 0; s < kSources; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        set(*synth, osc + "Routing", c.parallel ? 1 : 0);
        set(*synth, osc + "AmpRelease", 0.02f);
    }
    set(*synth, "filterRouting", c.parallel ? 1 : 0);
    if (c.listening) {
        set(*synth, "osc1Type", 0);
        set(*synth, "osc1Wave", 12);
        for (int s = 1; s < kSources; ++s) set(*synth, "osc" + std::to_string(s + 1) + "Input", 1);
    }

    synth->prepare(kRate);
    std::vector<float> l(kBlock), r(kBlock);
    synth->process(l.data(), r.data(), kBlock, 0);
    const int lowest = heavyLowestNote(c.kind), step = heavyNoteStep(c.kind);
    for (int k = 0; k < kVoices; ++k) synth->noteOn(lowest + step * k, 0.8f);

    constexpr int kFrames = 192 * kBlock;  // a quarter second, in whole blocks
    std::vector<float> left(kFrames), right(kFrames);
    for (int pos = 0; pos < kFrames; pos += kBlock) {
        if (pos == kFrames / 2)
            for (int k = 0; k < kVoices; k += 2) synth->noteOff(lowest + step * k);
        synth->process(left.data() + pos, right.data() + pos, kBlock, 0);
    }
    float peak = 0;
    for (size_t i = 0; i < left.size(); ++i) peak = std::fmax(peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
    return {fingerprint(left, right), peak};
}

TEST(HeavyPatches, RenderBitForBitAsThePlainVoiceRender) {
    const auto sample = recording();
    const HeavyCase cases[] = {
        {kWave, 0, false, false, 422579271055981669ull},
        {kFm, 0, false, false, 9299187941274545152ull},
        {kPd, 0, false, false, 10377978108511580647ull},
        {kModal, 0, false, false, 6721026829680124283ull},
        {kString, 0, false, false, 13206062405717953022ull},
        {kLoop, 0, false, false, 11386566738332609688ull},
        {kGrains, 0, false, false, 4652994826508474715ull},
        {kAir, 0, false, false, 6294514361818000667ull},
        {kWave, 8, false, false, 7650173989225251117ull},
        {kPd, 9, false, false, 5959550114469133078ull},
        {kLoop, 9, false, false, 16979834616722236495ull},
        {kGrains, 8, false, false, 1968500226556548013ull},
        {kFm, 2, true, false, 15273416726152517450ull},
        {kLoop, 0, true, false, 3859916853708412139ull},
        {kPd, 9, true, false, 9200269070482110259ull},
        {kString, 8, true, false, 8989778219207679872ull},
        {kModal, 0, false, true, 14910710076412286251ull},
        {kString, 9, true, true, 1570418761462386705ull},
    };
    for (const HeavyCase& c : cases) {
        SCOPED_TRACE("source kind " + std::to_string(c.kind) + ", filter type " + std::to_string(c.filterType) +
                     (c.parallel ? ", parallel" : ", series"));
        const HeavyRender heard = renderHeavy(c, sample.get());
        // A silent or broken patch would prove nothing.
        EXPECT_GT(heard.peak, 1e-3f);
        EXPECT_TRUE(std::isfinite(heard.peak));
        EXPECT_EQ(heard.fingerprint, c.fingerprint);
    }
}

}  // namespace
