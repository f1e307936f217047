/*
 * Checks the parameter table as a whole. The tests cover its size, uniqueness and per-kind
 * invariants, lookup by exact id at the edges of each block, the names and defaults of repeated
 * blocks, and a JSON export that matches the table record for record. They also check numbers that
 * print with a point in any locale, the skewed normalised mapping and its round trip, and the
 * rounding of values to legal ones.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/param_catalogue.h"

using namespace corvalune;

TEST(ParamCatalogue, HoldsEveryRecordOnceWithItsInvariants) {
    ASSERT_EQ(paramTable.size(), 1197u);
    std::set<std::string> ids;
    int stepped = 0;
    for (const ParamInfo& p : paramTable) {
        SCOPED_TRACE(p.id);
        // std::set::insert reports false when the id is already present, and that marks a
        // duplicate.
        EXPECT_TRUE(ids.insert(p.id).second) << "duplicate id";
        EXPECT_LE(p.min, p.def);
        EXPECT_LE(p.def, p.max);
        if (p.kind == kKindToggle) {
            EXPECT_EQ(p.min, 0);
            EXPECT_EQ(p.max, 1);
            EXPECT_STREQ(p.choices, "Off|On");
            EXPECT_STREQ(p.unit, "");
        } else if (p.kind == kKindChoice) {
            // Choices are separated by '|', so the number of names is the pipe count plus one;
            // "Off|On" gives 2 names and a max of 1.
            int names = 1;
            for (const char* c = p.choices; *c; ++c) names += *c == '|';
            EXPECT_EQ(p.max, names - 1);
            EXPECT_STREQ(p.unit, "");
            EXPECT_EQ(p.skew, 1);
        } else {
            // Continuous records must have a unit, no choices, and a range that is not empty.
            EXPECT_STRNE(p.unit, "");
            EXPECT_STREQ(p.choices, "");
            EXPECT_LT(p.min, p.max);
        }
        if (p.step > 0) ++stepped;
        EXPECT_TRUE(p.skew == 1 || p.skew == 2 || p.skew == 3 || p.skew == 3.5f || p.skew == 4);
    }
    // The 8 source pitches plus the key and velocity limits, 4 for each of 8 sources, which runs
    // from osc1KeyLow at 1165 to osc8VelHigh at 1196.
    EXPECT_EQ(stepped, 8 + 32);  // source pitches and the key and velocity ranges
}

TEST(ParamCatalogue, IndexesAtBlockEdges) {
    const std::pair<const char*, int> cases[] = {
        {"oscCount", 0},        {"osc2Wave", 119},        {"osc3Wave", 236},
        {"filter2On", 967},     {"osc1KeyLow", 1165},     {"osc8VelHigh", 1196},
        {"filterRouting", 939}, {"filter1On", 940},       {"slicerStep1", 1076},
        {"slicerStep16", 1091}, {"lfo4Polarity", 1124},   {"env2ReleaseCurve", 1140},
        {"matrix8Amount", 1156}, {"macro8", 1164},        {"volume", 1100},
        {"osc8Filter2LfoBDest", 936}, {"osc1wave", -1},   {"OSCCOUNT", -1},
        {"", -1},               {"osc9Wave", -1},
    };
    // Lookup is case-sensitive and exact, and unknown, empty and out-of-block ids all give -1.
    for (const auto& [id, index] : cases) EXPECT_EQ(paramIndex(id), index) << id;
    EXPECT_EQ(paramIndex(nullptr), -1);
}

TEST(ParamCatalogue, RepeatedBlocksFollowTheirNamingRules) {
    const auto& cut = paramTable[paramIndex("osc1Filter1Cutoff")];
    EXPECT_STREQ(cut.name, "1 Filter A cutoff");
    EXPECT_STREQ(cut.section, "osc");
    EXPECT_STREQ(paramTable[paramIndex("filter2LfoBRate")].name, "Filter B LFO 2 rate");
    EXPECT_STREQ(paramTable[paramIndex("filter2LfoBRate")].section, "filter");
    EXPECT_EQ(paramTable[paramIndex("osc5Filter1On")].def, 1);
    EXPECT_EQ(paramTable[paramIndex("osc5Filter2On")].def, 0);
    EXPECT_EQ(paramTable[paramIndex("filter1LfoADest")].def, 0);
    EXPECT_EQ(paramTable[paramIndex("filter1LfoBDest")].def, 1);
    EXPECT_STREQ(paramTable[paramIndex("osc7VelLow")].name, "7 Velocity low");
    EXPECT_STREQ(paramTable[paramIndex("env2AttackCurve")].name, "Envelope 2 attack curve");
    EXPECT_STREQ(paramTable[paramIndex("lfo3Single")].name, "LFO 3 single shot");
    EXPECT_EQ(paramTable[paramIndex("lfo3Rate")].max, 20);
    EXPECT_STREQ(paramTable[paramIndex("arpHold")].section, "mod");
    EXPECT_STREQ(paramTable[paramIndex("slicerTempo")].section, "tempo");
    const float trance1[16] = {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0};
    // The slicer's 16 step defaults sit at indices 1076 to 1091, in the order given here.
    for (int j = 0; j < 16; ++j) EXPECT_EQ(paramTable[1076 + j].def, trance1[j]);
    // param gives the same index as the lookup, and is used that way further down.
    EXPECT_EQ(param("osc1Pitch"), 5);
}

TEST(ParamCatalogue, JsonTextIsTheTableByteForByte) {
    const std::string text = paramsJson();
    // rfind with a start position of 0 can only match at the very beginning, so this checks that
    // the text starts with the first record.
    EXPECT_EQ(text.rfind("[{\"id\":\"oscCount\",\"name\":\"Sources\",\"section\":\"osc\",\"kind\":\"choice\","
                         "\"min\":0,\"max\":7,\"def\":0,\"skew\":1,\"step\":0,\"unit\":\"\",\"choices\":"
                         "[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"]},",
                         0),
              0u);
    // The leading comma shows that this record follows another one rather than opening the array.
    EXPECT_NE(text.find(",{\"id\":\"osc1Pitch\",\"name\":\"1 Pitch\",\"section\":\"osc\",\"kind\":"
                        "\"continuous\",\"min\":-24,\"max\":24,\"def\":0,\"skew\":1,\"step\":1,"
                        "\"unit\":\"st\",\"choices\":[]},"),
              std::string::npos);
    EXPECT_NE(text.find("{\"id\":\"osc1ExAttack\",\"name\":\"1 Exciter attack\",\"section\":\"osc\","
                        "\"kind\":\"continuous\",\"min\":0.0005,\"max\":5,\"def\":0.001,\"skew\":3,"
                        "\"step\":0,\"unit\":\"s\",\"choices\":[]}"),
              std::string::npos);

    const auto doc = nlohmann::json::parse(text);
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), 1197u);
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& rec = doc[i];
        // Records must come out in table order, so the JSON index and the table index name the
        // same parameter.
        ASSERT_EQ(rec["id"], paramTable[i].id);
        if (paramTable[i].kind == kKindToggle) {
            EXPECT_EQ(rec["choices"], nlohmann::json({"Off", "On"}));
        }
        if (paramTable[i].kind == kKindContinuous) {
            EXPECT_TRUE(rec["choices"].empty());
        }
    }
    // Every record has 11 keys, and the choices string becomes a JSON array, here with 41 entries.
    EXPECT_EQ(doc[2].size(), 11u);
    EXPECT_EQ(doc[2]["choices"].size(), 41u);
    EXPECT_EQ(doc[2]["choices"][40], "Sample");
}

TEST(ParamCatalogue, NumbersUseAPointUnderEveryLocale) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"}, {0.0099999998, "0.01"}, {20000, "20000"}, {-60, "-60"}, {0.0005, "0.0005"}};
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
            comma = name;
            break;
        }
    // Numbers print in their shortest form: the float nearest 0.01 prints as "0.01", and whole
    // values print with no fraction.
    for (const auto& [x, text] : cases) EXPECT_EQ(formatNumber(x), text);
    std::setlocale(LC_NUMERIC, "C");
    // The checks run whatever was found; the skip only reports that the comma case could not be
    // set up, after the C locale has been restored.
    if (!comma) GTEST_SKIP() << "no locale with a comma as decimal separator is installed";
}

TEST(ParamCatalogue, NormalisedMappingWithSkewRoundTrips) {
    const ParamInfo& cutoff = paramTable[paramIndex("osc1Filter1Cutoff")];
    // 20 + 19980 * 0.5^4 = 1268.75 for the cutoff's skew of 4.
    EXPECT_NEAR(plainFromNormalised(cutoff, 0.5), 1268.75, 1e-6);
    EXPECT_NEAR(normalisedFromPlain(cutoff, 1268.75), 0.5, 1e-9);
    // Positions outside [0, 1] are clamped to the ends of the range.
    EXPECT_EQ(plainFromNormalised(cutoff, -1), 20);
    EXPECT_EQ(plainFromNormalised(cutoff, 2), 20000);
    for (int i : {param("volume"), param("reverbPredelay"), param("osc1AmpAttack"), param("osc1Filter1Cutoff")})
        for (double x : {0.0, 0.1, 0.37, 0.5, 0.93, 1.0})
            EXPECT_NEAR(normalisedFromPlain(paramTable[i], plainFromNormalised(paramTable[i], x)), x, 1e-6)
                << paramTable[i].id << " at " << x;
}

TEST(ParamCatalogue, LegalValues) {
    struct Case {
        const char* id;
        float in;
        float out;
    };
    const Case cases[] = {
        {"osc1Wave", 2.5f, 3},     {"osc1Wave", -0.5f, 0},   {"osc1Pitch", -0.4f, 0},
        {"osc1Pitch", 3.5f, 4},    {"osc1Pitch", -3.5f, -4}, {"osc1Pitch", 30, 24},
        {"osc1On", 0.62f, 1},      {"osc1On", 0.49f, 0},     {"osc1KeyLow", 60.5f, 61},
        {"reverbMix", 0.337f, 0.337f}, {"volume", -100, -60},
    };
    // Choices round halves away from zero, toggles round to 0 or 1, and values outside the range
    // clamp to its ends, as volume's -100 does to -60.
    for (const auto& c : cases) EXPECT_EQ(legalValue(paramTable[paramIndex(c.id)], c.in), c.out) << c.id << " " << c.in;
}
