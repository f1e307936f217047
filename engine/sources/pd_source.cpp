#include "engine/sources/pd_source.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/sine_lookup.h"
#include "engine/sources/pd_lanes.h"

// The phase-distortion source: a cosine read through a warped phase at four
// times the sample rate, each sub-sample brought to zero mean and a fixed RMS,
// then two half-band decimators back down to the sample rate.

namespace corvalune {
namespace {

// One shape ready to play at this sample: its context and normalisation.
struct ShapeSetup {
    PdShapeContext context;
    float dc, gain;
};

// The amount is held below where the steepest warped segment would outrun
// the oversampling; resonance is held where the resonant cosine stays below
// a quarter of the sample rate. u is the fastest warped phase speed at the
// amount before the hold.
inline void setupShape(const PdTables& tables, int shape, float m, float r0, float skew, float u, ShapeSetup& out) {
    const float mx = std::max(2.5f * u, 0.01f);
    float limit;
    switch (shape) {
    case 0:
    case 1:
        limit = 1 - 2 * mx;
        break;
    case 2:
        limit = (1 - 2 * mx) / 0.8f;
        break;
    case 4:
        limit = 1 - 0.5f * (std::sqrt(16 * mx + 1) - 1);
        break;
    default:
        limit = 1;
        break;
    }
    if (m > limit) m = std::max(limit, 0.0f);
    const float o = std::clamp(0.5f + 0.4f * skew * m, 0.1f, 0.9f);
    const float r = std::clamp(0.25f / u, 1.0f, r0);
    out.context = pdShapeContext(m, r, o, shape);
    tables.normalisation(shape, out.context, out.dc, out.gain);
}

// The shape set-ups of one voice's latest sample and what they were made
// from. A set-up depends on nothing but the amount, resonance and skew (and
// the increment, which holds over a block), so while those stay the same to
// the bit, as once the controls and the DCW envelope have settled, the set-up
// made before serves again.
struct ShapeMemo {
    uint32_t m0 = 0, r0 = 0, skew = 0;
    bool valid = false;
    bool made[2] = {};
    ShapeSetup setups[2];
};

// The bits of x: -0 and 0 differ, and NaN equals itself.
inline uint32_t bitsOf(float x) { return std::bit_cast<uint32_t>(x); }

// renderPdSample with a memo of the set-ups, for a run of samples at one increment.
float renderPdSample(PdVoice& pd, const PdSettings& settings, const PdTables& tables, bool gate, float phase,
                     float increment, float velocity, ShapeMemo& memo);

// Writes one input into a history that keeps every value twice.
inline void remember(float* history, int32_t& index, int32_t size, float x) {
    history[index] = x;
    history[index + size] = x;
    index = (index + 1) & (size - 1);
}

// The symmetric half-band sums over the newest 11 and 31 inputs, oldest
// first; the zero taps are skipped.
inline float halfBand11(const float* x, const float* h) {
    return h[5] * x[5] + h[4] * (x[4] + x[6]) + h[2] * (x[2] + x[8]) + h[0] * (x[0] + x[10]);
}
inline float halfBand31(const float* x, const float* h) {
    float sum = h[15] * x[15];
    for (int j = 0; j < 15; j += 2) sum += h[j] * (x[j] + x[30 - j]);
    return sum;
}

}  // namespace

void startPdVoice(PdVoice& pd, const PdSettings& settings, bool fresh) {
    if (fresh) {
        pd = PdVoice{};
        pd.amountNow = settings.amount;
        pd.resonanceNow = settings.resonance;
        pd.skewNow = settings.skew;
    }
    pd.stage = PdStage::kAttack;
}

void setupPdSettings(PdSettings& pd, const PdControls& controls, float sr) {
    pd.shape = std::clamp(controls.shape, 0, 7);
    pd.shape2 = std::clamp(controls.shape2, 0, 8) - 1;  // Off is -1
    pd.amount = std::min(1.0f, controls.amount);
    pd.resonance = std::min(16.0f, controls.resonance);
    pd.skew = controls.skew;
    pd.envAmount = controls.envAmount;
    pd.resEnv = controls.resEnv;
    pd.velocitySens = controls.velocitySens;
    pd.attackStep = 1 / (controls.attack * sr);
    pd.decayCoef = std::exp(-6.9078f / (controls.decay * sr));
    pd.sustain = controls.sustain;
    // The DCW envelope fades with the sound it shapes.
    pd.releaseCoef = std::exp(-6.9078f / (controls.release * sr));
    pd.smoothCoef = 1 - std::exp(-1 / (0.005f * sr));
}

// In this file so that the one-sample render inlines into it.
void renderPdVoices(const PdSettings& settings, const PdTables& tables, const PdLane* lanes, int count, int n) {
    for (int j = 0; j < count; ++j) {
        const PdLane& lane = lanes[j];
        // A local copy keeps the state off the path of the stores to `out`.
        PdVoice pd = *lane.pd;
        float p = *lane.phase;
        ShapeMemo memo;
        for (int t = 0; t < n; ++t) {
            lane.out[t] = renderPdSample(pd, settings, tables, lane.gate, p, lane.increment, lane.velocity, memo);
            p += lane.increment;
            if (p >= 1) p -= 1;
        }
        *lane.phase = p;
        *lane.pd = pd;
    }
}

float renderPdSample(PdVoice& pd, const PdSettings& settings, const PdTables& tables, bool gate, float phase,
                     float increment, float velocity) {
    ShapeMemo none;
    return renderPdSample(pd, settings, tables, gate, phase, increment, velocity, none);
}

namespace {

float renderPdSample(PdVoice& pd, const PdSettings& settings, const PdTables& tables, bool gate, float phase,
                     float increment, float velocity, ShapeMemo& memo) {
    // The DCW envelope; a released voice's envelope fades from wherever it is.
    if (gate) {
        if (pd.stage == PdStage::kAttack) {
            pd.env += settings.attackStep;
            if (pd.env >= 1) {
                pd.env = 1;
                pd.stage = PdStage::kDecay;
            }
        } else if (pd.stage == PdStage::kDecay) {
            pd.env = settings.sustain + (pd.env - settings.sustain) * settings.decayCoef;
        } else {
            pd.env *= settings.releaseCoef;
        }
    } else {
        pd.stage = PdStage::kRelease;
        pd.env *= settings.releaseCoef;
    }

    pd.amountNow += (settings.amount - pd.amountNow) * settings.smoothCoef;
    pd.resonanceNow += (settings.resonance - pd.resonanceNow) * settings.smoothCoef;
    pd.skewNow += (settings.skew - pd.skewNow) * settings.smoothCoef;

    const float sens = settings.velocitySens;
    const float velocityFactor = velocity * sens + 1 - sens;
    const float m0 = std::clamp(velocityFactor * (settings.envAmount * pd.env + pd.amountNow), 0.0f, 1.0f);
    float r0 = pd.resonanceNow;
    if (settings.resEnv != 0) r0 *= std::exp2(pd.env * settings.resEnv * 4);
    r0 = std::clamp(r0, 1.0f, 16.0f);
    const float skew = std::clamp(pd.skewNow, -1.0f, 1.0f);

    // Which cycle each sub-sample falls in comes first, so that only the
    // shapes actually heard get set up.
    const bool alternate = settings.shape2 >= 0;
    const float base = wrapUnit(phase + 8 * increment + 0.75f);  // 8 samples ahead: the decimators' delay
    const float offsets[4] = {0, increment / 4, increment / 2, 3 * increment / 4};
    float sub[4];
    bool second[4];
    bool needFirst = false, needSecond = false;
    for (int k = 0; k < 4; ++k) {
        float p = base + offsets[k];
        if (p >= 1) p -= 1;
        if (p < pd.lastSubPhase) pd.oddCycle ^= 1;
        pd.lastSubPhase = p;
        sub[k] = p;
        second[k] = alternate && pd.oddCycle;
        (second[k] ? needSecond : needFirst) = true;
    }

    if (!memo.valid || bitsOf(m0) != memo.m0 || bitsOf(r0) != memo.r0 || bitsOf(skew) != memo.skew) {
        memo.m0 = bitsOf(m0);
        memo.r0 = bitsOf(r0);
        memo.skew = bitsOf(skew);
        memo.valid = true;
        memo.made[0] = memo.made[1] = false;
    }
    const bool fresh[2] = {needFirst && !memo.made[0], needSecond && !memo.made[1]};
    if (fresh[0] || fresh[1]) {
        const float o0 = std::clamp(0.5f + 0.4f * skew * m0, 0.1f, 0.9f);
        const float u = increment / (2 * std::min(o0, 1 - o0));
        if (fresh[0]) setupShape(tables, settings.shape, m0, r0, skew, u, memo.setups[0]);
        if (fresh[1]) setupShape(tables, settings.shape2, m0, r0, skew, u, memo.setups[1]);
        memo.made[0] = memo.made[0] || fresh[0];
        memo.made[1] = memo.made[1] || fresh[1];
    }
    const ShapeSetup* setups = memo.setups;

    float v[4];
    for (int k = 0; k < 4; ++k) {
        const ShapeSetup& use = setups[second[k]];
        const PdShapeContext& c = use.context;
        const float p = sub[k];
        const float x = p < c.o ? p * c.halfOverO : (p - c.o) * c.halfOverRestO + 0.5f;
        v[k] = (PdTables::shape(tables.sine, second[k] ? settings.shape2 : settings.shape, c, x) - use.dc) * use.gain;
    }

    pd.index1 &= 15;
    pd.index2 &= 31;
    remember(pd.history1, pd.index1, 16, v[0]);
    remember(pd.history1, pd.index1, 16, v[1]);
    const float half0 = halfBand11(pd.history1 + pd.index1 + 16 - 11, tables.halfBand1);
    remember(pd.history1, pd.index1, 16, v[2]);
    remember(pd.history1, pd.index1, 16, v[3]);
    const float half1 = halfBand11(pd.history1 + pd.index1 + 16 - 11, tables.halfBand1);
    remember(pd.history2, pd.index2, 32, half0);
    remember(pd.history2, pd.index2, 32, half1);
    return halfBand31(pd.history2 + pd.index2 + 32 - 31, tables.halfBand2);
}

}  // namespace

}  // namespace corvalune
