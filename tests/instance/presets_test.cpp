#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <barrier>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "instance/data_files.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/presets.h"
#include "instance/user_file.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/test_host.h"

using namespace corvalune;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Files written while it lives cannot grow beyond `bytes`, as on a full disk;
// a write past it fails instead of stopping the program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

std::vector<std::string> namesIn(const json& list) {
    std::vector<std::string> names;
    for (const json& entry : list) names.push_back(entry.value("name", std::string("?")));
    return names;
}

std::string readText(const fs::path& path) { return readTextFile(path.string(), kMaxImportedFileBytes); }

struct Presets : ::testing::Test {
    Presets() { platformDouble().reset(); }

    TempFolder temp;
    TestHost host{temp.path};
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(host);
    fs::path data{temp.path};
    fs::path presets = data / "Presets";

    // Posts one call as the page does; gives back every line the page got.
    std::vector<std::string> post(const std::string& name, const json& args, int id = 1) {
        host.clearRecords();
        EXPECT_TRUE(instance->message(dumpJson({{"msg", "CORV"}, {"id", id}, {"name", name}, {"args", args}})));
        return host.lines;
    }
    // The answer's JSON text of one call answered at once.
    std::string ask(const std::string& name, const json& args = json::array()) {
        const std::vector<std::string> lines = post(name, args);
        const std::string head = "__corvReply(1,";
        if (lines.size() != 1 || !lines[0].starts_with(head) || !lines[0].ends_with(")")) return "<no answer>";
        return lines[0].substr(head.size(), lines[0].size() - head.size() - 1);
    }
    std::string save(const json& preset) { return ask("savePreset", json::array({preset})); }
    json list() { return parseJson(ask("listPresets")); }

    // Every regular file below the data folder, relative to it, sorted.
    std::vector<std::string> filesOnDisk() {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(data))
            if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), data).string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST(PresetNames, SanitizeRemovesTheFourteenCharactersThenOuterSpaces) {
    const struct {
        const char* raw;
        const char* clean;
    } cases[] = {
        {" My:Pad? ", "MyPad"},
        {"a\"#@,;:<>*^|?\\/b", "ab"},
        {"  Soft  Keys  ", "Soft  Keys"},
        {" \tTab ", "\tTab"},  // only U+0020 is trimmed
        {" : ? ", ""},
        {"../../up", "....up"},
        {"Grün Pad", "Grün Pad"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeName(c.raw), c.clean) << c.raw;
}

TEST_F(Presets, SavedPresetsAreListedInPathOrderWithTheirFields) {
    EXPECT_EQ(save({{"name", "C"}, {"values", {{"osc1On", 1}}}}), "true");
    EXPECT_EQ(save({{"name", "P1"}, {"pack", "Bass"}, {"author", 7}, {"values", json::array()}}), "true");
    const json full = {{"name", "A"},
                       {"author", "Me"},
                       {"category", "Pad"},
                       {"description", "Grün"},
                       {"values", {{"osc1Level", 0.5}}},
                       {"tables", {"Saw.wav", ""}},
                       {"samples", {{"osc1", "Factory/Kick.wav"}}},
                       {"mods", {{"lfo1", "osc1Pitch"}}},
                       {"macros", json::object()},
                       {"format", "other"},
                       {"version", 9},
                       {"extra", true}};
    EXPECT_EQ(save(full), "true");

    // The file: fixed envelope, members in key order, indented by 2, no
    // trailing line break, non-ASCII as it is; unknown members are not kept.
    EXPECT_EQ(readText(presets / "A.corvalune"),
              "{\n"
              "  \"author\": \"Me\",\n"
              "  \"category\": \"Pad\",\n"
              "  \"description\": \"Grün\",\n"
              "  \"format\": \"corvalune-preset\",\n"
              "  \"macros\": {},\n"
              "  \"mods\": {\n"
              "    \"lfo1\": \"osc1Pitch\"\n"
              "  },\n"
              "  \"name\": \"A\",\n"
              "  \"pack\": \"\",\n"
              "  \"samples\": {\n"
              "    \"osc1\": \"Factory/Kick.wav\"\n"
              "  },\n"
              "  \"tables\": [\n"
              "    \"Saw.wav\",\n"
              "    \"\"\n"
              "  ],\n"
              "  \"values\": {\n"
              "    \"osc1Level\": 0.5\n"
              "  },\n"
              "  \"version\": 1\n"
              "}");

    // A before the pack Bass before C; optional members only where saved.
    EXPECT_EQ(ask("listPresets"),
              R"([{"author":"Me","category":"Pad","description":"Grün","macros":{},"mods":{"lfo1":"osc1Pitch"},)"
              R"("name":"A","pack":"","samples":{"osc1":"Factory/Kick.wav"},"tables":["Saw.wav",""],)"
              R"("values":{"osc1Level":0.5}},)"
              R"({"author":"","category":"","description":"","name":"P1","pack":"Bass","values":[]},)"
              R"({"author":"","category":"","description":"","name":"C","pack":"","values":{"osc1On":1}}])");
    // Written through a temporary file that is gone again.
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/A.corvalune", "Presets/Bass/P1.corvalune",
                                                        "Presets/C.corvalune"}));
}

