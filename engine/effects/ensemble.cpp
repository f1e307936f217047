#include "engine/effects/ensemble.h"

#include "engine/core/delay_line_lanes.h"
#include "engine/core/dsp_math.h"

#include <algorithm>
#include <cmath>

#include "engine/modulation/glide.h"

namespace corvalune {
namespace {

constexpr float kSin120 = 0.866025388f;
// Computed in double and rounded once, so a base that is a whole number of
// samples at the rate (288 at 48 kHz) reads without interpolation.
float baseDelay(float rate) { return static_cast<float>(0.006 * rate); }

}  // namespace

void Ensemble::prepare(float rate) {
    sampleRate = rate;
    const int length = static_cast<int>(0.02f * rate) + 4;
    for (auto& channel : lines)
        for (DelayLine& line : channel) line.prepare(length);
    slowLfo = fastLfo = {};
    slowStep = fastStep = {};
    smoothCoef = Glide::coef(0.02f, rate);
    hissGate.prepare(rate);
    for (auto& channel : bbd)
        for (BbdStage& stage : channel) stage.reset(512);
    bbdAmount = bbdTarget;
    primed = false;
    silent = {lines[0][0].mask + 1};  // the prepared lines hold +0 only
}

void Ensemble::update(const ChorusControls& c) {
    bbdTarget = c.bbd ? 1.0f : 0.0f;
    const float chipDelay = std::max(1.0f, baseDelay(sampleRate)) / sampleRate;
    for (auto& channel : bbd)
        for (BbdStage& stage : channel) stage.setClock(chipDelay, sampleRate);

    // "fxRate" scales both LFOs by 1/4 .. 4 around the centre.
    const float k = std::exp2((c.rate - 0.5f) * 4);
    slowStep = Rotation::by(kTwoPi * 0.6f * k / sampleRate);
    fastStep = Rotation::by(kTwoPi * 6 * k / sampleRate);
    slowLfo.normalise();
    fastLfo.normalise();

    // The fast shimmer narrows as it speeds up, so it never turns into vibrato.
    // Both depths glide like the BBD amount: a jump moves the read points at
    // once, a click.
    slowDepthTarget = 0.0016f * c.depth * sampleRate;
    fastDepthTarget = 0.00022f * c.depth * sampleRate / std::max(k, 1.0f);
    if (!primed) {
        primed = true;
        slowDepth = slowDepthTarget;
        fastDepth = fastDepthTarget;
    }
}

// Inlined into both forms, so that each is one function, as the ensemble was.
template <Ensemble::Taps kTaps>
inline __attribute__((always_inline)) void Ensemble::render(float l, float r, float& outL, float& outR) {
    slowLfo.turn(slowStep);
    fastLfo.turn(fastStep);
    Glide::stepToRest(bbdAmount, bbdTarget, smoothCoef, kBbdQuiet);
    Glide::step(slowDepth, slowDepthTarget, smoothCoef);
    Glide::step(fastDepth, fastDepthTarget, smoothCoef);
    const float b = bbdAmount;
    const float base = baseDelay(sampleRate);
    const float hiss = hissGate.open(std::max(std::fabs(l), std::fabs(r)));

    // With the chips out, silent lines read +0 at any finite delay and the
    // chips pass it through unchanged; a +0 pushed into lines that hold
    // nothing else changes none of them. The delays are finite exactly when
    // the depths and the oscillators are (all far from overflowing), and so
    // is their sum; a sample whose delays are not plays the whole way.
    if (silent.feed(l, r, lines[0][0].mask + 1) && b == 0 &&
        std::isfinite(slowDepth + fastDepth + slowLfo.sin + slowLfo.cos + fastLfo.sin + fastLfo.cos)) {
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 3; ++j) bbd[ch][j].s1 = bbd[ch][j].s2 = 0;  // as lowPass leaves them for a +0 read
        outL = outR = 0;
        return;
    }

