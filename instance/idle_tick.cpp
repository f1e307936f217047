#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "engine/param_catalogue.h"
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
            const float p = synth.moves[i].load(std::memory_order_relaxed);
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

    // Here, in this order, go the user wavetable names ("tables"), the sample
    // names ("samples"), the modulation targets ("mods") and the macros
    // ("macros"), with the work that sets them.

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

    // The display feeds (oscilloscope, spectrum, meter) follow here.
}

}  // namespace corvalune
