/*
 * Exercises how the instance loads user wavetables and samples into its eight sources through the
 * page's setOscTable and setOscSample calls. The MediaLoading fixture writes one wavetable and one
 * sample into temporary data folders. It makes the page live with setLite and one idle tick, then
 * clears the host's records so each test sees only its own lines. ask posts one call numbered 1
 * and returns its only answer line, and tick runs one idle pass and keeps the lines of one named
 * event. sourceIsEmpty checks every per-source field the instance keeps, and the tests cover
 * engine pointers, name events, retirement timing, failure sentences and names that would leave
 * their folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/sources/sample.h"
#include "engine/sources/user_wavetable.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/test_host.h"
#include "tests/instance/wav_fixture.h"

using namespace corvalune;
namespace fs = std::filesystem;

namespace {

// One cycle over 2048 samples: a one-frame wavetable.
const wav::Bytes kTable = wav::file16(1, 44100, wav::sine(2048, 1, 2048, {0.8f}));
// 0.1 s of a stereo 441 Hz tone, the right channel at half the level.
const wav::Bytes kSample = wav::file16(2, 44100, wav::sine(4410, 441, 44100, {0.8f, 0.4f}));

// Seconds on the steady clock, from nanoseconds divided by 1e9; the retirement test brackets a
// call with two readings, which only works if the instance stamps retired owners on this same
// clock.
double steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           1e9;
}

// Encodes the text as a quoted, escaped JSON string, the form an error sentence takes inside a
// __corvReply line.
std::string jsonString(const std::string& text) { return dumpJson(nlohmann::json(text)); }

struct MediaLoading : ::testing::Test {
    MediaLoading() {
        // The platform double is shared by every test, so it is reset before anything can record
        // into it.
        platformDouble().reset();
        wav::write(wavetables + "/pad.wav", kTable);
        wav::write(samples + "/Kalimba A4.wav", kSample);
        // The call numbered 0 makes the page live, and the idle tick then sends the first full
        // update, so later ticks carry only changes; clearRecords drops those lines.
        EXPECT_TRUE(instance->message(R"({"msg":"CORV","id":0,"name":"setLite"})"));
        instance->idle();
        host.clearRecords();
    }

    // Members initialise in declaration order: the folders exist before the host takes their
    // paths, and the host exists before the Instance built from it.
    TempFolder data;
    TempFolder resources;
    TestHost host{data.path, resources.path};
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);
    const std::string wavetables = data.path + "/Wavetables";
    const std::string samples = data.path + "/Samples";

    // The answer line of one call, numbered 1.
    std::string ask(const std::string& name, const std::string& args) {
        host.clearRecords();
        EXPECT_TRUE(instance->message(R"({"msg":"CORV","id":1,"name":")" + name + R"(","args":)" + args + "}"));
        // When the call produced anything but exactly one line, the count comes back instead, so a
        // failed comparison shows how many lines there were.
        return host.lines.size() == 1 ? host.lines[0] : std::to_string(host.lines.size()) + " lines";
    }
    // The reply the page receives for call number 1 with the given JSON result.
    std::string answer(const std::string& json) { return "__corvReply(1," + json + ")"; }

    // The lines of one idle tick that are the named event.
    std::vector<std::string> tick(const std::string& event) {
        // Clearing first limits the scan to this tick's lines; matching the event name with its
        // trailing quote and comma keeps one event name from matching another that starts the same
        // way.
        host.clearRecords();
        instance->idle();
        std::vector<std::string> found;
        for (const std::string& line : host.lines)
            if (line.starts_with("__corvEvent('" + event + "',")) found.push_back(line);
        return found;
    }

    // True only when source s has no owner, no engine pointer (both atomics, read with load) and
    // no name, for a table and for a sample alike.
    bool sourceIsEmpty(int s) const {
        return !instance->userTables[s] && !instance->userSamples[s] && !instance->synth.oscTables[s].load() &&
               !instance->synth.oscSamples[s].load() && instance->tableNames[s].empty() &&
               instance->sampleNames[s].empty();
    }
};

TEST_F(MediaLoading, LoadsAWavetableIntoASource) {
    // Source 2 is in range, so the call answers true, and the instance's owner and the engine's
    // atomic pointer must refer to the same table object.
    EXPECT_EQ(ask("setOscTable", R"([2,"pad.wav"])"), answer("true"));
    const std::shared_ptr<UserWavetable>& table = instance->userTables[2];
    ASSERT_TRUE(table);
    EXPECT_EQ(instance->synth.oscTables[2].load(), table.get());
    // The fixture file holds one 2048-sample cycle, so exactly one frame is found.
    EXPECT_EQ(table->frameCount, 1);
    EXPECT_EQ(instance->tableNames[2], "pad.wav");
    EXPECT_FALSE(instance->userSamples[2]);
    for (int s : {0, 1, 3, 4, 5, 6, 7}) EXPECT_TRUE(sourceIsEmpty(s)) << s;
    // A first load replaces nothing, so nothing is waiting to be released.
    EXPECT_TRUE(instance->retired.empty());

    // The page hears of the name once, at the next tick.
    EXPECT_EQ(tick("tables"), std::vector<std::string>{R"(__corvEvent('tables',["","","pad.wav","","","","",""]))"});
    // A second tick with no change sends nothing, and the sample names never changed at all.
    EXPECT_TRUE(tick("tables").empty());
    EXPECT_TRUE(tick("samples").empty());

    // A fraction is cut toward zero; an argument that is no number is source 0.
    EXPECT_EQ(ask("setOscTable", R"([7.9,"pad.wav"])"), answer("true"));
    EXPECT_EQ(ask("setOscTable", R"(["3","pad.wav"])"), answer("true"));
    // 7.9 landed in source 7 and the string "3" in source 0, so source 3 is still empty.
    EXPECT_TRUE(instance->userTables[7] && instance->userTables[0]);
    EXPECT_FALSE(instance->userTables[3]);
}

TEST_F(MediaLoading, LoadsASampleIntoASource) {
    EXPECT_EQ(ask("setOscSample", R"([5,"Kalimba A4.wav"])"), answer("true"));
    const std::shared_ptr<Sample>& sample = instance->userSamples[5];
    ASSERT_TRUE(sample);
    EXPECT_EQ(instance->synth.oscSamples[5].load(), sample.get());
    EXPECT_EQ(sample->channels, 2);
    EXPECT_EQ(sample->frames, 4410);
    EXPECT_EQ(sample->rate, 44100.0f);
    // The root pitch comes from the note in the file name: A4 gives 440 Hz, flagged by
    // rootFromName.
    EXPECT_TRUE(sample->rootFromName);
    EXPECT_NEAR(sample->rootHz, 440.0f, 1e-3);
    EXPECT_EQ(instance->sampleNames[5], "Kalimba A4.wav");
    EXPECT_FALSE(instance->userTables[5]);
    EXPECT_TRUE(platformDouble().decodedPaths.empty());  // read by the instance itself

    // Only index 5 of the eight names is filled.
    EXPECT_EQ(tick("samples"),
              std::vector<std::string>{R"(__corvEvent('samples',["","","","","","Kalimba A4.wav","",""]))"});
    EXPECT_TRUE(tick("samples").empty());
    EXPECT_TRUE(tick("tables").empty());

    // Another format goes to the platform decoder, which is handed the file in
    // the Samples folder.
    PlatformDouble& desktop = platformDouble();
    // The decoder double is set to succeed with one channel of 4800 frames at 48 kHz; the three
    // bytes written to Drone.flac are not audio, so the loaded sample can only have come from the
    // double.
    desktop.decodeSucceeds = true;
    desktop.decodedChannels = {std::vector<float>(4800, 0.5f)};
    desktop.decodedRate = 48000;
    wav::write(samples + "/Drone.flac", {1, 2, 3});
    EXPECT_EQ(ask("setOscSample", R"([0,"Drone.flac"])"), answer("true"));
    // The decoder got the full path inside the Samples folder.
    EXPECT_EQ(desktop.decodedPaths, std::vector<std::string>{samples + "/Drone.flac"});
    ASSERT_TRUE(instance->userSamples[0]);
    EXPECT_EQ(instance->userSamples[0]->channels, 1);
    EXPECT_EQ(instance->userSamples[0]->frames, 4800);
}

TEST_F(MediaLoading, NamesGoOutBeforeTheModulationTargetsAndThePreset) {
    // Both name lists change, and a modulation target and the preset name are set directly, so the
    // next tick has four events to send.
    ASSERT_EQ(ask("setOscSample", R"([7,"Kalimba A4.wav"])"), answer("true"));
    ASSERT_EQ(ask("setOscTable", R"([0,"pad.wav"])"), answer("true"));
    instance->modTargets[0] = "osc1Level";
    instance->presetName = "Pad";
    host.clearRecords();
    instance->idle();
    std::vector<std::string> events;
    // Each line is cut at its first quote and comma, leaving only the event's opening so the order
    // can be compared.
    for (const std::string& line : host.lines) events.push_back(line.substr(0, line.find("',")));
    EXPECT_EQ(events, (std::vector<std::string>{"__corvEvent('tables", "__corvEvent('samples", "__corvEvent('mods",
                                                "__corvEvent('preset"}));
}

TEST_F(MediaLoading, FactorySamplesComeFromTheResourcesFolder) {
    // The sample now exists only in the resources folder.
    wav::write(resources.path + "/Kalimba A4.wav", kSample);
    fs::remove(samples + "/Kalimba A4.wav");
    // A Factory/ prefix maps into the resources folder, and a bare name maps into Samples even
    // though that file is gone, so samplePath builds the path without checking that the file
    // exists.
    EXPECT_EQ(instance->samplePath("Factory/Kalimba A4.wav"), resources.path + "/Kalimba A4.wav");
    EXPECT_EQ(instance->samplePath("Kalimba A4.wav"), samples + "/Kalimba A4.wav");

    EXPECT_EQ(ask("setOscSample", R"([1,"Factory/Kalimba A4.wav"])"), answer("true"));
    ASSERT_TRUE(instance->userSamples[1]);
    EXPECT_NEAR(instance->userSamples[1]->rootHz, 440.0f, 1e-3);  // the note of the file name
    EXPECT_EQ(instance->sampleNames[1], "Factory/Kalimba A4.wav");

    // Without the prefix the name means the user's folder.
    EXPECT_EQ(ask("setOscSample", R"([2,"Kalimba A4.wav"])"),
              answer(jsonString("The sample Kalimba A4.wav is not in the Samples folder.")));
}

TEST_F(MediaLoading, ReplacedAndClearedOwnersWaitMoreThanASecond) {
    ASSERT_EQ(ask("setOscTable", R"([0,"pad.wav"])"), answer("true"));
    ASSERT_EQ(ask("setOscSample", R"([0,"Kalimba A4.wav"])"), answer("true"));
    // Weak pointers watch the owners without keeping them alive, so their expiry later shows when
    // the instance lets them go.
    const std::weak_ptr<UserWavetable> firstTable = instance->userTables[0];
    const std::weak_ptr<Sample> firstSample = instance->userSamples[0];
    EXPECT_TRUE(instance->retired.empty());
    // Sends the pending name events before the reload.
    instance->idle();

    // Loading the same name again builds a new table; the old one is retired.
    const double before = steadyNow();
    ASSERT_EQ(ask("setOscTable", R"([0,"pad.wav"])"), answer("true"));
    const double after = steadyNow();
    // Only the table was reloaded, so one owner is retired, stamped between the two clock
    // readings.
    ASSERT_EQ(instance->retired.size(), 1u);
    EXPECT_NE(instance->userTables[0], firstTable.lock());
    EXPECT_EQ(instance->synth.oscTables[0].load(), instance->userTables[0].get());
    EXPECT_EQ(instance->retired[0].owner, firstTable.lock());
    EXPECT_GE(instance->retired[0].time, before);
    EXPECT_LE(instance->retired[0].time, after);

    // An empty name clears, and also retires.
    const std::weak_ptr<UserWavetable> secondTable = instance->userTables[0];
    EXPECT_EQ(ask("setOscTable", R"([0,""])"), answer("true"));
    // Clearing the table retires the second table, and clearing the sample retires the first
    // sample, which makes three entries.
    EXPECT_EQ(ask("setOscSample", R"([0,""])"), answer("true"));
    EXPECT_TRUE(sourceIsEmpty(0));
    ASSERT_EQ(instance->retired.size(), 3u);
    // Every table name is now empty.
    EXPECT_EQ(tick("tables"), std::vector<std::string>{R"(__corvEvent('tables',["","","","","","","",""]))"});

    // The tick right away keeps them all: the audio thread may still read them.
    instance->idle();
    EXPECT_EQ(instance->retired.size(), 3u);
    // Each owner is still alive because the retired list holds it.
    EXPECT_FALSE(firstTable.expired() || secondTable.expired() || firstSample.expired());

    // Exactly one second after the last was retired nothing goes; a moment
    // more and everything does.
    const double last = instance->retired.back().time;
    // The cutoff is the oldest entry's time plus exactly one second, and even that entry is kept,
    // so release needs strictly more than one second.
    instance->releaseRetired(instance->retired.front().time + 1.0);
    EXPECT_EQ(instance->retired.size(), 3u);
    // Just past one second after the newest entry, every entry goes, and with no other holder each
    // owner expires.
    instance->releaseRetired(last + 1.0 + 1e-6);
    EXPECT_TRUE(instance->retired.empty());
    EXPECT_TRUE(firstTable.expired() && secondTable.expired() && firstSample.expired());
}

TEST_F(MediaLoading, FailedLoadsAnswerTheirSentenceAndChangeNothing) {
    // Each file fails in its own way: zero bytes, text, a flat run with no cycle, a non-WAV sample
    // the double does not decode, all-zero audio, three frames, and a file built from a fmt chunk
    // and 800 data bytes that the test expects to read as silent.
    wav::write(wavetables + "/empty.wav", {});
    wav::write(wavetables + "/text.wav", wav::Bytes(64, 'x'));
    wav::write(wavetables + "/long.wav", wav::file16(1, 44100, std::vector<float>(10000, 0.5f)));
    wav::write(samples + "/notes.aif", wav::Bytes(64, 'x'));
    wav::write(samples + "/quiet.wav", wav::file16(1, 44100, std::vector<float>(1000, 0.0f)));
    wav::write(samples + "/short.wav", wav::file16(1, 44100, {0.5f, 0.5f, 0.5f}));
    wav::write(samples + "/wide.wav", wav::riff({wav::chunk("fmt ", wav::fmt(3, 1, 44100, 64)),
                                                  wav::chunk("data", wav::Bytes(800, 0x3F))}));
    // A good table and sample are loaded first, so each failure can be shown to leave them in
    // place.
    ASSERT_EQ(ask("setOscTable", R"([0,"pad.wav"])"), answer("true"));
    ASSERT_EQ(ask("setOscSample", R"([0,"Kalimba A4.wav"])"), answer("true"));
    const UserWavetable* table = instance->userTables[0].get();
    const Sample* sample = instance->userSamples[0].get();

    // "failed" is the answer for a source outside 0-7, even with the empty name that would
    // otherwise clear; every other failure answers a sentence, and a zero-byte file counts as
    // missing.
    const struct {
        const char* call;
        const char* args;
        std::string answer;
    } cases[] = {
        {"setOscTable", R"([8,"pad.wav"])", "failed"},
        {"setOscTable", R"([-1,"pad.wav"])", "failed"},
        {"setOscTable", R"([4294967296,"pad.wav"])", "failed"},  // would wrap to 0
        {"setOscTable", R"([-1e300,""])", "failed"},
        {"setOscTable", R"([0,"nope.wav"])", "The wavetable nope.wav is not in the Wavetables folder."},
        {"setOscTable", R"([0,"empty.wav"])", "The wavetable empty.wav is not in the Wavetables folder."},
        {"setOscTable", R"([0,"text.wav"])", "Not a WAV file."},
        {"setOscTable", R"([0,"long.wav"])", "No cycles of a usable length were found in the file."},
        {"setOscSample", R"([8,"Kalimba A4.wav"])", "failed"},
        {"setOscSample", R"([0,"x.wav"])", "The sample x.wav is not in the Samples folder."},
        {"setOscSample", R"([0,"Factory/x.wav"])", "The sample Factory/x.wav is not in the Samples folder."},
        {"setOscSample", R"([0,"notes.aif"])", "notes.aif: The file could not be opened as audio."},
        {"setOscSample", R"([0,"short.wav"])", "short.wav: The file could not be opened as audio."},
        {"setOscSample", R"([0,"quiet.wav"])", "quiet.wav is silent."},
        {"setOscSample", R"([0,"wide.wav"])", "wide.wav is silent."},
    };
    // Flushes the two loads' name events, so any event seen later could only come from a failed
    // call.
    instance->idle();
    for (const auto& c : cases) {
        EXPECT_EQ(ask(c.call, c.args), answer(jsonString(c.answer))) << c.call << c.args;
        // After every case, source 0 keeps the same owners, the same engine pointers and the same
        // names.
        EXPECT_EQ(instance->userTables[0].get(), table);
        EXPECT_EQ(instance->synth.oscTables[0].load(), table);
        EXPECT_EQ(instance->userSamples[0].get(), sample);
        EXPECT_EQ(instance->synth.oscSamples[0].load(), sample);
        EXPECT_EQ(instance->tableNames[0], "pad.wav");
        EXPECT_EQ(instance->sampleNames[0], "Kalimba A4.wav");
    }
    for (int s = 1; s < kSourceCount; ++s) EXPECT_TRUE(sourceIsEmpty(s)) << s;
    // No failure retires anything, and no tick sends a name list.
    EXPECT_TRUE(instance->retired.empty());
    EXPECT_TRUE(tick("tables").empty());
    EXPECT_TRUE(tick("samples").empty());

    // Outside 0-7 the error text is not touched.
    std::string error = "kept";
    // The direct methods return false for an out-of-range source and leave the error argument as
    // it was.
    EXPECT_FALSE(instance->setOscTable(8, "pad.wav", error));
    EXPECT_FALSE(instance->setOscSample(-1, "", error));
    EXPECT_EQ(error, "kept");
}

// Whatever the page sends, a user name reads a file directly inside its folder
// (folders in the name are ignored) and a factory name stays inside the
// resources folder: files placed where an escaping name would lead stay unread.
TEST_F(MediaLoading, NamesThatWouldLeaveTheirFolderAreRefused) {
    // Only files outside the folders, or in sub-folders, carry the names.
    fs::remove(wavetables + "/pad.wav");
    // Every file sits where an escaping or nested name would point (beside the folders, in
    // sub-folders, or in a Factory folder inside Wavetables), and none sits directly in Wavetables
    // or Samples.
    fs::remove(samples + "/Kalimba A4.wav");
    wav::write(data.path + "/pad.wav", kTable);
    fs::create_directories(wavetables + "/sub");
    wav::write(wavetables + "/sub/pad.wav", kTable);
    fs::create_directories(wavetables + "/Factory");
    wav::write(wavetables + "/Factory/pad.wav", kTable);
    wav::write(data.path + "/secret.wav", kSample);
    fs::create_directories(samples + "/sub");
    wav::write(samples + "/sub/x.wav", kSample);
    fs::create_directories(resources.path + "/kits");
    wav::write(resources.path + "/kits/x.wav", kSample);
    wav::write(resources.path + "/x.wav", kSample);

    // With pad.wav gone from Wavetables itself, each name must answer that it is not in the
    // folder; the explicit length 12 keeps the NUL byte and the text after it inside the name.
    const std::string tables[] = {"../pad.wav", "sub/pad.wav", data.path + "/pad.wav", "..", ".",
                                  "sub\\pad.wav", std::string("pad.wav\0.txt", 12), "Factory/pad.wav", "/"};
    for (const std::string& name : tables) {
        EXPECT_EQ(ask("setOscTable", "[0," + jsonString(name) + "]"),
                  answer(jsonString("The wavetable " + name + " is not in the Wavetables folder.")))
            << name;
    }
    // Factory/kits/../x.wav and Factory//../x.wav would reach the resources x.wav if the dots were
    // resolved, yet they are refused even though that file exists; ./Kalimba A4.wav fails because
    // that file was removed.
    const std::string sampleNames[] = {"../secret.wav",     "Factory/../secret.wav",   "sub/x.wav",
                                       data.path + "/secret.wav", "Factory/",        "Factory/..",
                                       "Factory/.",         "Factory/kits/../x.wav",   "..\\secret.wav",
                                       "Factory/..\\secret.wav", std::string("x.wav\0", 6), "Factory/x.wav/",
                                       "..",                "./Kalimba A4.wav",        "Factory//../x.wav"};
    for (const std::string& name : sampleNames) {
        const std::string path = instance->samplePath(name);
        // samplePath may give an empty path, but any path it does give stays under Samples or the
        // resources folder and holds no parent step.
        EXPECT_TRUE(path.empty() || path.starts_with(samples + "/") || path.starts_with(resources.path + "/")) << name;
        EXPECT_EQ(path.find("/../"), std::string::npos) << name;
        EXPECT_EQ(ask("setOscSample", "[0," + jsonString(name) + "]"),
                  answer(jsonString("The sample " + name + " is not in the Samples folder.")))
            << name;
    }
    // No name reached the platform decoder.
    EXPECT_TRUE(platformDouble().decodedPaths.empty());
    EXPECT_TRUE(sourceIsEmpty(0));
    EXPECT_TRUE(instance->retired.empty());

    // Folders in a user name are ignored, and a factory name keeps its own.
    wav::write(wavetables + "/pad.wav", kTable);
    // With pad.wav back directly in Wavetables, sub/pad.wav loads it, and the source keeps the
    // name exactly as given.
    EXPECT_EQ(ask("setOscTable", R"([0,"sub/pad.wav"])"), answer("true"));
    EXPECT_EQ(instance->tableNames[0], "sub/pad.wav");
    EXPECT_EQ(ask("setOscSample", R"([0,"Factory/x.wav"])"), answer("true"));
    EXPECT_EQ(ask("setOscSample", R"([1,"Factory/kits/x.wav"])"), answer("true"));
    // A factory name keeps its sub-folder under resources, while the sub-folder of a user name is
    // dropped.
    EXPECT_EQ(instance->samplePath("Factory/kits/x.wav"), resources.path + "/kits/x.wav");
    EXPECT_EQ(instance->samplePath("sub/x.wav"), samples + "/x.wav");
}

}  // namespace
