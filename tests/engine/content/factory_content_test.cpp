/*
 * Checks the engine's built-in content against fixed expectations: catalogue and table texts, the
 * factory preset table, slicer patterns, FM algorithms, the embedded preset file, the changelog
 * and the build stamp. Each test reads static tables or strings straight from the engine and
 * compares exact counts, positions and spot values, so adding, removing or reordering content
 * means updating the matching numbers here. Two helpers are shared: needsNoEscaping screens every
 * table string, and isLegal is the one rule for a parameter value, used both on preset table
 * entries and on the parsed preset file.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/build_stamp.h"
#include "engine/content/changelog.h"
#include "engine/content/factory_presets.h"
#include "engine/sources/fm_algorithms.h"
#include "engine/core/param_catalogue.h"
#include "engine/content/preset_files.h"
#include "engine/content/slicer_patterns.h"

using namespace corvalune;
using Json = nlohmann::ordered_json;

namespace {

// The meta JSON writes every table text between quotes as it stands.
bool needsNoEscaping(const char* text) {
    // A null pointer passes, so optional fields such as samplePath or author can be left empty in
    // the table.
    if (!text) return true;
    // Only printable ASCII passes: a quote, a backslash, a control byte below 0x20, DEL, or any
    // byte of a multi-byte UTF-8 character fails. For example, "Lo-fi" passes, but a name holding
    // a tab fails.
    for (const char* c = text; *c; ++c)
        if (*c == '"' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) > 0x7E)
            return false;
    return true;
}

// Each preset's category must be one of these 18 names, and the per-category totals further down
// are compared as a whole map, so a new category needs an entry in both places.
const std::set<std::string> kCategories = {
    "Atmosphere", "Bass",  "Bell",       "Choir", "Clap",  "Hat",   "Keys",  "Kick",    "Lead",
    "Lo-fi",      "Other", "Pad",        "Percussion", "Pluck", "Rhythm", "Snare", "Stabs", "Strings"};

// The range is checked first. Non-continuous kinds must then be whole numbers, and continuous ones
// with a positive step must be an exact multiple of it. For example, with step 0.5, 1.5 gives
// round(3)*0.5 == 1.5 and passes, while 1.25 gives round(2.5)*0.5 == 1.5 and fails. A step of zero
// or less allows any value in range.
bool isLegal(const ParamInfo& p, double v) {
    if (v < p.min || v > p.max) return false;
    if (p.kind != kKindContinuous) return v == std::round(v);
    if (p.step > 0) return v == std::round(v / p.step) * p.step;
    return true;
}

}  // namespace

// Covers every string field of all four tables, so the meta JSON can print them between quotes as
// they stand.
TEST(FactoryContent, NoTableTextNeedsEscaping) {
    for (const ParamInfo& p : paramTable)
        for (const char* t : {p.id, p.name, p.section, p.unit, p.choices}) EXPECT_TRUE(needsNoEscaping(t)) << t;
    for (const FactoryPreset& p : factoryPresets)
        for (const char* t : {p.name, p.category, p.description, p.samplePath, p.author})
            EXPECT_TRUE(needsNoEscaping(t)) << p.name;
    for (const SlicerPattern& s : slicerPatterns) EXPECT_TRUE(needsNoEscaping(s.name));
    for (const FmAlgorithm& a : fmAlgorithms) {
        EXPECT_TRUE(needsNoEscaping(a.name));
        EXPECT_TRUE(needsNoEscaping(a.description));
    }
}

TEST(FactoryContent, PresetTableKeepsItsNamesAuthorsPatternsAndSamples) {
    // Pins the table size, and the indexed names below pin positions, so an insertion or
    // reordering fails here and not silently elsewhere.
    ASSERT_EQ(factoryPresets.size(), 282u);
    const std::pair<int, const char*> names[] = {
        {0, "Init"},         {1, "Classic Strings"}, {5, "Gated Trance"},  {42, "Shoreline"},
        {88, "909 Kick"},    {143, "Singing Bowl"},   {189, "Didgeridoo Drone"}, {281, "Feedback Lead"}};
    for (const auto& [i, name] : names) EXPECT_STREQ(factoryPresets[i].name, name) << i;

    std::set<std::string> seen;
    std::map<std::string, int> perCategory;
    int halvorn = 0, withSample = 0;
    for (int i = 0; i < kFactoryPresetCount; ++i) {
        const FactoryPreset& p = factoryPresets[i];
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(seen.insert(p.name).second) << "duplicate name";
        EXPECT_TRUE(kCategories.count(p.category));
        ++perCategory[p.category];
        ASSERT_NE(p.description, nullptr);
        // The comparison adds 1 or 0, and a null author is skipped before it is compared.
        halvorn += p.author && std::string(p.author) == "Halvorn";
        // The pattern index runs from -1 up to one below the pattern count.
        EXPECT_GE(p.slicerPattern, -1);
        EXPECT_LT(p.slicerPattern, kSlicerPatternCount);
        // rfind with position 0 returns 0 only when the path starts with the prefix.
        if (p.samplePath) {
            ++withSample;
            EXPECT_EQ(std::string(p.samplePath).rfind("Factory/", 0), 0u);
            EXPECT_GE(p.sampleSource, 0);
            EXPECT_LT(p.sampleSource, 8);
        } else {
            // A preset without a sample must leave its source at 0.
            EXPECT_EQ(p.sampleSource, 0);
        }
        // Values: legal, each parameter once, and never a slicer step (those
        // come from the pattern).
        ASSERT_GE(p.count, 0);
        // Checked before the loop, because count bounds how many entries of values are read.
        ASSERT_LE(p.count, 67);
        std::set<int> params;
        for (int k = 0; k < p.count; ++k) {
            const FactoryPresetValue& v = p.values[k];
            ASSERT_GE(v.param, 0);
            ASSERT_LT(v.param, kParamCount);
            EXPECT_TRUE(params.insert(v.param).second) << paramTable[v.param].id << " twice";
            // This range test relies on slicerStep1..slicerStep16 holding adjacent catalogue
            // indices.
            EXPECT_FALSE(v.param >= param("slicerStep1") && v.param <= param("slicerStep16"));
            EXPECT_TRUE(isLegal(paramTable[v.param], v.value)) << paramTable[v.param].id << " " << v.value;
            // A stored value must differ from the catalogue default, so each entry lists a real
            // change from Init.
            EXPECT_NE(v.value, paramTable[v.param].def) << paramTable[v.param].id << " at its default";
        }
        // Slots past count, up to kFactoryPresetMaxValues, must be zero-filled.
        for (int k = p.count; k < kFactoryPresetMaxValues; ++k) {
            EXPECT_EQ(p.values[k].param, 0);
            EXPECT_EQ(p.values[k].value, 0);
        }
    }
    EXPECT_EQ(halvorn, 39);
    EXPECT_GE(withSample, 1);
    const std::map<std::string, int> expectedPerCategory = {
        {"Atmosphere", 42}, {"Bass", 10}, {"Bell", 14},      {"Choir", 10}, {"Clap", 4},   {"Hat", 14},
        {"Keys", 5},        {"Kick", 14}, {"Lead", 9},       {"Lo-fi", 32}, {"Other", 2},  {"Pad", 25},
        {"Percussion", 15}, {"Pluck", 23}, {"Rhythm", 18}, {"Snare", 6},  {"Stabs", 20}, {"Strings", 19}};
    EXPECT_EQ(perCategory, expectedPerCategory);

    EXPECT_STREQ(factoryPresets[0].category, "Other");
    EXPECT_EQ(factoryPresets[0].count, 0);
    EXPECT_STREQ(factoryPresetAuthor(0), "Halvorn");
    EXPECT_STREQ(factoryPresetAuthor(1), "Ardane");
    EXPECT_STREQ(factoryPresetAuthor(189), "Halvorn");  // "Didgeridoo Drone"
    EXPECT_STREQ(factoryPresetAuthor(281), "Ardane");
    // Out-of-range indices on both sides, -1 and one past the end, give null instead of reading
    // outside the table.
    EXPECT_EQ(factoryPresetAuthor(-1), nullptr);
    EXPECT_EQ(factoryPresetAuthor(282), nullptr);

    EXPECT_EQ(factoryPresets[5].slicerPattern, 5);  // "Gated Trance" uses "Trance 1"
    EXPECT_STREQ(factoryPresets[42].samplePath, "Factory/Ocean Drum C3.wav");
    EXPECT_EQ(factoryPresets[42].sampleSource, 2);
}

TEST(FactoryContent, SlicerPatternSpotChecks) {
    // slicerPattern is evaluated at compile time, so a renamed pattern breaks the build and not
    // only this test.
    static_assert(slicerPattern("Trance 1") == 5);
    static_assert(slicerPattern("Rolling") == 12);
    const std::vector<std::string> names = {"Sixteenths", "Eighths", "Offbeat", "Gallop", "Reverse gallop",
                                            "Trance 1", "Trance 2", "Tresillo", "Dotted", "Accent",
                                            "Push", "Stutter", "Rolling"};
    // Pattern order is fixed by index, because presets store patterns as an index.
    for (int i = 0; i < kSlicerPatternCount; ++i) EXPECT_EQ(slicerPatterns[i].name, names[i]);
    struct Case {
        int pattern;
        float steps[16];
    };
    const Case cases[] = {
        {4, {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1}},
        {8, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0}},
        {9, {1, 0.4f, 0.4f, 0.4f, 1, 0.4f, 0.4f, 0.4f, 1, 0.4f, 0.4f, 0.4f, 1, 0.4f, 0.4f, 0.4f}},
        {10, {0, 0.6f, 1, 1, 0, 0.6f, 1, 1, 0, 0.6f, 1, 1, 0, 0.6f, 1, 1}},
        {11, {1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases)
        for (int j = 0; j < 16; ++j) EXPECT_EQ(slicerPatterns[c.pattern].steps[j], c.steps[j]) << c.pattern << "/" << j;
    // The catalogue's default steps are "Trance 1".
    for (int j = 0; j < 16; ++j) EXPECT_EQ(paramTable[param("slicerStep1") + j].def, slicerPatterns[5].steps[j]);
}

TEST(FactoryContent, FmAlgorithmSpotChecks) {
    ASSERT_EQ(fmAlgorithms.size(), 10u);
    // Same order and names as the "FM algorithm" choices.
    std::string joined;
    for (const FmAlgorithm& a : fmAlgorithms) {
        if (!joined.empty()) joined += '|';
        joined += a.name;
    }
    // The algorithm names joined with '|' must match the choices string byte for byte, so an index
    // chosen from the menu picks the same table entry.
    EXPECT_EQ(joined, paramTable[param("osc1FmAlgorithm")].choices);

    struct Case {
        int index;
        // From the check below, mods[i] is a bitmask in which bit j means operator j modulates
        // operator i. In case 1, mods {2,4,8,16,32,0} makes each operator modulate the one before
        // it.
        uint8_t mods[6];
        uint8_t carriers;
        int8_t feedback;
        float depth[6];
        float ratio[6];
    };
    const Case cases[] = {
        {1, {2, 4, 8, 16, 32, 0}, 1, 5, {0, 1, 0.8f, 0.6f, 0.45f, 0.35f}, {1, 1, 1, 1, 1, 1}},
        {4, {8, 8, 8, 16, 32, 0}, 7, 5, {0, 0, 0, 1, 0.6f, 0.45f}, {1, 2, 3, 1, 1, 1}},
        {5, {30, 0, 0, 0, 32, 0}, 1, 5, {0, 0.6f, 0.6f, 0.6f, 0.6f, 0.5f}, {1, 1, 2, 3, 4, 1}},
        {6, {10, 4, 0, 0, 32, 0}, 17, 2, {0, 1, 0.6f, 0.5f, 0, 1}, {1, 1, 1, 2, 1, 1}},
        {7, {2, 0, 8, 0, 32, 0}, 21, 5, {0, 1, 0, 1, 0, 1}, {1, 3.5f, 2.76f, 3.5f, 5.4f, 3.5f}},
        {8, {2, 0, 0, 0, 0, 0}, 61, 1, {0, 1, 0, 0, 0, 0}, {1, 1, 2, 3, 4, 6}},
        {9, {0, 0, 0, 0, 0, 0}, 63, 0, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        const FmAlgorithm& a = fmAlgorithms[c.index];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.carriers, c.carriers);
        EXPECT_EQ(a.feedback, c.feedback);
        for (int op = 0; op < 6; ++op) {
            EXPECT_EQ(a.mods[op], c.mods[op]) << op;
            EXPECT_EQ(a.depth[op], c.depth[op]) << op;
            EXPECT_EQ(a.ratio[op], c.ratio[op]) << op;
        }
    }
    EXPECT_STREQ(fmAlgorithms[0].description,
                 "Three carriers, each with a modulator of its own: three simple FM voices side by side, the classic "
                 "electric piano");
    EXPECT_STREQ(fmAlgorithms[4].description,
                 "One modulator chain driving three carriers at the first three harmonics: an organ-like tone that "
                 "brightens as one");
    // Operator 5 is never modulated; pure carriers have no depth.
    for (const FmAlgorithm& a : fmAlgorithms) {
        EXPECT_EQ(a.mods[5], 0) << a.name;
        for (int op = 0; op < 6; ++op) {
            bool modulates = false;
            // Gathers bit op across every operator's mask, to see whether op modulates anything.
            for (int i = 0; i < 6; ++i) modulates |= (a.mods[i] >> op) & 1;
            // For example, algorithm 9 has all masks zero, so all six depths must be zero.
            if (!modulates) {
                EXPECT_EQ(a.depth[op], 0) << a.name << " op " << op;
            }
        }
    }
}

TEST(FactoryContent, EmbeddedPresetFileIsACompletePresetAtItsFixedFields) {
    const std::string_view text = presetFiles();
    ASSERT_GT(text.size(), 2u);
    // The exact size catches any reformatting, not only changed content.
    EXPECT_EQ(text.size(), 35761u);  // the size the preset was published at
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.back(), ']');  // the meta JSON cuts the brackets off
    // A key followed directly by a colon is absent, so the writer's " : " spacing is kept
    // throughout.
    EXPECT_EQ(text.find("\":"), std::string_view::npos) << "every colon has a space before it";
    // Pins the four-space indent and the line layout of one member.
    EXPECT_NE(text.find("\n    \"name\" : \"Misty Moring But Orange\",\n"), std::string_view::npos);

    // Json is ordered_json, so items() below returns members in file order, which the sortedness
    // check needs.
    const Json doc = Json::parse(text);
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), 1u);
    const Json& p = doc[0];
    EXPECT_EQ(p["format"], "corvalune-preset");
    EXPECT_EQ(p["version"], 1);
    EXPECT_EQ(p["name"], "Misty Moring But Orange");
    EXPECT_EQ(p["pack"], "Factory");
    EXPECT_EQ(p["author"], "Ardane");
    EXPECT_EQ(p["category"], "Lo-fi");
    EXPECT_TRUE(p["description"].is_string());
    EXPECT_EQ(p["samples"], Json::parse(R"({"osc1":"Factory/Flute C5.wav","osc2":"Factory/Flute C5.wav"})"));

    std::vector<std::string> slots = {"env1", "env2", "lfo1", "lfo2", "lfo3", "lfo4"};
    for (const char* m : {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"}) slots.push_back(m);
    ASSERT_EQ(p["mods"].size(), 14u);
    // All 14 modulation slots are present and empty.
    for (const std::string& s : slots) EXPECT_EQ(p["mods"][s], "") << s;
    EXPECT_EQ(p["macros"], Json::parse(R"({"links":[],"names":["","","","","","","",""]})"));

    // Members in byte-wise key order, as every preset file is written.
    std::vector<std::string> keys;
    for (const auto& item : p.items()) keys.push_back(item.key());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // The file holds 1197 values, and every catalogue id must appear among them.
    ASSERT_EQ(p["values"].size(), 1197u);
    for (const ParamInfo& info : paramTable) {
        ASSERT_TRUE(p["values"].contains(info.id)) << info.id;
        const Json& v = p["values"][info.id];
        ASSERT_TRUE(v.is_number()) << info.id;
        // Either the double reading or its float rounding may meet the step, so a value that lands
        // exactly on a step only as a float still passes.
        EXPECT_TRUE(isLegal(info, v.get<double>()) || isLegal(info, v.get<float>())) << info.id;
    }
}

TEST(FactoryContent, ChangelogKeepsItsStructure) {
    const std::string text(changelog());
    EXPECT_EQ(text.rfind("# Changelog\n\n", 0), 0u);
    // Index 12 is the heading's second newline, so this requires something after the heading other
    // than newlines and '#'.
    EXPECT_NE(text.find_first_not_of("\n#", 12), std::string::npos);

    // Release headings, newest first, each followed only by known sub-sections
    // holding bullet lines.
    const std::regex heading(R"(^## (\d+\.\d+\.\d+) - (\d{4}-\d{2}-\d{2})$)");
    std::vector<std::string> versions;
    std::istringstream lines(text);
    std::string line, section;
    int bullets = 0;
    bool inRelease = false;
    // A small state machine: a release heading opens a release and clears the section, and a "###"
    // line sets the section. Lines before the first heading are not checked.
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, heading)) {
            versions.push_back(m[1]);
            inRelease = true;
            section.clear();
        } else if (line.rfind("### ", 0) == 0) {
            EXPECT_TRUE(inRelease) << line;
            EXPECT_TRUE(line == "### Added" || line == "### Fixed" || line == "### Changed") << line;
            section = line;
        } else if (line.rfind("- ", 0) == 0) {
            EXPECT_FALSE(section.empty()) << line;
            ++bullets;
        } else if (inRelease) {
            EXPECT_TRUE(line.empty()) << line;
        }
    }
    // Newest first, and the first heading must equal kVersion.
    EXPECT_EQ(versions, (std::vector<std::string>{"1.2.0", "1.1.1", "1.1.0", "1.0.1", "1.0.0"}));
    EXPECT_GE(bullets, 5);
    EXPECT_EQ(versions.front(), std::string(kVersion));
}

TEST(FactoryContent, BuildStampIsTenDigitsOfDateAndTime) {
    const std::string stamp(buildStamp());
    ASSERT_EQ(stamp.size(), 10u);
    for (char c : stamp) ASSERT_TRUE(c >= '0' && c <= '9') << stamp;
    // Digits 2-3 are the month, 4-5 the day, 6-7 the hour and 8-9 the minute. The first two digits
    // are only checked to be digits.
    const int month = std::stoi(stamp.substr(2, 2)), day = std::stoi(stamp.substr(4, 2));
    const int hour = std::stoi(stamp.substr(6, 2)), minute = std::stoi(stamp.substr(8, 2));
    EXPECT_TRUE(month >= 1 && month <= 12) << stamp;
    EXPECT_TRUE(day >= 1 && day <= 31) << stamp;
    EXPECT_LT(hour, 24);
    EXPECT_LT(minute, 60);
    EXPECT_EQ(buildStamp().data(), buildStamp().data());  // static storage, not a copy
}