TEST_F(Presets, SaveCleansTheNameAndRefusesWhatIsNotAPreset) {
    EXPECT_EQ(save({{"name", " My:Pad? "}, {"values", json::object()}}), "true");
    EXPECT_EQ(parseJson(readText(presets / "MyPad.corvalune"))["name"], "MyPad");
    // A pack that cleans to nothing is no pack.
    EXPECT_EQ(save({{"name", "Top"}, {"pack", " :/ "}, {"values", 0}}), "true");
    EXPECT_TRUE(fs::is_regular_file(presets / "Top.corvalune"));

    const json refused[] = {
        {{"name", " :?* "}, {"values", json::object()}},
        {{"name", ""}, {"values", json::object()}},
        {{"name", 5}, {"values", json::object()}},
        {{"values", json::object()}},
        {{"name", "NoValues"}},
        json::array({"name", "values"}),
        "Pad",
        nullptr,
    };
    for (const json& preset : refused) EXPECT_EQ(save(preset), "false") << preset;
    EXPECT_EQ(ask("savePreset"), "false");
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/MyPad.corvalune", "Presets/Top.corvalune"}));
}

TEST_F(Presets, NamesNeverLeaveThePresetsFolder) {
    writeText(data / "Outside.corvalune", "keep");
    writeText(data / "Settings.json", "{}");
    const json refused[] = {
        {{"name", ".."}, {"values", 1}},
        {{"name", "."}, {"values", 1}},
        {{"name", " .. "}, {"values", 1}},
        {{"name", std::string("a\0b", 3)}, {"values", 1}},
        {{"name", "Escape"}, {"pack", ".."}, {"values", 1}},
        {{"name", "Escape"}, {"pack", "."}, {"values", 1}},
        {{"name", "Escape"}, {"pack", "/../"}, {"values", 1}},
        {{"name", "Escape"}, {"pack", std::string("Bass\0/..", 8)}, {"values", 1}},
    };
    for (const json& preset : refused) EXPECT_EQ(save(preset), "false") << preset.dump();
    for (const char* name : {"..", ".", "../Outside", "../Settings", "Outside"})
        EXPECT_EQ(ask("deletePreset", {name}), "false") << name;

    // Separators are cleaned out, so what is left is one plain name below
    // "Presets", never a way up.
    EXPECT_EQ(save({{"name", "../../Up"}, {"pack", "../Side"}, {"values", 1}}), "true");
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Outside.corvalune", "Presets/..Side/....Up.corvalune",
                                                        "Settings.json"}));
    EXPECT_EQ(readText(data / "Outside.corvalune"), "keep");
}

