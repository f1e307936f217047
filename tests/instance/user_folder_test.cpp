#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "instance/audio_file.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "tests/instance/bounded_child.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/test_host.h"
#include "tests/instance/wav_fixture.h"

// The user's folders hold whatever the user (or another program) put there:
// named pipes, links to devices, files of any size. Each call that reads them
// answers as it would for a missing or broken file, promptly and without
// eating memory. The calls run in a child with a time and memory bound, so a
// regression fails here instead of hanging the test run.

using namespace corvalune;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kSeconds = 20;
constexpr size_t kExtraMemory = size_t(256) << 20;

struct UserFolder : ::testing::Test {
    UserFolder() { platformDouble().reset(); }

    TempFolder data;
    TempFolder elsewhere;
    TestHost host{data.path, "/nonexistent/corvalune-test-resources"};
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);
    const std::string presets = data.path + "/Presets";

    // The answer's JSON text of one call answered at once.
    std::string ask(const std::string& name, const std::string& args = "[]") {
        host.clearRecords();
        instance->message(R"({"msg":"CORV","id":1,"name":")" + name + R"(","args":)" + args + "}");
        const std::string head = "__corvReply(1,";
        if (host.lines.size() != 1 || !host.lines[0].starts_with(head)) return "<no answer>";
        return host.lines[0].substr(head.size(), host.lines[0].size() - head.size() - 1);
    }
    // The answer to a panel call once the panel gives `path`.
    std::string choose(const std::string& call, const std::string& path) {
        ask(call);
        host.clearRecords();
        if (!platformDouble().finishPanel(path) || host.lines.size() != 1) return "<no answer>";
        const std::string& line = host.lines[0];
        return line.substr(14, line.size() - 15);
    }
    // The answers of `calls`, one a line, asked in a bounded child.
    std::optional<std::string> askBounded(const std::vector<std::pair<std::string, std::string>>& calls) {
        return runBounded(kSeconds, kExtraMemory, [&] {
            std::string answers;
            for (const auto& [name, args] : calls) answers += name + " " + ask(name, args) + "\n";
            return answers;
        });
    }
};

