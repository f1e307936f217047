#include "engine/reverb.h"

#include <algorithm>
#include <cmath>

#include "engine/wavetable_bank.h"

namespace corvalune {
namespace {

constexpr float kTwoPi = 6.2831853f;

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

// A level below this counts as silence, and a glide that gets this close to 0
// is finished.
constexpr float kQuiet = 1e-6f;

// Natural-order (Sylvester) Hadamard transform scaled by 1/sqrt(8): an
// orthogonal mix that spreads every line into all the others.
void hadamard8(const float* u, float* v) {
    float a[kReverbLines];
    for (int i = 0; i < kReverbLines; ++i) a[i] = u[i];
    for (int h = 1; h < kReverbLines; h *= 2)
        for (int i = 0; i < kReverbLines; i += 2 * h)
            for (int j = i; j < i + h; ++j) {
                const float x = a[j];
                const float y = a[j + h];
                a[j] = x + y;
                a[j + h] = x - y;
            }
    for (int i = 0; i < kReverbLines; ++i) v[i] = a[i] * 0.353553385f;
}

}  // namespace

void Reverb::prepare(float rate) {
    sampleRate = rate;
    const int longLines = static_cast<int>(0.45f * rate) + 68;
    preDelayL.prepare(static_cast<int>(0.26f * rate) + 12);
    preDelayR.prepare(static_cast<int>(0.26f * rate) + 12);
    for (auto& stage : diffusers)
        for (DelayLine& line : stage) line.prepare(longLines);
    for (DelayLine& line : fdnLines) line.prepare(longLines);
    smoothCoef = 1 - std::exp(-1 / (0.15f * rate));
    typeCoef = 1 - std::exp(-1 / (0.03f * rate));
    freezeCoef = 1 - std::exp(-1 / (0.05f * rate));

    for (int s = 0; s < kDiffuserStages; ++s)
        for (int j = 0; j < kReverbLines; ++j) {
            diffuserFactor[s][j] = kDiffuserFactor[s][j];
            diffuserSign[s][j] = kDiffuserSign[s][j];
            diffuserOrder[s][j] = (3 * j + kDiffuserOffset[s]) % kReverbLines;
        }
    for (int i = 0; i < kReverbLines; ++i) {
        fdnLength[i] = -1;
        fdnDamp[i] = 0;
    }
    loCutState[0] = loCutState[1] = 0;
    modPhase = 0;
    primedLengths = false;

    const float* sine = WavetableBank::get()->sine.data();
    shifterL.prepare(rate, sine);
    shifterR.prepare(rate, sine);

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

void Reverb::updateType(float type, float freezeSwitch, float shimmerAmount, float shift) {
    const int t = static_cast<int>(type);
    springSelected = t == 2;
    // The newly selected reverberator starts at once; the other one keeps
    // ringing until process finds its tail silent.
    if (springSelected)
        springActive = true;
    else
        hallActive = true;

    freezeTarget = freezeSwitch > 0.5f ? 1.0f : 0.0f;
    shimmerTarget = t == 1 ? 0.55f * shimmerAmount : 0.0f;

    const float ratio = kShiftRatio[std::clamp(static_cast<int>(shift), 0, 3)];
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

void Reverb::limitShimmer(float shortest) {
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
    shimmerTarget = std::min(shimmerTarget, kShimmerLoop * reach / std::sqrt(hallPower));
}

void Reverb::update(int n, float size, float decay, float predelay, float damping, float loCut, float mod) {
    const float k = 1.6f * size + 0.4f;
    const float longest = 0.45f * sampleRate;

    modPhase += static_cast<float>(n) * 0.31f / sampleRate;
    modPhase -= std::floor(modPhase);

    for (int s = 0; s < kDiffuserStages; ++s)
        for (int j = 0; j < kReverbLines; ++j)
            diffuserTarget[s][j] =
                std::clamp((diffuserFactor[s][j] * kDiffuserBase[s] + 0.004f) * k * sampleRate, 2.0f, longest);

    // Line i is 2^(i/8) times the shortest; even and odd lines wobble at
    // different rates and phases so the modes never move together.
    const float shortest = 0.05f * k;  // s
    const float depth = 0.0009f * mod * sampleRate;
    for (int i = 0; i < kReverbLines; ++i) {
        const float nominal = shortest * std::exp2(static_cast<float>(i) / 8);  // s
        const float psi = (i % 2 == 0 ? 1.7f * modPhase : modPhase) + static_cast<float>(i) / 8;
        fdnTarget[i] = std::clamp(nominal * sampleRate + depth * std::sin(kTwoPi * psi), 2.0f, longest);
        // 60 dB down over the decay time at the nominal length.
        fdnGain[i] = std::pow(10.0f, -3 * nominal / decay);
    }
    limitShimmer(shortest);

    const float cutoff = 20000 * std::pow(0.075f, damping);
    dampPole = cutoff > 0.45f * sampleRate ? 0.0f : std::exp(-kTwoPi * cutoff / sampleRate);
    loCutPole = std::exp(-kTwoPi * loCut / sampleRate);
    preDelayTarget = std::max(2.0f, predelay * sampleRate);

    if (springActive) spring.update(n, size, decay, damping, mod);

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

void Reverb::process(float inL, float inR, float& outL, float& outR) {
    loCutState[0] = inL + loCutPole * (loCutState[0] - inL);
    loCutState[1] = inR + loCutPole * (loCutState[1] - inR);
    const float xL = inL - loCutState[0];
    const float xR = inR - loCutState[1];

    preDelayL.push(xL);
    preDelayR.push(xR);
    preDelay += smoothCoef * (preDelayTarget - preDelay);
    const float pL = preDelayL.tap(preDelay);
    const float pR = preDelayR.tap(preDelay);

    freeze += freezeCoef * (freezeTarget - freeze);
    if (freezeTarget == 0 && freeze < kQuiet) freeze = 0;
    const float frozen = freeze;
    const float entry = 1 - frozen;  // frozen reverbs take no new input

    const float hallGoal = springSelected ? 0.0f : 1.0f;
    const float springGoal = springSelected ? 1.0f : 0.0f;
    hallIn += typeCoef * (hallGoal - hallIn);
    hallOut += typeCoef * (hallGoal - hallOut);
    springIn += typeCoef * (springGoal - springIn);
    springOut += typeCoef * (springGoal - springOut);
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
        shimmer += typeCoef * (shimmerTarget - shimmer);
        if (shimmerTarget == 0 && shimmer < kQuiet) shimmer = 0;

        const float a = pL * 0.5f * hallIn * entry + shimmerFeedback[0];
        const float b = pR * 0.5f * hallIn * entry + shimmerFeedback[1];
        float v[kReverbLines] = {a, b, a, b, a, b, a, b};
        float u[kReverbLines];

        for (int s = 0; s < kDiffuserStages; ++s) {
            for (int j = 0; j < kReverbLines; ++j) {
                float& length = diffuserLength[s][j];
                length += smoothCoef * (diffuserTarget[s][j] - length);
                diffusers[s][j].push(v[j]);
                u[diffuserOrder[s][j]] = diffuserSign[s][j] * diffusers[s][j].tap(length);
            }
            hadamard8(u, v);
        }

        float o[kReverbLines];
        float sum = 0;
        for (int i = 0; i < kReverbLines; ++i) {
            fdnLength[i] += smoothCoef * (fdnTarget[i] - fdnLength[i]);
            // The offset keeps the loop clear of denormals.
            const float y = fdnLines[i].tap(fdnLength[i]) + 1e-18f;
            fdnDamp[i] = y + dampPole * entry * (fdnDamp[i] - y);
            const float g = fdnGain[i] + (0.9999f - fdnGain[i]) * frozen;
            o[i] = g * fdnDamp[i];
            sum += o[i];
        }
        // Householder feedback I - (2/8) ones: lossless, every line into every other.
        for (int i = 0; i < kReverbLines; ++i) fdnLines[i].push(v[i] + o[i] - 0.25f * sum);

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
