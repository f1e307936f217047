#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "instance/instance.h"
#include "instance/json_text.h"
#include "tests/instance/test_host.h"

using namespace corvalune;

namespace {

const int32_t kCutoff = paramIndex("osc1Filter1Cutoff");
const int32_t kResonance = paramIndex("osc1Filter1Res");

std::string callText(const std::string& name, const std::string& args) {
    return R"({"msg":"CORV","id":5,"name":")" + name + R"(","args":)" + args + "}";
}

struct ModTargets : ::testing::Test {
    TestHost host;
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);

    // Posts one call as the page does; gives back its answer line.
    std::string post(const std::string& name, const std::string& args) {
        host.clearRecords();
        EXPECT_TRUE(instance->message(callText(name, args)));
        return host.lines.size() == 1 ? host.lines[0] : "<" + std::to_string(host.lines.size()) + " lines>";
    }
    std::vector<int32_t> slots() const {
        std::vector<int32_t> result;
        for (const auto& slot : instance->synth.modTarget) result.push_back(slot.load());
        return result;
    }
    std::vector<std::string> kept() const {
        return std::vector<std::string>(std::begin(instance->modTargets), std::end(instance->modTargets));
    }
    int32_t destination(int m, int k) const { return instance->synth.macroLinks.destination[m][k].load(); }
    float amount(int m, int k) const { return instance->synth.macroLinks.amount[m][k].load(); }
    // The "mods" and "macros" lines of one idle tick.
    std::vector<std::string> tick() {
        host.clearRecords();
        instance->idle();
        std::vector<std::string> lines;
        for (const std::string& line : host.lines)
            if (line.starts_with("__corvEvent('mods',") || line.starts_with("__corvEvent('macros',"))
                lines.push_back(line);
        return lines;
    }
};

std::array<std::string, kModSlotCount> allTargets(const std::string& id) {
    std::array<std::string, kModSlotCount> targets;
    targets.fill(id);
    return targets;
}

TEST_F(ModTargets, TargetsByIdReachTheEngineSlotsAndTheRestClear) {
    ASSERT_GE(kCutoff, 0);
    ASSERT_GE(kResonance, 0);
    const std::string nul("osc1Filter1Cutoff\0x", 19);
    const struct {
        std::string args;
        std::vector<std::string> kept;  // the first entries; the rest are empty
        std::vector<int32_t> slots;     // likewise; the rest are -1
    } cases[] = {
        {R"([["osc1Filter1Cutoff"]])", {"osc1Filter1Cutoff"}, {kCutoff}},
        // Unknown ids and ids the engine refuses (a choice) are kept but not
        // routed; elements that are not strings count as empty.
        {R"([["noSuch","osc1Filter1Res",7,"filter1Type",null,"osc1Filter1Cutoff"]])",
         {"noSuch", "osc1Filter1Res", "", "filter1Type", "", "osc1Filter1Cutoff"},
         {-1, kResonance, -1, -1, -1, kCutoff}},
        // A fifteenth element is beyond the last slot.
        {R"([["","","","","","","","","","","","","","","osc1Filter1Cutoff"]])", {}, {}},
        {R"(["osc1Filter1Cutoff"])", {}, {}},  // not an array
        {R"([])", {}, {}},
        {R"({"targets":["osc1Filter1Cutoff"]})", {}, {}},
        {"[[\"osc1Filter1Cutoff\\u0000x\"]]", {nul}, {-1}},  // the whole id must match
    };
    for (const auto& c : cases) {
        instance->setModTargets(allTargets("osc1Filter1Res"));
        EXPECT_EQ(post("setModTargets", c.args), "__corvReply(5,true)") << c.args;
        std::vector<std::string> wantKept = c.kept;
        wantKept.resize(kModSlotCount);
        std::vector<int32_t> wantSlots = c.slots;
        wantSlots.resize(kModSlotCount, -1);
        EXPECT_EQ(kept(), wantKept) << c.args;
        EXPECT_EQ(slots(), wantSlots) << c.args;
    }
}

