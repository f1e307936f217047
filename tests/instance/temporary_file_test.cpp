/*
 * Checks that a TemporaryFile, given a folder and a callable that supplies candidate names, steps
 * past any name already in use and leaves what uses it untouched. Each test builds the file in the
 * order the class is used: construct, check isOpen, write, then replace onto the final name. The
 * tests then list the folder and its parent to show that no temporary file is left behind and
 * nothing outside was written.
 */
#include "instance/temporary_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instance/data_files.h"
#include "instance/user_file.h"
#include "tests/instance/temp_folder.h"

namespace fs = std::filesystem;
using namespace corvalune;

namespace {

// Binary mode, so the bytes land exactly as given with no newline translation.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads through the same bounded reader the instance uses, so the check sees the file as the code
// under test would.
std::string readText(const fs::path& path) { return readTextFile(path.string(), kMaxImportedFileBytes); }

// Every entry directly in `folder` (links not followed), sorted.
std::vector<std::string> entriesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make the comparison with a fixed
    // list stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the names in turn, then the last one again and again.
TemporaryNames namesInTurn(std::vector<std::string> names) {
    // The captured counter is mutable and per closure, and the index is clamped to the last name;
    // {".taken.tmp", ".free.tmp"} gives .taken.tmp, .free.tmp, .free.tmp and so on.
    return [names, next = size_t(0)]() mutable { return names[std::min(next++, names.size() - 1)]; };
}

}  // namespace

// Whatever lies where the temporary file is to be made, someone else's file
// or a link laid in wait, is stepped over untouched, never written through.
TEST(TemporaryFile, StepsOverWhatLiesInItsWay) {
    enum class InTheWay { kFile, kLinkToAFile, kLinkToNothing, kFolder };
    const struct {
        const char* what;
        InTheWay kind;
    } cases[] = {
        {"another's file", InTheWay::kFile},
        {"a link to a file", InTheWay::kLinkToAFile},
        {"a link to a file not yet made", InTheWay::kLinkToNothing},
        {"a folder", InTheWay::kFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so one case's leftovers cannot satisfy or spoil the next.
        TempFolder temp;
        const fs::path folder = fs::path(temp.path) / "Presets";
        const fs::path outside = fs::path(temp.path) / "Outside.txt";
        const fs::path taken = folder / ".taken.tmp";
        fs::create_directory(folder);
        writeText(outside, "keep");
        switch (c.kind) {
            case InTheWay::kFile: writeText(taken, "keep"); break;
            case InTheWay::kLinkToAFile: fs::create_symlink(outside, taken); break;
            // The link points at Made.txt, which does not exist; writing through it would create
            // Made.txt, and the parent listing below would show it.
            case InTheWay::kLinkToNothing: fs::create_symlink(fs::path(temp.path) / "Made.txt", taken); break;
            case InTheWay::kFolder: fs::create_directory(taken); break;
        }

        // The first name offered is the taken one and the second is free, so the file must move on
        // to the second.
        TemporaryFile file(folder.string(), namesInTurn({".taken.tmp", ".free.tmp"}));
        ASSERT_TRUE(file.isOpen());
        EXPECT_TRUE(file.write("new", 3));
        EXPECT_TRUE(file.replace((folder / "Pad.corvalune").string()));

        EXPECT_EQ(readText(folder / "Pad.corvalune"), "new");
        // Only the blocker and the final file remain, so the temporary .free.tmp was renamed away
        // rather than copied.
        EXPECT_EQ(entriesIn(folder), (std::vector<std::string>{".taken.tmp", "Pad.corvalune"}));
        EXPECT_EQ(entriesIn(temp.path), (std::vector<std::string>{"Outside.txt", "Presets"}));
        EXPECT_EQ(readText(outside), "keep");
        switch (c.kind) {
            case InTheWay::kFile: EXPECT_EQ(readText(taken), "keep"); break;
            case InTheWay::kLinkToAFile: EXPECT_EQ(fs::read_symlink(taken), outside); break;
            case InTheWay::kLinkToNothing: EXPECT_TRUE(fs::is_symlink(taken)); break;
            case InTheWay::kFolder: EXPECT_TRUE(fs::is_empty(taken)); break;
        }
    }
}

// A folder where every name it tries is taken gets no file at all.
TEST(TemporaryFile, NoFreeNameNoFile) {
    TempFolder temp;
    writeText(fs::path(temp.path) / ".taken.tmp", "keep");
    // The only name is taken and is offered again on every call, so the constructor has to give up
    // instead of looping.
    TemporaryFile file(temp.path, namesInTurn({".taken.tmp"}));
    EXPECT_FALSE(file.isOpen());
    // A file that never opened refuses to write or replace, and the listing below shows it created
    // nothing.
    EXPECT_FALSE(file.write("new", 3));
    EXPECT_FALSE(file.replace((fs::path(temp.path) / "Pad.corvalune").string()));
    EXPECT_EQ(entriesIn(temp.path), std::vector<std::string>{".taken.tmp"});
    EXPECT_EQ(readText(fs::path(temp.path) / ".taken.tmp"), "keep");
}
