#pragma once

#include <cstdint>
#include <limits>

namespace corvalune {

// The inputs a voice's Air coefficients were worked out from.
struct AirTuning {
    float colour = std::numeric_limits<float>::quiet_NaN();
    float track = 0;
    float semitones = 0;
    float sampleRate = 0;
};

// Air noise state of one source in one voice. The coefficients are written at
// every control tick; the filter states live on across notes, a voice start
// does not reset them.
struct AirVoice {
    float hpCoef = 0;     // exp(-2 pi f / sr), the White and Pink high-pass
    float svfG = 0;       // tan(pi f / sr), the Breath band-pass
    float grainStep = 0;  // 2 f / sr, the Grain sample-and-hold rate
    float hpState = 0;
    float svfS1 = 0;
    float svfS2 = 0;
    float held = 0;
    float grainPhase = 0;
    float pink[3] = {};
    // What the coefficients were last tuned for: a held note re-tunes at every
    // control tick with the same inputs, and the three transcendental calls
    // then give what they gave. NaN: not tuned by tuneAir yet.
    AirTuning tuned;
};

// "osc1AirType" choices.
inline constexpr int kAirWhite = 0;
inline constexpr int kAirPink = 1;
inline constexpr int kAirBreath = 2;
inline constexpr int kAirGrain = 3;

// What an Air source's type frequency follows.
struct AirControls {
    float colour = 0;  // "osc1AirColour", 0..1 over 300 Hz .. 8 kHz at middle C
    float track = 0;   // "osc1AirTrack", how far the frequency follows the key
};

// Sets the coefficients for the type frequency f (Hz), kept within 30 Hz and
// 0.45 times the sample rate.
void setAirFrequency(AirVoice& air, float frequency, float sampleRate);

// Sets them for a note `semitones` above middle C; inputs equal to the last
// call's leave them as they are.
void tuneAir(AirVoice& air, const AirControls& controls, float semitones, float sampleRate);

// The Breath band-pass gains for the current svfG; constant over a sub-block.
struct BreathGains {
    float a1, a2, a3;
};
inline constexpr float kBreathDamping = 0.3f;
inline BreathGains breathGains(float g) {
    const float a1 = 1 / (1 + g * (g + kBreathDamping));
    const float a2 = g * a1;
    return {a1, a2, g * a2};
}

// One sample of each Air type from the voice's white noise of this sample.
// White: a one-pole high-pass at f.
inline float airWhite(AirVoice& air, float white) {
    air.hpState = white + air.hpCoef * (air.hpState - white);
    return white - air.hpState;
}

// Pink: the source's own pink filter, then the same high-pass.
inline float airPink(AirVoice& air, float white) {
    float* p = air.pink;
    p[0] = 0.99765f * p[0] + 0.099046f * white;
    p[1] = 0.963f * p[1] + 0.2965164f * white;
    p[2] = 0.57f * p[2] + 1.0526913f * white;
    const float x = 0.5f * (p[0] + p[1] + p[2] + 0.1848f * white);
    air.hpState = x + air.hpCoef * (air.hpState - x);
    return x - air.hpState;
}

// Breath: a trapezoidal state-variable band-pass around f.
inline float airBreath(AirVoice& air, float white, const BreathGains& b) {
    const float w3 = white - air.svfS2;
    const float w1 = b.a1 * air.svfS1 + b.a2 * w3;
    const float w2 = air.svfS2 + b.a2 * air.svfS1 + b.a3 * w3;
    air.svfS1 = 2 * w1 - air.svfS1;
    air.svfS2 = 2 * w2 - air.svfS2;
    return 1.6f * w1;
}

// Grain: noise sampled and held, two new values per period of f.
inline float airGrain(AirVoice& air, float white) {
    air.grainPhase += air.grainStep;
    if (air.grainPhase >= 1) {
        air.grainPhase -= 1;
        air.held = white;
        return 0.6f * white;
    }
    return 0.6f * air.held;
}

// One Air source's block of its type ("osc1AirType"; any other value plays
// White) from the voice's white noise, sample by sample.
void renderAirBlock(AirVoice& air, int type, const float* white, float* out, int n);

// Several Air sources of one voice over the same white noise, each as
// renderAirBlock gives it bit for bit: their filters run side by side where
// the machine can.
void renderAirBlocks(AirVoice* const* airs, const int* types, const float* white, float* const* out, int count, int n);

}  // namespace corvalune
