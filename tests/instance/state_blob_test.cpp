/*
 * Checks the instance's binary state blob: saveState writes a 12-byte header of magic, version and
 * parameter count, one little-endian double per catalogue parameter, and a JSON tail with a length
 * prefix, and loadState reads it back. Blobs built by hand with craft test loading on short,
 * oversized, non-finite or malformed input. Each test checks how many bytes loading reports as
 * consumed, which values reach the host in its single restoreValues call, and which tail members
 * are kept or cleared. The StateBlob fixture pairs a RecordingHost with an Instance. Its load
 * copies the bytes into a fresh heap buffer after resetting the host's records, and dressUp fills
 * every tail member so the next load shows which ones it replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "instance/instance.h"
#include "instance/json_text.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/test_host.h"
#include "tests/instance/wav_fixture.h"

using namespace corvalune;

namespace {

using Bytes = std::vector<uint8_t>;

// With kParamCount at 1197 this is 12 + 9576 = 9588. The 4-byte tail length follows it, so a saved
// blob is 9592 bytes plus its tail.
constexpr size_t kTailAt = 12 + 8 * kParamCount;  // where the tail length of a full blob sits

// Keeps the values handed to restoreValues as they came, before the host's
// own clamping could hide what the instance passed on.
class RecordingHost : public TestHost {
public:
    using TestHost::TestHost;
    // Copies the vector before forwarding it, so a test compares exactly what the instance sent
    // rather than what TestHost kept after clamping.
    void restoreValues(const std::vector<double>& plain) override {
        restored = plain;
        TestHost::restoreValues(plain);
    }
    // Replaced on each restoreValues call and emptied by load, so it only ever holds the most
    // recent restore.
    std::vector<double> restored;
};

void putU32(Bytes& b, uint32_t x) {
    // Lowest byte first, so 1197 becomes AD 04 00 00, the order the header check expects.
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(x >> s));
}
void putF64(Bytes& b, double x) {
    // bit_cast keeps the exact IEEE bits, so NaN and the infinities can be planted in a crafted
    // blob.
    const uint64_t u = std::bit_cast<uint64_t>(x);
    for (int s = 0; s < 64; s += 8) b.push_back(static_cast<uint8_t>(u >> s));
}

// A blob built by hand: header, `values`, and a tail when `tail` is given.
Bytes craft(uint32_t count, const std::vector<double>& values, const char* tail = nullptr, uint32_t version = 1) {
    Bytes b = {'V', 'R', 'O', 'C'};
    putU32(b, version);
    // The count is written as given and need not match values.size(), which lets cases claim more
    // or fewer values than follow it.
    putU32(b, count);
    for (double v : values) putF64(b, v);
    if (tail != nullptr) {
        // The length comes from strlen, so an empty tail still writes a zero length and no bytes
        // after it.
        putU32(b, static_cast<uint32_t>(std::strlen(tail)));
        b.insert(b.end(), tail, tail + std::strlen(tail));
    }
    return b;
}

std::vector<double> defaults() {
    std::vector<double> values(kParamCount);
    for (int i = 0; i < kParamCount; ++i) values[i] = paramTable[i].def;
    return values;
}

// A value for parameter i other than its default and legal for it.
double otherValue(int i) {
    const ParamInfo& p = paramTable[i];
    // Prefers the maximum and falls back to the minimum when the default already sits there, then
    // passes the choice through TestHost::constrain so the host keeps it unchanged.
    return TestHost::constrain(i, p.def == p.max ? p.min : p.max);
}

struct StateBlob : ::testing::Test {
    RecordingHost host;
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);

    // Loads from a buffer of exactly the given bytes, so a read past them
    // would leave the allocation.
    size_t load(const Bytes& bytes) {
        // Resets the host's call records and the recorded values, so counts and values checked
        // afterwards come only from this load.
        host.clearRecords();
        host.restored.clear();
        // The buffer has one byte more than loadState is told about. Empty input goes in as a null
        // pointer with length zero.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
        return instance->loadState(bytes.empty() ? nullptr : exact.get(), bytes.size());
    }
    // Gives the instance something in every member the tail carries.
    void dressUp() {
        std::array<std::string, kModSlotCount> targets{};
        targets[0] = "osc1Filter1Cutoff";
        // This name matches no parameter, so the synth's slot 13 should resolve to -1 while the
        // text is kept.
        targets[13] = "noSuch";
        instance->setModTargets(targets);
        // The link names macro 2, which later checks find in destination[1], so the stored index
        // is one lower.
        instance->setMacros(R"({"names":["Bright","Wide"],"links":[{"macro":2,"id":"osc1Filter1Res","amount":0.3}]})");
        instance->presetName = "Glass Bells";
        instance->tableNames[2] = "pad.wav";
        instance->sampleNames[7] = "Factory/Kalimba A4.wav";
    }
};

TEST_F(StateBlob, HeaderValuesAndTailHaveTheirExactLayout) {
    host.values[0] = 3;
    host.values[1] = 0.1;
    const Bytes blob = instance->saveState();

    const Bytes header = {0x56, 0x52, 0x4F, 0x43, 1, 0, 0, 0, 0xAD, 0x04, 0, 0};  // "CORV", 1, 1197
    ASSERT_GT(blob.size(), kTailAt + 4);
    EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 12), header);
    // Little-endian IEEE doubles in catalogue order: 3.0 is 0x4008000000000000.
    EXPECT_EQ(Bytes(blob.begin() + 12, blob.begin() + 20), (Bytes{0, 0, 0, 0, 0, 0, 0x08, 0x40}));
    for (int i = 1; i < kParamCount; ++i) {
        double v;
        std::memcpy(&v, blob.data() + 12 + 8 * i, 8);
        ASSERT_EQ(v, host.values[i]) << i;
    }

    // Keys are in alphabetical order, and each array has one empty string per slot: 14 mods, 8
    // samples and 8 tables.
    const std::string tail = R"({"macros":{},"mods":["","","","","","","","","","","","","",""],"preset":"",)"
                             R"("samples":["","","","","","","",""],"tables":["","","","","","","",""]})";
    // 9592 is kTailAt plus the 4-byte tail length, so nothing lies between the values and the
    // tail.
    EXPECT_EQ(blob.size(), 9592 + tail.size());
    EXPECT_EQ(Bytes(blob.begin() + kTailAt, blob.begin() + kTailAt + 4),
              (Bytes{static_cast<uint8_t>(tail.size()), 0, 0, 0}));
    EXPECT_EQ(std::string(blob.begin() + kTailAt + 4, blob.end()), tail);
}

TEST_F(StateBlob, ASavedStateLoadsBackWhole) {
    for (int i = 0; i < kParamCount; i += 7) host.values[i] = otherValue(i);
    dressUp();
    const Bytes blob = instance->saveState();

    RecordingHost otherHost;
    Instance other(otherHost);
    EXPECT_EQ(other.loadState(blob.data(), blob.size()), blob.size());
    EXPECT_EQ(otherHost.values, host.values);
    // The whole restore arrives in one restoreValues call, never through setParamValue for each
    // parameter.
    EXPECT_EQ(otherHost.count("restoreValues"), 1);
    EXPECT_EQ(otherHost.count("setParamValue"), 0);
    EXPECT_EQ(std::vector<std::string>(std::begin(other.modTargets), std::end(other.modTargets)),
              std::vector<std::string>(std::begin(instance->modTargets), std::end(instance->modTargets)));
    EXPECT_EQ(other.synth.modTarget[0].load(), paramIndex("osc1Filter1Cutoff"));
    // The unknown name survives in modTargets but resolves to -1 in the synth.
    EXPECT_EQ(other.synth.modTarget[13].load(), -1);
    EXPECT_EQ(other.macrosJson, instance->macrosJson);
    EXPECT_EQ(other.synth.macroLinks.destination[1][0].load(), paramIndex("osc1Filter1Res"));
    EXPECT_EQ(other.synth.macroLinks.amount[1][0].load(), 0.3f);
    EXPECT_EQ(other.presetName, "Glass Bells");
    // The named files do not exist; the sources play without them, but the
    // names survive for the page and the next save.
    EXPECT_EQ(other.tableNames[2], "pad.wav");
    EXPECT_EQ(other.sampleNames[7], "Factory/Kalimba A4.wav");
    EXPECT_EQ(other.synth.oscTables[2].load(), nullptr);
    // Saving again reproduces the original bytes exactly, tail included.
    EXPECT_EQ(other.saveState(), blob);

    // Bytes after the blob are not consumed.
    Bytes longer = blob;
    // Appends 100 bytes of 0xEE. The reported size must stop at the blob's own end.
    longer.resize(blob.size() + 100, 0xEE);
    EXPECT_EQ(load(longer), blob.size());
}

TEST_F(StateBlob, ARestoreIsReportedToThePage) {
    // The page asks for state and the idle tick answers it, so the records cleared after the load
    // hold only what the restore itself queued.
    ASSERT_TRUE(instance->message(R"({"msg":"CORV","id":1,"name":"requestState"})"));
    instance->idle();
    RecordingHost otherHost;
    Instance other(otherHost);
    otherHost.values[5] = otherValue(5);
    std::array<std::string, kModSlotCount> targets{};
    targets[4] = "osc1Filter1Cutoff";
    other.setModTargets(targets);
    other.setMacros(R"({"names":["X"]})");
    other.presetName = "Saved";
    const Bytes blob = other.saveState();

    ASSERT_EQ(load(blob), blob.size());
    host.clearRecords();
    instance->idle();
    std::vector<std::string> sent;
    // Keeps each line up to its first comma, e.g. "__corvEvent('params'", so events match by name
    // whatever their payload.
    for (const std::string& line : host.lines) sent.push_back(line.substr(0, line.find(',')));
    const std::vector<std::string> wanted = {"__corvEvent('params'", "__corvEvent('mods'", "__corvEvent('macros'",
                                             "__corvEvent('preset'"};
    for (const std::string& w : wanted) EXPECT_NE(std::find(sent.begin(), sent.end(), w), sent.end()) << w;
}

TEST_F(StateBlob, OutsideBytesAreReadOnlyAsFarAsTheyGo) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> ten(10), all(kParamCount + 1), three;
    for (int i = 0; i < 10; ++i) ten[i] = otherValue(i);
    for (int i = 0; i < kParamCount; ++i) all[i] = otherValue(i);
    all[kParamCount] = 99;
    three = {nan, inf, -inf};

    Bytes truncatedCount = craft(0x7FFFFFFF, {1, 2, 3});  // far more claimed than present
    // Five bytes follow the three values, too few for a fourth. Their first four are read as a
    // tail length of 0x7FFFFFFF, which runs past the end, so consumed stops at 12 + 24 + 4.
    truncatedCount.insert(truncatedCount.end(), {0xFF, 0xFF, 0xFF, 0x7F, '{'});
    Bytes tailMinusOne = craft(10, ten);
    // A tail length of 0xFFFFFFFF with no tail bytes after it. The length counts as consumed, but
    // no tail is read.
    putU32(tailMinusOne, 0xFFFFFFFF);
    Bytes tailPastEnd = craft(10, ten, "{}");
    // Offset 12 + 80 is the low byte of the tail length after ten values. Changing it from 2 to 3
    // asks for one byte beyond the "{}".
    tailPastEnd[12 + 80] = 3;  // claims one byte more than there is

    // The extra value 99 in the blob is consumed but never restored.
    const std::vector<double> first1197(all.begin(), all.begin() + kParamCount);

    const struct {
        const char* what;
        Bytes bytes;
        size_t consumed;
        bool restored;
        std::vector<double> leading;  // the values taken from the blob; defaults after them
        bool tailRead;                // a tail {} was read and cleared the rest
    } cases[] = {
        {"nothing", {}, 0, false, {}, false},
        {"three bytes", {0x56, 0x52, 0x4F}, 0, false, {}, false},
        {"wrong magic", {0x56, 0x52, 0x4F, 0x44, 1, 0, 0, 0, 0, 0, 0, 0}, 0, false, {}, false},
        {"magic alone", {0x56, 0x52, 0x4F, 0x43}, 4, true, {}, false},
        {"magic and half a version", {0x56, 0x52, 0x4F, 0x43, 1, 0}, 4, true, {}, false},
        {"magic and version", {0x56, 0x52, 0x4F, 0x43, 1, 0, 0, 0}, 8, true, {}, false},
        {"a partial count", {0x56, 0x52, 0x4F, 0x43, 1, 0, 0, 0, 10, 0, 0}, 8, true, {}, false},
        {"ten values, no tail", craft(10, ten), 12 + 80, true, ten, false},
        {"ten values and half a value", [&] { Bytes b = craft(10, ten); b.resize(b.size() + 3, 0x40); return b; }(),
         12 + 80, true, ten, false},
        {"1198 values", craft(kParamCount + 1, all, "{}"), kTailAt + 8 + 4 + 2, true, first1197, true},
        {"a count far past the end", truncatedCount, 12 + 24 + 4, true, {1, 2, 3}, false},
        {"a negative count", craft(0xFFFFFFFF, {}, "{}"), 12 + 4 + 2, true, {}, true},
        {"tail length -1", tailMinusOne, 12 + 80 + 4, true, ten, false},
        {"tail past the end", tailPastEnd, 12 + 80 + 4, true, ten, false},
        // The version field is not examined.
        {"another version", craft(10, ten, "{}", 7), 12 + 80 + 4 + 2, true, ten, true},
        // Not finite: counted as not held, since clamping cannot make them legal.
        {"values that are no numbers", craft(3, three), 12 + 24, true, {}, false},
    };
    // dressUp runs before every case, so each one starts from the same fully set tail members.
    for (const auto& c : cases) {
        dressUp();
        const std::string macros = instance->macrosJson;
        EXPECT_EQ(load(c.bytes), c.consumed) << c.what;
        EXPECT_EQ(host.count("restoreValues"), c.restored ? 1 : 0) << c.what;
        if (c.restored) {
            std::vector<double> want = defaults();
            // The values taken from the blob overlay the catalogue defaults. With ten values,
            // slots 0 to 9 hold otherValue and the rest keep their defaults.
            std::copy(c.leading.begin(), c.leading.end(), want.begin());
            EXPECT_EQ(host.restored, want) << c.what;
        }
        EXPECT_EQ(instance->presetName, c.tailRead ? "" : "Glass Bells") << c.what;
        EXPECT_EQ(instance->tableNames[2], c.tailRead ? "" : "pad.wav") << c.what;
        EXPECT_EQ(instance->sampleNames[7], c.tailRead ? "" : "Factory/Kalimba A4.wav") << c.what;
        EXPECT_EQ(instance->modTargets[0], c.tailRead ? "" : "osc1Filter1Cutoff") << c.what;
        EXPECT_EQ(instance->synth.modTarget[0].load(), c.tailRead ? -1 : paramIndex("osc1Filter1Cutoff")) << c.what;
        // An empty tail object resets the macros to the normalized form with empty links and
        // names.
        EXPECT_EQ(instance->macrosJson, c.tailRead ? R"({"links":[],"names":[]})" : macros) << c.what;
    }
}

TEST_F(StateBlob, TailsOfTheWrongShapeCountAsMissing) {
    const struct {
        const char* tail;
        std::string preset, table0, mod1, macros;
        bool kept;  // the tail did not parse as an object: nothing changes
    } cases[] = {
        {"not json", "Glass Bells", "", "", "", true},
        {"[1,2]", "Glass Bells", "", "", "", true},
        {"\"text\"", "Glass Bells", "", "", "", true},
        {"", "Glass Bells", "", "", "", true},
        {R"({"tables":"a.wav","preset":5,"mods":[1,"osc1Filter1Cutoff"],"macros":7})", "", "", "osc1Filter1Cutoff",
         R"({"links":[],"names":[]})", false},
        {R"({"tables":["a.wav",3],"preset":"P","macros":{"names":["N"]}})", "P", "a.wav", "",
         R"({"links":[],"names":["N"]})", false},
    };
    for (const auto& c : cases) {
        dressUp();
        const std::string macros = instance->macrosJson;
        // A count of zero with no values puts the tail length straight after the header at byte
        // 12.
        const Bytes blob = craft(0, {}, c.tail);
        // Even a tail that fails to parse counts as consumed in full.
        EXPECT_EQ(load(blob), blob.size()) << c.tail;
        EXPECT_EQ(instance->presetName, c.preset) << c.tail;
        if (c.kept) {
            EXPECT_EQ(instance->tableNames[2], "pad.wav") << c.tail;
            EXPECT_EQ(instance->macrosJson, macros) << c.tail;
            continue;
        }
        EXPECT_EQ(instance->tableNames[0], c.table0) << c.tail;
        EXPECT_EQ(instance->tableNames[2], "") << c.tail;
        EXPECT_EQ(instance->sampleNames[7], "") << c.tail;
        EXPECT_EQ(instance->modTargets[0], "") << c.tail;
        // In the mods array the entry 1 is no string and reads as "", while the string in slot 1
        // is kept and resolved.
        EXPECT_EQ(instance->modTargets[1], c.mod1) << c.tail;
        EXPECT_EQ(instance->synth.modTarget[1].load(), c.mod1.empty() ? -1 : paramIndex(c.mod1.c_str())) << c.tail;
        EXPECT_EQ(instance->macrosJson, c.macros) << c.tail;
    }
}

TEST_F(StateBlob, EveryTruncationOfAGoodBlobStaysWithinItsBytes) {
    dressUp();
    for (int i = 0; i < kParamCount; i += 3) host.values[i] = otherValue(i);
    const Bytes blob = instance->saveState();
    // Tries every prefix shorter than the full blob, from empty upward.
    for (size_t size = 0; size < blob.size(); ++size) {
        const size_t consumed = load(Bytes(blob.begin(), blob.begin() + size));
        ASSERT_LE(consumed, size) << size;
        // Four bytes of magic are enough to restore defaults. Anything shorter consumes nothing
        // and restores nothing.
        ASSERT_EQ(consumed == 0, size < 4) << size;
        ASSERT_EQ(host.count("restoreValues"), size < 4 ? 0 : 1) << size;
    }
}

TEST(StateBlobMedia, NamedFilesAreLoadedAndMissingOnesLeaveTheirSourceEmptyButNamed) {
    TempFolder data;
    TestHost host(data.path);
    const auto instance = std::make_unique<Instance>(host);
    // Files go into the Wavetables and Samples subfolders of the host's data path, where names in
    // the blob are looked up.
    wav::write(data.path + "/Wavetables/pad.wav", wav::file16(1, 44100, wav::sine(2048, 1, 2048, {0.8f})));
    wav::write(data.path + "/Samples/tone.wav", wav::file16(1, 44100, wav::sine(4410, 441, 44100, {0.5f})));
    // This file exists but holds no WAV data, so it cannot load as a wavetable.
    wav::write(data.path + "/Wavetables/bad.wav", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});

    // Sources 3 and 5 hold something the blob names as missing or not at all;
    // bad.wav is there but no wavetable.
    std::string error;
    ASSERT_TRUE(instance->setOscTable(3, "pad.wav", error)) << error;
    ASSERT_TRUE(instance->setOscSample(5, "tone.wav", error)) << error;

    // Five table names and seven sample names are given. The names checked below show the unlisted
    // slots read as "".
    const Bytes blob = craft(0, {},
                             R"({"tables":["pad.wav","","","gone.wav","bad.wav"],)"
                             R"("samples":["","tone.wav","","","","",""]})");
    ASSERT_EQ(instance->loadState(blob.data(), blob.size()), blob.size());

    EXPECT_NE(instance->synth.oscTables[0].load(), nullptr);
    // The loaded table is owned by userTables[0], and the synth points at that same object.
    EXPECT_EQ(instance->synth.oscTables[0].load(), instance->userTables[0].get());
    EXPECT_NE(instance->synth.oscSamples[1].load(), nullptr);
    EXPECT_EQ(instance->synth.oscTables[3].load(), nullptr);
    EXPECT_EQ(instance->synth.oscTables[4].load(), nullptr);
    // Sample 5 is named "" in the blob, so its earlier tone.wav is dropped.
    EXPECT_EQ(instance->synth.oscSamples[5].load(), nullptr);
    EXPECT_EQ(std::vector<std::string>(std::begin(instance->tableNames), std::end(instance->tableNames)),
              (std::vector<std::string>{"pad.wav", "", "", "gone.wav", "bad.wav", "", "", ""}));
    EXPECT_EQ(std::vector<std::string>(std::begin(instance->sampleNames), std::end(instance->sampleNames)),
              (std::vector<std::string>{"", "tone.wav", "", "", "", "", "", ""}));
    // The replaced owners wait for the idle tick, as with a page's call.
    EXPECT_EQ(instance->retired.size(), 2u);
}

}  // namespace