TEST_F(Presets, SavingANameFromAnotherPackMovesItAndEmptyPacksGo) {
    EXPECT_EQ(save({{"name", "Pad"}, {"values", 1}}), "true");
    EXPECT_EQ(save({{"name", "Other"}, {"pack", "Keys"}, {"values", 1}}), "true");
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "Bass"}, {"values", 2}}), "true");
    EXPECT_EQ(filesOnDisk(),
              (std::vector<std::string>{"Presets/Bass/Pad.corvalune", "Presets/Keys/Other.corvalune"}));
    EXPECT_EQ(parseJson(readText(presets / "Bass/Pad.corvalune"))["values"], 2);

    EXPECT_EQ(save({{"name", "Pad"}, {"values", 3}}), "true");
    EXPECT_FALSE(fs::exists(presets / "Bass"));
    // A pack that still holds a preset stays.
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "Keys"}, {"values", 4}}), "true");
    EXPECT_EQ(save({{"name", "Pad"}, {"values", 5}}), "true");
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/Keys/Other.corvalune", "Presets/Pad.corvalune"}));
    // Saved again in place: replaced, nothing else touched.
    EXPECT_EQ(save({{"name", "Pad"}, {"values", 6}}), "true");
    EXPECT_EQ(parseJson(readText(presets / "Pad.corvalune"))["values"], 6);
}

TEST_F(Presets, AFailedSaveKeepsThePreviousFile) {
    EXPECT_EQ(save({{"name", "Pad"}, {"values", 1}}), "true");
    const std::string before = readText(presets / "Pad.corvalune");
    // A file where the pack folder should go: nothing can be written there.
    writeText(presets / "Bass", "not a folder");
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "Bass"}, {"values", 2}}), "false");
    EXPECT_EQ(readText(presets / "Pad.corvalune"), before);
    // The disk fills up half way through the new text: the old text stays
    // whole, and nothing else is left behind.
    {
        const FileSizeLimit full(16);
        EXPECT_EQ(save({{"name", "Pad"}, {"values", 2}}), "false");
    }
    EXPECT_EQ(readText(presets / "Pad.corvalune"), before);
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/Bass", "Presets/Pad.corvalune"}));
}

TEST_F(Presets, SameNameInTwoPacksOnlyTheFirstInPathOrderIsTouched) {
    writeText(presets / "A/Pad.corvalune", R"({"format":"corvalune-preset","values":1})");
    writeText(presets / "B/Pad.corvalune", R"({"format":"corvalune-preset","values":2})");
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "B"}, {"values", 3}}), "true");
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/B/Pad.corvalune"}));

    writeText(presets / "A/Pad.corvalune", R"({"format":"corvalune-preset","values":1})");
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "C"}, {"values", 4}}), "true");
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/B/Pad.corvalune", "Presets/C/Pad.corvalune"}));

    EXPECT_EQ(ask("deletePreset", {" Pad "}), "true");
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/C/Pad.corvalune"}));
    EXPECT_EQ(ask("deletePreset", {"Pad"}), "true");
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(presets / "C"));
    EXPECT_EQ(ask("deletePreset", {"Pad"}), "false");
    EXPECT_EQ(ask("deletePreset", {5}), "false");
    EXPECT_EQ(ask("deletePreset"), "false");
}

TEST_F(Presets, AnotherPathToTheFileJustWrittenIsNotRemoved) {
    // A linked pack folder (or a pack named in other letter case on a volume
    // that ignores case) reaches the same file under another path.
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "Bass"}, {"values", 1}}), "true");
    fs::create_directory_symlink("Bass", presets / "Zed");
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "Zed"}, {"values", 2}}), "true");
    EXPECT_EQ(parseJson(readText(presets / "Bass/Pad.corvalune"))["values"], 2);
}