    // Tap modulation: the left taps at 0, 120 and 240 degrees; right tap j is
    // left tap j - 1 inverted, so the two sides never move together.
    const auto phases = [](const Rotation& lfo, float(&m)[2][3]) {
        const float s = lfo.sin;
        const float a = -0.5f * s + kSin120 * lfo.cos;
        const float z = -0.5f * s - kSin120 * lfo.cos;
        m[0][0] = s;
        m[0][1] = a;
        m[0][2] = z;
        m[1][0] = -z;
        m[1][1] = -s;
        m[1][2] = -a;
    };
    float slow[2][3];
    float fast[2][3];
    phases(slowLfo, slow);
    phases(fastLfo, fast);
    const float in[2] = {l, r};
    float out[2];
    if constexpr (kTaps != Taps::kEach) {
        // A tap reads only its own line, so every line is pushed first; all
        // six are pushed together and share their write position. The last
        // two lanes read line 5 again, unused. The read lengths are gathered
        // into lanes in registers: stored one by one and loaded as a vector,
        // the load would wait for every store to reach the cache, a stall on
        // each sample that cost the lanes more than they save.
        for (int ch = 0; ch < 2; ++ch) {
            const float w = bbdInput(in[ch], b);
            for (int j = 0; j < 3; ++j) lines[ch][j].push(w);
        }
        const auto low = [](const float(&m)[2][3]) { return _mm_setr_ps(m[0][0], m[0][1], m[0][2], m[1][0]); };
        const auto high = [](const float(&m)[2][3]) { return _mm_setr_ps(m[1][1], m[1][2], m[1][2], m[1][2]); };
        const __m128 baseLanes = _mm_set1_ps(base), slowLanes = _mm_set1_ps(slowDepth);
        const __m128 fastLanes = _mm_set1_ps(fastDepth);
        const auto length = [&](__m128 s, __m128 f) {
            return _mm_add_ps(_mm_add_ps(baseLanes, _mm_mul_ps(slowLanes, s)), _mm_mul_ps(fastLanes, f));
        };
        const __m128 lengthLow = length(low(slow), low(fast)), lengthHigh = length(high(slow), high(fast));
        const int32_t write = lines[0][0].write, mask = lines[0][0].mask;
        alignas(32) float tapped[8];
        if constexpr (kTaps == Taps::kEight) {
            const DelayLine* const taps[8] = {&lines[0][0], &lines[0][1], &lines[0][2], &lines[1][0],
                                              &lines[1][1], &lines[1][2], &lines[1][2], &lines[1][2]};
            tapEightInto(taps, write, mask, lengthLow, lengthHigh, tapped);
        } else {
            _mm_store_ps(tapped, tapFour(lines[0][0], lines[0][1], lines[0][2], lines[1][0], write, mask, lengthLow));
            _mm_store_ps(tapped + 4, tapFour(lines[1][1], lines[1][2], lines[1][2], lines[1][2], write, mask, lengthHigh));
        }
        for (int ch = 0; ch < 2; ++ch) {
            float sum = 0;
            for (int j = 0; j < 3; ++j) sum += bbd[ch][j].process(tapped[3 * ch + j], b, hiss);
            out[ch] = 0.5f * sum;
        }
    } else {
        for (int ch = 0; ch < 2; ++ch) {
            const float x = in[ch];
            const float w = bbdInput(x, b);
            float sum = 0;
            for (int j = 0; j < 3; ++j) {
                DelayLine& line = lines[ch][j];
                line.push(w);
                const float d = base + slowDepth * slow[ch][j] + fastDepth * fast[ch][j];
                sum += bbd[ch][j].process(line.tap(d), b, hiss);
            }
            out[ch] = 0.5f * sum;
        }
    }
    outL = out[0];
    outR = out[1];
}

void Ensemble::processFour(float l, float r, float& outL, float& outR) { render<Taps::kFour>(l, r, outL, outR); }

__attribute__((target("avx2"))) void Ensemble::processEight(float l, float r, float& outL, float& outR) {
    render<Taps::kEight>(l, r, outL, outR);
}

void Ensemble::processPlain(float l, float r, float& outL, float& outR) { render<Taps::kEach>(l, r, outL, outR); }

}  // namespace corvalune

// (Named, as clang counts a version reached only through the dispatcher as
// unused in an unnamed namespace.)
namespace corvalune::ensemble_lanes_detail {

__attribute__((target("default"))) void process(Ensemble& e, float l, float r, float& outL, float& outR) {
    e.processFour(l, r, outL, outR);
}

__attribute__((target("avx2"))) void process(Ensemble& e, float l, float r, float& outL, float& outR) {
    e.processEight(l, r, outL, outR);
}

}  // namespace corvalune::ensemble_lanes_detail

namespace corvalune {

void Ensemble::process(float l, float r, float& outL, float& outR) {
    ensemble_lanes_detail::process(*this, l, r, outL, outR);
}

}  // namespace corvalune
