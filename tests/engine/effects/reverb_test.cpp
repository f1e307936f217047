#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/effect_controls.h"
#include "engine/core/param_catalogue.h"
#include "engine/core/synth.h"
#include "engine/effects/pitch_shifter.h"
#include "engine/effects/reverb.h"
#include "engine/sources/wavetable_bank.h"
#include "instance/denormal_flush.h"
#include "tests/engine/audio_probe.h"
#include "tests/engine/effects/silent_input.h"

using namespace corvalune;

namespace {

constexpr float kRate = 48000;

enum Type { kHall = 0, kShimmer = 1, kSpring = 2 };

struct Settings {
    int type = kHall;
    bool freeze = false;
    float shimmer = 0.5f;
    int shift = 0;
    float size = 0.6f, decay = 3.5f, predelay = 0.02f, damp = 0.4f, loCut = 120, mod = 0.3f;
};

// Drives a reverb the way the engine does: a control update every 16 samples,
// the first one before the first sample.
struct Rig {
    std::unique_ptr<Reverb> reverb = std::make_unique<Reverb>();
    Settings s;
    int countdown = 0;
    std::vector<float> left, right;

    explicit Rig(const Settings& settings, float rate = kRate) : s(settings) { reverb->prepare(rate, WavetableBank::get()->sine.data()); }

    void control() {
        reverb->updateType({.type = s.type, .freeze = s.freeze, .shimmer = s.shimmer, .shift = s.shift});
        reverb->update({.n = 16,
                        .size = s.size,
                        .decay = s.decay,
                        .predelay = s.predelay,
                        .damping = s.damp,
                        .loCut = s.loCut,
                        .mod = s.mod});
    }

    void run(float inL, float inR) {
        if (countdown <= 0) {
            control();
            countdown = 16;
        }
        float l, r;
        reverb->process(inL, inR, l, r);
        --countdown;
        left.push_back(l);
        right.push_back(r);
    }
    void silence(int n) {
        for (int i = 0; i < n; ++i) run(0, 0);
    }
    void impulse(int n) {
        run(1, 1);
        silence(n - 1);
    }
};

std::vector<float> mono(const Rig& rig) {
    std::vector<float> m(rig.left.size());
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (rig.left[i] + rig.right[i]);
    return m;
}

using probe::rms;

// 60 dB decay time from the backward-integrated energy (Schroeder), fitted
// between -5 and -25 dB.
double rt60(const std::vector<float>& x) {
    std::vector<double> edc(x.size() + 1, 0.0);
    for (size_t i = x.size(); i-- > 0;) edc[i] = edc[i + 1] + double(x[i]) * x[i];
    size_t a = 0, b = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double db = 10 * std::log10(edc[i] / edc[0]);
        if (a == 0 && db < -5) a = i;
        if (db < -25) {
            b = i;
            break;
        }
    }
    if (a == 0 || b == 0) return -1;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(b - a);
    for (size_t i = a; i < b; ++i) {
        const double t = double(i) / kRate, db = 10 * std::log10(edc[i] / edc[0]);
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return -60 / slope;
}

// Second-order band-pass (constant 0 dB peak), to look at one band of a response.
std::vector<float> bandPass(const std::vector<float>& x, double f, double q) {
    const double w = 2 * kPiD * f / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    std::vector<float> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = float(v);
    }
    return y;
}

// Hann-windowed magnitude spectrum of x[from .. from + n), n a power of two.
std::vector<double> spectrum(const std::vector<float>& x, size_t from, size_t n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) a[i] = x[from + i] * (0.5 - 0.5 * std::cos(2 * kPiD * double(i) / double(n)));
    probe::fft(a);
    std::vector<double> m(n / 2);
    for (size_t k = 0; k < n / 2; ++k) m[k] = std::abs(a[k]);
    return m;
}

// Energy-weighted mean frequency of the spectrum between lo and hi Hz, and the
// share of all energy found there.
std::pair<double, double> centroid(const std::vector<double>& m, size_t n, double lo, double hi) {
    double e = 0, ef = 0, all = 0;
    for (size_t k = 1; k < m.size(); ++k) {
        const double fk = double(k) * kRate / double(n), p = m[k] * m[k];
        all += p;
        if (fk >= lo && fk <= hi) {
            e += p;
            ef += p * fk;
        }
    }
    return {ef / e, e / all};
}

// Energy of the spectrum within +-width Hz of f.
double bandEnergy(const std::vector<double>& m, size_t n, double f, double width) {
    double e = 0;
    for (size_t k = 0; k < m.size(); ++k) {
        const double fk = double(k) * kRate / double(n);
        if (std::fabs(fk - f) <= width) e += m[k] * m[k];
    }
    return e;
}

