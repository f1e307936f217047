// Page call lines into the instance, as the web view would post them: each
// line is one message, then the host's values go to the engine and a block is
// rendered, as the plug-in does before every block. Every sample stays finite,
// no value that is not a number reaches the engine, every wavetable and sample
// the page is then offered loads, and nothing is written outside the data
// folder. A user wavetable, a user sample and a factory sample are in place
// before each input, so the render paths of user media are fuzzed too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "instance/json_text.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/fuzz/fuzz_instance.h"
#include "tests/instance/platform_double.h"

namespace {

constexpr int kMaxLines = 256;

// Answers the panels a call opened as the user would: an open panel for audio
// with the import file, a preset panel with a file in the data folder.
void answerPanels(const FuzzFolder& folder) {
    while (!platformDouble().panels.empty()) {
        const PlatformDouble::Panel& panel = platformDouble().panels.front();
        bool audio = false;
        for (const std::string& extension : panel.extensions)
            audio = audio || extension.find("wav") != std::string::npos;
        platformDouble().finishPanel(audio && !panel.save ? folder.importFile() : folder.data + "/Panel.corvalune");
    }
}

// "requestState" answers the page's starting snapshot, 640 KB of JSON that
// is the same for every input but for a few names; one answer took longer
// under the sanitizers than a thousand other calls, so the target leaves it
// to the probe of the instance's reset, which asks for it in every state.
bool isStateRequest(std::string_view line) { return line.find("requestState") != std::string_view::npos; }

// The reply a call got, from the page lines ("" when none came).
std::string replyTo(const TestHost& host, int32_t id) {
    const std::string head = "__corvReply(" + std::to_string(id) + ",";
    for (const std::string& line : host.lines)
        if (line.starts_with(head)) return line.substr(head.size(), line.size() - head.size() - 1);
    return std::string();
}

// Every wavetable and sample the page is offered must load under the name it
// is offered by: a listed entry that cannot be loaded back is a finding.
void expectListedMediaLoads(FuzzInstance& instance) {
    TestHost& host = instance.testHost();
    const struct {
        const char* list;
        const char* load;
    } kinds[] = {{"listWavetables", "setOscTable"}, {"listSamples", "setOscSample"}};
    int32_t id = 1000;
    for (const auto& kind : kinds) {
        host.clearRecords();
        instance->call(id, kind.list, "[]");
        const nlohmann::json listed = corvalune::parseJson(replyTo(host, id++));
        if (!listed.is_array()) std::abort();
        for (const nlohmann::json& entry : listed) {
            if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) std::abort();
            host.clearRecords();
            instance->call(id, kind.load, corvalune::dumpJson(nlohmann::json::array({0, entry["name"]})));
            if (replyTo(host, id++) != "true") std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFixture fixture;
    FuzzFolder& folder = fixture.folder;
    FuzzInstance& instance = fixture.instance;
    folder.clearData();
    folder.putUserMedia();
    instance.reset();

    std::string_view text(reinterpret_cast<const char*>(data), size);
    float left[FuzzInstance::kBlock], right[FuzzInstance::kBlock];
    for (int lines = 0; !text.empty() && lines < kMaxLines; ++lines) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!isStateRequest(line)) instance->message(std::string(line));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        answerPanels(folder);
        instance.renderBlock(left, right);
        instance.testHost().clearRecords();
    }
    instance->idle();
    // Only an import adds to the media the page is offered (the rest is put
    // in place before every input and loads), so only then is the listing
    // checked; the page is open from here on, so its calls are answered.
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    if (all.find("import") != std::string_view::npos) {
        instance->pageLive = true;
        expectListedMediaLoads(instance);
        instance.renderBlock(left, right);
    }
    folder.expectNothingWrittenOutside();
    return 0;
}
