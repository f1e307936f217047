#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/param_catalogue.h"
#include "instance/instance.h"
#include "instance/json_text.h"

// The main thread's periodic job: release the wavetables and samples the audio
// thread can no longer be reading, then tell a live page what changed since it
// last heard. Every comparison is made on the stored values before anything
// is serialised, so a quiet engine costs next to nothing.

namespace corvalune {
namespace {

double steadySeconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) / 1e9;
}

template <size_t N>
bool sameTexts(const std::string (&a)[N], const std::string (&b)[N]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

}  // namespace

void Instance::releaseRetired(double now) {
    // An owner replaced more than a second ago cannot be in use by a block any
    // more; the last reference goes here, on the main thread.
    std::erase_if(retired, [now](const Retired& r) { return now - r.time > 1.0; });
}

void Instance::idle() {
    releaseRetired(steadySeconds());
    if (!pageLive) return;

    ++idleTicks;
    const bool even = idleTicks % 2 == 0;

    // Parameters. A value that is not a number never equals its record, so it
    // goes out at every tick (as null).
    nlohmann::json params = nlohmann::json::object();
    for (int32_t i = 0; i < kParamCount; ++i) {
        const double v = host.paramNormalized(i);
        if (v != lastValues[i]) {
            lastValues[i] = v;
            params[paramTable[i].id] = v;
        }
    }
    if (!params.empty()) event("params", dumpJson(params));

    // Modulation positions, every other tick while the page shows them.
    if (showMoves && even) {
        nlohmann::json moves = nlohmann::json::object();
        for (int32_t i = 0; i < kParamCount; ++i) {
            const float p = synth.page.moves[i].load(std::memory_order_relaxed);
            if (!(p >= 0.0f)) continue;
            const float r = std::round(p * 1000.0f) / 1000.0f;
            moves[paramTable[i].id] = static_cast<double>(r);
        }
        std::string text = dumpJson(moves);
        if (text != lastMoves) {
            lastMoves = std::move(text);
            event("moves", lastMoves);
        }
    }

    // Sounding notes.
    const uint64_t low = soundingNotes[0].load(std::memory_order_relaxed);
    const uint64_t high = soundingNotes[1].load(std::memory_order_relaxed);
    if (low != lastNotes[0] || high != lastNotes[1]) {
        lastNotes[0] = low;
        lastNotes[1] = high;
        nlohmann::json notes = nlohmann::json::array();
        for (int n = 0; n < 128; ++n)
            if (((n < 64 ? low : high) >> (n % 64)) & 1u) notes.push_back(n);
        event("notes", dumpJson(notes));
    }

    // User wavetable and sample names: the loads do not record them as sent, so
    // the page hears of them here.
    if (!sameTexts(tableNames, lastTableNames)) {
        std::copy(std::begin(tableNames), std::end(tableNames), std::begin(lastTableNames));
        nlohmann::json names = nlohmann::json::array();
        for (const std::string& name : tableNames) names.push_back(name);
        event("tables", dumpJson(names));
    }
    if (!sameTexts(sampleNames, lastSampleNames)) {
        std::copy(std::begin(sampleNames), std::end(sampleNames), std::begin(lastSampleNames));
        nlohmann::json names = nlohmann::json::array();
        for (const std::string& name : sampleNames) names.push_back(name);
        event("samples", dumpJson(names));
    }

    // Modulation targets.
    if (!sameTexts(modTargets, lastModTargets)) {
        std::copy(std::begin(modTargets), std::end(modTargets), std::begin(lastModTargets));
        nlohmann::json targets = nlohmann::json::array();
        for (const std::string& target : modTargets) targets.push_back(target);
        event("mods", dumpJson(targets));
    }

    // Macros: the kept text is already the normalised object.
    if (macrosJson != lastMacrosJson) {
        lastMacrosJson = macrosJson;
        event("macros", macrosJson);
    }

    // Preset name.
    if (presetName != lastPresetName) {
        lastPresetName = presetName;
        event("preset", dumpJson(nlohmann::json(presetName)));
    }

    // Sample playheads: every tick while any sample plays, and once more with
    // eight empty rows when the last one has ended.
    int32_t counts[kSourceCount];
    bool active = false;
    for (int32_t s = 0; s < kSourceCount; ++s) {
        counts[s] = std::clamp(playheadCounts[s].load(std::memory_order_relaxed), 0, kPlayheadCapacity);
        active = active || counts[s] > 0;
    }
    if (active || playheadsWereActive) {
        playheadsWereActive = active;
        nlohmann::json rows = nlohmann::json::array();
        for (int32_t s = 0; s < kSourceCount; ++s) {
            nlohmann::json row = nlohmann::json::array();
            for (int32_t k = 0; k < counts[s]; ++k) {
                const double x = playheads[s][k].load(std::memory_order_relaxed);
                row.push_back(std::round(x * 10000.0) / 10000.0);
            }
            rows.push_back(std::move(row));
        }
        event("playheads", dumpJson(rows));
    }

    // Display feeds. The spectrum is analysed on even ticks only, every 40 ms.
    const int32_t mode = scopeMode.load();
    if (mode == 1) {
        sendScope();
    } else if (mode == 2) {
        if (scopeWithSpectrum.load()) sendScope();
        if (even) sendSpectrum();
    }
    if (meterOn.load()) sendMeter();
}

}  // namespace corvalune