// The time (samples) at which a short-time band of x around f is loudest
// within [0, end).
double arrival(const std::vector<float>& x, double f, int end) {
    const int w = 256;
    double best = -1, at = 0;
    for (int t = 0; t + w < end; t += 4) {
        std::complex<double> acc = 0;
        for (int i = 0; i < w; ++i)
            acc += double(x[size_t(t + i)]) * (0.5 - 0.5 * std::cos(2 * kPiD * i / w)) *
                   std::polar(1.0, -2 * kPiD * f * i / kRate);
        if (std::abs(acc) > best) {
            best = std::abs(acc);
            at = t + w / 2;
        }
    }
    return at;
}

}  // namespace

TEST(ReverbEffect, SizesItsLinesAndSettlesToItsNominalLoop) {
    Settings s;  // size 0.6, decay 3.5 s
    Rig rig(s);
    const Reverb& r = *rig.reverb;
    EXPECT_EQ(r.diffusers[3][7].buffer.size(), 32768u);
    EXPECT_EQ(r.fdnLines[0].buffer.size(), 32768u);
    EXPECT_EQ(r.preDelayL.buffer.size(), 16384u);
    EXPECT_EQ(r.shifterR.line.buffer.size(), 4096u);
    EXPECT_EQ(r.spring.lines[2].buffer.size(), 4096u);

    rig.silence(1);
    // 68 ms x 2^(i/8), give or take the 0.3 modulation of 0.0009 s.
    EXPECT_NEAR(r.fdnLength[0] / kRate, 0.068, 0.0003);
    EXPECT_NEAR(r.fdnLength[7] / kRate, 0.1247, 0.0003);
    EXPECT_NEAR(r.fdnGain[0], 0.874, 0.001);
    EXPECT_NEAR(r.fdnGain[7], 0.782, 0.001);
    EXPECT_EQ(r.diffuserOrder[1][2], 4);  // (3 * 2 + 6) mod 8
    // Damping 0: a 20 kHz low-pass at 48 kHz, none at 44.1 kHz.
    s.damp = 0;
    s.predelay = 0;
    Rig at48(s), at44(s, 44100);
    at48.silence(1);
    at44.silence(1);
    EXPECT_NEAR(at48.reverb->dampPole, std::exp(-2 * kPiD * 20000 / 48000), 1e-4);
    EXPECT_EQ(at44.reverb->dampPole, 0);
    EXPECT_EQ(at48.reverb->preDelay, 2);  // a zero pre-delay still delays by 2 samples
}

TEST(ReverbEffect, DecaysByItsDecayTime) {
    struct Case {
        Type type;
        float size, decay;
        double band;  // Hz
    } cases[] = {
        // Measured at 1 kHz: the fractional taps and the 20 kHz damping shorten
        // the very top a little. The spring's loop gain counts the chain's
        // group delay at 1 kHz.
        {kHall, 0.3f, 0.6f, 1000},
        {kHall, 0.8f, 1.5f, 1000},
        {kHall, 0.0f, 0.25f, 1000},
        {kSpring, 0.5f, 1.0f, 1000},
    };
    for (const Case& c : cases) {
        Settings s;
        s.type = c.type;
        s.size = c.size;
        s.decay = c.decay;
        s.damp = 0;
        s.mod = 0;
        s.loCut = 20;
        s.predelay = 0;
        Rig rig(s);
        rig.impulse(int(kRate * (c.decay + 0.5f)));
        std::vector<float> x = mono(rig);
        x = bandPass(x, c.band, 4);
        EXPECT_NEAR(rt60(x), c.decay, 0.1 * c.decay) << c.type << " " << c.decay;
    }
}

TEST(ReverbEffect, PreDelayShiftsTheWholeResponse) {
    for (Type type : {kHall, kSpring}) {
        Settings s;
        s.type = type;
        s.mod = 0;  // a still loop answers the same whenever the sound arrives
        s.predelay = 0;
        Rig zero(s);
        s.predelay = 0.05f;  // 2400 samples
        Rig later(s);
        zero.impulse(8000);
        later.impulse(8000);
        auto first = [](const std::vector<float>& x) {
            return int(std::find_if(x.begin(), x.end(), [](float v) { return std::fabs(v) > 1e-9f; }) - x.begin());
        };
        const int shift = first(later.left) - first(zero.left);
        EXPECT_EQ(shift, 2398) << type;
        double worst = 0;
        for (int i = 0; i + shift < 8000; ++i)
            worst = std::max(worst, double(std::fabs(later.left[size_t(i + shift)] - zero.left[size_t(i)])));
        EXPECT_LT(worst, 1e-6) << type;
    }
}

