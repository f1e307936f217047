#include "engine/effects/lofi.h"

#include "engine/core/dsp_math.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/noise_gate.h"
#include "engine/modulation/glide.h"

namespace corvalune {
namespace {

// Advances a generator kept in place and returns its new state.
inline uint32_t advance(uint32_t& state) { return state = nextRandom(state); }

// -1..1
inline float signedValue(uint32_t state) { return static_cast<float>(static_cast<int32_t>(state)) * 4.656612873e-10f; }

// 0..1
inline float uniformValue(uint32_t state) { return static_cast<float>(state >> 8) * 5.9604645e-8f; }

// The tape's hiss for one channel: its generator's new value in w, the
// shaped noise returned. It moves on every sample the tape stage runs.
inline float tapeHiss(Lofi& f, int ch, float& w) {
    w = signedValue(advance(f.hissRandom[ch]));
    f.hissLow[ch] = w + f.hissPole * (f.hissLow[ch] - w);
    float h = w - 0.7f * f.hissLow[ch];
    if (f.vhs > 0) {
        f.vhsHiss[ch] = h + f.vhsHissPole * (f.vhsHiss[ch] - h);
        h += (1.6f * f.vhsHiss[ch] - h) * f.vhs;
    }
    return h;
}

// Below this magnitude a line's frames and what enters it are tame: the
// four-point read of them and its difference from the input stay far from
// overflowing. The same for the delay of a read.
constexpr float kTame = 18446744073709551616.0f;  // 2^64
constexpr float kTameDelay = 16777216.0f;        // 2^24, the whole samples a float holds exactly

// One-pole low-pass pole for a corner frequency.
inline float pole(float hz, float rate) { return std::exp(-kTwoPi * hz / rate); }

// The delay swing whose slope, read back, bends the pitch by +-cents at this
// rate. A rate of 0 would divide by zero and send the taps out of the line.
inline float excursion(float cents, float hz, float rate) {
    return hz > 0 ? (std::exp2(cents / 1200) - 1) / (kTwoPi * hz) * rate : 0.0f;
}

}  // namespace

void Lofi::prepare(float rate) {
    sampleRate = rate;
    const int minimum = static_cast<int>(0.25f * rate) + 4;
    for (DelayLine& line : lines) line.prepare(minimum);
    for (SilentRun& run : silentLines) run = {lines[0].mask + 1};  // the prepared lines hold +0 only
    for (int32_t& run : tameLines) run = lines[0].mask + 1;

    fastCoef = Glide::coef(0.005f, rate);
    slowCoef = Glide::coef(0.03f, rate);
    followerRelease = noiseFollowerRelease(rate);
    dropoutAttack = Glide::coef(0.004f, rate);
    dropoutRelease = Glide::coef(0.04f, rate);
    burstDecay = std::exp(-1 / (0.02f * rate));

    wowPhase = flutterPhase = 0;
    wowDelay = flutterDelay = wowDelayTarget = flutterDelayTarget = 1;
    wowAmount = flutterAmount = 0;
    crushPhase = 1;  // the first sample takes a fresh held value
    tapeDrive = 0;
    vhs = 0;
    follower = vinylFollower = hissGate = vinylGate = 0;
    vinylPrimed = false;
    dropoutDepth = dropoutGain = dropoutBurst = 0;
    dropoutCounter = 0;
    crackleEnv = 0;
    for (int ch = 0; ch < 2; ++ch) {
        crushHeld[ch] = 0;
        tapeTone[ch] = hissLow[ch] = 0;
        bumpLow[ch] = bumpBand[ch] = vhsHiss[ch] = vhsTone[ch] = 0;
        dropoutTone[ch] = crackleTone[ch] = 0;
        vinylNoiseHigh[ch] = vinylNoiseLow[ch] = 0;
        wearA[ch] = wearB[ch] = 0;
    }
}

void Lofi::update(const LofiControls& c) {
    const float dt = static_cast<float>(c.n) / sampleRate;
    const float wowSwing = excursion(c.wowDepth, c.wowRate, sampleRate);
    const float flutterSwing = excursion(c.flutterDepth, c.flutterRate, sampleRate);

    wowPhase += dt * c.wowRate;
    wowPhase -= std::floor(wowPhase);
    flutterPhase += dt * c.flutterRate;
    flutterPhase -= std::floor(flutterPhase);

    float wowValue;
    if (c.randomWow) {
        wowRandomPhase += dt * c.wowRate;
        if (wowRandomPhase >= 1) {
            wowRandomPhase -= std::floor(wowRandomPhase);
            wowRandomPrevious = wowRandomNext;
            wowRandomNext = signedValue(advance(wowRandomState));
        }
        const float p = wowRandomPhase;
        wowValue = wowRandomPrevious + (wowRandomNext - wowRandomPrevious) * p * p * (3 - 2 * p);
    } else {
        wowValue = std::sin(kTwoPi * wowPhase);
    }
    const float flutterValue = std::sin(kTwoPi * flutterPhase);

    const float longest = 0.24f * sampleRate;
    wowDelayTarget = std::min(wowSwing * (1 + wowValue) + 1, longest);
    flutterDelayTarget = std::min(flutterSwing * (1 + flutterValue) + 1, longest);
    wowAmountTarget = c.wowDepth > 0 ? 1.0f : 0.0f;
    flutterAmountTarget = c.flutterDepth > 0 ? 1.0f : 0.0f;

    crushLevels = std::exp2(c.crushBits - 1);
    crushStep = c.crushRate / sampleRate;
    crushMix = c.crushMix;

    tapeDriveParam = c.tapeDrive;
    tapeDriveTarget = std::min(1.0f, 8 * c.tapeDrive);
    tapePreGain = 1 + 7 * c.tapeDrive;
    tapeMakeup = std::pow(1 + 7 * c.tapeDrive, -0.65f);
    tapeTonePole = pole(std::min(20000 - 13000 * c.tapeDrive, 0.45f * sampleRate), sampleRate);

    hissGain = 0.03f * c.tapeHiss * c.tapeHiss;
    hissAlways = c.hissAlways;
    hissPole = pole(1500, sampleRate);
}

void Lofi::updateMedia(const LofiMediaControls& c) {
    vinylAlways = c.vinylAlways;
    vhsTarget = c.machine == 1 ? 1.0f : 0.0f;
    dropouts = c.dropouts;
    dropoutRate = c.dropouts > 0 ? (0.1f + 1.9f * c.dropouts * c.dropouts) / sampleRate : 0.0f;

    vhsPole = pole(std::min(9000 - 4000 * tapeDriveParam, 0.45f * sampleRate), sampleRate);
    bumpG = std::tan(kPi * 80 / sampleRate);
    vhsHissPole = pole(5000, sampleRate);
    dropoutPole = pole(1800, sampleRate);

    crackleRate = c.crackle > 0 ? (2 + 70 * c.crackle * c.crackle) * (1 + 2 * c.wear) / sampleRate : 0.0f;
    crackleLevel = 0.12f * c.crackle;
    vinylNoiseGain = 0.02f * c.noise * c.noise;

    // Wear narrows the band from 25 Hz..16 kHz to 180 Hz..4.5 kHz.
    wearLowPole = pole(std::min(16000 * std::pow(0.28125f, c.wear), 0.45f * sampleRate), sampleRate);
    wearHighPole = pole(25 * std::pow(7.2f, c.wear), sampleRate);
    vinylNoisePoleHigh = pole(2500, sampleRate);
    vinylNoisePoleLow = pole(40, sampleRate);
}

void Lofi::tick() {
    Glide::step(wowDelay, wowDelayTarget, fastCoef);
    Glide::step(flutterDelay, flutterDelayTarget, fastCoef);
    Glide::step(wowAmount, wowAmountTarget, slowCoef);
    if (vinyl != vinylTarget) Glide::stepSwitch(vinyl, vinylTarget, slowCoef);
    Glide::step(flutterAmount, flutterAmountTarget, slowCoef);
    Glide::step(tapeDrive, tapeDriveTarget, slowCoef);
    Glide::stepToRest(vhs, vhsTarget, slowCoef, 1e-5f);

    // Dropouts: a new one may only start once the current one has run out.
    uint32_t u = 0;
    if (dropoutRate > 0) u = advance(dropoutRandom);
    float target;
    if (dropoutCounter > 0) {
        --dropoutCounter;
        target = dropoutDepth;
    } else if (dropoutRate > 0 && dropoutRate > uniformValue(u)) {
        const float u2 = uniformValue(advance(dropoutRandom));
        const int32_t length = static_cast<int32_t>((0.03f + 0.22f * u2) * sampleRate);
        dropoutDepth = (0.3f + 0.6f * u2) * (0.5f + 0.5f * dropouts);
        dropoutBurst = 1;
        dropoutCounter = length - 1;
        target = dropoutDepth;
    } else {
        dropoutDepth = 0;
        target = 0;
    }
    Glide::stepToRest(dropoutGain, target, target > dropoutGain ? dropoutAttack : dropoutRelease, 1e-6f);
    dropoutBurst *= burstDecay;

    if (crackleRate > 0 && crackleRate > uniformValue(advance(crackleRandom))) {
        const float u2 = uniformValue(advance(crackleRandom));
        crackleEnv = crackleLevel * (0.15f + 0.85f * u2 * u2 * u2);
        crackleDecay = std::exp(-1 / ((0.0005f + 0.0025f * u2) * sampleRate));
        const float u3 = uniformValue(advance(crackleRandom));
        cracklePan = 0.5f + 0.4f * (u3 - 0.5f);
    }
    crackleEnv *= crackleDecay;
    if (crackleEnv < 1e-7f) crackleEnv = 0;

    tapeReached = vinylReached = false;

    crushPhase += crushStep;
    crushTrigger = crushPhase >= 1;
    crushPhase -= std::floor(crushPhase);
}

bool Lofi::atRest(int mask) const {
    if (mask & kVinyl) return false;
    const int32_t length = lines[0].mask + 1;
    if ((mask & kWow) &&
        (silentLines[0].samples < length || silentLines[1].samples < length || !std::isfinite(wowDelay * wowAmount)))
        return false;
    if ((mask & kFlutter) && (silentLines[2].samples < length || silentLines[3].samples < length ||
                              !std::isfinite(flutterDelay * flutterAmount)))
        return false;
    if ((mask & kCrush) && zeroBits(crushHeld[0], crushHeld[1]) != 0) return false;
    if (mask & kTape) {
        if (zeroBits(tapeTone[0], tapeTone[1], dropoutTone[0], dropoutTone[1], dropoutGain) != 0) return false;
        if (vhs > 0 && zeroBits(vhsTone[0], vhsTone[1], bumpLow[0], bumpLow[1], bumpBand[0], bumpBand[1]) != 0)
            return false;
        if (hissGain != 0 && hissGate != 0) return false;
    }
    return true;
}

// Inlined: a call per channel and stage cost more than the read it saves.
__attribute__((always_inline)) inline float Lofi::modulate(int k, float x, float delay, float amount) {
    DelayLine& line = lines[k];
    const int32_t length = line.mask + 1;
    if (silentLines[k].feed(x, length) && std::isfinite(delay * amount)) return x;
    line.push(x);
    const bool tame = std::fabs(x) < kTame;  // and so finite
    tameLines[k] = tame ? std::min(tameLines[k] + 1, length) : 0;
    // At an amount of ±0 the read adds (tap - x) * 0, a zero, to x: nothing
    // where x is not 0 and the tap and (tap - x) are finite. They are when
    // every frame of the line and x are tame and the delay stays where the
    // spline's fraction lies within -1..1, so the read is left out.
    if (skipUnheardTaps && amount == 0 && x != 0 && tameLines[k] >= length && std::fabs(delay) < kTameDelay)
        return x;
    return x + (line.tap(delay) - x) * amount;
}

void Lofi::process(float& left, float& right, int mask) {
    if (mask == 0) return;

    // The noise gates follow the signal entering this place, so hiss and
    // surface noise fall silent with the music unless set to Always. A gate
    // hears no place after its own stage's (there it still glides and
    // releases): further down the chain it would hear the noise added there
    // and hold itself (or the other gate, and that one it) open for ever.
    if (mask & (kTape | kVinyl)) {
        const float peak = std::max(std::fabs(left), std::fabs(right));
        const float g = noiseGate(follower, tapeReached ? 0.0f : peak, followerRelease);
        Glide::stepToRest(hissGate, hissAlways ? 1.0f : g, slowCoef, 1e-5f);
        const float v = noiseGate(vinylFollower, vinylReached ? 0.0f : peak, followerRelease);
        Glide::stepToRest(vinylGate, vinylAlways ? 1.0f : v, slowCoef, 1e-5f);
        tapeReached = tapeReached || (mask & kTape);
        vinylReached = vinylReached || (mask & kVinyl);
    }

    if (skipAtRest && zeroBits(left, right) == 0 && atRest(mask)) {
        const int32_t length = lines[0].mask + 1;
        for (int ch = 0; ch < 2; ++ch) {
            if (mask & kWow) silentLines[ch].feed(0.0f, length);
            if (mask & kFlutter) silentLines[2 + ch].feed(0.0f, length);
            if (mask & kTape) {
                float w;
                tapeHiss(*this, ch, w);
            }
        }
        return;
    }

    float* io[2] = {&left, &right};
    for (int ch = 0; ch < 2; ++ch) {
        float x = *io[ch];

        // A silent line reads +0 and leaves a +0 input as it is, and a +0
        // pushed into it changes nothing.
        if (mask & kWow) x = modulate(ch, x, wowDelay, wowAmount);
        if (mask & kFlutter) x = modulate(2 + ch, x, flutterDelay, flutterAmount);
        if (mask & kCrush) {
            if (crushTrigger) crushHeld[ch] = std::floor(x * crushLevels + 0.5f) / crushLevels;
            x += (crushHeld[ch] - x) * crushMix;
        }
        if (mask & kTape) {
            const float s = bbdClip(x * tapePreGain) * tapeMakeup;
            float p = tapeTonePole;
            if (vhs > 0 && vhsPole > p) p += vhs * (vhsPole - p);
            tapeTone[ch] = s + p * (tapeTone[ch] - s);
            const float x1 = x + (tapeTone[ch] - x) * tapeDrive;

            float x3 = x1;
            if (vhs > 0) {
                vhsTone[ch] = x1 + vhsPole * (vhsTone[ch] - x1);
                const float x2 = x1 + (vhsTone[ch] - x1) * vhs * tapeDrive;
                // Head bump: a state-variable band-pass at 80 Hz added back.
                constexpr float k = 1.4f;
                const float g = bumpG;
                const float a1 = 1 / (1 + g * (g + k));
                const float a2 = g * a1;
                const float a3 = g * a2;
                const float e = x2 - bumpLow[ch];
                const float band = a1 * bumpBand[ch] + a2 * e;
                const float low = bumpLow[ch] + a2 * bumpBand[ch] + a3 * e;
                bumpBand[ch] = 2 * band - bumpBand[ch];
                bumpLow[ch] = 2 * low - bumpLow[ch];
                x3 = x2 + 0.33f * k * band * vhs * tapeDrive;
            }

            float w;
            const float h = tapeHiss(*this, ch, w);
            const float x4 = x3 + h * hissGain * hissGate;

            const float d = dropoutGain;
            if (d > 0) {
                dropoutTone[ch] = x4 + dropoutPole * (dropoutTone[ch] - x4);
                const float y = x4 + (dropoutTone[ch] - x4) * d;
                x = (1 - d) * y;
                // The burst is tape noise like the hiss: it follows the
                // music under the same gate, or it pops on in silence.
                if (vhs > 0) x += w * dropoutBurst * 0.04f * dropouts * vhs * (hissAlways ? 1.0f : hissGate);
            } else {
                dropoutTone[ch] = x4;
                x = x4;
            }
        }
        if (mask & kVinyl) {
            wearA[ch] = x + wearLowPole * (wearA[ch] - x);
            wearB[ch] = wearA[ch] + wearHighPole * (wearB[ch] - wearA[ch]);
            const float band = wearA[ch] - wearB[ch];

            const float w = signedValue(advance(vinylRandom[ch]));
            vinylNoiseHigh[ch] = w + vinylNoisePoleHigh * (vinylNoiseHigh[ch] - w);
            vinylNoiseLow[ch] = w + vinylNoisePoleLow * (vinylNoiseLow[ch] - w);
            const float noise = (1.5f * vinylNoiseHigh[ch] + 6 * vinylNoiseLow[ch]) * vinylNoiseGain * vinylGate;

            crackleTone[ch] = w + 0.35f * (crackleTone[ch] - w);
            const float pan = ch == 0 ? 1 - cracklePan : cracklePan;
            const float y = band + noise + 2 * crackleTone[ch] * crackleEnv * pan * vinylGate;
            x = vinyl < 1 ? x + vinyl * (y - x) : y;
        }

        *io[ch] = x;
    }
}

}  // namespace corvalune
