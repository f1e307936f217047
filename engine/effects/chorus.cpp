#include "engine/effects/chorus.h"

#include "engine/core/dsp_math.h"

#include <algorithm>
#include <cmath>

#include "engine/modulation/glide.h"

namespace corvalune {
namespace {

// Computed in double and rounded once, so a base that is a whole number of
// samples at the rate (384 at 48 kHz) reads without interpolation.
float baseDelay(float rate) { return static_cast<float>(0.008 * rate); }

}  // namespace

void Chorus::prepare(float rate) {
    sampleRate = rate;
    const int length = static_cast<int>(0.03f * rate) + 4;
    lineL.prepare(length);
    lineR.prepare(length);
    bbd[0].reset(256);
    bbd[1].reset(256);
    lfo = {};
    step = {};
    smoothCoef = Glide::coef(0.02f, rate);
    hissGate.prepare(rate);
    bbdAmount = bbdTarget;
    primed = false;
    silent = {lineL.mask + 1};  // the prepared lines hold +0 only
}

void Chorus::update(const ChorusControls& c) {
    bbdTarget = c.bbd ? 1.0f : 0.0f;
    const float chipDelay = std::max(1.0f, baseDelay(sampleRate)) / sampleRate;
    bbd[0].setClock(chipDelay, sampleRate);
    bbd[1].setClock(chipDelay, sampleRate);

    // 0.1 .. 8 Hz, evenly spread over the knob's travel in octaves.
    const float f = 0.1f * std::pow(80.0f, c.rate);
    step = Rotation::by(kTwoPi * f / sampleRate);
    lfo.normalise();

    // The depth glides like the BBD amount: a jump would move the read
    // point by up to 144 samples at once, a click.
    depthTarget = c.depth * 0.003f * sampleRate;
    if (!primed) {
        primed = true;
        depth = depthTarget;
    }
}

void Chorus::process(float l, float r, float& outL, float& outR) {
    lfo.turn(step);
    Glide::stepToRest(bbdAmount, bbdTarget, smoothCoef, kBbdQuiet);
    Glide::step(depth, depthTarget, smoothCoef);
    const float b = bbdAmount;
    const float base = baseDelay(sampleRate);

    const float wL = bbdInput(l, b), wR = bbdInput(r, b);
    const float hiss = hissGate.open(std::max(std::fabs(l), std::fabs(r)));
    const float dL = base + depth * lfo.sin, dR = base - depth * lfo.sin;
    // With the chips out, silent lines read +0 and pass it through unchanged;
    // a +0 pushed into lines that hold nothing else changes none of them.
    if (silent.feed(l, r, lineL.mask + 1) && b == 0 && std::isfinite(dL) && std::isfinite(dR)) {
        bbd[0].s1 = bbd[0].s2 = bbd[1].s1 = bbd[1].s2 = 0;  // as lowPass leaves them for a +0 read
        outL = outR = 0;
        return;
    }
    lineL.push(wL);
    lineR.push(wR);
    outL = bbd[0].process(lineL.tap(dL), b, hiss);
    outR = bbd[1].process(lineR.tap(dR), b, hiss);
}

}  // namespace corvalune