TEST_F(Presets, ListingSkipsWhatIsNotAReadablePreset) {
    EXPECT_EQ(ask("listPresets"), "[]");  // no "Presets" folder yet
    const std::string good = R"({"format":"corvalune-preset","values":{}})";
    writeText(presets / "Bad.corvalune", "{\"format\":\"corvalune-preset\",\"values\":");
    writeText(presets / "Array.corvalune", "[1,2]");
    writeText(presets / "NoValues.corvalune", R"({"format":"corvalune-preset"})");
    writeText(presets / "NumberFormat.corvalune", R"({"format":5,"values":{}})");
    writeText(presets / "Deep.corvalune", R"({"format":"corvalune-preset","values":)" + std::string(100, '[') +
                                              std::string(100, ']') + "}");
    writeText(presets / "Text.txt", good);
    writeText(presets / "Upper.CORVALUNE", good);
    writeText(presets / "Pack/Sub/TooDeep.corvalune", good);
    fs::create_directories(presets / "Folder.corvalune");
    fs::create_symlink("Missing.corvalune", presets / "Dangling.corvalune");
    // Listed: without "name" under the file name, with a name of another type
    // likewise, and "pack" as the folder is named on disk.
    writeText(presets / "Pack/Nameless.corvalune", good);
    writeText(presets / "Named.corvalune",
              R"({"format":"corvalune-preset","name":3,"author":["x"],"version":"any","values":null})");
    EXPECT_EQ(ask("listPresets"),
              R"([{"author":"","category":"","description":"","name":"Named","pack":"","values":null},)"
              R"({"author":"","category":"","description":"","name":"Nameless","pack":"Pack","values":{}}])");

    // "Presets" that is a file lists nothing.
    fs::remove_all(presets);
    writeText(presets, good);
    EXPECT_EQ(ask("listPresets"), "[]");
}

// Files another program wrote (or the user renamed) may list under a name that
// is not their file name: delete and save act on the preset the page lists.
TEST_F(Presets, DeleteAndSaveActOnThePresetAsListed) {
    const std::string handMade = R"({"format":"corvalune-preset","values":1})";
    // "A#1" cannot come from a save (the # is cleaned out); "A1" does.
    writeText(presets / "A#1.corvalune", handMade);
    EXPECT_EQ(save({{"name", "A1"}, {"values", 2}}), "true");
    const std::string a1 = readText(presets / "A1.corvalune");
    EXPECT_EQ(namesIn(list()), (std::vector<std::string>{"A#1", "A1"}));

    // Saving the listed "A#1" would land on A1: refused, A1 kept.
    EXPECT_EQ(save({{"name", "A#1"}, {"values", 3}}), "false");
    EXPECT_EQ(readText(presets / "A1.corvalune"), a1);
    // Deleting "A#1" removes A#1, and asked again (a second click before the
    // list is refreshed) it never falls onto A1.
    EXPECT_EQ(ask("deletePreset", {"A#1"}), "true");
    EXPECT_EQ(ask("deletePreset", {"A#1"}), "false");
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{"Presets/A1.corvalune"});

    // Lead.corvalune lists as "Bass"; Bass.corvalune lists as "Deep Bass".
    writeText(presets / "Lead.corvalune", R"({"format":"corvalune-preset","name":"Bass","values":1})");
    writeText(presets / "Bass.corvalune", R"({"format":"corvalune-preset","name":"Deep Bass","values":2})");
    const std::string deepBass = readText(presets / "Bass.corvalune");
    EXPECT_EQ(namesIn(list()), (std::vector<std::string>{"A1", "Deep Bass", "Bass"}));
    // A save never replaces a file listed under another name.
    EXPECT_EQ(save({{"name", "Bass"}, {"values", 3}}), "false");
    EXPECT_EQ(save({{"name", "Bass"}, {"pack", "Keys"}, {"values", 3}}), "true");
    EXPECT_EQ(readText(presets / "Bass.corvalune"), deepBass);  // a save elsewhere does not move it either
    EXPECT_EQ(ask("deletePreset", {"Bass"}), "true");
    EXPECT_EQ(ask("deletePreset", {"Bass"}), "true");
    EXPECT_EQ(namesIn(list()), (std::vector<std::string>{"A1", "Deep Bass"}));
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/A1.corvalune", "Presets/Bass.corvalune"}));
}