TEST(ReverbEffect, DampingDarkensTheTailAndLowCutThinsTheInput) {
    auto highShare = [](float damp) {
        Settings s;
        s.damp = damp;
        s.decay = 2;
        Rig rig(s);
        rig.impulse(int(0.6f * kRate));
        const auto m = spectrum(mono(rig), size_t(0.3f * kRate), 8192);
        double high = 0, all = 0;
        for (size_t k = 1; k < m.size(); ++k) {
            all += m[k] * m[k];
            if (double(k) * kRate / 8192 > 4000) high += m[k] * m[k];
        }
        return high / all;
    };
    const double open = highShare(0), dark = highShare(1);
    EXPECT_GT(open, 0.2);
    EXPECT_LT(dark, 0.02 * open);

    // The same tone through a 20 Hz and a 1 kHz low cut: the lows go, the highs stay.
    auto level = [](float loCut, double f) {
        Settings s;
        s.loCut = loCut;
        s.decay = 1;
        Rig rig(s);
        for (int i = 0; i < int(0.5f * kRate); ++i) {
            const float x = float(0.5 * std::sin(2 * kPiD * f * i / kRate));
            rig.run(x, x);
        }
        return rms(mono(rig), size_t(0.25f * kRate), rig.left.size());
    };
    EXPECT_LT(level(1000, 50) / level(20, 50), 0.1);
    EXPECT_GT(level(1000, 5000) / level(20, 5000), 0.9);
}

TEST(ReverbEffect, PitchShifterMovesATone) {
    const float* sine = WavetableBank::get()->sine.data();
    struct Case {
        float ratio;
    } cases[] = {{2}, {1.5f}, {4}, {0.5f}};
    for (const Case& c : cases) {
        PitchShifter shifter;
        shifter.prepare(kRate, sine);
        shifter.setRatio(c.ratio);
        std::vector<float> y;
        for (int i = 0; i < 24000; ++i) y.push_back(shifter.process(float(std::sin(2 * kPiD * 523 * i / kRate))));
        // The crossfades add sidebands at the window rate around the new pitch.
        const size_t n = 16384;
        const double target = 523 * c.ratio;
        const auto [mean, share] = centroid(spectrum(y, 4000, n), n, 0.75 * target, 1.25 * target);
        EXPECT_NEAR(mean, target, 0.01 * target) << c.ratio;
        EXPECT_GT(share, 0.9) << c.ratio;
    }
}

TEST(ReverbEffect, ShimmerAddsTheIntervalAboveTheTone) {
    auto ratio = [](Type type, float amount, float shift, double up) {
        Settings s;
        s.type = type;
        s.shimmer = amount;
        s.shift = shift;
        s.decay = 4;
        Rig rig(s);
        for (int i = 0; i < int(0.5f * kRate); ++i) {
            const float x = float(0.3 * std::sin(2 * kPiD * 400 * i / kRate));
            rig.run(x, x);
        }
        rig.silence(int(0.6f * kRate));
        const size_t n = 16384;
        const auto m = spectrum(mono(rig), size_t(0.7f * kRate), n);
        return bandEnergy(m, n, 400 * up, 15) / bandEnergy(m, n, 400, 15);
    };
    // At full amount the regenerated interval outweighs the tone in the tail;
    // the hall alone has next to nothing there.
    for (auto [shift, up] : {std::pair{0.0f, 2.0}, std::pair{1.0f, 1.5}}) {
        const double hall = ratio(kHall, 1, shift, up), shimmer = ratio(kShimmer, 1, shift, up);
        EXPECT_GT(shimmer, 2) << up;
        EXPECT_GT(shimmer, 1000 * hall) << up;
    }

    // With no shimmer amount the shimmer type is exactly the hall.
    Settings s;
    s.shimmer = 0;
    Rig hallRig(s);
    s.type = kShimmer;
    Rig none(s);
    hallRig.impulse(20000);
    none.impulse(20000);
    EXPECT_EQ(hallRig.left, none.left);
    EXPECT_EQ(hallRig.right, none.right);
}

TEST(ReverbEffect, SpringDispersesHighsBeforeLows) {
    // One spring alone, without modulation: an impulse comes back after the
    // line length plus the all-pass chain's group delay, which is longest for
    // low frequencies: the falling chirp of a spring tank.
    SpringReverb spring;
    spring.prepare(kRate);
    spring.update(16, 0, 0.3f, 0, 0);
    const float line = spring.length[0] + 1;  // read before write
    EXPECT_NEAR(line, 0.031f * 0.6f * kRate + 1, 1e-3);
    std::vector<float> s0;
    for (int i = 0; i < 1800; ++i) {
        float l, r;
        spring.process(i == 0 ? 1.0f : 0.0f, 0, l, r);
        s0.push_back(spring.damp[0]);
    }
    auto chain = [](double f) {  // 60 stages of (-0.7 + z^-2) / (1 - 0.7 z^-2)
        return 60 * 2 * (1 - 0.49) / (1.49 - 1.4 * std::cos(2 * 2 * kPiD * f / kRate));
    };
    EXPECT_NEAR(chain(1000), 444, 1);
    const double at1k = arrival(s0, 1000, 1800), at3k = arrival(s0, 3000, 1800), at6k = arrival(s0, 6000, 1800);
    EXPECT_NEAR(at1k - line, chain(1000), 30);
    EXPECT_NEAR(at3k - line, chain(3000), 20);
    EXPECT_NEAR(at6k - line, chain(6000), 20);
    EXPECT_GT(at1k, at3k + 250);

    // The loop gain uses the same 1 kHz round trip: 60 dB over the decay time.
    const float dispersion = float(chain(1000));
    EXPECT_NEAR(spring.gain[0], std::pow(10.0f, -3 * (spring.lengthTarget[0] + dispersion) / kRate / 0.3f), 2e-3);

    // Left and right hear different springs.
    Settings s;
    s.type = kSpring;
    Rig rig(s);
    rig.impulse(8000);
    double diff = 0;
    for (size_t i = 0; i < rig.left.size(); ++i) diff += std::fabs(rig.left[i] - rig.right[i]);
    EXPECT_GT(diff, 1);
}

