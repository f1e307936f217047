#include "engine/effects/reverb.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>
#include <immintrin.h>

#include "engine/core/delay_line_lanes.h"
#include "engine/core/dsp_math.h"
#include "engine/modulation/glide.h"

namespace corvalune {
namespace {


// Diffuser lengths as fractions of each stage's base time; spread unevenly so
// no two lines share a common period.
constexpr float kDiffuserFactor[kDiffuserStages][kReverbLines] = {
    {0.115517333f, 0.200012147f, 0.309301794f, 0.489783645f, 0.566408277f, 0.720463276f, 0.84963876f, 0.936464667f},
    {0.118615873f, 0.146403089f, 0.280566156f, 0.466321707f, 0.544056654f, 0.737161636f, 0.794826627f, 0.876240492f},
    {0.0191044435f, 0.128755093f, 0.331050515f, 0.416574985f, 0.567216933f, 0.637840688f, 0.817164063f, 0.927133977f},
    {0.0406254008f, 0.16723457f, 0.327860326f, 0.449729651f, 0.516086578f, 0.712991536f, 0.781132042f, 0.942288935f},
};
constexpr float kDiffuserSign[kDiffuserStages][kReverbLines] = {
    {-1, 1, 1, -1, -1, -1, 1, -1},
    {1, -1, -1, -1, 1, -1, 1, 1},
    {1, 1, -1, -1, -1, 1, 1, 1},
    {-1, -1, 1, -1, -1, -1, 1, 1},
};
constexpr int32_t kDiffuserOffset[kDiffuserStages] = {1, 6, 3, 0};
constexpr float kDiffuserBase[kDiffuserStages] = {0.007f, 0.014f, 0.028f, 0.056f};  // s
constexpr float kShiftRatio[4] = {2, 1.5f, 4, 0.5f};
// The shimmer's feedback against the hall's gain (limitShimmer). That
// estimate credits nothing for what the shifter's crossfade and the band
// filters take; at this value the true loop gain stays below one, so every
// tail dies (measured over sizes, shifts and decays up to 20 s).
constexpr float kShimmerLoop = 1.25f;
// That bound holds long halls and small rooms with long tails, but holds
// short tails far below where they still die. The shimmer's stability edge,
// measured: the largest feedback (after the amount's 0.55 scaling) at which
// a tail of a 440 Hz tone still falls 60 dB within 34 s, the least over
// damping 0, 0.4 and 1, by interval, size and decay; 0.55 where even the
// full amount dies. Between the points see shimmerEdge; the edge may dip
// between them, and this much of it is kept clear.
constexpr float kEdgeMargin = 0.9f;
constexpr float kFullShimmer = 0.55f;  // the feedback at the full amount
constexpr int kEdgeSizes = 5;  // 0, 0.25 .. 1
constexpr int kEdgeDecays = 6;
constexpr float kEdgeDecay[kEdgeDecays] = {1, 2, 3.5f, 6, 10, 20};  // s
constexpr float kShimmerEdge[4][kEdgeSizes][kEdgeDecays] = {
    {{0.55f, 0.533f, 0.378f, 0.206f, 0.12f, 0.052f},
     {0.55f, 0.55f, 0.413f, 0.241f, 0.138f, 0.052f},
     {0.55f, 0.55f, 0.55f, 0.481f, 0.309f, 0.206f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.413f, 0.241f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.481f, 0.206f}},
    {{0.55f, 0.516f, 0.344f, 0.216f, 0.12f, 0.064f},
     {0.55f, 0.55f, 0.533f, 0.395f, 0.258f, 0.12f},
     {0.55f, 0.55f, 0.55f, 0.464f, 0.327f, 0.138f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.378f, 0.155f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.413f, 0.138f}},
    {{0.55f, 0.498f, 0.309f, 0.216f, 0.12f, 0.052f},
     {0.55f, 0.55f, 0.55f, 0.378f, 0.241f, 0.103f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.481f, 0.309f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.498f, 0.344f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.395f}},
    {{0.55f, 0.55f, 0.361f, 0.206f, 0.12f, 0.052f},
     {0.55f, 0.55f, 0.43f, 0.258f, 0.155f, 0.069f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.344f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.419f},
     {0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.361f}},
};

// A level below this counts as silence, and a glide that gets this close to 0
// is finished.
constexpr float kQuiet = 1e-6f;

// DelayLine::tap of eight lines pushed together, four at a time.
inline void tapEight(const DelayLine* lines, const float* length, float* out) {
    const int32_t write = lines[0].write;
    const int32_t mask = lines[0].mask;
    for (int h = 0; h < 2; ++h) {
        const DelayLine* four = lines + 4 * h;
        _mm_storeu_ps(out + 4 * h,
                      tapFour(four[0], four[1], four[2], four[3], write, mask, _mm_loadu_ps(length + 4 * h)));
    }
}

// DelayLine::push for eight lines pushed together.
inline void pushEight(DelayLine* lines, const float* v) {
    const int32_t write = lines[0].write;
    const int32_t next = (write + 1) & lines[0].mask;
    for (int j = 0; j < 8; ++j) {
        lines[j].buffer[static_cast<size_t>(write)] = v[j];
        lines[j].write = next;
    }
}

// Each length one step of its glide; false when none moved, which then holds
// until the targets change.
inline bool glideEight(float* length, const float* target, float coef) {
    const __m128 c = _mm_set1_ps(coef);
    int moved = 0;
    for (int h = 0; h < 2; ++h) {
        const __m128 l = _mm_loadu_ps(length + 4 * h);
        const __m128 next = _mm_add_ps(l, _mm_mul_ps(c, _mm_sub_ps(_mm_loadu_ps(target + 4 * h), l)));
        moved |= _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(next), _mm_castps_si128(l))) != 0xffff;
        _mm_storeu_ps(length + 4 * h, next);
    }
    return moved != 0;
}