// A listed name that is not clean saves under its cleaned name, unless a
// different listed preset stands there or would be moved from elsewhere.
TEST_F(Presets, AListedNameThatIsNotCleanSavesUnderItsCleanedName) {
    const std::string handMade = R"({"format":"corvalune-preset","values":1})";
    const std::string otherA1 = R"({"format":"corvalune-preset","name":"A1","values":1})";
    const std::string namedA1 = R"({"format":"corvalune-preset","name":"A#1","values":1})";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> planted;
        const char* answer;
        std::vector<std::string> files;
    } cases[] = {
        {"the cleaned name is free",
         {{"A#1.corvalune", handMade}},
         "true",
         {"Presets/A#1.corvalune", "Presets/A1.corvalune"}},
        {"the file of the cleaned name is the preset meant",
         {{"A1.corvalune", namedA1}},
         "true",
         {"Presets/A1.corvalune"}},
        {"another preset holds the cleaned name",
         {{"A#1.corvalune", handMade}, {"A1.corvalune", otherA1}},
         "false",
         {"Presets/A#1.corvalune", "Presets/A1.corvalune"}},
        {"another preset has the cleaned name in a pack",
         {{"A#1.corvalune", handMade}, {"Keys/A1.corvalune", otherA1}},
         "false",
         {"Presets/A#1.corvalune", "Presets/Keys/A1.corvalune"}},
        {"another preset is listed under the cleaned name's file",
         {{"A#1.corvalune", handMade}, {"A1.corvalune", R"({"format":"corvalune-preset","name":"Lead","values":1})"}},
         "false",
         {"Presets/A#1.corvalune", "Presets/A1.corvalune"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(presets);
        for (const auto& [path, text] : c.planted) writeText(presets / path, text);
        std::vector<std::string> before;
        for (const auto& [path, text] : c.planted) before.push_back(readText(presets / path));
        EXPECT_EQ(save({{"name", "A#1"}, {"values", 2}}), c.answer);
        EXPECT_EQ(filesOnDisk(), c.files);
        const bool saved = std::string(c.answer) == "true";
        if (saved) {
            const json written = parseJson(readText(presets / "A1.corvalune"));
            EXPECT_EQ(written.is_object() ? json(written.value("name", "")) : written, "A1");
        }
        // Every planted file other than the one written stays as it was.
        for (size_t i = 0; i < c.planted.size(); ++i) {
            if (saved && c.planted[i].first == "A1.corvalune") continue;
            EXPECT_EQ(readText(presets / c.planted[i].first), before[i]) << c.planted[i].first;
        }
    }
}

// Two instances saving one name at once, one at the top and one into a pack,
// leave one preset of that name: the name stays unique across the tree.
TEST(PresetsSavedAtOnce, LeaveOneFileOfTheName) {
    TempFolder temp;
    const fs::path presets = fs::path(temp.path) / "Presets";
    constexpr int kRounds = 50;
    const nlohmann::json saves[] = {{{"name", "Pad"}, {"values", 1}},
                                    {{"name", "Pad"}, {"pack", "Keys"}, {"values", 2}}};
    std::barrier start(2);
    std::barrier done(2);
    auto saving = [&](const nlohmann::json& preset) {
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            savePresetFile(presets.string(), preset);
            done.arrive_and_wait();
            start.arrive_and_wait();  // the round is checked meanwhile
        }
    };
    int twice = 0, none = 0;
    std::thread other(saving, saves[1]);
    for (int round = 0; round < kRounds; ++round) {
        start.arrive_and_wait();
        savePresetFile(presets.string(), saves[0]);
        done.arrive_and_wait();
        int files = 0;
        for (const fs::path& path : listPresetFiles(presets)) files += path.stem() == "Pad";
        twice += files > 1;
        none += files == 0;
        std::error_code ec;
        fs::remove_all(presets, ec);
        start.arrive_and_wait();
    }
    other.join();
    EXPECT_EQ(twice, 0) << "rounds of " << kRounds << " that left two files";
    EXPECT_EQ(none, 0) << "rounds of " << kRounds << " that left none";
}