void pipeAt(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

void linkAt(const std::string& path, const std::string& target) {
    fs::create_directories(fs::path(path).parent_path());
    fs::create_symlink(target, path);
}

TEST_F(UserFolder, PipesAndDevicesAreAnsweredAsUnreadableFiles) {
    fs::create_directories(presets);
    std::ofstream(presets + "/Good.corvalune") << R"({"format":"corvalune-preset","values":1})";
    pipeAt(presets + "/Pipe.corvalune");
    linkAt(presets + "/Zero.corvalune", "/dev/zero");
    pipeAt(presets + "/Pack/Pipe2.corvalune");
    linkAt(data.path + "/Settings.json", "/dev/zero");
    pipeAt(data.path + "/Wavetables/pipe.wav");
    linkAt(data.path + "/Wavetables/zero.wav", "/dev/zero");
    pipeAt(data.path + "/Samples/pipe.wav");
    linkAt(data.path + "/Samples/zero.wav", "/dev/zero");

    const std::optional<std::string> answers = askBounded({
        {"listPresets", "[]"},
        {"loadSettings", "[]"},
        {"setOscTable", R"([0,"pipe.wav"])"},
        {"setOscTable", R"([1,"zero.wav"])"},
        {"setOscSample", R"([0,"pipe.wav"])"},
        {"setOscSample", R"([1,"zero.wav"])"},
        {"listWavetables", "[]"},
        {"listSamples", "[]"},
        {"deletePreset", R"(["Pipe"])"},
        {"deletePreset", R"(["Zero"])"},
    });
    ASSERT_TRUE(answers) << "a call blocked or grew without bound";
    EXPECT_EQ(*answers,
              "listPresets "
              R"([{"author":"","category":"","description":"","name":"Good","pack":"","values":1}])"
              "\n"
              "loadSettings null\n"
              R"(setOscTable "The wavetable pipe.wav is not in the Wavetables folder.")"
              "\n"
              R"(setOscTable "The wavetable zero.wav is not in the Wavetables folder.")"
              "\n"
              // The platform's decoder refuses them with this sentence too.
              R"(setOscSample "pipe.wav: The file could not be opened as audio.")"
              "\n"
              R"(setOscSample "zero.wav: The file could not be opened as audio.")"
              "\n"
              "listWavetables []\n"
              "listSamples []\n"
              "deletePreset false\n"
              "deletePreset false\n");

    // A pipe or a device the user picks in the import panel reads as nothing.
    fs::remove(data.path + "/Settings.json");
    pipeAt(data.path + "/Settings.json");
    pipeAt(elsewhere.path + "/In.corvalune");
    const std::optional<std::string> more = runBounded(kSeconds, kExtraMemory, [&] {
        return ask("loadSettings") + " " + choose("importPreset", elsewhere.path + "/In.corvalune") + " " +
               choose("importPreset", "/dev/zero") + " " + choose("importWavetable", elsewhere.path + "/In.corvalune");
    });
    ASSERT_TRUE(more) << "a call blocked or grew without bound";
    EXPECT_EQ(*more, R"(null "" "" {"error":"Not a WAV file."})");
}

TEST_F(UserFolder, FilesLargerThanAnyRealOneOfTheirKindAreRefused) {
    // Valid JSON, but padded far beyond any preset or settings object.
    const std::string padding(size_t(5) << 20, ' ');
    std::ofstream(data.path + "/Settings.json") << "{\"zoom\":1" << padding << "}";
    fs::create_directories(presets);
    std::ofstream(presets + "/Huge.corvalune") << R"({"format":"corvalune-preset","values":1)" << padding << "}";
    std::ofstream(presets + "/Small.corvalune") << R"({"format":"corvalune-preset","values":2})";
    // A wavetable larger than any real one, most of it a hole in the file.
    const wav::Bytes table = wav::file16(1, 44100, wav::sine(2048, 1, 2048, {0.8f}));
    wav::write(data.path + "/Wavetables/huge.wav", table);
    fs::resize_file(data.path + "/Wavetables/huge.wav", uint64_t(65) << 20);

    const std::optional<std::string> answers = askBounded({
        {"loadSettings", "[]"},
        {"listPresets", "[]"},
        {"setOscTable", R"([0,"huge.wav"])"},
        {"listWavetables", "[]"},
    });
    ASSERT_TRUE(answers);
    EXPECT_EQ(*answers,
              "loadSettings null\n"
              "listPresets "
              R"([{"author":"","category":"","description":"","name":"Small","pack":"","values":2}])"
              "\n"
              R"(setOscTable "The wavetable huge.wav is not in the Wavetables folder.")"
              "\n"
              "listWavetables []\n");
}

// A 20-minute recording dropped into "Samples": only its first minute, which
// is all a sample keeps, is read and decoded. The rest of this file is a hole
// of nearly 4 GiB, so reading it whole would take far more memory than the
// child may use.
TEST_F(UserFolder, ALongRecordingIsReadOnlyAsFarAsASampleKeeps) {
    const int rate = 8000;
    const int kept = 60 * rate;
    std::vector<int16_t> minute(size_t(kept) + 100);
    for (size_t i = 0; i < minute.size(); ++i)
        minute[i] = int16_t(std::lround(16000 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate)));
    wav::Bytes file = wav::riff({wav::chunk("fmt ", wav::fmt(1, 1, rate, 16))});
    const uint32_t declared = 0xFFFFFF00u;
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    wav::put32(file, declared);
    const size_t dataStart = file.size();
    for (int16_t v : minute) wav::put16(file, uint16_t(v));
    const std::string path = data.path + "/Samples/Recording.wav";
    wav::write(path, file);
    fs::resize_file(path, dataStart + declared);

    const std::optional<std::string> answers = runBounded(kSeconds, kExtraMemory, [&] {
        std::vector<std::vector<float>> channels;
        float decodedRate = 0;
        std::string error;
        if (!decodeAudioFile(path, channels, decodedRate, error)) return "not decoded: " + error;
        const nlohmann::json listed = parseJson(ask("listSamples"));
        return std::to_string(channels.size()) + " " + std::to_string(channels[0].size()) + " " +
               std::to_string(channels[0].back() == float(minute[size_t(kept) - 1]) / 32768.0f) + " " +
               ask("setOscSample", R"([0,"Recording.wav"])") + " " + dumpJson(listed[0]["seconds"]);
    });
    ASSERT_TRUE(answers) << "the whole file was read";
    EXPECT_EQ(*answers, "1 480000 1 true 60.0");
    EXPECT_TRUE(platformDouble().decodedPaths.empty());
}

}  // namespace