TEST(ReverbEffect, FreezeHoldsTheTailWithoutGrowthAndShutsTheInput) {
    for (Type type : {kHall, kSpring}) {
        Settings s;
        s.type = type;
        s.decay = 0.5f;  // unfrozen the tail would lose 120 dB per second
        Rig rig(s);
        uint32_t x = 12345;
        auto noise = [&] {
            x = nextRandom(x);
            return float(int32_t(x)) * (1.0f / 2147483648.0f) * 0.5f;
        };
        for (int i = 0; i < int(0.5f * kRate); ++i) rig.run(noise(), noise());
        rig.s.freeze = 1;
        // Loud input while frozen must not reach the tail.
        for (int i = 0; i < int(2.5f * kRate); ++i) rig.run(8 * noise(), 8 * noise());
        EXPECT_GT(rig.reverb->freeze, 0.9999f);
        const auto m = mono(rig);
        const size_t sec = size_t(kRate);
        const double held = rms(m, sec, sec + sec / 4);
        const double later = rms(m, 2 * sec + sec * 3 / 4, 3 * sec);
        EXPECT_GT(held, 0.01) << type;
        EXPECT_LT(later, 1.02 * held) << type;
        // Only the top fades, through the fractional taps; the body holds.
        const auto body = bandPass(m, 500, 2);
        EXPECT_GT(rms(body, 2 * sec + sec * 3 / 4, 3 * sec), 0.95 * rms(body, sec, sec + sec / 4)) << type;

        // Released, the tail decays again.
        rig.s.freeze = 0;
        rig.silence(int(1.0f * kRate));
        EXPECT_EQ(rig.reverb->freeze, 0.0f);
        EXPECT_LT(rms(mono(rig), rig.left.size() - sec / 10, rig.left.size()), 1e-3 * held) << type;
    }
}

TEST(ReverbEffect, TypeChangeCrossfadesAndStopsTheIdleReverberator) {
    Settings s;
    s.decay = 0.5f;
    Rig rig(s);
    rig.silence(16);
    EXPECT_TRUE(rig.reverb->hallActive);
    EXPECT_FALSE(rig.reverb->springActive);
    rig.s.type = kSpring;
    // Silent input: the hall's tail is below the threshold from the start, so
    // it runs exactly 100 ms plus one sample past the switch.
    const int limit = int(0.1f * kRate);
    rig.silence(limit + 1);
    EXPECT_TRUE(rig.reverb->springActive);
    EXPECT_FALSE(rig.reverb->hallActive);
    EXPECT_GT(rig.reverb->springIn, 0.95f);  // 30 ms fade, ~3.3 time constants later

    // Back to the hall: the spring rings out, stops and forgets its lengths;
    // selected again it snaps them at its first update.
    rig.s.type = kHall;
    rig.impulse(limit + 64);
    EXPECT_TRUE(rig.reverb->hallActive);
    rig.silence(int(2 * kRate));
    EXPECT_FALSE(rig.reverb->springActive);
    EXPECT_EQ(rig.reverb->spring.length[1], -1);
    rig.s.type = kSpring;
    rig.countdown = 0;
    rig.silence(1);
    EXPECT_EQ(rig.reverb->spring.length[1], rig.reverb->spring.lengthTarget[1]);
}

