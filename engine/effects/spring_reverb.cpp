#include "engine/effects/spring_reverb.h"

#include "engine/core/dsp_math.h"
#include "engine/modulation/glide.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace corvalune {
namespace {

constexpr float kBaseTime[kSpringCount] = {0.031f, 0.037f, 0.043f};  // s
constexpr float kModRate[kSpringCount] = {0.53f, 0.67f, 0.81f};      // Hz

}  // namespace

void SpringReverb::prepare(float rate) {
    sampleRate = rate;
    for (DelayLine& line : lines) line.prepare(static_cast<int>(0.08f * rate) + 68);
    clearStates();
    // The prepared lines and the cleared filters hold +0 only.
    silent = {lines[0].mask + 1};
    resting = true;
    // A prepared spring starts as a fresh one, its wobble included.
    for (int i = 0; i < kSpringCount; ++i) modPhase[i] = modSine[i] = 0;
}

void SpringReverb::clearStates() {
    for (int i = 0; i < kSpringCount; ++i) {
        for (int j = 0; j < kSpringAllpasses; ++j) {
            allpassIn1[i][j] = allpassIn2[i][j] = 0;
            allpassOut1[i][j] = allpassOut2[i][j] = 0;
        }
        damp[i] = 0;
        length[i] = -1;
    }
    resting = false;
}

void SpringReverb::update(int n, float size, float decay, float damping, float mod) {
    // Group delay of the all-pass chain at 1 kHz, part of every round trip.
    const float dispersion = 61.2f / (1.49f - 1.4f * std::cos(2 * kTwoPi * 1000 / sampleRate));
    const float k = 0.8f * size + 0.6f;
    for (int i = 0; i < kSpringCount; ++i) {
        lengthTarget[i] = kBaseTime[i] * k * sampleRate;
        if (length[i] < 0) length[i] = lengthTarget[i];
        gain[i] = std::pow(10.0f, -3 * (lengthTarget[i] + dispersion) / sampleRate / decay);
        modPhase[i] += kModRate[i] * static_cast<float>(n) / sampleRate;
        modPhase[i] -= std::floor(modPhase[i]);
        modSine[i] = std::sin(kTwoPi * modPhase[i]);
    }
    modDepth = 0.0008f * mod * sampleRate;
    // 7 kHz down to 2 kHz.
    dampPole = std::exp(-kTwoPi * 7000 * std::pow(0.285714298f, damping) / sampleRate);
    smoothCoef = Glide::coef(0.15f, sampleRate);
}

void SpringReverb::process(float input, float freeze, float& left, float& right) {
    float d[kSpringCount];
    for (int i = 0; i < kSpringCount; ++i) {
        Glide::step(length[i], lengthTarget[i], smoothCoef);
        d[i] = std::max(2.0f, length[i] + modDepth * modSine[i]);
    }
    // At rest a +0 input reads +0 from the lines (at finite delays) and leaves
    // every filter and line as it is.
    if (resting && zeroBits(input) == 0 && std::isfinite(d[0] + d[1] + d[2])) {
        silent.feed(true, lines[0].mask + 1);
        left = right = 0;
        return;
    }
    float s[kSpringCount];
    float pushed[kSpringCount];
    for (int i = 0; i < kSpringCount; ++i) {
        float y = lines[i].tap(d[i]);
        float* in1 = allpassIn1[i];
        float* in2 = allpassIn2[i];
        float* out1 = allpassOut1[i];
        float* out2 = allpassOut2[i];
        for (int j = 0; j < kSpringAllpasses; ++j) {
            const float u = y;
            y = -0.7f * u + in2[j] + 0.7f * out2[j];
            in2[j] = in1[j];
            in1[j] = u;
            out2[j] = out1[j];
            out1[j] = y;
        }
        damp[i] = y + dampPole * (1 - freeze) * (damp[i] - y);
        const float g = gain[i] + (0.9999f - gain[i]) * freeze;
        pushed[i] = g * damp[i] + input;
        lines[i].push(pushed[i]);
        s[i] = damp[i];
    }
    left = (s[0] + 0.5f * s[2]) * 0.42f;
    right = (s[1] - 0.5f * s[2]) * 0.42f;
    // Once the lines hold +0 only, the filters are looked at until they do too.
    resting = silent.feed(zeroBits(pushed[0], pushed[1], pushed[2]) == 0, lines[0].mask + 1) && statesAtZero();
}

bool SpringReverb::statesAtZero() const {
    uint32_t bits = zeroBits(damp[0], damp[1], damp[2]);
    for (const auto* states : {allpassIn1, allpassIn2, allpassOut1, allpassOut2})
        for (int i = 0; i < kSpringCount; ++i)
            for (int j = 0; j < kSpringAllpasses; ++j) bits |= std::bit_cast<uint32_t>(states[i][j]);
    return bits == 0;
}

}  // namespace corvalune
