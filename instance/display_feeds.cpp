#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/spectrum_analyser.h"

// The oscilloscope, spectrum and level meter. The audio thread only copies the
// block's final output into two single-producer single-consumer rings and a few
// atomic accumulators: no allocation, no lock, and a full ring drops the value
// rather than wait. The idle tick drains them on the main thread, where all the
// analysis and the JSON happen.

namespace corvalune {
namespace {

// An infinite level cannot be written as an integer: the loudest reading is
// what the largest float shows (about 770.6 dB).
const double kLoudestDb = 20.0 * std::log10(static_cast<double>(std::numeric_limits<float>::max()));

// A sample as the oscilloscope draws it. NaN has no place on the trace; it is
// drawn at the centre line.
int32_t scopeValue(float x) {
    if (std::isnan(x)) return 0;
    return static_cast<int32_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

// A meter level in tenths of a decibel; -120 dB and below, NaN included, is -1200.
int32_t meterTenths(double dB) {
    if (!(dB > -120.0)) return -1200;
    return static_cast<int32_t>(std::lround(std::min(dB, kLoudestDb) * 10.0));
}

// Raises the stored peak; a NaN peak never compares greater and is ignored.
void raise(std::atomic<float>& stored, float peak) {
    float current = stored.load(std::memory_order_relaxed);
    while (peak > current && !stored.compare_exchange_weak(current, peak)) {
    }
}

void add(std::atomic<float>& stored, float amount) {
    float current = stored.load(std::memory_order_relaxed);
    while (!stored.compare_exchange_weak(current, current + amount)) {
    }
}

void measure(const float* samples, int32_t n, std::atomic<float>& peak, std::atomic<float>& sumSquares) {
    float top = 0.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float a = std::fabs(samples[i]);
        if (a > top) top = a;
        sum += samples[i] * samples[i];
    }
    raise(peak, top);
    add(sumSquares, sum);
}

}  // namespace

void Instance::feedDisplays(const float* left, const float* right, int32_t frames) {
    const int32_t n = std::max(frames, 0);
    const int32_t mode = scopeMode.load();
    // 64-bit steps, so a decimation as large as an int holds cannot overflow.
    const int64_t d = std::max(scopeDecimation, 1);

    bool captureScope = mode == 1;
    if (mode == 2) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t w = spectrumWrite.load(std::memory_order_relaxed);
            const int32_t next = (w + 1) % kSpectrumRingSize;
            if (next == spectrumRead.load(std::memory_order_acquire)) continue;  // full: dropped
            spectrumRing[w] = (left[i] + right[i]) * 0.5f;
            spectrumWrite.store(next, std::memory_order_release);
        }
        captureScope = scopeWithSpectrum.load();
    }
    if (captureScope) {
        for (int64_t i = scopePhase; i < n; i += d) {
            const int32_t w = scopeWrite.load(std::memory_order_relaxed);
            const int32_t next = (w + 1) % kScopeRingSize;
            if (next == scopeRead.load(std::memory_order_acquire)) continue;  // full: dropped
            scopeRing[w] = ScopeFrame{left[i], right[i]};
            scopeWrite.store(next, std::memory_order_release);
        }
    }
    // In every mode, so that capture keeps one steady rhythm across blocks
    // whatever is switched on.
    scopePhase = static_cast<int32_t>((scopePhase + d - n % d) % d);

    if (meterOn.load()) {
        measure(left, n, meterPeak[0], meterSumSquares[0]);
        measure(right, n, meterPeak[1], meterSumSquares[1]);
        meterFrames.fetch_add(static_cast<uint32_t>(n));
    }
}