TEST(ReverbEffect, StaysFiniteAndBoundedAtExtremes) {
    struct Case {
        Settings s;
        float bound;
    };
    std::vector<Case> cases;
    {
        Settings s;
        s.size = 1, s.decay = 20, s.damp = 0, s.mod = 1, s.loCut = 20, s.predelay = 0.25f;
        cases.push_back({s, 200});
        s.type = kShimmer, s.shimmer = 1, s.shift = 2, s.size = 0;
        cases.push_back({s, 200});
        s.shift = 3;
        cases.push_back({s, 200});
        s.type = kSpring, s.size = 1;
        cases.push_back({s, 200});
        s.size = 0, s.decay = 0.2f, s.damp = 1, s.loCut = 1000, s.mod = 0, s.predelay = 0;
        cases.push_back({s, 20});
        s.type = kHall;
        cases.push_back({s, 20});
    }
    for (const Case& c : cases) {
        Rig rig(c.s);
        uint32_t x = 777;
        for (int i = 0; i < int(1.5f * kRate); ++i) {
            x = nextRandom(x);
            const float v = float(int32_t(x)) * (10.0f / 2147483648.0f);
            x = nextRandom(x);
            rig.run(v, float(int32_t(x)) * (10.0f / 2147483648.0f));
        }
        rig.silence(int(0.5f * kRate));
        float peak = 0;
        for (size_t i = 0; i < rig.left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(rig.left[i]) && std::isfinite(rig.right[i])) << i;
            peak = std::max({peak, std::fabs(rig.left[i]), std::fabs(rig.right[i])});
        }
        EXPECT_LT(peak, c.bound) << c.s.type << " " << c.s.decay;
    }

    // Silence in, silence out.
    for (Type type : {kHall, kShimmer, kSpring}) {
        Settings s;
        s.type = type;
        Rig rig(s);
        rig.silence(int(0.5f * kRate));
        for (size_t i = 0; i < rig.left.size(); ++i)
            ASSERT_LT(std::fabs(rig.left[i]) + std::fabs(rig.right[i]), 1e-12f) << type << " " << i;
    }
}

// In the engine the width scales the wet side signal: at 0 the wet is mono.
TEST(ReverbEffect, WidthZeroMakesTheWetMono) {
    for (float width : {0.0f, 1.0f}) {
        auto synth = std::make_unique<Synth>();
        synth->setParam(param("reverbOn"), 1);
        synth->setParam(param("reverbMix"), 1);
        synth->setParam(param("reverbWidth"), width);
        synth->prepare(48000);  // the mix values sit at their targets
        Reverb& r = synth->reverb;
        const float* p = synth->params;
        r.updateType(reverbTypeControls(p));
        r.update(reverbControls(p, 16));
        float l, rr;
        r.process(1, 0.2f, l, rr);  // an uneven impulse leaves a stereo tail
        std::vector<float> left(24000), right(24000);
        synth->process(left.data(), right.data(), 24000, 0);
        double level = 0, side = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            level += std::fabs(left[i]) + std::fabs(right[i]);
            side += std::fabs(left[i] - right[i]);
        }
        EXPECT_GT(level, 1e-3) << width;
        if (width == 0)
            EXPECT_EQ(side, 0);
        else
            EXPECT_GT(side, 0.1 * level);
    }
}

// A reverb prepared again after playing renders what a fresh one renders: no
// wobble phase, glide or tail of the earlier run is left, at any type.
TEST(ReverbEffect, PreparedAgainItSoundsLikeAFreshOne) {
    struct Case {
        const char* name;
        Type type;
        float firstRate;
    };
    for (const Case& c : {Case{"hall", kHall, kRate}, Case{"shimmer", kShimmer, kRate}, Case{"spring", kSpring, kRate},
                          Case{"spring from 96 kHz", kSpring, 96000}, Case{"hall from 44.1 kHz", kHall, 44100}}) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.type = c.type;
        s.mod = 1;
        Rig fresh(s);
        Rig again(s, c.firstRate);
        // Seconds of playing move every wobble and glide on.
        for (int i = 0; i < int(kRate); ++i) {
            const float x = float(0.3 * std::sin(2 * kPiD * 300 * i / kRate));
            again.run(x, -x);
        }
        again.reverb->prepare(kRate, WavetableBank::get()->sine.data());
        again.countdown = 0;
        again.left.clear();
        again.right.clear();
        fresh.impulse(int(0.5f * kRate));
        again.impulse(int(0.5f * kRate));
        EXPECT_EQ(again.left, fresh.left);
        EXPECT_EQ(again.right, fresh.right);
    }
}

