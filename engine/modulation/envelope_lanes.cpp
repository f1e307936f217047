#include "engine/modulation/envelope_lanes.h"

#include <xmmintrin.h>

#include <algorithm>
#include <limits>

#include "engine/core/dsp_math.h"

namespace corvalune {

void advanceEnvelopesPlain(Envelope* const* envelopes, const EnvelopeRates* const* rates, float* const* levels,
                           int count, int n) {
    for (int k = 0; k < count; ++k) envelopes[k]->advance(*rates[k], n, levels[k]);
}

namespace {

// The side-by-side step an envelope takes in its stage, if any.
enum class LaneStep { kAlone, kExpDecay, kExpRelease, kLogAttack };

LaneStep laneStepOf(const Envelope& e, const EnvelopeRates& r) {
    if (e.stage == EnvelopeStage::kDecay && r.decayCurve == 2) return LaneStep::kExpDecay;
    if (e.stage == EnvelopeStage::kRelease && r.releaseCurve == 2) return LaneStep::kExpRelease;
    if (e.stage == EnvelopeStage::kAttack && r.attackCurve == 1) return LaneStep::kLogAttack;
    return LaneStep::kAlone;
}

constexpr int kLanesPerRegister = 4;
// Where the Log attack aims; it ends on crossing 1.
constexpr float kLogAttackAim = 1.2f;

// Envelopes of one kind of step, side by side, with what each lane's step
// needs and which envelope it holds.
struct EnvelopeLanes {
    alignas(16) float level[kEnvelopeLanes] = {};
    alignas(16) float target[kEnvelopeLanes] = {};
    alignas(16) float coef[kEnvelopeLanes] = {};
    alignas(16) float floor[kEnvelopeLanes] = {};
    int envelope[kEnvelopeLanes] = {};
    bool release[kEnvelopeLanes] = {};
    int releases = 0;
    int count = 0;