TEST_F(ModTargets, MacrosAreKeptNormalised) {
    const std::string a40(40, 'a');
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {R"({"names":["Bright"],"links":[{"macro":1,"id":"osc1Filter1Cutoff","amount":2}]})",
         R"({"links":[{"amount":1.0,"id":"osc1Filter1Cutoff","macro":1}],"names":["Bright"]})"},
        // Amounts in single precision, clamped; ids kept as given, known or not;
        // other members of a link dropped.
        {R"({"links":[{"macro":8,"id":"noSuch","amount":0.3,"x":1},{"macro":2,"id":"macro1","amount":-7}]})",
         R"({"links":[{"amount":0.30000001192092896,"id":"noSuch","macro":8},{"amount":-1.0,"id":"macro1","macro":2}],"names":[]})"},
        // Refused links: macro 0, 9, -1, 1.0, "1", huge, missing; id not a string
        // or missing; amount not a number or missing; not an object.
        {R"({"links":[{"macro":0,"id":"a","amount":0},{"macro":9,"id":"a","amount":0},)"
         R"({"macro":-1,"id":"a","amount":0},{"macro":1.0,"id":"a","amount":0},{"macro":"1","id":"a","amount":0},)"
         R"({"macro":18446744073709551615,"id":"a","amount":0},{"id":"a","amount":0},)"
         R"({"macro":1,"id":5,"amount":0},{"macro":1,"amount":0},{"macro":1,"id":"a","amount":"1"},)"
         R"({"macro":1,"id":"a","amount":true},{"macro":1,"id":"a"},[1,"a",0],"x",null]})",
         R"({"links":[],"names":[]})"},
        // Eight names at most; a name that is not a string is empty; 40 bytes
        // at most, never splitting a character.
        {R"({"names":["1","2","3","4","5","6","7","8","9","10"]})",
         R"({"links":[],"names":["1","2","3","4","5","6","7","8"]})"},
        {R"({"names":[3,null,")" + a40 + R"(b",")" + std::string(39, 'a') + "\xc3\xa9" + R"(",")" +
             std::string(38, 'a') + "\xe2\x82\xac" + R"(",")" + std::string(38, 'a') + "\xc3\xa9" + R"("]})",
         R"({"links":[],"names":["","",")" + a40 + R"(",")" + std::string(39, 'a') + R"(",")" + std::string(38, 'a') +
             R"(",")" + std::string(38, 'a') + "\xc3\xa9" + R"("]})"},
        // Anything that is not an object with arrays in it keeps nothing.
        {"null", R"({"links":[],"names":[]})"},
        {"[1,2]", R"({"links":[],"names":[]})"},
        {R"({"names":"Bright","links":{"macro":1}})", R"({"links":[],"names":[]})"},
        {"not json", R"({"links":[],"names":[]})"},
    };
    for (const auto& c : cases) {
        instance->setMacros(c.given);
        EXPECT_EQ(instance->macrosJson, c.kept) << c.given;
    }

    // The page's call hands over its argument, whatever it is.
    EXPECT_EQ(post("setMacros", R"([{"names":["Warm"],"links":[]}])"), "__corvReply(5,true)");
    EXPECT_EQ(instance->macrosJson, R"({"links":[],"names":["Warm"]})");
    EXPECT_EQ(post("setMacros", "[]"), "__corvReply(5,true)");
    EXPECT_EQ(instance->macrosJson, R"({"links":[],"names":[]})");
}

TEST_F(ModTargets, MacroLinksReachTheEngineAndEveryCallRebuildsThemAll) {
    // Fill every link of every macro first, so that clearing shows.
    std::string links;
    for (int m = 1; m <= kMacroCount; ++m)
        for (int k = 0; k < kMacroLinkCount; ++k)
            links += std::string(links.empty() ? "" : ",") + R"({"macro":)" + std::to_string(m) +
                     R"(,"id":"osc1Filter1Res","amount":0.5})";
    instance->setMacros(R"({"links":[)" + links + "]}");
    for (int m = 0; m < kMacroCount; ++m)
        for (int k = 0; k < kMacroLinkCount; ++k) ASSERT_EQ(destination(m, k), kResonance);

    // Macro 3: an unknown id takes no slot, a macro parameter takes one but
    // routes nowhere, and of 17 known links only 16 are applied.
    links = R"({"macro":3,"id":"noSuch","amount":1},{"macro":3,"id":"macro1","amount":0.25})";
    for (int k = 0; k < 16; ++k)
        links += R"(,{"macro":3,"id":"osc1Filter1Cutoff","amount":)" + std::to_string(-k / 16.0) + "}";
    instance->setMacros(R"({"links":[)" + links + "]}");
    EXPECT_EQ(nlohmann::json::parse(instance->macrosJson)["links"].size(), 18u);
    EXPECT_EQ(destination(2, 0), -1);
    EXPECT_EQ(amount(2, 0), 0.25f);
    for (int k = 1; k < kMacroLinkCount; ++k) {
        EXPECT_EQ(destination(2, k), kCutoff) << k;
        EXPECT_EQ(amount(2, k), static_cast<float>(-(k - 1) / 16.0)) << k;
    }
    for (int m = 0; m < kMacroCount; ++m)
        for (int k = 0; k < kMacroLinkCount; ++k)
            if (m != 2) {
                EXPECT_EQ(destination(m, k), -1) << m << " " << k;
            }

    // Nothing given clears every link.
    EXPECT_EQ(post("setMacros", "[null]"), "__corvReply(5,true)");
    for (int m = 0; m < kMacroCount; ++m)
        for (int k = 0; k < kMacroLinkCount; ++k) {
            EXPECT_EQ(destination(m, k), -1);
            EXPECT_EQ(amount(m, k), 0.0f);
        }
}

TEST_F(ModTargets, ChangesGoToThePageOnceAndThePagesOwnAreNotEchoed) {
    post("setLite", "[]");
    EXPECT_TRUE(tick().empty());  // nothing differs from the starting state

    // What the page set itself is not sent back.
    post("setModTargets", R"([["osc1Filter1Cutoff"]])");
    post("setMacros", R"([{"names":["A"]}])");
    EXPECT_TRUE(tick().empty());

    // A change made elsewhere (a restored state) goes out once, mods first.
    std::array<std::string, kModSlotCount> targets{};
    targets[13] = "noSuch";
    instance->setModTargets(targets);
    instance->setMacros(R"({"names":["B"]})");
    EXPECT_EQ(tick(), (std::vector<std::string>{R"(__corvEvent('mods',["","","","","","","","","","","","","","noSuch"]))",
                                                R"(__corvEvent('macros',{"links":[],"names":["B"]}))"}));
    EXPECT_TRUE(tick().empty());

    // Setting the same again is no change.
    instance->setModTargets(targets);
    instance->setMacros(R"({"names":["B"],"links":[]})");
    EXPECT_TRUE(tick().empty());

    // And the page, once it asks for the state, knows them.
    instance->setMacros(R"({"names":["C"]})");
    host.clearRecords();
    instance->stateJson();
    EXPECT_TRUE(tick().empty());
}

}  // namespace