// Shimmer feeds the hall's output back, shifted; with a long decay the hall
// gives back more than it takes, and without a bound the tail never died (or
// grew). Every tail falls 60 dB, and the level stays near the input's (the
// hall alone peaks near twice a tone's amplitude).
TEST(ReverbEffect, EveryShimmerTailDies) {
    struct Case {
        const char* name;
        float shift, size, damp;
        int seconds;  // rendered; the tail is measured in the last one
        float decay = 20;
    };
    const DenormalFlush flush;
    for (const Case& c : {Case{"octave", 0, 0.6f, 0.4f, 35}, Case{"fifth", 1, 0.6f, 0.4f, 35},
                          Case{"octave, small and bright", 0, 0, 0, 35},
                          Case{"fifth, large and bright", 1, 1, 0, 60},
                          Case{"two octaves, small and bright, 3.5 s", 2, 0, 0, 35, 3.5f},
                          Case{"octave down, a little larger, 6 s", 3, 0.25f, 0.4f, 35, 6},
                          Case{"fifth, mid-sized and dark, 10 s", 1, 0.4f, 1, 35, 10}}) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.type = kShimmer;
        s.shimmer = 1;
        s.shift = c.shift;
        s.size = c.size;
        s.damp = c.damp;
        s.decay = c.decay;
        Rig rig(s);
        for (int i = 0; i < int(0.5f * kRate); ++i) {
            const float x = float(0.5 * std::sin(2 * kPiD * 440 * i / kRate));
            rig.run(x, x);
        }
        rig.silence(int((c.seconds - 0.5f) * kRate));
        const std::vector<float> m = mono(rig);
        const double early = rms(m, size_t(0.5f * kRate), size_t(kRate));
        const double tail = rms(m, size_t((c.seconds - 1) * kRate), m.size());
        EXPECT_LT(tail, 1e-3 * early) << "early " << early << ", tail " << tail;
        EXPECT_LT(probe::peak(rig.left), 1.5f);
        EXPECT_LT(probe::peak(rig.right), 1.5f);
    }
}

namespace {

// The hall's lines as plain scalar code, one line after another, every glide
// stepped every sample: what Reverb::hallLines computes, bit for bit.
void referenceHallLines(Reverb& r, float a, float b, float entry, float frozen, float* o) {
    float v[kReverbLines] = {a, b, a, b, a, b, a, b};
    float u[kReverbLines];
    for (int s = 0; s < kDiffuserStages; ++s) {
        for (int j = 0; j < kReverbLines; ++j) {
            float& length = r.diffuserLength[s][j];
            length += r.smoothCoef * (r.diffuserTarget[s][j] - length);
            r.diffusers[s][j].push(v[j]);
            u[r.diffuserOrder[s][j]] = r.diffuserSign[s][j] * r.diffusers[s][j].tap(length);
        }
        for (int h = 1; h < kReverbLines; h *= 2)
            for (int i = 0; i < kReverbLines; i += 2 * h)
                for (int j = i; j < i + h; ++j) {
                    const float x = u[j], y = u[j + h];
                    u[j] = x + y;
                    u[j + h] = x - y;
                }
        for (int i = 0; i < kReverbLines; ++i) v[i] = u[i] * 0.353553385f;
    }
    float sum = 0;
    for (int i = 0; i < kReverbLines; ++i) {
        r.fdnLength[i] += r.smoothCoef * (r.fdnTarget[i] - r.fdnLength[i]);
        const float y = r.fdnLines[i].tap(r.fdnLength[i]);
        r.fdnDamp[i] = y + r.dampPole * entry * (r.fdnDamp[i] - y);
        const float g = r.fdnGain[i] + (0.9999f - r.fdnGain[i]) * frozen;
        o[i] = g * r.fdnDamp[i];
        sum += o[i];
    }
    for (int i = 0; i < kReverbLines; ++i) r.fdnLines[i].push(v[i] + o[i] - 0.25f * sum);
}

bool sameBits(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; }

}  // namespace