// Natural-order (Sylvester) Hadamard transform scaled by 1/sqrt(8): an
// orthogonal mix that spreads every line into all the others. Lines 0-3 are
// in x, 4-7 in y; each butterfly adds the partner, negated (exactly a
// subtraction) where the pair's second element sits.
inline void hadamard8(__m128& x, __m128& y) {
    const __m128 oddSigns = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0));
    const __m128 highSigns = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, INT32_MIN, 0, 0));
    for (__m128* a : {&x, &y}) {
        const __m128 q = *a;
        // Pairs one apart, then two apart.
        const __m128 r = _mm_add_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 2, 0, 0)),
                                    _mm_xor_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 1, 1)), oddSigns));
        *a = _mm_add_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 1, 0)),
                        _mm_xor_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 2, 3, 2)), highSigns));
    }
    const __m128 scale = _mm_set1_ps(0.353553385f);
    const __m128 sum = _mm_add_ps(x, y);
    const __m128 difference = _mm_sub_ps(x, y);
    x = _mm_mul_ps(sum, scale);
    y = _mm_mul_ps(difference, scale);
}

// Diffuser stage s's taps signed, reordered and mixed: the next stage's input,
// lines 0-3 in x, 4-7 in y. `tapped` is overwritten.
inline void mixStage(const Reverb& r, int s, float* tapped, __m128& x, __m128& y) {
    for (int h = 0; h < 2; ++h)
        _mm_storeu_ps(tapped + 4 * h,
                      _mm_mul_ps(_mm_loadu_ps(r.diffuserSign[s] + 4 * h), _mm_loadu_ps(tapped + 4 * h)));
    alignas(16) float u[kReverbLines];
    for (int j = 0; j < kReverbLines; ++j) u[r.diffuserOrder[s][j]] = tapped[j];
    x = _mm_load_ps(u);
    y = _mm_load_ps(u + 4);
    hadamard8(x, y);
}