// A folder in "Presets" is a pack, whatever it is called.
TEST_F(Presets, APackNamedLikeAPresetFileIsAPack) {
    fs::create_directories(presets / "Warm.corvalune");
    EXPECT_EQ(save({{"name", "Pad"}, {"pack", "Warm.corvalune"}, {"values", 1}}), "true");
    EXPECT_EQ(save({{"name", "Top"}, {"values", 1}}), "true");
    const json listed = list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["name"], "Top");
    EXPECT_EQ(listed[1]["name"], "Pad");
    EXPECT_EQ(listed[1]["pack"], "Warm.corvalune");
    EXPECT_EQ(ask("deletePreset", {"Top"}), "true");
    EXPECT_EQ(ask("deletePreset", {"Pad"}), "true");
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(presets / "Warm.corvalune"));
}

// A name as long as the file system allows saves, and a save that fails in a
// pack it made leaves no empty pack behind.
TEST_F(Presets, LongNamesSaveAndFailedSavesLeaveNoPack) {
    const std::string longest(255 - std::string(".corvalune").size(), 'n');
    EXPECT_EQ(save({{"name", longest}, {"pack", std::string(255, 'p')}, {"values", 1}}), "true");
    EXPECT_EQ(namesIn(list()), std::vector<std::string>{longest});
    EXPECT_EQ(ask("deletePreset", {longest}), "true");
    // Exported under a name as long.
    const std::string exported = (data / (longest + ".corvalune")).string();
    EXPECT_TRUE(post("exportPreset", {longest + ".corvalune", "text"}).empty());
    host.clearRecords();
    ASSERT_TRUE(platformDouble().finishPanel(exported));
    EXPECT_EQ(host.lines, std::vector<std::string>{"__corvReply(1,true)"});
    EXPECT_EQ(readText(exported), "text");
    fs::remove(exported);

    EXPECT_EQ(save({{"name", longest + "x"}, {"pack", "New"}, {"values", 1}}), "false");
    {
        const FileSizeLimit full(16);
        EXPECT_EQ(save({{"name", "Pad"}, {"pack", "Newer"}, {"values", 1}}), "false");
    }
    EXPECT_TRUE(fs::is_directory(presets));
    EXPECT_TRUE(fs::is_empty(presets));

    // A pack that was there before stays, even empty.
    fs::create_directories(presets / "Kept");
    EXPECT_EQ(save({{"name", longest + "x"}, {"pack", "Kept"}, {"values", 1}}), "false");
    EXPECT_TRUE(fs::is_directory(presets / "Kept"));
}