// The hall's lines, run side by side in vector lanes with the glides skipped
// once they stop moving, against the plain form, in each of its forms: a size
// that jumps (long glides), a still size, wobble on and off, freezing, noise
// and silence, and a short tail left to die until the lines rest and are
// skipped, then music again.
TEST(ReverbEffect, HallLinesMatchThePlainForm) {
    const DenormalFlush flush;
    using Form = void (Reverb::*)(float, float, float, float, float*);
    const struct {
        const char* name;
        Form form;
        bool needsAvx2;
    } forms[] = {
        {"four lines a register", &Reverb::hallLinesPlain, false},
        {"eight lines a register", &Reverb::hallLinesLanes, true},
        {"as the processor allows", &Reverb::hallLines, false},
    };
    constexpr int kRestTicks = 14000;  // the 0.2 s tail underflows, then the lines fill with rest
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        if (f.needsAvx2 && !__builtin_cpu_supports("avx2")) continue;
        auto engine = std::make_unique<Reverb>();
        auto plain = std::make_unique<Reverb>();
        for (Reverb* r : {engine.get(), plain.get()}) {
            r->prepare(kRate, WavetableBank::get()->sine.data());
            r->updateType({.type = kHall});
        }
        const int32_t lineLength = engine->fdnLines[0].mask + 1;
        uint32_t noise = 1;
        int mismatches = 0, resting = 0;
        for (int tick = 0; tick < 6000 + kRestTicks + 500; ++tick) {
            const bool dying = tick >= 6000;
            const float size = tick < 1500 ? 0.3f : tick < 3000 ? 0.9f : 0.5f;
            const float mod = tick < 4000 || dying ? 0.0f : 0.6f;
            for (Reverb* r : {engine.get(), plain.get()})
                r->update({.n = kControlInterval,
                           .size = size,
                           .decay = dying ? 0.2f : 2.5f,
                           .predelay = 0.01f,
                           .damping = 0.3f,
                           .loCut = 80,
                           .mod = mod});
            const float frozen = tick >= 4500 && tick < 5000 ? 1.0f : 0.0f;
            const bool sounding = dying ? tick >= 6000 + kRestTicks : tick % 1000 < 300;
            for (int t = 0; t < kControlInterval; ++t) {
                noise = nextRandom(noise);
                const float x = sounding ? static_cast<float>(static_cast<int32_t>(noise)) * 4.6e-10f : 0.0f;
                const float y = sounding ? -0.5f * x : 0.0f;  // silence as +0, the hall's rest
                float oEngine[kReverbLines], oPlain[kReverbLines];
                (engine.get()->*f.form)(x, y, 1 - frozen, frozen, oEngine);
                referenceHallLines(*plain, x, y, 1 - frozen, frozen, oPlain);
                mismatches += !sameBits(oEngine, oPlain, kReverbLines);
                resting += engine->hallRest.samples >= lineLength;
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(resting, 10000);
        EXPECT_TRUE(sameBits(engine->fdnDamp, plain->fdnDamp, kReverbLines));
        EXPECT_TRUE(sameBits(engine->fdnLength, plain->fdnLength, kReverbLines));
        EXPECT_TRUE(
            sameBits(&engine->diffuserLength[0][0], &plain->diffuserLength[0][0], kReverbLines * kDiffuserStages));
    }
}

// A hall at rest skips its lines. The same reverb with its runs of rest reset
// before every sample never skips: it is the plain form, and the two must
// agree bit for bit through tails dying away under the flush of denormals the
// engine runs with and silences longer than the lines, while the lengths
// glide (a new size, the wobble), the pre-delay glides, Freeze fades in and
// out, the type crossfades and the shimmer runs, and when music comes back in
// the middle of any of it.
TEST(ReverbEffect, HallAtRestSkipsItsLinesWithoutChangingABit) {
    const DenormalFlush flush;
    using enum probe::SilentInput;
    struct Stretch {
        int samples;
        probe::SilentInput kind;
        Settings s;
    };
    const Settings shortTail{.decay = 0.2f, .mod = 0};
    const Settings moved{.size = 0.2f, .decay = 0.3f, .predelay = 0.2f, .mod = 0};
    const Settings wobbling{.size = 0.9f, .decay = 0.2f, .predelay = 0.05f, .mod = 1};
    const Settings frozen{.freeze = 1, .decay = 0.2f, .mod = 0};
    const Settings spring{.type = kSpring, .decay = 0.2f, .mod = 0};
    const Settings shimmer{.type = kShimmer, .shimmer = 1, .decay = 0.2f, .mod = 0};
    const Settings defaults;
    const Stretch stretches[] = {
        {40000, kSilence, shortTail}, {6000, kNoise, shortTail},     {250000, kSilence, shortTail},
        {30000, kSilence, moved},     {2000, kNoise, moved},         {250000, kSilence, moved},
        {100000, kSilence, wobbling}, {3000, kNoise, wobbling},      {300000, kSilence, wobbling},
        {20000, kSilence, frozen},    {60000, kSilence, shortTail},  {700, kNegativeZero, shortTail},
        {37, kTiny, shortTail},       {250000, kSilence, shortTail}, {3000, kSilence, spring},
        {40000, kSilence, shortTail}, {2000, kNoise, shortTail},     {300000, kSilence, shimmer},
        {4000, kNoise, shimmer},      {300000, kSilence, shimmer},   {2000, kSilence, defaults},
        {5000, kNoise, defaults},
    };
    auto fast = std::make_unique<Reverb>();
    auto plain = std::make_unique<Reverb>();
    for (Reverb* r : {fast.get(), plain.get()}) r->prepare(kRate, WavetableBank::get()->sine.data());
    const int32_t lineLength = fast->fdnLines[0].mask + 1;
    uint32_t seed = 5;
    int countdown = 0, resting = 0;
    for (const Stretch& stretch : stretches) {
        const Settings& s = stretch.s;
        for (int i = 0; i < stretch.samples; ++i) {
            if (countdown-- == 0) {
                for (Reverb* r : {fast.get(), plain.get()}) {
                    r->updateType({.type = s.type, .freeze = s.freeze, .shimmer = s.shimmer, .shift = s.shift});
                    r->update({.n = 16, .size = s.size, .decay = s.decay, .predelay = s.predelay, .damping = s.damp, .loCut = s.loCut, .mod = s.mod});
                }
                countdown = 15;
            }
            const float x = probe::silentInputSample(stretch.kind, seed);
            plain->hallRest.samples = plain->preDelaySilent.samples = 0;
            float fastL, fastR, plainL, plainR;
            fast->process(x, 0.5f * x, fastL, fastR);
            plain->process(x, 0.5f * x, plainL, plainR);
            resting += fast->hallRest.samples >= lineLength;
            ASSERT_EQ(std::bit_cast<uint32_t>(fastL), std::bit_cast<uint32_t>(plainL))
                << stretch.samples << " at " << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(fastR), std::bit_cast<uint32_t>(plainR))
                << stretch.samples << " at " << i;
        }
    }
    EXPECT_GT(resting, 500000);
}