void Instance::sendScope() {
    int32_t r = scopeRead.load(std::memory_order_relaxed);
    // No frames: no audio is running, and there is nothing new to draw.
    if (r == scopeWrite.load(std::memory_order_acquire)) return;

    // Only the newest 512 frames can reach the history; keep those in a small
    // circle instead of shifting the history once per frame.
    ScopeFrame fresh[kScopeHistorySize];
    int64_t taken = 0;
    while (r != scopeWrite.load(std::memory_order_acquire)) {
        fresh[taken % kScopeHistorySize] = scopeRing[r];
        ++taken;
        r = (r + 1) % kScopeRingSize;
        scopeRead.store(r, std::memory_order_release);
    }
    const int kept = static_cast<int>(std::min<int64_t>(taken, kScopeHistorySize));
    for (float* channel : {scopeHistory[0], scopeHistory[1]})
        std::copy(channel + kept, channel + kScopeHistorySize, channel);
    for (int j = 0; j < kept; ++j) {
        const ScopeFrame& f = fresh[(taken - kept + j) % kScopeHistorySize];
        scopeHistory[0][kScopeHistorySize - kept + j] = f.left;
        scopeHistory[1][kScopeHistorySize - kept + j] = f.right;
    }

    nlohmann::json channels[2] = {nlohmann::json::array(), nlohmann::json::array()};
    bool silent = true;
    for (int c = 0; c < 2; ++c) {
        for (int j = 0; j < kScopeHistorySize; ++j) {
            const int32_t v = scopeValue(scopeHistory[c][j]);
            silent = silent && v == 0;
            channels[c].push_back(v);
        }
    }
    // One flat trace after the sound stops, then quiet.
    if (silent && scopeSilentSent) return;
    scopeSilentSent = silent;
    nlohmann::json payload = nlohmann::json::object();
    payload["l"] = std::move(channels[0]);
    payload["r"] = std::move(channels[1]);
    event("scope", dumpJson(payload));
}

void Instance::sendSpectrum() {
    if (!spectrumAnalyser) spectrumAnalyser = std::make_unique<SpectrumAnalyser>();
    SpectrumAnalyser& analyser = *spectrumAnalyser;

    float chunk[1024];
    int32_t r = spectrumRead.load(std::memory_order_relaxed);
    for (;;) {
        int32_t count = 0;
        while (count < 1024 && r != spectrumWrite.load(std::memory_order_acquire)) {
            chunk[count++] = spectrumRing[r];
            r = (r + 1) % kSpectrumRingSize;
            spectrumRead.store(r, std::memory_order_release);
        }
        for (int32_t j = 0; j < count; ++j) {
            analyser.ring[analyser.writePos] = chunk[j];
            analyser.writePos = (analyser.writePos + 1) % SpectrumAnalyser::kSize;
        }
        if (count < 1024) break;
    }

    // Even with nothing new the bands go on falling towards the last levels.
    analyser.analyse(static_cast<float>(host.sampleRate()), 1.5f);

    nlohmann::json db = nlohmann::json::array();
    bool silent = true;
    for (const float level : analyser.bands) {
        silent = silent && level <= -119.5f;
        db.push_back(static_cast<int32_t>(std::lround(level * 10.0f)));
    }
    if (silent && spectrumSilentSent) return;
    spectrumSilentSent = silent;
    nlohmann::json payload = nlohmann::json::object();
    payload["db"] = std::move(db);
    event("spectrum", dumpJson(payload));
}

void Instance::sendMeter() {
    // Taken and cleared in one step each, so nothing the audio thread adds in
    // between is lost; a report may hold one block's left channel and the
    // previous block's right, and the next report balances it.
    const uint32_t frames = meterFrames.exchange(0);
    const float peakLeft = meterPeak[0].exchange(0.0f);
    const float sumLeft = meterSumSquares[0].exchange(0.0f);
    const float peakRight = meterPeak[1].exchange(0.0f);
    const float sumRight = meterSumSquares[1].exchange(0.0f);

    const bool silent = peakLeft < 1e-6f && peakRight < 1e-6f;
    if (silent && meterSilentSent) return;
    meterSilentSent = silent;

    auto peakTenths = [](float peak) { return meterTenths(20.0 * std::log10(static_cast<double>(peak) + 1e-9)); };
    auto rmsTenths = [frames](float sum) {
        const double r = frames > 0 ? std::sqrt(static_cast<double>(sum) / frames) + 1e-9 : 1e-9;
        return meterTenths(20.0 * std::log10(r));
    };
    nlohmann::json payload = nlohmann::json::object();
    payload["peak"] = {peakTenths(peakLeft), peakTenths(peakRight)};
    payload["rms"] = {rmsTenths(sumLeft), rmsTenths(sumRight)};
    event("meter", dumpJson(payload));
}

}  // namespace corvalune
