/*
 * Tests the media library: which paths count as audio, how wavetables are listed from the data
 * folder and samples from the resources and data folders, how a sample description is built and
 * cached, and how an import copies a chosen file under a free name. The MediaLibrary fixture
 * builds an Instance over a TestHost with temporary data and resource folders, resets the platform
 * double and sends setLite before each test. post sends a call numbered 1 with no arguments,
 * answer parses its single reply line, and choose finishes the open panel through the platform
 * double, whose completion writes the reply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "instance/data_files.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/media_library.h"
#include "instance/platform.h"
#include "instance/user_file.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/test_host.h"
#include "tests/instance/wav_fixture.h"

using namespace corvalune;
namespace fs = std::filesystem;

namespace {

// One cycle of a sine over 2048 samples: one frame, peaking at a quarter.
const wav::Bytes kTable = wav::file16(1, 44100, wav::sine(2048, 1, 2048, {0.8f}));
// 4096 samples, which the listing shows as two frames of 2048.
const wav::Bytes kOtherTable = wav::file16(1, 44100, wav::sine(4096, 2, 2048, {0.5f}));
// 0.1 s at 44100 Hz.
const wav::Bytes kSample = wav::file16(2, 44100, wav::sine(4410, 441, 44100, {0.8f, 0.4f}));

// Each entry's name, with "?" where an entry has none, so that a missing name shows in a failed
// comparison.
std::vector<std::string> namesIn(const nlohmann::json& list) {
    std::vector<std::string> names;
    for (const nlohmann::json& entry : list) names.push_back(entry.value("name", std::string("?")));
    return names;
}

// Directory order is unspecified, hence the sort.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(MediaFiles, AudioFilesAreKnownByTheirExtension) {
    const struct {
        const char* path;
        bool audio;
    } cases[] = {
        {"/a/b.wav", true},   {"b.WAV", true},    {"c.Aiff", true},  {"d.aif", true},   {"e.flac", true},
        {"f.mp3", true},      {"g.M4A", true},    {"h.caf", true},   {"i.ogg", false},  {"j.txt", false},
        {"wav", false},       {"k.", false},      {".wav", false},   {"/x.wav/y", false}, {"l.wav.txt", false},
        {"m.txt.wav", true},  {"n.wavx", false},
    };
    // Only the last extension counts, in any letter case: m.txt.wav is audio and l.wav.txt is not,
    // while a bare .wav name or a .wav folder above the file gives no audio extension.
    for (const auto& c : cases) EXPECT_EQ(isAudioFile(c.path), c.audio) << c.path;
}

struct MediaLibrary : ::testing::Test {
    MediaLibrary() {
        // Every test starts from a fresh platform double; the records are cleared after setLite so
        // that each test sees only its own calls.
        platformDouble().reset();
        EXPECT_TRUE(instance->message(R"({"msg":"CORV","id":0,"name":"setLite"})"));
        host.clearRecords();
    }

    TempFolder data;
    TempFolder resources;
    TempFolder elsewhere;  // where the user picks files to import
    // Members are made in declaration order, so the temp folders and the host exist before the
    // instance that uses them and are destroyed after it.
    TestHost host{data.path, resources.path};
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);
    const std::string wavetables = data.path + "/Wavetables";
    const std::string samples = data.path + "/Samples";

    void post(const std::string& name) {
        host.clearRecords();
        EXPECT_TRUE(instance->message(R"({"msg":"CORV","id":1,"name":")" + name + R"(","args":[]})"));
    }
    // The answer of a call numbered 1, parsed; discarded when there is not
    // exactly one answer line.
    nlohmann::json answer() {
        // Any other line count, or a reply to another id, gives a discarded value, which no
        // expected answer equals.
        if (host.lines.size() != 1 || !host.lines[0].starts_with("__corvReply(1,"))
            return nlohmann::json::value_t::discarded;
        const std::string& line = host.lines[0];
        // "__corvReply(1," is 14 characters and the closing parenthesis is 1, so what lies between
        // is the answer's JSON.
        return parseJson(std::string_view(line).substr(14, line.size() - 15));
    }
    nlohmann::json ask(const std::string& name) {
        post(name);
        return answer();
    }
    // Finishes the open panel with `path` and gives back the answer.
    nlohmann::json choose(const std::string& path) {
        // The panel's completion writes the reply, so old lines are cleared first.
        host.clearRecords();
        EXPECT_TRUE(platformDouble().finishPanel(path));
        return answer();
    }
    std::string put(const std::string& path, const wav::Bytes& bytes) {
        wav::write(path, bytes);
        return path;
    }
};

TEST_F(MediaLibrary, ListsWavetablesByFileNameWithTheirPreviews) {
    put(wavetables + "/b.wav", kTable);
    put(wavetables + "/a.WAV", kOtherTable);
    put(wavetables + "/c.Wav", kTable);           // only ".wav" and ".WAV" count
    put(wavetables + "/bad.wav", wav::Bytes(64, 'x'));  // refused by the reader: left out
    put(wavetables + "/notes.txt", kTable);
    // A folder named like a wav file, with one inside, is neither listed nor searched.
    fs::create_directories(wavetables + "/d.wav/e.wav");
    put(wavetables + "/d.wav/e.wav/f.wav", kTable);

    const nlohmann::json list = ask("listWavetables");
    ASSERT_TRUE(list.is_array()) << host.lines[0];
    // Sorted by file name; c.Wav, bad.wav, notes.txt and the folder are all left out.
    EXPECT_EQ(namesIn(list), (std::vector<std::string>{"a.WAV", "b.wav"}));
    // An entry carries nothing but its name and its frames.
    ASSERT_EQ(list[1].size(), 2u);  // "frames" and "name" only
    const nlohmann::json& frames = list[1].at("frames");
    ASSERT_EQ(frames.size(), 1u);
    // Each frame is previewed as 64 values.
    ASSERT_EQ(frames[0].size(), 64u);
    EXPECT_EQ(frames[0][0], 0);
    // Scaled so the table's peak reads 100: sample 0 is 0, a quarter cycle 100, three quarters
    // -100.
    EXPECT_EQ(frames[0][16], 100);  // a quarter cycle: the peak
    EXPECT_EQ(frames[0][48], -100);
    EXPECT_EQ(list[0].at("frames").size(), 2u);  // two cycles of 2048

    fs::remove_all(wavetables);
    // A missing folder lists as an empty array, not an error.
    EXPECT_EQ(ask("listWavetables"), nlohmann::json::array());
}

TEST_F(MediaLibrary, ListsFactorySamplesFirstThenTheUsersOwn) {
    // Empty resource and sample folders give an empty list.
    EXPECT_EQ(ask("listSamples"), nlohmann::json::array());

    put(resources.path + "/Kalimba A4.wav", kSample);
    put(resources.path + "/readme.txt", kSample);
    fs::create_directories(resources.path + "/manual");
    // A file in a subfolder of the resources is not listed.
    put(resources.path + "/manual/Deep.wav", kSample);
    put(samples + "/b.wav", kSample);
    put(samples + "/a.wav", kSample);
    put(samples + "/notes.aif", wav::Bytes(64, 'x'));  // the decoder refuses it: left out
    put(samples + "/silent.wav", wav::file16(1, 8000, std::vector<float>(800, 0.0f)));

    const nlohmann::json list = ask("listSamples");
    // Factory files come first under a "Factory/" prefix, then the user's own in name order;
    // readme.txt, the manual folder and the refused notes.aif are left out.
    EXPECT_EQ(namesIn(list), (std::vector<std::string>{"Factory/Kalimba A4.wav", "a.wav", "b.wav", "silent.wav"}));
    for (const nlohmann::json& d : list) {
        // Each description holds exactly three keys: name, seconds and overview.
        EXPECT_EQ(d.size(), 3u);
        EXPECT_EQ(d.at("overview").size(), 1024u);
    }
    // 4410 frames at 44100 Hz measure 0.1 s.
    EXPECT_DOUBLE_EQ(list[0].at("seconds").get<double>(), 0.1);
    EXPECT_EQ(list[3].at("overview"), nlohmann::json(std::vector<int>(1024, 0)));  // peak stays 1e-6
    // Only notes.aif went to the platform decoder; none of the .wav files did.
    EXPECT_EQ(platformDouble().decodedPaths, std::vector<std::string>{samples + "/notes.aif"});
}

// Descriptions from the platform decoder, whose frames the test chooses.
struct SampleDescription : MediaLibrary {
    // Sets the frames and rate the platform decoder will return, then describes a three-byte file
    // of that name under elsewhere.
    nlohmann::json describe(const std::vector<std::vector<float>>& channels, float rate, const std::string& name) {
        PlatformDouble& desktop = platformDouble();
        desktop.decodeSucceeds = true;
        desktop.decodedChannels = channels;
        desktop.decodedRate = rate;
        return describeSample("Name", put(elsewhere.path + "/" + name, {1, 2, 3}));
    }
};

TEST_F(SampleDescription, EachBucketHoldsTheLowestAndHighestOfItsStretch) {
    // 100 frames: bucket j covers frame floor(j * 100 / 512) alone. Frame k
    // holds (k + 1) / 100, negative for odd k, so the peak is frame 99.
    std::vector<float> x(100);
    for (int k = 0; k < 100; ++k) x[k] = (k % 2 ? -1.0f : 1.0f) * static_cast<float>(k + 1) / 100.0f;
    // 100 frames at 1000 Hz measure 0.1 s.
    const nlohmann::json d = describe({x}, 1000, "short.aif");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d.at("name"), "Name");
    EXPECT_DOUBLE_EQ(d.at("seconds").get<double>(), 0.1);
    const nlohmann::json& overview = d.at("overview");
    ASSERT_EQ(overview.size(), 1024u);
    for (int j = 0; j < 512; ++j) {
        const int k = j * 100 / 512;
        // Each bucket's low never rises above 0 and its high never falls below it: j = 10 covers
        // frame 1, value -0.02 against a peak of 1.0, so it gives -2 and 0.
        EXPECT_EQ(overview[2 * j], k % 2 ? -(k + 1) : 0) << j;
        EXPECT_EQ(overview[2 * j + 1], k % 2 ? 0 : k + 1) << j;
    }
}

TEST_F(SampleDescription, RoundsHalvesAwayFromZeroOverBothChannels) {
    // 512 frames: one per bucket. The right channel holds the peak.
    std::vector<float> left(512, 0.0f), right(512, 0.0f);
    left[0] = 0.125f;    // 12.5 % of the peak
    right[0] = -0.375f;  // -37.5 %
    left[1] = -0.625f;
    right[2] = 1.0f;
    left[3] = -0.004f;  // below half a percent
    const nlohmann::json overview = describe({left, right}, 44100, "stereo.aif").at("overview");
    // Bucket 0 takes its lowest and highest over both channels: -0.375 of the peak rounds to -38
    // and 0.125 to 13.
    EXPECT_EQ(overview[0], -38);
    EXPECT_EQ(overview[1], 13);
    EXPECT_EQ(overview[2], -63);
    // Bucket 1 holds only -0.625, so its high stays 0.
    EXPECT_EQ(overview[3], 0);
    // overview[5] is bucket 2's high: the right channel's 1.0, the peak itself.
    EXPECT_EQ(overview[5], 100);
    // -0.4 % rounds to 0.
    EXPECT_EQ(overview[6], 0);
}

TEST_F(SampleDescription, DescribesTheFirstSixtySecondsOnly) {
    std::vector<float> x(70000, 0.0f);
    x[100] = 0.5f;
    x[65000] = 1.0f;  // past 60 s at 1000 Hz
    const nlohmann::json d = describe({x}, 1000, "long.aif");
    // 70 s at 1000 Hz are cut to 60 s, so the 1.0 past the cut is never seen and 0.5 becomes the
    // peak.
    EXPECT_DOUBLE_EQ(d.at("seconds").get<double>(), 60.0);
    EXPECT_EQ(d.at("overview")[1], 100);  // frames 0-116: the peak is 0.5

    // Nothing to measure a length by: not described.
    EXPECT_TRUE(describe({x}, 0, "norate.aif").is_null());

    // A file that cannot be decoded is not described, and not remembered as such.
    const std::string path = put(elsewhere.path + "/later.aif", {1});
    platformDouble().decodeSucceeds = false;
    EXPECT_TRUE(describeSample("Later", path).is_null());
    platformDouble().decodeSucceeds = true;
    platformDouble().decodedRate = 1000;
    // The same path now decodes at 1000 Hz and is described.
    EXPECT_TRUE(describeSample("Later", path).is_object());
}

TEST_F(SampleDescription, IsKeptUntilTheFileChanges) {
    const std::string path = put(elsewhere.path + "/kept.aif", {1});
    PlatformDouble& desktop = platformDouble();
    desktop.decodeSucceeds = true;
    desktop.decodedChannels = {std::vector<float>(1000, 0.5f)};
    desktop.decodedRate = 1000;
    const nlohmann::json first = describeSample("First", path);
    ASSERT_EQ(first.at("overview")[1], 100);

    // The decoder now says otherwise, but the file has not changed.
    desktop.decodedChannels = {std::vector<float>(1000, -0.5f)};
    // The decoder's new frames are not used: the kept overview returns, under the name given in
    // this call.
    const nlohmann::json again = describeSample("Second", path);
    EXPECT_EQ(again.at("name"), "Second");
    EXPECT_EQ(again.at("overview"), first.at("overview"));
    // Still a single decode: the second description came from the cache.
    EXPECT_EQ(desktop.decodedPaths.size(), 1u);

    // A write time 5 s later counts as a changed file, so it is decoded again and the negative
    // frames give a low of -100.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_EQ(describeSample("Third", path).at("overview")[0], -100);
    EXPECT_EQ(desktop.decodedPaths.size(), 2u);
}

TEST_F(MediaLibrary, ImportsAWavetableUnderAFreeName) {
    post("importWavetable");
    EXPECT_TRUE(host.lines.empty());  // answered from the panel
    ASSERT_EQ(platformDouble().panels.size(), 1u);
    EXPECT_EQ(platformDouble().panels[0].message, "Import a wavetable (WAV)");
    EXPECT_EQ(platformDouble().panels[0].extensions, std::vector<std::string>{"wav"});
    // Finishing with an empty path answers null.
    EXPECT_TRUE(choose("").is_null());
    EXPECT_EQ(host.lines, std::vector<std::string>{"__corvReply(1,null)"});

    const std::string original = put(elsewhere.path + "/pad.wav", kTable);
    fs::create_directories(elsewhere.path + "/2");
    fs::create_directories(elsewhere.path + "/3");
    const std::string different = put(elsewhere.path + "/2/pad.wav", kOtherTable);
    // Three different files that share the name pad.wav.
    const std::string third = put(elsewhere.path + "/3/pad.wav", wav::file16(1, 44100, std::vector<float>(2048, 0.1f)));
    const struct {
        std::string chosen;
        std::string name;
        size_t frames;
    } steps[] = {
        {original, "pad.wav", 1},
        {original, "pad.wav", 1},  // the same bytes are already there
        {different, "pad (2).wav", 2},
        {third, "pad (3).wav", 1},
        {different, "pad (4).wav", 2},  // only the first name is compared
        {wavetables + "/pad (2).wav", "pad (2).wav", 2},  // already in the folder
    };
    // Each step opens a new panel and finishes it; the answer is the entry under the name the file
    // ended up with.
    for (const auto& step : steps) {
        post("importWavetable");
        const nlohmann::json entry = choose(step.chosen);
        ASSERT_TRUE(entry.is_object()) << step.name;
        EXPECT_EQ(entry.at("name"), step.name);
        EXPECT_EQ(entry.at("frames").size(), step.frames) << step.name;
        EXPECT_EQ(entry.size(), 2u);
    }
    // Four files in all: picking the original again and picking a file already in the folder made
    // no copy.
    EXPECT_EQ(filesIn(wavetables), (std::vector<std::string>{"pad (2).wav", "pad (3).wav", "pad (4).wav", "pad.wav"}));
    // The copies are byte for byte.
    EXPECT_EQ(readFileBytes(wavetables + "/pad (2).wav", kMaxWavetableFileBytes), kOtherTable);
    EXPECT_EQ(readFileBytes(wavetables + "/pad.wav", kMaxWavetableFileBytes), kTable);

    // A file the reader refuses is not copied; a mixed-case extension is copied
    // but is not listed.
    post("importWavetable");
    EXPECT_EQ(choose(put(elsewhere.path + "/notes.wav", wav::Bytes(80, 'x'))),
              nlohmann::json({{"error", "Not a WAV file."}}));
    post("importWavetable");
    EXPECT_EQ(choose(put(elsewhere.path + "/loop.Wav", kTable)).at("name"), "loop.Wav");
    // loop.Wav was copied, making a fifth file, but the listing below still leaves it out.
    EXPECT_EQ(filesIn(wavetables).size(), 5u);
    EXPECT_EQ(namesIn(ask("listWavetables")),
              (std::vector<std::string>{"pad (2).wav", "pad (3).wav", "pad (4).wav", "pad.wav"}));
}

TEST_F(MediaLibrary, ImportsASampleAndDescribesIt) {
    post("importSample");
    ASSERT_EQ(platformDouble().panels.size(), 1u);
    EXPECT_EQ(platformDouble().panels[0].message, "Import a sample");
    // The sample panel offers the platform's list of audio extensions.
    EXPECT_EQ(platformDouble().panels[0].extensions, platform::audioExtensions());
    const nlohmann::json d = choose(put(elsewhere.path + "/Kalimba A4.wav", kSample));
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d.at("name"), "Kalimba A4.wav");
    EXPECT_EQ(d.at("overview").size(), 1024u);
    EXPECT_DOUBLE_EQ(d.at("seconds").get<double>(), 0.1);
    // Copied byte for byte.
    EXPECT_EQ(readFileBytes(samples + "/Kalimba A4.wav", kMaxWavetableFileBytes), kSample);

    // Not audio, whatever its name says: the decoder's own sentence is not used.
    post("importSample");
    EXPECT_EQ(choose(put(elsewhere.path + "/notes.aif", wav::Bytes(80, 'x'))),
              nlohmann::json({{"error", "notes.aif is not an audio file Corvalune can read."}}));
    post("importSample");
    EXPECT_TRUE(choose("").is_null());
    // Neither the refused file nor the empty path left anything behind.
    EXPECT_EQ(filesIn(samples), std::vector<std::string>{"Kalimba A4.wav"});

    // A folder that cannot be made.
    fs::remove_all(samples);
    // A one-byte file takes the place of the Samples folder, so no folder can be made there.
    put(samples, {1});
    post("importSample");
    EXPECT_EQ(choose(elsewhere.path + "/Kalimba A4.wav"),
              nlohmann::json({{"error", "The file could not be copied into the folder."}}));
}

// Any name the file system allows imports, the longest included.
TEST_F(MediaLibrary, ImportsFilesWithTheLongestNames) {
    // 251 characters plus ".wav" give 255 characters in all.
    const std::string table = std::string(251, 't') + ".wav";
    const std::string sample = std::string(251, 's') + ".wav";
    post("importWavetable");
    EXPECT_EQ(choose(put(elsewhere.path + "/" + table, kTable)).at("name"), table);
    post("importSample");
    EXPECT_EQ(choose(put(elsewhere.path + "/" + sample, kSample)).at("name"), sample);
    EXPECT_EQ(filesIn(wavetables), std::vector<std::string>{table});
    EXPECT_EQ(filesIn(samples), std::vector<std::string>{sample});
    EXPECT_EQ(readFileBytes(samples + "/" + sample, kMaxWavetableFileBytes), kSample);
}

TEST_F(MediaLibrary, APanelFinishedAfterTheInstanceIsGoneDoesNothing) {
    const std::string path = put(elsewhere.path + "/pad.wav", kTable);
    post("importWavetable");
    post("importSample");
    // Two panels are still open when the instance is destroyed.
    instance.reset();
    host.clearRecords();
    EXPECT_TRUE(platformDouble().finishPanel(path));
    EXPECT_TRUE(platformDouble().finishPanel(path));
    // Both completions find the instance gone: no reply is written and no file is copied.
    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(filesIn(wavetables).empty());
    EXPECT_TRUE(filesIn(samples).empty());
}

}  // namespace