// Every length of the hall's lines is finite. They stay far below where a sum
// of them could overflow, so their sum is finite exactly when each one is.
inline bool finiteLengths(const Reverb& r) {
    __m128 sum = _mm_add_ps(_mm_loadu_ps(r.fdnLength), _mm_loadu_ps(r.fdnLength + 4));
    for (int s = 0; s < kDiffuserStages; ++s)
        sum = _mm_add_ps(sum, _mm_add_ps(_mm_loadu_ps(r.diffuserLength[s]), _mm_loadu_ps(r.diffuserLength[s] + 4)));
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps())) == 0xf;
}

// All bits of the vector are 0.
inline bool zeroVector(__m128 v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(v), _mm_setzero_si128())) == 0xffff;
}

// The eight-line forms of the helpers above, one line a lane, each lane the
// same operations in the same order as the four-line forms.

// glideEight with the eight lengths in one register.
__attribute__((target("avx2"))) inline bool glideEightLanes(float* length, const float* target, float coef) {
    const __m256 l = _mm256_loadu_ps(length);
    const __m256 next = _mm256_add_ps(l, _mm256_mul_ps(_mm256_set1_ps(coef), _mm256_sub_ps(_mm256_loadu_ps(target), l)));
    _mm256_storeu_ps(length, next);
    const __m256i same = _mm256_cmpeq_epi32(_mm256_castps_si256(next), _mm256_castps_si256(l));
    return _mm256_movemask_epi8(same) != -1;
}

// hadamard8 with lines 0-3 in the low half of v and 4-7 in the high half.
__attribute__((target("avx2"))) inline __m256 hadamardLanes(__m256 v) {
    const __m256 oddSigns = _mm256_castsi256_ps(_mm256_set_epi32(INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0));
    const __m256 highSigns =
        _mm256_castsi256_ps(_mm256_set_epi32(INT32_MIN, INT32_MIN, 0, 0, INT32_MIN, INT32_MIN, 0, 0));
    const __m256 r = _mm256_add_ps(_mm256_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 0, 0)),
                                   _mm256_xor_ps(_mm256_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 1, 1)), oddSigns));
    const __m256 q = _mm256_add_ps(_mm256_shuffle_ps(r, r, _MM_SHUFFLE(1, 0, 1, 0)),
                                   _mm256_xor_ps(_mm256_shuffle_ps(r, r, _MM_SHUFFLE(3, 2, 3, 2)), highSigns));
    // Sum of the halves in the low one, difference in the high one.
    const __m256 x = _mm256_permute2f128_ps(q, q, 0x00), y = _mm256_permute2f128_ps(q, q, 0x11);
    const __m256 mixed = _mm256_blend_ps(_mm256_add_ps(x, y), _mm256_sub_ps(x, y), 0xf0);
    return _mm256_mul_ps(mixed, _mm256_set1_ps(0.353553385f));
}

// mixStage of eight lanes.
__attribute__((target("avx2"))) inline __m256 mixStageLanes(const Reverb& r, int s, __m256 tapped) {
    const __m256 signedTaps = _mm256_mul_ps(_mm256_loadu_ps(r.diffuserSign[s]), tapped);
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.diffuserFrom[s]));
    return hadamardLanes(_mm256_permutevar8x32_ps(signedTaps, from));
}

// All bits of the vector are 0.
__attribute__((target("avx2"))) inline bool zeroLanes(__m256 v) {
    return _mm256_testz_si256(_mm256_castps_si256(v), _mm256_castps_si256(v)) != 0;
}

}  // namespace

