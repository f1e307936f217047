#include "engine/effects/delay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/dsp_math.h"
#include "engine/core/note_length.h"
#include "engine/modulation/glide.h"

namespace corvalune {
namespace {


// Keeps a delay time inside what the lines hold; also catches an infinite or
// undefined time from a vanishing tempo.
float clampTime(float samples, float longest) {
    if (!(samples < longest)) samples = longest;
    return std::max(samples, 2.0f);
}

// One side after its line: chip low-pass, band limit, saturated feedback.
float band(float y, float b, BbdStage& chip, float& hiLow, float& loLow, float hiPole, float loPole,
           float feedback, float& fed) {
    y = chip.lowPass(y, b);
    hiLow = y + hiPole * (hiLow - y);
    loLow = hiLow + loPole * (loLow - hiLow);
    const float out = hiLow - loLow;
    const float a = feedback * out;
    fed = a / (1 + 0.25f * a * a);  // peaks at 1 for a = 2
    return out;
}

}  // namespace

void Delay::prepare(float rate) {
    sampleRate = rate;
    const int length = static_cast<int>(2.5f * rate) + 12;
    lineL.prepare(length);
    lineR.prepare(length);
    smoothCoef = Glide::coef(0.08f, rate);
    // A target left from another rate may lie beyond the new lines.
    timeTarget = clampTime(timeTarget, maxTime());
    time = timeTarget;
    pingPong = pingPongTarget;
    hiLow[0] = hiLow[1] = 0;
    loLow[0] = loLow[1] = 0;
    feedbackSignal[0] = feedbackSignal[1] = 0;
    bbdL.reset(4096);
    bbdR.reset(4096);
    hissGate.prepare(rate);
    bbdAmount = bbdTarget;
    primed = false;
    silent = {lineL.mask + 1};  // the prepared lines hold +0 only
}

void Delay::update(const DelayControls& c) {
    const float seconds = c.sync ? static_cast<float>(noteLengthBeats(c.note) * 60 / c.tempo) : c.time;
    timeTarget = clampTime(seconds * sampleRate, maxTime());
    feedback = c.feedback;
    pingPongTarget = c.pingPong ? 1.0f : 0.0f;
    bbdTarget = c.bbd ? 1.0f : 0.0f;

    // The chip grows with the delay, keeping its clock at or below 100 kHz
    // from 2.56 ms up; a long delay is therefore darker.
    const float r = timeTarget / sampleRate;
    const float stages = r >= 0.02048f  ? 4096.0f
                         : r >= 0.01024f ? 2048.0f
                         : r >= 0.00512f ? 1024.0f
                         : r >= 0.00256f ? 512.0f
                                         : 256.0f;
    const float chipDelay = std::max(1.0f, timeTarget) / sampleRate;
    for (BbdStage* chip : {&bbdL, &bbdR}) {
        chip->stages = stages;
        chip->setClock(chipDelay, sampleRate);
    }

    // A freshly prepared delay starts at its settings, without glides, so
    // its first echo lands on time.
    if (!primed) {
        primed = true;
        time = timeTarget;
        pingPong = pingPongTarget;
        bbdAmount = bbdTarget;
    }

    loCutPole = std::exp(-kTwoPi * c.loCut / sampleRate);
    hiCutPole = std::exp(-kTwoPi * std::min(c.hiCut, 0.45f * sampleRate) / sampleRate);
}

void Delay::process(float inL, float inR, float& outL, float& outR) {
    Glide::step(time, timeTarget, smoothCoef);
    Glide::step(pingPong, pingPongTarget, smoothCoef);
    Glide::stepToRest(bbdAmount, bbdTarget, smoothCoef, kBbdQuiet);
    const float p = pingPong;
    const float b = bbdAmount;
    const float fL = feedbackSignal[0];
    const float fR = feedbackSignal[1];

    // Ping-pong: the left line takes the mono input and the right line's
    // echoes, the right line only the left line's echoes.
    const float mono = (inL + inR) * 0.5f;
    float wL = inL + (mono - inL) * p + fL + (fR - fL) * p;
    wL = bbdInput(wL, b);
    float wR = inR - inR * p + fR + (fL - fR) * p;
    wR = bbdInput(wR, b);

    const float d = static_cast<float>(time);
    // Silent lines read +0 at a finite time, and resting filters keep it so:
    // the taps and filters are skipped, and so are pushes of +0 into lines
    // that hold nothing else.
    if (silent.feed(wL, wR, lineL.mask + 1) && std::isfinite(d) && resting()) {
        outL = outR = 0;
    } else {
        lineL.push(wL);
        lineR.push(wR);
        outL = band(lineL.tap(d), b, bbdL, hiLow[0], loLow[0], hiCutPole, loCutPole, feedback, feedbackSignal[0]);
        outR = band(lineR.tap(d), b, bbdR, hiLow[1], loLow[1], hiCutPole, loCutPole, feedback, feedbackSignal[1]);
    }
    // What enters the lines and what leaves them: the gate stays open from
    // the first note to the last echo. The noise is added after the feedback
    // is taken, so it never holds its own gate open.
    const float carried = std::max({std::fabs(wL), std::fabs(wR), std::fabs(outL), std::fabs(outR)});
    const float hiss = hissGate.open(carried);
    if (b > 0) {
        outL += kChipHissLevel * b * bbdL.noiseSample() * hiss;
        outR += kChipHissLevel * b * bbdR.noiseSample() * hiss;
    }
}

}  // namespace corvalune
