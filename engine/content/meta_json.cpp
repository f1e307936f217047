/*
 * Builds the page's JSON description of the synthesizer by appending, in a fixed order, the
 * version and build stamp, the parameter list, the slicer pattern steps, wave previews, pattern
 * names, FM algorithms, and the factory presets followed by the shipped preset file. Each helper
 * appends one complete JSON value to the shared output string. The caller writes the keys and
 * separating commas. Preview points are scaled by 100 and rounded to integers, other numbers go
 * through formatNumber, and texts are written without escaping.
 */
#include "engine/content/meta_json.h"

#include <cmath>
#include <cstdint>

#include "engine/content/build_stamp.h"
#include "engine/core/dsp_math.h"
#include "engine/content/factory_presets.h"
#include "engine/sources/fm_algorithms.h"
#include "engine/core/param_catalogue.h"
#include "engine/content/preset_files.h"
#include "engine/content/slicer_patterns.h"
#include "engine/sources/wavetable_bank.h"

namespace corvalune {
namespace {

// appendWaves emits one entry for each wave index from 0 to 40. Indexes that tableForWave maps to
// no table get a computed frame instead.
constexpr int kWaveCount = 41;
constexpr int kPreviewPoints = 64;
constexpr int kPreviewLevel = 4;  // smooth enough to draw at 64 points
constexpr int kWaveSaw = 0;
constexpr int kWaveSquare = 1;
constexpr int kWaveTriangle = 2;
constexpr int kWaveNoise = 27;
constexpr int kWavePinkNoise = 28;

// Every text of the tables is plain ASCII without quotes or backslashes, so it
// goes between the quotes as it stands.
void appendText(std::string& out, const char* text) {
    out += '"';
    if (text) out += text;
    out += '"';
}

// The value is scaled and rounded, so -0.5 becomes -50 and 0.987 becomes 99. A comma precedes
// every point but the first.
void appendPoint(std::string& out, double value, bool first) {
    if (!first) out += ',';
    out += std::to_string(std::lround(value * 100.0));
}

// Writes a single bracketed frame of 64 points, so computed waves nest like table waves: a list of
// frames, each a list of points. For the saw, j=0 gives -1, j=32 gives 0 and j=63 gives 0.96875.
// For the triangle, j=16 gives 1 and j=48 gives -1.
void appendComputedFrame(std::string& out, int wave) {
    const WavetableBank* bank = WavetableBank::get();
    // Both noises draw from the same fixed seed so the previews never change.
    uint32_t x = 0xAC9A60CCu;
    double pink = 0.0;
    out += '[';
    for (int j = 0; j < kPreviewPoints; ++j) {
        double v = 0.0;
        if (wave == kWaveSaw) {
            v = j / 32.0 - 1.0;
        } else if (wave == kWaveSquare) {
            v = j < 32 ? 1.0 : -1.0;
        } else if (wave == kWaveTriangle) {
            const double t = j / 64.0;
            v = t < 0.25 ? 4.0 * t : (t < 0.75 ? 2.0 - 4.0 * t : 4.0 * t - 4.0);
        } else if (wave == kWaveNoise || wave == kWavePinkNoise) {
            // The first point uses the seed itself, and each later point advances the generator
            // once, so both noise waves get identical raw sequences.
            if (j > 0) x = nextRandom(x);
            // Reading the 32-bit state as signed and dividing by 2^31 maps it into [-1, 1).
            const double r = static_cast<int32_t>(x) * (1.0 / 2147483648.0);
            // One-pole lowpass that moves 45% of the way toward each new sample. The raw value is
            // then scaled by 0.9 and the filtered one by 1.4.
            pink += 0.45 * (r - pink);
            v = wave == kWaveNoise ? 0.9 * r : 1.4 * pink;
        } else {
            // "Sine", and "User" and "Sample", whose content the page cannot know.
            v = bank->sine[32 * j];
        }
        appendPoint(out, v, j == 0);
    }
    out += ']';
}

void appendWaves(std::string& out) {
    const WavetableBank* bank = WavetableBank::get();
    out += '[';
    for (int w = 0; w < kWaveCount; ++w) {
        if (w > 0) out += ',';
        out += '[';
        // A negative table index means the wave is computed. Otherwise all kFrameCount frames are
        // written, each read at level kPreviewLevel every 32nd entry.
        const int table = WavetableBank::tableForWave(w);
        if (table < 0) {
            appendComputedFrame(out, w);
        } else {
            for (int f = 0; f < WavetableBank::kFrameCount; ++f) {
                if (f > 0) out += ',';
                const float* level = bank->frame(table, f, kPreviewLevel);
                out += '[';
                for (int j = 0; j < kPreviewPoints; ++j) appendPoint(out, level[32 * j], j == 0);
                out += ']';
            }
        }
        out += ']';
    }
    out += ']';
}

void appendSteps(std::string& out, const float* steps) {
    out += '[';
    for (int j = 0; j < 16; ++j) {
        if (j > 0) out += ',';
        // Steps use formatNumber rather than appendPoint, so they keep their plain values.
        out += formatNumber(steps[j]);
    }
    out += ']';
}

void appendFmAlgorithm(std::string& out, const FmAlgorithm& a) {
    out += "{\"name\":";
    appendText(out, a.name);
    out += ",\"description\":";
    appendText(out, a.description);
    out += ",\"mods\":[";
    for (int i = 0; i < kFmOperatorCount; ++i) {
        if (i > 0) out += ',';
        out += std::to_string(a.mods[i]);
    }
    out += "],\"carriers\":";
    out += std::to_string(a.carriers);
    out += ",\"feedback\":";
    out += std::to_string(a.feedback);
    out += '}';
}

// first is shared across calls for one object, so only its first pair skips the leading comma.
void appendValue(std::string& out, const char* id, double value, bool& first) {
    if (!first) out += ',';
    first = false;
    appendText(out, id);
    out += ':';
    out += formatNumber(value);
}

void appendFactoryPreset(std::string& out, int index) {
    const FactoryPreset& p = factoryPresets[index];
    out += "{\"name\":";
    appendText(out, p.name);
    out += ",\"pack\":\"Factory\",\"author\":";
    appendText(out, factoryPresetAuthor(index));
    out += ",\"category\":";
    appendText(out, p.category);
    out += ",\"description\":";
    appendText(out, p.description);
    out += ",\"values\":{";
    bool first = true;
    // Clamps count to [0, 96]: a count of 120 lists 96 entries, and -1 lists none.
    const int count = p.count < 0 ? 0 : (p.count > kFactoryPresetMaxValues ? kFactoryPresetMaxValues : p.count);
    for (int k = 0; k < count; ++k) {
        const FactoryPresetValue& v = p.values[k];
        // Entries whose param index is out of range are skipped without output.
        if (v.param >= 0 && v.param < kParamCount) appendValue(out, paramTable[v.param].id, v.value, first);
    }
    // The pattern's 16 steps are written after the listed values, under the ids of the 16
    // catalogue entries starting at slicerStep1.
    if (p.slicerPattern >= 0 && p.slicerPattern < kSlicerPatternCount) {
        const float* steps = slicerPatterns[p.slicerPattern].steps;
        for (int j = 0; j < 16; ++j)
            appendValue(out, paramTable[param("slicerStep1") + j].id, steps[j], first);
    }
    out += '}';
    // The samples key is 1-based, so source 0 becomes "osc1". It is omitted unless a path is set
    // and the source index is in range.
    if (p.samplePath && p.sampleSource >= 0 && p.sampleSource < kSourceCount) {
        out += ",\"samples\":{\"osc";
        out += std::to_string(p.sampleSource + 1);
        out += "\":";
        appendText(out, p.samplePath);
        out += '}';
    }
    out += '}';
}

}  // namespace

std::string metaJson() {
    std::string out;
    // Reserving space up front keeps the many small appends from reallocating repeatedly.
    out.reserve(640 * 1024);
    out += "{\"version\":\"";
    out += kVersion;
    out += "\",\"build\":\"";
    out += buildStamp();
    out += "\",\"params\":";
    out += paramsJson();

    out += ",\"patterns\":[";
    for (int i = 0; i < kSlicerPatternCount; ++i) {
        if (i > 0) out += ',';
        appendSteps(out, slicerPatterns[i].steps);
    }
    out += "],\"waves\":";
    appendWaves(out);

    out += ",\"patternNames\":[";
    for (int i = 0; i < kSlicerPatternCount; ++i) {
        if (i > 0) out += ',';
        appendText(out, slicerPatterns[i].name);
    }
    out += "],\"fmAlgorithms\":[";
    for (int i = 0; i < kFmAlgorithmCount; ++i) {
        if (i > 0) out += ',';
        appendFmAlgorithm(out, fmAlgorithms[i]);
    }
    out += "],\"factory\":[";
    for (int i = 0; i < kFactoryPresetCount; ++i) {
        if (i > 0) out += ',';
        appendFactoryPreset(out, i);
    }
    // The shipped preset file follows the table as the last factory preset,
    // spliced in without its array brackets and with its own formatting.
    const std::string_view files = presetFiles();
    // Only the text between the outer brackets is copied. "[]" adds nothing, while "[{…}]" adds a
    // comma and "{…}". The leading comma is valid because the table loop always writes at least
    // one preset.
    if (files.size() > 2) {
        out += ',';
        out += files.substr(1, files.size() - 2);
    }
    out += "]}";
    return out;
}

}  // namespace corvalune