void Reverb::prepare(float rate, const float* sineTable) {
    sampleRate = rate;
    const int longLines = static_cast<int>(0.45f * rate) + 68;
    preDelayL.prepare(static_cast<int>(0.26f * rate) + 12);
    preDelayR.prepare(static_cast<int>(0.26f * rate) + 12);
    for (auto& stage : diffusers)
        for (DelayLine& line : stage) line.prepare(longLines);
    for (DelayLine& line : fdnLines) line.prepare(longLines);
    smoothCoef = Glide::coef(0.15f, rate);
    typeCoef = Glide::coef(0.03f, rate);
    freezeCoef = Glide::coef(0.05f, rate);

    for (int s = 0; s < kDiffuserStages; ++s)
        for (int j = 0; j < kReverbLines; ++j) {
            diffuserFactor[s][j] = kDiffuserFactor[s][j];
            diffuserSign[s][j] = kDiffuserSign[s][j];
            diffuserOrder[s][j] = (3 * j + kDiffuserOffset[s]) % kReverbLines;
        }
    for (int s = 0; s < kDiffuserStages; ++s)
        for (int j = 0; j < kReverbLines; ++j) diffuserFrom[s][diffuserOrder[s][j]] = j;
    // What each stage makes of +0 taps is what the next one rests at.
    for (int s = 0; s < kDiffuserStages; ++s) {
        float zero[kReverbLines] = {};
        __m128 x = _mm_setzero_ps(), y = _mm_setzero_ps();
        if (s > 0) mixStage(*this, s - 1, zero, x, y);
        _mm_store_ps(restingPush[s], x);
        _mm_store_ps(restingPush[s] + 4, y);
    }
    // The pre-delay's prepared lines hold +0 only; the hall's rest at -0 in
    // places, so they come to rest only once filled.
    preDelaySilent = {preDelayL.mask + 1};
    hallRest = {};
    for (int i = 0; i < kReverbLines; ++i) {
        fdnLength[i] = -1;
        fdnDamp[i] = 0;
    }
    loCutState[0] = loCutState[1] = 0;
    modPhase = 0;
    primedLengths = false;
    diffusersSettled = fdnSettled = false;

    shifterL.prepare(rate, sineTable);
    shifterR.prepare(rate, sineTable);

    spring.prepare(rate);

    hallIn = hallOut = 1;
    springIn = springOut = 0;
    hallActive = true;
    springActive = false;
    primedType = false;
    hallSilence = springSilence = 0;
    freeze = 0;
    shimmer = 0;
    for (int c = 0; c < 2; ++c) shimmerFeedback[c] = shimmerLow[c] = shimmerHigh[c] = 0;
}

void Reverb::updateType(const ReverbTypeControls& c) {
    const int t = c.type;
    springSelected = t == 2;
    // The newly selected reverberator starts at once; the other one keeps
    // ringing until process finds its tail silent.
    if (springSelected)
        springActive = true;
    else
        hallActive = true;

    freezeTarget = c.freeze ? 1.0f : 0.0f;
    shimmerTarget = t == 1 ? kFullShimmer * c.shimmer : 0.0f;

    shiftIndex = std::clamp(c.shift, 0, 3);
    const float ratio = kShiftRatio[shiftIndex];
    shifterL.setRatio(ratio);
    shifterR.setRatio(ratio);

    // A freshly prepared reverb starts in its settled state, without glides.
    if (!primedType) {
        primedType = true;
        hallIn = hallOut = springSelected ? 0.0f : 1.0f;
        springIn = springOut = springSelected ? 1.0f : 0.0f;
        hallActive = !springSelected;
        springActive = springSelected;
        freeze = freezeTarget;
        shimmer = shimmerTarget;
    }
}

float Reverb::shimmerEdge(float size, float decay) const {
    const float s = std::clamp(size, 0.0f, 1.0f) * (kEdgeSizes - 1);
    const int i = std::min(static_cast<int>(s), kEdgeSizes - 2);
    const float d = std::clamp(decay, kEdgeDecay[0], kEdgeDecay[kEdgeDecays - 1]);
    int j = 0;
    while (j < kEdgeDecays - 2 && d > kEdgeDecay[j + 1]) ++j;
    const float v = std::log(d / kEdgeDecay[j]) / std::log(kEdgeDecay[j + 1] / kEdgeDecay[j]);
    // The edge falls with the decay about as a power of it; between two
    // sizes it is not always monotonic, so the lower of the two rules.
    const auto& edge = kShimmerEdge[shiftIndex];
    // A point where the full amount dies keeps the full amount after the margin.
    auto at = [&](int k, int m) { return edge[k][m] < kFullShimmer ? edge[k][m] : kFullShimmer / kEdgeMargin; };
    auto along = [&](int k) { return at(k, j) * std::pow(at(k, j + 1) / at(k, j), v); };
    return kEdgeMargin * (s == static_cast<float>(i) ? along(i) : std::min(along(i), along(i + 1)));
}