// A spring at rest runs only its length glides. The same spring never let
// rest is the plain form; the two must agree bit for bit from the freshly
// prepared spring on, through tails dying away, silences, a size that glides
// and a wobble that moves while nothing sounds, Freeze, and music coming back.
TEST(ReverbEffect, SpringAtRestSkipsItsLinesWithoutChangingABit) {
    const DenormalFlush flush;
    using enum probe::SilentInput;
    struct Stretch {
        int samples;
        probe::SilentInput kind;
        float size, decay, mod, freeze;
    };
    const Stretch stretches[] = {
        {3000, kSilence, 0.5f, 0.2f, 0, 0},    {3000, kNoise, 0.5f, 0.2f, 0, 0},
        {170000, kSilence, 0.5f, 0.2f, 0, 0},  {20000, kSilence, 1, 0.2f, 1, 0},
        {2000, kNoise, 1, 0.2f, 1, 0},         {250000, kSilence, 0.1f, 0.2f, 0.5f, 0},
        {5000, kSilence, 0.1f, 0.2f, 0.5f, 1}, {700, kNegativeZero, 0.1f, 0.2f, 0, 0},
        {37, kTiny, 0.1f, 0.2f, 0, 0},         {200000, kSilence, 0.1f, 0.2f, 0, 0},
        {2000, kHuge, 0.3f, 0.2f, 0, 0},       {250000, kSilence, 0.3f, 0.2f, 0.2f, 0},
        {2000, kNoise, 0.3f, 0.2f, 0.2f, 0},
    };
    SpringReverb fast, plain;
    fast.prepare(kRate);
    plain.prepare(kRate);
    uint32_t seed = 9;
    int countdown = 0, resting = 0;
    for (const Stretch& s : stretches)
        for (int i = 0; i < s.samples; ++i) {
            if (countdown-- == 0) {
                fast.update(16, s.size, s.decay, 0.4f, s.mod);
                plain.update(16, s.size, s.decay, 0.4f, s.mod);
                countdown = 15;
            }
            const float x = probe::silentInputSample(s.kind, seed);
            plain.resting = false;
            float fastL, fastR, plainL, plainR;
            fast.process(x, s.freeze, fastL, fastR);
            plain.process(x, s.freeze, plainL, plainR);
            resting += fast.resting;
            ASSERT_EQ(std::bit_cast<uint32_t>(fastL), std::bit_cast<uint32_t>(plainL)) << s.samples << " at " << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(fastR), std::bit_cast<uint32_t>(plainR)) << s.samples << " at " << i;
        }
    EXPECT_GT(resting, 150000);
}

// Where the loop is stable the whole range of the amount is heard: in a small
// room with a short tail, and in the default hall, a larger amount sounds
// different from a smaller one.
TEST(ReverbEffect, ShimmerChangesTheSoundAcrossItsRangeWhereTheLoopIsStable) {
    struct Case {
        const char* name;
        float size, decay, shift, lower;  // `lower` against the full amount
    };
    const DenormalFlush flush;
    for (const Case& c : {Case{"a small room, 2 s", 0, 2, 0, 0.6f}, Case{"the defaults", 0.6f, 3.5f, 0, 0.9f},
                          Case{"a small room, 2 s, a fifth", 0, 2, 1, 0.8f},
                          Case{"a mid-sized room, 6 s, octave down", 0.5f, 6, 3, 0.9f}}) {
        SCOPED_TRACE(c.name);
        std::vector<float> heard[2];
        for (int k = 0; k < 2; ++k) {
            Settings s;
            s.type = kShimmer;
            s.size = c.size;
            s.decay = c.decay;
            s.shift = c.shift;
            s.shimmer = k == 0 ? c.lower : 1.0f;
            Rig rig(s);
            for (int i = 0; i < int(0.5f * kRate); ++i) {
                const float x = float(0.5 * std::sin(2 * kPi * 440 * i / kRate));
                rig.run(x, x);
            }
            rig.silence(int(1.5f * kRate));
            heard[k] = mono(rig);
        }
        std::vector<float> difference(heard[0].size());
        for (size_t i = 0; i < difference.size(); ++i) difference[i] = heard[1][i] - heard[0][i];
        // The stronger feedback adds at least a few per cent of the tail.
        EXPECT_GT(rms(difference, size_t(0.5f * kRate), difference.size()),
                  0.02 * rms(heard[0], size_t(0.5f * kRate), difference.size()));
    }
}
