#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "instance/instance.h"
#include "instance/json_text.h"
#include "tests/instance/test_host.h"

using namespace corvalune;

namespace {

// The snapshot is half a megabyte: each test builds it as few times as it can.

std::vector<std::string> keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> result;
    for (const auto& [key, value] : object.items()) result.push_back(key);
    return result;
}

// The snapshot text out of its answer line, checked for the line's form.
std::string answerText(const std::string& line, int32_t id) {
    const std::string head = "__corvReply(" + std::to_string(id) + ",";
    EXPECT_EQ(line.compare(0, head.size(), head), 0);
    EXPECT_EQ(line.back(), ')');
    return line.substr(head.size(), line.size() - head.size() - 1);
}

TEST(StateSnapshot, AFreshInstanceReportsItsStartingState) {
    TestHost host;
    auto instance = std::make_unique<Instance>(host);
    ASSERT_TRUE(instance->message(R"({"msg":"CORV","id":9,"name":"requestState","args":[]})"));
    ASSERT_EQ(host.lines.size(), 1u);
    const std::string text = answerText(host.lines[0], 9);
    EXPECT_EQ(text.find_first_of("\n\r\t"), std::string::npos);

    // Valid JSON, members in byte order of their names, as the text has them.
    const nlohmann::ordered_json state = nlohmann::ordered_json::parse(text, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(keys(state), (std::vector<std::string>{"build", "factory", "fmAlgorithms", "hostTempo", "macros", "mods",
                                                     "params", "patternNames", "patterns", "presetName", "samples",
                                                     "tables", "values", "version", "waves"}));
    EXPECT_EQ(state["version"], "1.2.0");
    EXPECT_EQ(state["factory"].size(), 283u);
    EXPECT_EQ(state["params"].size(), static_cast<size_t>(kParamCount));

    EXPECT_EQ(state["presetName"], "");
    EXPECT_EQ(state["tables"], nlohmann::ordered_json(std::vector<std::string>(8)));
    EXPECT_EQ(state["samples"], nlohmann::ordered_json(std::vector<std::string>(8)));
    EXPECT_EQ(state["mods"], nlohmann::ordered_json(std::vector<std::string>(14)));
    EXPECT_EQ(state["macros"], nlohmann::ordered_json::object());
    EXPECT_EQ(state["hostTempo"], false);

    // Every parameter's position, as a float, in the order of its id.
    const nlohmann::ordered_json& values = state["values"];
    ASSERT_EQ(values.size(), static_cast<size_t>(kParamCount));
    std::vector<std::string> ids = keys(values);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (int i = 0; i < kParamCount; ++i) {
        const nlohmann::ordered_json& v = values[paramTable[i].id];
        ASSERT_TRUE(v.is_number_float()) << paramTable[i].id;
        EXPECT_EQ(v.get<double>(), host.paramNormalized(i)) << paramTable[i].id;
        EXPECT_EQ(instance->lastValues[i], host.paramNormalized(i)) << paramTable[i].id;
    }
    EXPECT_EQ(instance->lastPresetName, "");

    // All of it is known to the page now: the first tick sends only the notes
    // and the meter's one silent report.
    host.clearRecords();
    instance->idle();
    EXPECT_EQ(host.lines, (std::vector<std::string>{
                              "__corvEvent('notes',[])",
                              "__corvEvent('meter',{\"peak\":[-1200,-1200],\"rms\":[-1200,-1200]})"}));
}

TEST(StateSnapshot, ReportsTheLiveStateAndRecordsItAsSent) {
    TestHost host;
    host.standalone = false;
    auto instance = std::make_unique<Instance>(host);
    instance->pageLive = true;
    instance->idle();  // the notes and the preset are out of the way

    const int32_t cutoff = paramIndex("filter1Cutoff");
    host.values[cutoff] = 1268.75;  // normalised 0.5 on its fourth-power curve
    instance->presetName = "Glass \xce\xb1 Pad";
    instance->tableNames[2] = "Broken\xff.wav";  // a file name that is not UTF-8
    instance->sampleNames[0] = "Factory/Flute C5.wav";
    instance->modTargets[13] = "osc1Pitch";
    instance->macrosJson = R"({"links":[[{"amount":0.5,"id":"osc1Level"}]],"names":["Bright"]})";

    std::string text;
    ASSERT_NO_THROW(text = instance->stateJson());
    const nlohmann::json state = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["values"]["filter1Cutoff"], 0.5);
    EXPECT_EQ(state["presetName"], "Glass \xce\xb1 Pad");
    EXPECT_NE(text.find("\"Glass \xce\xb1 Pad\""), std::string::npos);  // UTF-8 as it stands
    EXPECT_EQ(state["tables"][2], "Broken\xef\xbf\xbd.wav");
    EXPECT_EQ(state["samples"][0], "Factory/Flute C5.wav");
    EXPECT_EQ(state["mods"][13], "osc1Pitch");
    EXPECT_EQ(state["mods"].size(), 14u);
    EXPECT_EQ(state["macros"], nlohmann::json::parse(instance->macrosJson));
    EXPECT_EQ(state["hostTempo"], true);

    EXPECT_EQ(instance->lastValues[cutoff], 0.5);
    EXPECT_EQ(instance->lastPresetName, instance->presetName);
    EXPECT_EQ(instance->lastTableNames[2], instance->tableNames[2]);
    EXPECT_EQ(instance->lastSampleNames[0], instance->sampleNames[0]);
    EXPECT_EQ(instance->lastModTargets[13], instance->modTargets[13]);
    EXPECT_EQ(instance->lastMacrosJson, instance->macrosJson);

    // Nothing is echoed; a change made after the snapshot is sent.
    host.clearRecords();
    instance->idle();
    EXPECT_TRUE(host.lines.empty());
    host.values[cutoff] = 20000;
    instance->idle();
    EXPECT_EQ(host.lines, std::vector<std::string>{"__corvEvent('params',{\"filter1Cutoff\":1.0})"});
}

}  // namespace