void Reverb::limitShimmer(float shortest, float size, float decay) {
    // The hall's power gain for a steady signal in the shimmer's band: the
    // lines lose 1 - g^2 of what they hold at every read and give back g^2,
    // and each side hears half of them. A shimmer feeding back more than the
    // tail loses keeps the tail alive for ever (or lets it grow), so the
    // feedback stays below kShimmerLoop / sqrt(that gain). How much of the
    // shifted signal the hall takes up again grows as its lines shorten
    // against the shifter's 50 ms window; measured, the bound scales with
    // the square root of the shortest line's share of that window.
    float kept = 0, lost = 0;
    for (int i = 0; i < kReverbLines; ++i) {
        kept += fdnGain[i] * fdnGain[i];
        lost += 1 - fdnGain[i] * fdnGain[i];
    }
    const float hallPower = 4 * kept / lost;
    const float reach = std::sqrt(shortest / 0.05f);
    const float bound = kShimmerLoop * reach / std::sqrt(hallPower);
    // Where the measured edge lies higher, the tail still dies there: the
    // edge rules, and the amount keeps its whole range in small rooms.
    shimmerTarget = std::min(shimmerTarget, std::max(bound, shimmerEdge(size, decay)));
}

void Reverb::update(const ReverbControls& c) {
    const float k = 1.6f * c.size + 0.4f;
    const float longest = 0.45f * sampleRate;

    // New targets may start the glides again.
    diffusersSettled = fdnSettled = false;
    modPhase += static_cast<float>(c.n) * 0.31f / sampleRate;
    modPhase -= std::floor(modPhase);

    for (int s = 0; s < kDiffuserStages; ++s)
        for (int j = 0; j < kReverbLines; ++j)
            diffuserTarget[s][j] =
                std::clamp((diffuserFactor[s][j] * kDiffuserBase[s] + 0.004f) * k * sampleRate, 2.0f, longest);

    // Line i is 2^(i/8) times the shortest; even and odd lines wobble at
    // different rates and phases so the modes never move together.
    const float shortest = 0.05f * k;  // s
    const float depth = 0.0009f * c.mod * sampleRate;
    for (int i = 0; i < kReverbLines; ++i) {
        const float nominal = shortest * std::exp2(static_cast<float>(i) / 8);  // s
        const float psi = (i % 2 == 0 ? 1.7f * modPhase : modPhase) + static_cast<float>(i) / 8;
        fdnTarget[i] = std::clamp(nominal * sampleRate + depth * std::sin(kTwoPi * psi), 2.0f, longest);
        // 60 dB down over the decay time at the nominal length.
        fdnGain[i] = std::pow(10.0f, -3 * nominal / c.decay);
    }
    limitShimmer(shortest, c.size, c.decay);

    const float cutoff = 20000 * std::pow(0.075f, c.damping);
    dampPole = cutoff > 0.45f * sampleRate ? 0.0f : std::exp(-kTwoPi * cutoff / sampleRate);
    loCutPole = std::exp(-kTwoPi * c.loCut / sampleRate);
    preDelayTarget = std::max(2.0f, c.predelay * sampleRate);

    if (springActive) spring.update(c.n, c.size, c.decay, c.damping, c.mod);

    shimmerLowPole = std::exp(-kTwoPi * 7000 / sampleRate);
    shimmerHighPole = std::exp(-kTwoPi * 150 / sampleRate);

    if (!primedLengths) {
        primedLengths = true;
        for (int s = 0; s < kDiffuserStages; ++s)
            for (int j = 0; j < kReverbLines; ++j) diffuserLength[s][j] = diffuserTarget[s][j];
        for (int i = 0; i < kReverbLines; ++i) fdnLength[i] = fdnTarget[i];
        preDelay = preDelayTarget;
        shimmer = std::min(shimmer, shimmerTarget);
    }
}