    int add(const Envelope& e, int k) {
        level[count] = e.level;
        envelope[count] = k;
        return count++;
    }
};

// Both Exp stages take one step, target + (level - target) x coef: the decay
// aims at the sustain, the release at 0, where 0 + level x coef is level x
// coef to the bit but for a -0, which ends the release either way. A level
// below the floor ends the release (0 from then on, which stays below it); a
// decay's floor is -infinity, which no level, not even a NaN, falls below.
// Without a release among the lanes, the floor is left out of the chain.
template <bool kWithFloor>
struct ExpStep {
    __m128 target, coef, floor;
    __m128 operator()(__m128 level, __m128&) const {
        level = _mm_add_ps(target, _mm_mul_ps(_mm_sub_ps(level, target), coef));
        if (!kWithFloor) return level;
        return _mm_andnot_ps(_mm_cmplt_ps(level, floor), level);
    }
};

// Lanes all in an Exp release take the release's own step, level x coef.
struct ReleaseStep {
    __m128 coef, floor;
    __m128 operator()(__m128 level, __m128&) const {
        level = _mm_mul_ps(level, coef);
        return _mm_andnot_ps(_mm_cmplt_ps(level, floor), level);
    }
};

// The Log attack's step, noting each lane that crossed 1.
struct LogAttackStep {
    __m128 aim, coef, one;
    __m128 operator()(__m128 level, __m128& crossed) const {
        level = _mm_add_ps(level, _mm_mul_ps(_mm_sub_ps(aim, level), coef));
        crossed = _mm_or_ps(crossed, _mm_cmpge_ps(level, one));
        return level;
    }
};

// The lanes through n steps, each lane's levels into its row, in as many
// registers as they need, whose chains of steps run interleaved; returns
// which lanes the steps marked, a bit each.
template <int kRegisters, typename Step>
int runLanes(EnvelopeLanes& lanes, const Step* step, float* const* levels, int n) {
    __m128 level[kRegisters], marked[kRegisters];
    for (int g = 0; g < kRegisters; ++g) {
        level[g] = _mm_load_ps(lanes.level + kLanesPerRegister * g);
        marked[g] = _mm_setzero_ps();
    }
    const int used = lanes.count;
    float* rows[kRegisters * kLanesPerRegister];
    for (int j = 0; j < used; ++j) rows[j] = levels[lanes.envelope[j]];
    int t = 0;
    for (; t + kLanesPerRegister <= n; t += kLanesPerRegister) {
        __m128 out[kRegisters][kLanesPerRegister];
        for (int s = 0; s < kLanesPerRegister; ++s)
            for (int g = 0; g < kRegisters; ++g) out[g][s] = level[g] = step[g](level[g], marked[g]);
        for (int g = 0; g < kRegisters; ++g) {
            // Step by lane to lane by step.
            _MM_TRANSPOSE4_PS(out[g][0], out[g][1], out[g][2], out[g][3]);
            for (int j = 0; j < kLanesPerRegister && kLanesPerRegister * g + j < used; ++j)
                _mm_storeu_ps(rows[kLanesPerRegister * g + j] + t, out[g][j]);
        }
    }
    if (t < n) {
        alignas(16) float steps[kLanesPerRegister][kRegisters * kLanesPerRegister];
        const int rest = n - t;
        for (int s = 0; s < rest; ++s)
            for (int g = 0; g < kRegisters; ++g)
                _mm_store_ps(steps[s] + kLanesPerRegister * g, level[g] = step[g](level[g], marked[g]));
        for (int j = 0; j < used; ++j)
            for (int s = 0; s < rest; ++s) rows[j][t + s] = steps[s][j];
    }
    int bits = 0;
    for (int g = 0; g < kRegisters; ++g) {
        _mm_store_ps(lanes.level + kLanesPerRegister * g, level[g]);
        bits |= _mm_movemask_ps(marked[g]) << (kLanesPerRegister * g);
    }
    return bits;
}

// The lanes in one register or two.
template <typename Step>
int runLanes(EnvelopeLanes& lanes, const Step* step, float* const* levels, int n) {
    if (lanes.count == 0) return 0;
    if (lanes.count <= kLanesPerRegister) return runLanes<1>(lanes, step, levels, n);
    return runLanes<2>(lanes, step, levels, n);
}

}  // namespace

void advanceEnvelopesLanes(Envelope* const* envelopes, const EnvelopeRates* const* rates, float* const* levels,
                           int count, int n) {
    if (n <= 0) return;
    EnvelopeLanes exp, attack;
    for (int k = 0; k < count; ++k) {
        const Envelope& e = *envelopes[k];
        const EnvelopeRates& r = *rates[k];
        switch (laneStepOf(e, r)) {
            case LaneStep::kExpDecay: {
                const int lane = exp.add(e, k);
                exp.target[lane] = r.sustain;
                exp.coef[lane] = r.decayCoef;
                exp.floor[lane] = -std::numeric_limits<float>::infinity();
                break;
            }
            case LaneStep::kExpRelease: {
                const int lane = exp.add(e, k);
                exp.coef[lane] = r.releaseCoef;
                exp.floor[lane] = kReleaseEnd;
                exp.release[lane] = true;
                ++exp.releases;
                break;
            }
            case LaneStep::kLogAttack: attack.coef[attack.add(e, k)] = r.attackCoef; break;
            case LaneStep::kAlone: envelopes[k]->advance(r, n, levels[k]); break;
        }
    }
    constexpr int kRegisters = kEnvelopeLanes / kLanesPerRegister;
    ExpStep<true> releaseSteps[kRegisters];
    ExpStep<false> decaySteps[kRegisters];
    ReleaseStep releaseOnlySteps[kRegisters];
    LogAttackStep attackSteps[kRegisters];
    for (int g = 0; g < kRegisters; ++g) {
        const int first = kLanesPerRegister * g;
        releaseSteps[g] = {_mm_load_ps(exp.target + first), _mm_load_ps(exp.coef + first),
                           _mm_load_ps(exp.floor + first)};
        decaySteps[g] = {releaseSteps[g].target, releaseSteps[g].coef, releaseSteps[g].floor};
        releaseOnlySteps[g] = {releaseSteps[g].coef, releaseSteps[g].floor};
        attackSteps[g] = {_mm_set1_ps(kLogAttackAim), _mm_load_ps(attack.coef + first), _mm_set1_ps(1.0f)};
    }
    if (exp.releases == exp.count)
        runLanes(exp, releaseOnlySteps, levels, n);
    else if (exp.releases > 0)
        runLanes(exp, releaseSteps, levels, n);
    else
        runLanes(exp, decaySteps, levels, n);
    const int crossed = runLanes(attack, attackSteps, levels, n);
    for (int lane = 0; lane < exp.count; ++lane) {
        Envelope& e = *envelopes[exp.envelope[lane]];
        e.level = exp.level[lane];
        // A release that ended rests at exactly 0; one still sounding is at
        // least at the floor (or not a number).
        if (exp.release[lane] && e.level == 0) e.stage = EnvelopeStage::kIdle;
    }
    // An attack that ended within the sub-block takes its own steps again,
    // from where it began, to run into its decay.
    for (int lane = 0; lane < attack.count; ++lane) {
        const int k = attack.envelope[lane];
        if ((crossed >> lane) & 1)
            envelopes[k]->advance(*rates[k], n, levels[k]);
        else
            envelopes[k]->level = attack.level[lane];
    }
}

namespace {

// An Exp decay whose next step lands on the bits it stands on (its sustain,
// or a level a rounding holds beside it): every step after that lands there
// too, so the sub-block is that level throughout. A held note spends its
// life here.
bool holdsItsLevel(const Envelope& e, const EnvelopeRates& r) {
    return sameBits(expDecayStep(e.level, r.sustain, r.decayCoef), e.level);
}

// What a sub-block of each stage costs the envelopes one by one, against
// what the lanes cost, as BM_AmpEnvelopesForm times them: a Log attack's own
// steps cost about four times an Exp release's, an Exp decay's twice; the
// lanes cost about twelve such units for a kind of step, and more for
// attacks beside the Exp stages. An Exp release alone is so cheap (a
// multiply and a test a sample) that eight of them only break even. An Exp
// decay that holds its level costs neither form anything (a bit each in
// `held`, where asked for).
bool lanesPay(const Envelope* const* envelopes, const EnvelopeRates* const* rates, int count, unsigned* held) {
    int alone = 0;
    bool expSteps = false, attackSteps = false;
    for (int k = 0; k < count; ++k) switch (laneStepOf(*envelopes[k], *rates[k])) {
            case LaneStep::kExpDecay:
                if (held != nullptr && holdsItsLevel(*envelopes[k], *rates[k])) {
                    *held |= 1u << k;
                    break;
                }
                alone += 2;
                expSteps = true;
                break;
            case LaneStep::kExpRelease:
                alone += 1;
                expSteps = true;
                break;
            case LaneStep::kLogAttack:
                alone += 4;
                attackSteps = true;
                break;
            case LaneStep::kAlone: break;
        }
    return alone >= (expSteps && attackSteps ? 14 : 12);
}

}  // namespace

bool envelopeLanesPay(const Envelope* const* envelopes, const EnvelopeRates* const* rates, int count) {
    return lanesPay(envelopes, rates, count, nullptr);
}

void advanceEnvelopes(Envelope* const* envelopes, const EnvelopeRates* const* rates, float* const* levels, int count,
                      int n) {
    unsigned held = 0;
    const bool lanes = lanesPay(envelopes, rates, count, &held);
    if (held == 0) {
        if (lanes)
            advanceEnvelopesLanes(envelopes, rates, levels, count, n);
        else
            advanceEnvelopesPlain(envelopes, rates, levels, count, n);
        return;
    }
    // The others, without those that hold.
    Envelope* moving[kEnvelopeLanes];
    const EnvelopeRates* movingRates[kEnvelopeLanes];
    float* movingLevels[kEnvelopeLanes];
    int m = 0;
    for (int k = 0; k < count; ++k) {
        if ((held >> k) & 1) {
            std::fill_n(levels[k], n, envelopes[k]->level);
            continue;
        }
        moving[m] = envelopes[k];
        movingRates[m] = rates[k];
        movingLevels[m] = levels[k];
        ++m;
    }
    if (lanes)
        advanceEnvelopesLanes(moving, movingRates, movingLevels, m, n);
    else
        advanceEnvelopesPlain(moving, movingRates, movingLevels, m, n);
}

}  // namespace corvalune