// Saving over a preset keeps what the user allowed of it; a new file gets the
// usual rights. No temporary file stays behind.
TEST_F(Presets, SavingOverAPresetKeepsItsMode) {
    EXPECT_EQ(save({{"name", "Pad"}, {"values", 1}}), "true");
    const fs::perms usual = fs::status(presets / "Pad.corvalune").permissions();
    EXPECT_NE(usual & fs::perms::owner_write, fs::perms::none);
    fs::permissions(presets / "Pad.corvalune", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(save({{"name", "Pad"}, {"values", 2}}), "true");
    EXPECT_EQ(fs::status(presets / "Pad.corvalune").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(parseJson(readText(presets / "Pad.corvalune"))["values"], 2);
    EXPECT_EQ(save({{"name", "Other"}, {"values", 1}}), "true");
    EXPECT_EQ(fs::status(presets / "Other.corvalune").permissions(), usual);
    EXPECT_EQ(filesOnDisk(), (std::vector<std::string>{"Presets/Other.corvalune", "Presets/Pad.corvalune"}));
}

TEST_F(Presets, ExportAnswersFromTheSavePanelWithTheCallNumber) {
    const struct {
        const char* fileName;
        const char* message;
        const char* extension;
    } cases[] = {
        {"Warm.corvalunepack", "Export the pack", "corvalunepack"},
        {"Warm", "Export the preset", "corvalune"},
        {"Warm.json", "Export the preset", "json"},
        {"My.Warm.corvalune", "Export the preset", "corvalune"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(post("exportPreset", {c.fileName, "x"}).empty()) << c.fileName;
        ASSERT_EQ(platformDouble().panels.size(), 1u);
        const PlatformDouble::Panel& panel = platformDouble().panels[0];
        EXPECT_TRUE(panel.save);
        EXPECT_EQ(panel.message, c.message);
        EXPECT_EQ(panel.defaultName, c.fileName);
        EXPECT_EQ(panel.extensions, std::vector<std::string>{c.extension});
        platformDouble().reset();
    }

    // Two panels open at once; each answers its own call.
    const std::string text = "{\n  \"name\": \"Grün\"\n}\n";
    writeText(data / "Warm.corvalune", "old");
    post("exportPreset", {"Warm.corvalune", text}, 42);
    post("exportPreset", {"Cold.corvalune", "y"}, -7);
    post("exportPreset", {"Lost.corvalune", "z"}, 8);
    host.clearRecords();
    ASSERT_TRUE(platformDouble().finishPanel((data / "Warm.corvalune").string()));
    ASSERT_TRUE(platformDouble().finishPanel(""));
    ASSERT_TRUE(platformDouble().finishPanel((data / "missing/Lost.corvalune").string()));
    EXPECT_EQ(host.lines,
              (std::vector<std::string>{"__corvReply(42,true)", "__corvReply(-7,false)", "__corvReply(8,false)"}));
    EXPECT_EQ(readText(data / "Warm.corvalune"), text);
    EXPECT_FALSE(fs::exists(data / "missing"));
}

TEST_F(Presets, ImportAnswersWithTheFileTextAsAString) {
    EXPECT_TRUE(post("importPreset", json::array()).empty());
    ASSERT_EQ(platformDouble().panels.size(), 1u);
    EXPECT_FALSE(platformDouble().panels[0].save);
    EXPECT_EQ(platformDouble().panels[0].message, "Import a preset or a pack");
    EXPECT_EQ(platformDouble().panels[0].extensions,
              (std::vector<std::string>{"corvalune", "corvalunepack", "json"}));
    host.clearRecords();
    platformDouble().finishPanel("");
    EXPECT_EQ(host.lines, std::vector<std::string>{"__corvReply(1,null)"});

    const std::string text = "{\"name\":\"Grün\",\n\t\"x\":\"\\\"\"}";
    writeText(data / "In.corvalunepack", text);
    writeText(data / "Bytes.corvalune", "a\xff" "b");
    for (int id : {11, 12, 13, 14}) post("importPreset", json::array(), id);
    host.clearRecords();
    platformDouble().finishPanel((data / "In.corvalunepack").string());
    platformDouble().finishPanel("");
    platformDouble().finishPanel((data / "Gone.corvalune").string());
    platformDouble().finishPanel((data / "Bytes.corvalune").string());
    ASSERT_EQ(host.lines.size(), 4u);
    EXPECT_EQ(host.lines[0], "__corvReply(11," + dumpJson(text) + ")");
    EXPECT_EQ(parseJson(host.lines[0].substr(15, host.lines[0].size() - 16)), text);
    EXPECT_EQ(host.lines[1], "__corvReply(12,null)");
    EXPECT_EQ(host.lines[2], "__corvReply(13,\"\")");  // unreadable: empty text
    // Bytes that are not UTF-8 still make a valid JSON string.
    EXPECT_EQ(host.lines[3], "__corvReply(14,\"a\xef\xbf\xbd" "b\")");
}

TEST_F(Presets, PanelsFinishingLateAnswerNothing) {
    writeText(data / "In.corvalune", "x");
    post("exportPreset", {"Late.corvalune", "x"}, 3);
    post("importPreset", json::array(), 4);
    instance.reset();
    ASSERT_TRUE(platformDouble().finishPanel((data / "Late.corvalune").string()));
    ASSERT_TRUE(platformDouble().finishPanel((data / "In.corvalune").string()));
    EXPECT_TRUE(host.lines.empty());
    EXPECT_FALSE(fs::exists(data / "Late.corvalune"));
}

TEST_F(Presets, SettingsAreStoredUnchangedAndOnlyAnObjectIsLoaded) {
    EXPECT_EQ(ask("loadSettings"), "null");
    const json object = {{"zoom", 1.25}, {"theme", "dark"}, {"recent", {"A", "Grün"}}, {"empty", json::object()}};
    const json values[] = {object, json::array({1, "x"}), nullptr, 3.5, "text", json::object()};
    for (const json& value : values) {
        EXPECT_EQ(ask("saveSettings", json::array({value})), "true") << value;
        EXPECT_EQ(readText(data / "Settings.json"), dumpJson(value, 2));
        EXPECT_EQ(parseJson(ask("loadSettings")), value.is_object() ? value : json()) << value;
    }
    // A missing argument stores null.
    EXPECT_EQ(ask("saveSettings"), "true");
    EXPECT_EQ(readText(data / "Settings.json"), "null");
    // The data folder is made again when it is gone.
    fs::remove_all(data);
    EXPECT_EQ(ask("saveSettings", json::array({object})), "true");
    EXPECT_EQ(ask("loadSettings"), dumpJson(object));

    writeText(data / "Settings.json", "{\"zoom\":");
    EXPECT_EQ(ask("loadSettings"), "null");
    writeText(data / "Settings.json", std::string(100, '{'));
    EXPECT_EQ(ask("loadSettings"), "null");
    // Cannot be written: answered "false", what stood there stays.
    fs::remove(data / "Settings.json");
    fs::create_directories(data / "Settings.json" / "busy");
    EXPECT_EQ(ask("saveSettings", json::array({object})), "false");
    EXPECT_TRUE(fs::is_directory(data / "Settings.json" / "busy"));
}

// A save that could not be read back is no save: it answers false and what
// stood there before stays.
TEST_F(Presets, SavesTooLargeToReadBackAnswerFalse) {
    const std::string huge(5 << 20, 'x');
    EXPECT_EQ(save({{"name", "Pad"}, {"values", 1}}), "true");
    const std::string pad = readText(presets / "Pad.corvalune");
    for (const char* pack : {"", "New"}) {
        SCOPED_TRACE(pack);
        EXPECT_EQ(save({{"name", "Pad"}, {"pack", pack}, {"description", huge}, {"values", 2}}), "false");
        EXPECT_TRUE(readText(presets / "Pad.corvalune") == pad);  // not printed: megabytes
        EXPECT_EQ(namesIn(list()), std::vector<std::string>{"Pad"});
    }
    EXPECT_EQ(filesOnDisk(), std::vector<std::string>{"Presets/Pad.corvalune"});

    const json settings = {{"zoom", 1.25}};
    EXPECT_EQ(ask("saveSettings", json::array({settings})), "true");
    EXPECT_EQ(ask("saveSettings", json::array({{{"zoom", 1.5}, {"notes", huge}}})), "false");
    EXPECT_TRUE(ask("loadSettings") == dumpJson(settings));
}

TEST(DataFiles, WritesAreBoundLikeTheirReads) {
    TempFolder temp;
    const std::string file = (fs::path(temp.path) / "bytes").string();
    EXPECT_TRUE(writeFileReplacing(file, "1234", 4));
    EXPECT_FALSE(writeFileReplacing(file, "12345", 4));
    EXPECT_EQ(readTextFile(file, 4), "1234");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path), fs::directory_iterator()), 1);
}

TEST(DataFiles, ReadersGiveTheWholeFileOrNothing) {
    TempFolder temp;
    const fs::path file = fs::path(temp.path) / "bytes";
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    writeText(file, bytes);
    EXPECT_EQ(readTextFile(file.string(), bytes.size()), bytes);
    const std::vector<uint8_t> read = readFileBytes(file.string(), bytes.size());
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    // One byte over the bound of its kind is refused whole, never cut.
    EXPECT_EQ(readTextFile(file.string(), bytes.size() - 1), "");
    EXPECT_TRUE(readFileBytes(file.string(), bytes.size() - 1).empty());
    for (const fs::path& unreadable : {fs::path(temp.path) / "missing", fs::path(temp.path)}) {
        EXPECT_EQ(readTextFile(unreadable.string(), kMaxPresetFileBytes), "");
        EXPECT_TRUE(readFileBytes(unreadable.string(), kMaxPresetFileBytes).empty());
    }
}

}  // namespace