void Reverb::hallLinesPlain(float a, float b, float entry, float frozen, float* o) {
    if (!diffusersSettled) {
        bool moved = false;
        for (int s = 0; s < kDiffuserStages; ++s)
            moved = glideEight(diffuserLength[s], diffuserTarget[s], smoothCoef) || moved;
        diffusersSettled = !moved;
    }
    if (!fdnSettled) fdnSettled = !glideEight(fdnLength, fdnTarget, smoothCoef);

    // The feedback network is read before anything is pushed this sample.
    // Lines at rest read +0 at finite lengths, so their taps are skipped.
    const int32_t lineLength = fdnLines[0].mask + 1;
    const bool rest = hallRest.samples >= lineLength && finiteLengths(*this);
    alignas(16) float tapped[kReverbLines] = {};
    if (!rest) tapEight(fdnLines, fdnLength, tapped);
    const __m128 pole = _mm_set1_ps(dampPole * entry);
    const __m128 freezeGain = _mm_set1_ps(frozen);
    __m128 out = _mm_setzero_ps();  // the bits of o OR-ed together
    for (int h = 0; h < 2; ++h) {
        const __m128 tap = _mm_load_ps(tapped + 4 * h);
        const __m128 damp = _mm_add_ps(tap, _mm_mul_ps(pole, _mm_sub_ps(_mm_loadu_ps(fdnDamp + 4 * h), tap)));
        _mm_storeu_ps(fdnDamp + 4 * h, damp);
        const __m128 gain = _mm_loadu_ps(fdnGain + 4 * h);
        const __m128 g = _mm_add_ps(gain, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(0.9999f), gain), freezeGain));
        const __m128 y = _mm_mul_ps(g, damp);
        _mm_storeu_ps(o + 4 * h, y);
        out = _mm_or_ps(out, y);
    }
    // With nothing coming in and +0 fed back, every line would be pushed the
    // value it is full of. A line full of one value holds it at every age,
    // wherever its write position stands, so the pushes are left out.
    if (rest && zeroBits(a, b) == 0 && zeroVector(out)) {
        hallRest.feed(true, lineLength);
        return;
    }

    __m128 x = _mm_set_ps(b, a, b, a), y = x;
    __m128 unrest = _mm_setzero_ps();  // the bits in which the pushes differ from the resting ones
    alignas(16) float v[kReverbLines];
    for (int s = 0; s < kDiffuserStages; ++s) {
        unrest = _mm_or_ps(unrest, _mm_or_ps(_mm_xor_ps(x, _mm_load_ps(restingPush[s])),
                                             _mm_xor_ps(y, _mm_load_ps(restingPush[s] + 4))));
        _mm_store_ps(v, x);
        _mm_store_ps(v + 4, y);
        pushEight(diffusers[s], v);
        float stageTaps[kReverbLines];
        tapEight(diffusers[s], diffuserLength[s], stageTaps);
        mixStage(*this, s, stageTaps, x, y);
    }
    _mm_store_ps(v, x);
    _mm_store_ps(v + 4, y);

    float sum = 0;
    for (int i = 0; i < kReverbLines; ++i) sum += o[i];
    // Householder feedback I - (2/8) ones: lossless, every line into every other.
    const __m128 share = _mm_set1_ps(0.25f * sum);
    for (int h = 0; h < 2; ++h) {
        const __m128 push = _mm_sub_ps(_mm_add_ps(_mm_load_ps(v + 4 * h), _mm_loadu_ps(o + 4 * h)), share);
        _mm_store_ps(v + 4 * h, push);
        unrest = _mm_or_ps(unrest, push);
    }
    pushEight(fdnLines, v);
    hallRest.feed(zeroVector(unrest), lineLength);
}

