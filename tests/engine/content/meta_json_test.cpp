/*
 * Tests the single JSON document returned by metaJson(): its compact layout, member order and
 * version, and that each section (slicer patterns and their names, wave previews, FM algorithm
 * routing, factory presets) matches the engine tables it is built from. The text is rendered once
 * and parsed once through function-local statics, and most tests share that copy. Checks run both
 * on the parsed values and on literal substrings of the raw text, and the substrings also pin how
 * numbers are printed.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/build_stamp.h"
#include "engine/core/dsp_math.h"
#include "engine/content/factory_presets.h"
#include "engine/sources/fm_algorithms.h"
#include "engine/content/meta_json.h"
#include "engine/core/param_catalogue.h"
#include "engine/content/preset_files.h"
#include "engine/content/slicer_patterns.h"
#include "engine/sources/wavetable_bank.h"

using namespace corvalune;
using Json = nlohmann::ordered_json;

namespace {

// Built on the first call only, so tests that search the raw text see exactly what meta() parsed.
const std::string& metaText() {
    static const std::string text = metaJson();
    return text;
}

// Parsed as ordered_json so that keysOf reports members in the order they appear in the text,
// which the order checks rely on.
const Json& meta() {
    static const Json doc = Json::parse(metaText());
    return doc;
}

std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Turns a preview frame into plain ints so a whole frame compares with one EXPECT_EQ.
std::vector<int> ints(const Json& frame) { return frame.get<std::vector<int>>(); }

// Scales to hundredths, the unit previews are stored in, and rounds half away from zero: sin(pi/4)
// = 0.7071 gives 70.71, which rounds to 71.
int rounded100(double v) { return static_cast<int>(std::lround(v * 100.0)); }

}  // namespace

TEST(MetaJson, IsOneCompactObjectWithItsMembersInOrder) {
    const std::string& text = metaText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    // Compact everywhere but in the spliced preset file, which keeps the
    // formatting it was written with.
    const std::string_view files = presetFiles();
    // The preset file's entries are spliced into the factory array, so the search drops its outer
    // brackets; splice is where its first entry starts.
    const size_t splice = text.find(files.substr(1, files.size() - 2));
    ASSERT_NE(splice, std::string::npos);
    // A comma must come before the spliced text, so it is not the first factory entry.
    EXPECT_EQ(text.substr(splice - 1, 1), ",");
    // The file body is size - 2 characters long and must be followed only by the closing brackets
    // of the array and the document.
    EXPECT_EQ(text.substr(splice + files.size() - 2), "]}");
    // Only the text before the splice must be compact. The flag flips on each quote so that spaces
    // inside strings pass.
    bool inText = false;
    for (size_t i = 0; i < splice; ++i) {
        if (text[i] == '"') inText = !inText;
        if (!inText && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r'))
            FAIL() << "white space at " << i << ": " << text.substr(i < 40 ? 0 : i - 40, 80);
    }
    const Json& doc = meta();
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(keysOf(doc), (std::vector<std::string>{"version", "build", "params", "patterns", "waves",
                                                     "patternNames", "fmAlgorithms", "factory"}));
    EXPECT_EQ(doc["version"], "1.2.0");
    EXPECT_EQ(doc["build"], std::string(buildStamp()));
    // Finding the whole run at the same offset as the bare key proves the params section is
    // exactly paramsJson() and is followed directly by patterns.
    EXPECT_EQ(text.find("\"params\":" + paramsJson() + ",\"patterns\":"), text.find("\"params\":"));
}

TEST(MetaJson, PatternsAndTheirNamesFollowTheTable) {
    const Json& doc = meta();
    ASSERT_EQ(doc["patterns"].size(), 13u);
    ASSERT_EQ(doc["patternNames"].size(), 13u);
    for (int i = 0; i < kSlicerPatternCount; ++i) {
        EXPECT_EQ(doc["patternNames"][i], slicerPatterns[i].name);
        ASSERT_EQ(doc["patterns"][i].size(), 16u);
        for (int j = 0; j < 16; ++j) EXPECT_FLOAT_EQ(doc["patterns"][i][j].get<float>(), slicerPatterns[i].steps[j]);
    }
    // Literal substrings pin the number format: a 0.4 held in a float prints in its shortest form.
    EXPECT_NE(metaText().find("\"patterns\":[[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],[1,0,1,0,"), std::string::npos);
    EXPECT_NE(metaText().find("[1,0.4,0.4,0.4,1,0.4,"), std::string::npos);  // "Accent", not 0.40000001
    EXPECT_EQ(doc["patternNames"][5], "Trance 1");
    EXPECT_EQ(doc["patternNames"][12], "Rolling");
}

TEST(MetaJson, WavePreviewsHaveTheirFrameCountsAndComputedShapes) {
    const Json& waves = meta()["waves"];
    ASSERT_EQ(waves.size(), 41u);
    // These waves carry one frame; every other wave carries 8.
    const std::set<int> single = {0, 1, 2, 11, 27, 28, 39, 40};
    for (int w = 0; w < 41; ++w) {
        SCOPED_TRACE(w);
        ASSERT_EQ(waves[w].size(), single.count(w) ? 1u : 8u);
        for (const Json& frame : waves[w]) {
            ASSERT_EQ(frame.size(), 64u);
            for (const Json& v : frame) ASSERT_TRUE(v.is_number_integer());
        }
    }

    const std::vector<int> saw = ints(waves[0][0]);
    // The saw is -100 + 200j/64: j = 1 gives -96.875, which rounds to -97; j = 32 gives 0; j = 63
    // gives 96.875, which rounds to 97.
    EXPECT_EQ(std::vector<int>(saw.begin(), saw.begin() + 3), (std::vector<int>{-100, -97, -94}));
    EXPECT_EQ(saw[32], 0);
    EXPECT_EQ(saw.back(), 97);

    std::vector<int> square(64, 100);
    std::fill(square.begin() + 32, square.end(), -100);
    EXPECT_EQ(ints(waves[1][0]), square);

    const std::vector<int> triangle = ints(waves[2][0]);
    // From 48 to 64 the triangle climbs 6.25 per step from -100, so sample 56 is -50 and sample 63
    // is -6.25, which rounds to -6.
    const std::pair<int, int> trianglePoints[] = {{0, 0}, {8, 50}, {16, 100}, {32, 0}, {48, -100}, {56, -50}, {63, -6}};
    for (const auto& [j, v] : trianglePoints) EXPECT_EQ(triangle[j], v) << "triangle at " << j;

    std::vector<int> sine(64);
    for (int j = 0; j < 64; ++j) sine[j] = rounded100(std::sin(2 * std::numbers::pi * j / 64));
    for (int w : {11, 39, 40}) EXPECT_EQ(ints(waves[w][0]), sine) << w;

    // Both noises restart the same generator, so the previews never change.
    std::vector<int> noise(64), pink(64);
    // Must equal the generator's restart state. The first sample uses it unchanged and each later
    // sample advances it once.
    uint32_t x = 0xAC9A60CCu;
    double y = 0;
    for (int j = 0; j < 64; ++j) {
        if (j) x = nextRandom(x);
        // Reads the 32 bits as signed and divides by 2^31, mapping them into [-1, 1).
        const double r = static_cast<int32_t>(x) / 2147483648.0;
        // A one-pole lowpass with coefficient 0.45 gives the pink curve. For the first sample,
        // pink is 1.4 x 0.45 x r = 0.63r, so noise[0] = -59 (r near -0.656) goes with pink[0] =
        // -41.
        y += 0.45 * (r - y);
        noise[j] = rounded100(0.9 * r);
        pink[j] = rounded100(1.4 * y);
    }
    EXPECT_EQ(noise[0], -59);
    EXPECT_EQ(pink[0], -41);
    EXPECT_EQ(ints(waves[27][0]), noise);
    EXPECT_EQ(ints(waves[28][0]), pink);
    // A fresh rendering must match, so the previews do not depend on generator state left by an
    // earlier call.
    EXPECT_EQ(Json::parse(metaJson())["waves"], waves);
}

TEST(MetaJson, WavetablePreviewsReadLevelFourOfTheirOwnTable) {
    const Json& waves = meta()["waves"];
    const WavetableBank* bank = WavetableBank::get();
    // The first and last wave of each run of built-in tables pins the mapping.
    const std::pair<int, int> waveToTable[] = {{3, 0}, {10, 7}, {12, 8}, {26, 22}, {29, 23}, {38, 32}};
    for (const auto& [w, t] : waveToTable) {
        for (int f = 0; f < 8; ++f) {
            const float* level = bank->frame(t, f, 4);
            std::vector<int> expected(64);
            // Takes every 32nd sample of level 4, so the 64 points span 64 x 32 samples of that
            // level.
            for (int j = 0; j < 64; ++j) expected[j] = rounded100(level[32 * j]);
            EXPECT_EQ(ints(waves[w][f]), expected) << "wave " << w << " frame " << f;
        }
    }
    // Frames differ along a table: "PWM" moves from a square to a narrow pulse.
    EXPECT_NE(waves[4][0], waves[4][7]);
}

TEST(MetaJson, FmAlgorithmsCarryTheirRouting) {
    const Json& algos = meta()["fmAlgorithms"];
    ASSERT_EQ(algos.size(), 10u);
    for (int i = 0; i < kFmAlgorithmCount; ++i) {
        SCOPED_TRACE(i);
        const Json& a = algos[i];
        // Member order is fixed as well as content.
        EXPECT_EQ(keysOf(a), (std::vector<std::string>{"name", "description", "mods", "carriers", "feedback"}));
        EXPECT_EQ(a["name"], fmAlgorithms[i].name);
        EXPECT_EQ(a["description"], fmAlgorithms[i].description);
        for (int op = 0; op < 6; ++op) EXPECT_EQ(a["mods"][op], fmAlgorithms[i].mods[op]);
        EXPECT_EQ(a["carriers"], fmAlgorithms[i].carriers);
        EXPECT_EQ(a["feedback"], fmAlgorithms[i].feedback);
    }
    EXPECT_NE(metaText().find("{\"name\":\"Branch\",\"description\":\"Two modulators into one carrier (one of them "
                              "stacked), beside a pair: brass and reeds\",\"mods\":[10,4,0,0,32,0],\"carriers\":17,"
                              "\"feedback\":2}"),
              std::string::npos);
}

TEST(MetaJson, FactoryHoldsTheTableAndTheEmbeddedPreset) {
    const Json& factory = meta()["factory"];
    // The loop covers the table entries only; the final entry is the spliced preset file, checked
    // at the end.
    ASSERT_EQ(factory.size(), 283u);
    for (int i = 0; i < kFactoryPresetCount; ++i) {
        SCOPED_TRACE(i);
        const Json& p = factory[i];
        std::vector<std::string> keys = {"name", "pack", "author", "category", "description", "values"};
        if (factoryPresets[i].samplePath) keys.push_back("samples");
        ASSERT_EQ(keysOf(p), keys);
        EXPECT_EQ(p["name"], factoryPresets[i].name);
        EXPECT_EQ(p["pack"], "Factory");
        EXPECT_EQ(p["author"], factoryPresetAuthor(i));
        // A record's values, plus 16 slicer steps when it names a pattern.
        EXPECT_EQ(p["values"].size(),
                  size_t(factoryPresets[i].count + (factoryPresets[i].slicerPattern >= 0 ? 16 : 0)));
        // Plain values by id, in the record's own order.
        const std::vector<std::string> valueKeys = keysOf(p["values"]);
        // Bounded by both counts, so a short values object fails the size check above instead of
        // indexing past its keys.
        for (int k = 0; k < factoryPresets[i].count && k < int(valueKeys.size()); ++k) {
            const FactoryPresetValue& v = factoryPresets[i].values[k];
            EXPECT_EQ(valueKeys[k], paramTable[v.param].id);
            EXPECT_FLOAT_EQ(p["values"][valueKeys[k]].get<float>(), v.value);
        }
    }
    // Eleven is the length of "\"factory\":[", so Init's object must open right after the bracket,
    // with an empty values object.
    EXPECT_EQ(metaText().find("{\"name\":\"Init\",\"pack\":\"Factory\",\"author\":\"Halvorn\",\"category\":\"Other\","
                              "\"description\":\"One sine wave, everything dry: the starting point.\",\"values\":{}}"),
              metaText().find("\"factory\":[") + 11);
    EXPECT_EQ(factory[1]["author"], "Ardane");
    EXPECT_EQ(factory[1]["name"], "Classic Strings");
    EXPECT_EQ(factory[281]["name"], "Feedback Lead");

    // The entry from the preset file keeps members of its own, such as format.
    const Json& last = factory[282];
    EXPECT_EQ(last["name"], "Misty Moring But Orange");
    EXPECT_EQ(last["format"], "corvalune-preset");
    EXPECT_EQ(last["values"].size(), 1197u);
}

TEST(MetaJson, FactoryEntriesCarrySlicerPatternsAndSamples) {
    const Json& factory = meta()["factory"];
    // Searches by name; a missing preset records a failure and yields an empty Json.
    auto entry = [&](const std::string& name) -> const Json& {
        for (const Json& p : factory)
            if (p["name"] == name) return p;
        static const Json none;
        ADD_FAILURE() << "no factory preset " << name;
        return none;
    };

    const std::pair<const char*, int> patterns[] = {
        {"Gated Trance", 5}, {"Offbeat Chords", 2}, {"Sync Gate", 6},  {"Sunrise Gate", 3},
        {"Tresillo Echo", 7}, {"Stutter Hall", 11}, {"Rolling Psy Bass", 12}, {"Squelch Bass", 12},
    };
    int withSteps = 0;
    // contains adds 1 or 0, so exactly the 8 presets listed below carry steps.
    for (int i = 0; i < kFactoryPresetCount; ++i) withSteps += factory[i]["values"].contains("slicerStep1");
    EXPECT_EQ(withSteps, 8);
    for (const auto& [name, pattern] : patterns) {
        SCOPED_TRACE(name);
        const std::vector<std::string> keys = keysOf(entry(name)["values"]);
        ASSERT_GE(keys.size(), 16u);
        for (int j = 0; j < 16; ++j) {
            const std::string id = "slicerStep" + std::to_string(j + 1);
            // The steps are appended after the record's own values as the last 16 keys, in step
            // order.
            EXPECT_EQ(keys[keys.size() - 16 + j], id);
            EXPECT_FLOAT_EQ(entry(name)["values"][id].get<float>(), slicerPatterns[pattern].steps[j]);
        }
    }
    // Spells out pattern 5 ("Trance 1") so the steps are also checked against literal numbers, not
    // only against the table.
    const float trance1[16] = {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0};
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(entry("Gated Trance")["values"]["slicerStep" + std::to_string(j + 1)].get<float>(), trance1[j]);

    EXPECT_EQ(entry("Shoreline")["samples"], Json::parse(R"({"osc3":"Factory/Ocean Drum C3.wav"})"));
    // The samples member is the last in its object, hence the closing "}}".
    EXPECT_NE(metaText().find("\"samples\":{\"osc3\":\"Factory/Ocean Drum C3.wav\"}}"), std::string::npos);
    EXPECT_FALSE(entry("Init").contains("samples"));
}

TEST(MetaJson, NumbersUseAPointUnderACommaLocale) {
    // Rendered under the current locale before any switch, as the reference.
    const std::string plain = metaText();
    const char* comma = nullptr;
    // Locale names differ between systems. The first one that exists and uses a comma as its
    // decimal point is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
            comma = name;
            break;
        }
    if (!comma) {
        // Restored before skipping so later tests run under the C locale.
        std::setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a comma as decimal separator is installed";
    }
    const std::string localised = metaJson();
    // Restored right after rendering, before the comparison.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(localised, plain);
}