// Each step the four-line form's, on all eight lines at once.
__attribute__((target("avx2"))) void Reverb::hallLinesLanes(float a, float b, float entry, float frozen, float* o) {
    if (!diffusersSettled) {
        bool moved = false;
        for (int s = 0; s < kDiffuserStages; ++s)
            moved = glideEightLanes(diffuserLength[s], diffuserTarget[s], smoothCoef) || moved;
        diffusersSettled = !moved;
    }
    if (!fdnSettled) fdnSettled = !glideEightLanes(fdnLength, fdnTarget, smoothCoef);

    const int32_t lineLength = fdnLines[0].mask + 1;
    const bool rest = hallRest.samples >= lineLength && finiteLengths(*this);
    const __m256 tap = rest ? _mm256_setzero_ps() : tapEight(fdnLines, fdnLines[0].write, fdnLines[0].mask, _mm256_loadu_ps(fdnLength));
    const __m256 pole = _mm256_set1_ps(dampPole * entry);
    const __m256 damp = _mm256_add_ps(tap, _mm256_mul_ps(pole, _mm256_sub_ps(_mm256_loadu_ps(fdnDamp), tap)));
    _mm256_storeu_ps(fdnDamp, damp);
    const __m256 gain = _mm256_loadu_ps(fdnGain);
    const __m256 g = _mm256_add_ps(gain, _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(0.9999f), gain), _mm256_set1_ps(frozen)));
    const __m256 out = _mm256_mul_ps(g, damp);
    _mm256_storeu_ps(o, out);
    if (rest && zeroBits(a, b) == 0 && zeroLanes(out)) {
        hallRest.feed(true, lineLength);
        return;
    }

    __m256 x = _mm256_set_ps(b, a, b, a, b, a, b, a);
    __m256 unrest = _mm256_setzero_ps();
    alignas(32) float v[kReverbLines];
    for (int s = 0; s < kDiffuserStages; ++s) {
        unrest = _mm256_or_ps(unrest, _mm256_xor_ps(x, _mm256_loadu_ps(restingPush[s])));
        _mm256_store_ps(v, x);
        pushEight(diffusers[s], v);
        x = mixStageLanes(*this, s, tapEight(diffusers[s], diffusers[s][0].write, diffusers[s][0].mask,
                                                    _mm256_loadu_ps(diffuserLength[s])));
    }

    float sum = 0;
    for (int i = 0; i < kReverbLines; ++i) sum += o[i];
    const __m256 push = _mm256_sub_ps(_mm256_add_ps(x, out), _mm256_set1_ps(0.25f * sum));
    _mm256_store_ps(v, push);
    unrest = _mm256_or_ps(unrest, push);
    pushEight(fdnLines, v);
    hallRest.feed(zeroLanes(unrest), lineLength);
}

}  // namespace corvalune

// (Named, as clang counts a version reached only through the dispatcher as
// unused in an unnamed namespace.)
namespace corvalune::reverb_lanes_detail {

__attribute__((target("default"))) void hallLines(Reverb& r, float a, float b, float entry, float frozen, float* o) {
    r.hallLinesPlain(a, b, entry, frozen, o);
}

__attribute__((target("avx2"))) void hallLines(Reverb& r, float a, float b, float entry, float frozen, float* o) {
    r.hallLinesLanes(a, b, entry, frozen, o);
}

}  // namespace corvalune::reverb_lanes_detail

namespace corvalune {

void Reverb::hallLines(float a, float b, float entry, float frozen, float* o) {
    reverb_lanes_detail::hallLines(*this, a, b, entry, frozen, o);
}

void Reverb::process(float inL, float inR, float& outL, float& outR) {
    loCutState[0] = inL + loCutPole * (loCutState[0] - inL);
    loCutState[1] = inR + loCutPole * (loCutState[1] - inR);
    const float xL = inL - loCutState[0];
    const float xR = inR - loCutState[1];

    preDelayL.push(xL);
    preDelayR.push(xR);
    Glide::step(preDelay, preDelayTarget, smoothCoef);
    // Silent lines read +0 at a finite pre-delay.
    float pL = 0, pR = 0;
    if (!preDelaySilent.feed(xL, xR, preDelayL.mask + 1) || !std::isfinite(preDelay)) {
        pL = preDelayL.tap(preDelay);
        pR = preDelayR.tap(preDelay);
    }

    Glide::stepToRest(freeze, freezeTarget, freezeCoef, kQuiet);
    const float frozen = freeze;
    const float entry = 1 - frozen;  // frozen reverbs take no new input

    const float hallGoal = springSelected ? 0.0f : 1.0f;
    const float springGoal = springSelected ? 1.0f : 0.0f;
    Glide::step(hallIn, hallGoal, typeCoef);
    Glide::step(hallOut, hallGoal, typeCoef);
    Glide::step(springIn, springGoal, typeCoef);
    Glide::step(springOut, springGoal, typeCoef);
    if (springSelected && hallIn < kQuiet) hallIn = hallOut = 0;
    if (!springSelected && springIn < kQuiet) springIn = springOut = 0;

    const int32_t silenceLimit = static_cast<int32_t>(0.1f * sampleRate);
    outL = 0;
    outR = 0;

    if (springActive) {
        float sL, sR;
        spring.process((pL + pR) * 0.5f * springIn * entry, frozen, sL, sR);
        outL += sL * springOut;
        outR += sR * springOut;
        if (springSelected)
            springSilence = 0;
        else if (std::fabs(sL) + std::fabs(sR) < kQuiet)
            ++springSilence;
        else
            springSilence = 0;
        if (springSilence > silenceLimit) {
            // Its lines keep their (silent) contents; a restart snaps the lengths.
            springActive = false;
            spring.clearStates();
        }
    }

    if (hallActive) {
        Glide::stepToRest(shimmer, shimmerTarget, typeCoef, kQuiet);

        const float a = pL * 0.5f * hallIn * entry + shimmerFeedback[0];
        const float b = pR * 0.5f * hallIn * entry + shimmerFeedback[1];
        float o[kReverbLines];
        hallLines(a, b, entry, frozen, o);

        const float hallL = o[0] + o[2] + o[4] + o[6];
        const float hallR = o[1] + o[3] + o[5] + o[7];
        outL += 0.6f * hallL * hallOut;
        outR += 0.6f * hallR * hallOut;

        if (shimmer > 0) {
            const float side[2] = {hallL, hallR};
            PitchShifter* shifters[2] = {&shifterL, &shifterR};
            for (int c = 0; c < 2; ++c) {
                const float z = shifters[c]->process(side[c]);
                shimmerHigh[c] = z + shimmerHighPole * (shimmerHigh[c] - z);
                const float z1 = z - shimmerHigh[c];  // 150 Hz high-pass
                shimmerLow[c] = z1 + shimmerLowPole * (shimmerLow[c] - z1);  // 7 kHz low-pass
                const float q = shimmerLow[c];
                // Soft-limited so the regenerating octaves cannot run away.
                shimmerFeedback[c] = q / (std::fabs(q) + 1) * shimmer * entry;
            }
        } else {
            shimmerFeedback[0] = shimmerFeedback[1] = 0;
        }

        if (!springSelected)
            hallSilence = 0;
        else if (std::fabs(hallL) + std::fabs(hallR) < kQuiet)
            ++hallSilence;
        else
            hallSilence = 0;
        if (hallSilence > silenceLimit) hallActive = false;  // lines and filters stay as they are
    }
}

}  // namespace corvalune
