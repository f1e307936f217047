/*
 * Checks the desktop side of the platform layer: opening files, folders and web addresses through
 * a replaceable URI launcher, and showing open and save panels through a replaceable panel
 * presenter. The PlatformDesktop fixture swaps both for recorders in SetUp and restores the
 * previous ones in TearDown. Most tests therefore read what would have been launched and answer
 * panels by calling the stored completions themselves. Completions reach the test only after the
 * GLib main loop is iterated, which is why the helpers drain or poll the default main context. The
 * last test removes the presenter to reach the real GTK chooser and drives it through dialog
 * responses.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/file_panels.h"
#include "app/platform/uri_launcher.h"
#include "app/wdl/headless.h"
#include "instance/platform.h"
#include "tests/instance/temp_folder.h"

namespace {

// Runs the main loop until nothing is left to do now.
void settleMainLoop() {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

// Runs the main loop until done() or a few seconds have passed.
template <typename Done>
bool runMainLoopUntil(Done done) {
    // The five-second deadline turns a panel that never appears into a false result rather than a
    // hung test; callers assert or expect on that result.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // A non-blocking iteration returns false when it dispatched nothing, and the 2 ms sleep
        // then keeps the wait from spinning while GTK work is still arriving.
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The file chooser on screen, if any.
GtkFileChooserDialog* shownFileChooser() {
    GtkFileChooserDialog* dialog = nullptr;
    // The toplevel list holds no references to the windows, so only the list itself is freed
    // below; if several choosers are visible, the last one in the list is returned.
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            dialog = GTK_FILE_CHOOSER_DIALOG(w->data);
    g_list_free(windows);
    return dialog;
}

// Every completion call: the path and the thread it ran on.
struct Answers {
    std::vector<std::string> paths;
    std::vector<std::thread::id> threads;
    // The returned completion captures this, so the Answers object must stay at the same address
    // until every copy of the completion has run or been destroyed.
    platform::Completion completion() {
        return [this](std::string path) {
            paths.push_back(std::move(path));
            threads.push_back(std::this_thread::get_id());
        };
    }
};

// The desktop replaced by recorders: launched addresses and shown panels are
// kept, and the test answers the panels.
class PlatformDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // Draining first keeps callbacks that an earlier test left queued from running under this
        // test's recorders.
        settleMainLoop();
        // Returning true tells the platform code the address opened, so no message box is raised.
        previousLauncher = platform::setUriLauncher([this](const std::string& uri) {
            launched.push_back(uri);
            return true;
        });
        previousPresenter =
            platform::setPanelPresenter([this](const platform::FilePanelRequest& request, platform::Completion finish) {
                requests.push_back(request);
                finishers.push_back(std::move(finish));
            });
    }
    void TearDown() override {
        platform::setUriLauncher(std::move(previousLauncher));
        platform::setPanelPresenter(std::move(previousPresenter));
        // Destroying the stored completions counts as closing their panels unanswered; the drain
        // that follows runs whatever that queues before the next test starts.
        finishers.clear();
        settleMainLoop();
    }

    std::vector<std::string> launched;
    std::vector<platform::FilePanelRequest> requests;
    std::vector<platform::Completion> finishers;
    // The setters return the callback they replace, and TearDown reinstalls these.
    platform::UriLauncher previousLauncher;
    platform::PanelPresenter previousPresenter;
};

}  // namespace

TEST_F(PlatformDesktop, FilesAndFoldersOpenAsFileAddresses) {
    // The space becomes %20, the UTF-8 bytes of ä become %C3%A4, and # becomes %23, so the
    // character cannot be read as a fragment marker that cuts the path.
    platform::openFile("/tmp/Corvalune shots/ä#1.png");
    platform::revealFolder("/home/someone/.local/share/Halvorn/Corvalune/Samples");
    // Empty paths launch nothing, so the expected list holds only the two real paths.
    platform::openFile("");
    platform::revealFolder("");
    // The explicit length 22 keeps the embedded NUL and the text after it (10 + 1 + 11
    // characters); a path containing a NUL is refused rather than cut at it.
    platform::openFile(std::string("/tmp/a.png\0/etc/passwd", 22));  // names no file
    EXPECT_EQ(launched, (std::vector<std::string>{
                            "file:///tmp/Corvalune%20shots/%C3%A4%231.png",
                            "file:///home/someone/.local/share/Halvorn/Corvalune/Samples",
                        }));
}

// A desktop with nothing to open a page (no web browser), a folder or a
// site: the player learns where the manual (or the folder, or the site) is,
// instead of nothing happening at all.
TEST_F(PlatformDesktop, WhatNothingOpensIsNamedInAMessage) {
    // Clears the recorded message boxes so the counts below start from a known state; it is reset
    // again at the end.
    wdl::headless::reset();
    // A launcher that returns false stands for a desktop with no handler for the address.
    platform::setUriLauncher([this](const std::string& uri) {
        launched.push_back(uri);
        return false;
    });
    struct Case {
        void (*open)(const std::string&);
        std::string target;
    };
    for (const Case& c : {Case{platform::openFile, "/usr/share/corvalune/manual/index.html"},
                          Case{platform::revealFolder, "/home/someone/Corvalune Samples"},
                          Case{platform::openUrl, "https://example.org/corvalune/manual"}}) {
        SCOPED_TRACE(c.target);
        // Counting before and after each call shows exactly one box per failed open.
        const size_t shown = wdl::headless::messageBoxes().size();
        c.open(c.target);
        ASSERT_EQ(wdl::headless::messageBoxes().size(), shown + 1);
        const wdl::headless::MessageBoxRecord& box = wdl::headless::messageBoxes().back();
        // The target must appear between newlines, on a line of its own, in the message text.
        EXPECT_NE(box.text.find("\n" + c.target + "\n"), std::string::npos) << box.text;
        EXPECT_EQ(box.caption, "Corvalune");
    }
    // Opened: no message.
    platform::setUriLauncher([](const std::string&) { return true; });
    const size_t shown = wdl::headless::messageBoxes().size();
    platform::openFile("/usr/share/corvalune/manual/index.html");
    EXPECT_EQ(wdl::headless::messageBoxes().size(), shown);
    wdl::headless::reset();
}

// GIO's answer is passed on, not dropped: an address of a kind nothing
// handles is not opened.
TEST_F(PlatformDesktop, GioSaysWhenNothingHandlesAnAddress) {
    // The scheme is made up so that nothing handles it, and the call must pass GIO's failure on as
    // false.
    EXPECT_FALSE(platform::launchUriWithGio("x-corvalune-nothing-handles-this:manual"));
}

TEST_F(PlatformDesktop, OnlyWellFormedAddressesAreOpened) {
    // These must pass unchanged: query strings, fragments, valid percent escapes, and a bracketed
    // IPv6 host with a port.
    const std::vector<std::string> wellFormed = {
        "https://example.com/manual/index.html?page=2#filters",
        "mailto:support@example.com?subject=Corvalune%20question",
        "https://example.com/a%C3%A4",
        "https://[::1]:8080/",
    };
    // Rejection grounds include no scheme, spaces, a non-hex escape (%zz), a cut-off escape (%4),
    // raw non-ASCII, a newline, angle brackets, an embedded NUL kept by the length 22 (20
    // characters, the NUL and x), and an empty scheme.
    const std::vector<std::string> malformed = {
        "",
        "not an address",
        "example.com/manual",
        "https://exa mple.com/",
        "https://example.com/a b",
        "https://example.com/%zz",
        "https://example.com/%4",
        "https://example.com/ä",
        "https://example.com/\n",
        "https://example.com/<script>",
        std::string("https://example.com/\0x", 22),
        "://example.com",
    };
    for (const std::string& url : wellFormed) platform::openUrl(url);
    for (const std::string& url : malformed) platform::openUrl(url);
    // Comparing with the whole list also checks order, and that none of the malformed addresses
    // was launched in between.
    EXPECT_EQ(launched, wellFormed);
}

TEST_F(PlatformDesktop, OpenPanelOffersTheExtensionsFromHome) {
    Answers answers;
    platform::chooseFile("Import a sample", platform::audioExtensions(), answers.completion());
    // Of these five entries only the first and last survive: the empty one, the one with a leading
    // dot and the wildcard are dropped, and case is kept as given.
    platform::chooseFile("Import a preset or a pack", {"corvalune", "", ".json", "w*v", "JSON"}, answers.completion());
    ASSERT_EQ(requests.size(), 2u);
    const platform::FilePanelRequest& first = requests[0];
    EXPECT_FALSE(first.save);
    EXPECT_EQ(first.message, "Import a sample");
    EXPECT_EQ(first.extensions, platform::audioExtensions());
    // When no folder is given, panels open in the home directory.
    EXPECT_EQ(first.folder, g_get_home_dir());
    // What could be no file type is left out.
    EXPECT_EQ(requests[1].extensions, (std::vector<std::string>{"corvalune", "JSON"}));
    finishers.clear();  // the panels go away unanswered: cancelled
    settleMainLoop();
    // Each cancelled panel reports an empty path, and only after the main loop has run.
    EXPECT_EQ(answers.paths, (std::vector<std::string>{"", ""}));
}

// Whatever the panel does, the completion runs once, on the main loop, after
// the call that showed the panel has returned.
TEST_F(PlatformDesktop, PanelCompletionRunsOnceOnTheMainLoop) {
    Answers chosen, twice, dropped, fromThread;
    platform::chooseFile("a", {"wav"}, chosen.completion());
    platform::chooseFile("b", {"wav"}, twice.completion());
    platform::chooseFile("c", {"wav"}, dropped.completion());
    platform::chooseFile("d", {"wav"}, fromThread.completion());
    ASSERT_EQ(finishers.size(), 4u);

    finishers[0]("/home/someone/kick.wav");
    finishers[1]("/home/someone/first.wav");
    // A second answer to the same panel is ignored; only the first path is delivered.
    finishers[1]("/home/someone/second.wav");
    finishers[2] = nullptr;  // the panel went away without answering
    // The completion is called on another thread and joined, yet its result must still arrive on
    // the test's thread through the main loop.
    std::thread([finish = std::move(finishers[3])] { finish("/home/someone/elsewhere.wav"); }).join();
    // Nothing is delivered inside the finisher calls; the answers are queued until the loop runs.
    EXPECT_TRUE(chosen.paths.empty() && twice.paths.empty() && dropped.paths.empty() && fromThread.paths.empty());

    settleMainLoop();
    // Destroying completions that have already answered must add nothing, and the second drain
    // would reveal any extra delivery.
    finishers.clear();
    settleMainLoop();
    EXPECT_EQ(chosen.paths, std::vector<std::string>{"/home/someone/kick.wav"});
    EXPECT_EQ(twice.paths, std::vector<std::string>{"/home/someone/first.wav"});
    EXPECT_EQ(dropped.paths, std::vector<std::string>{""});
    EXPECT_EQ(fromThread.paths, std::vector<std::string>{"/home/someone/elsewhere.wav"});
    // Every delivery, including the one answered from another thread, ran on this thread.
    for (const Answers* a : {&chosen, &twice, &dropped, &fromThread})
        for (std::thread::id id : a->threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(PlatformDesktop, SavePanelProposesTheNameAndKeepsTheExtension) {
    struct Case {
        std::string defaultName, extension, answer, expected;
        std::vector<std::string> offered;
    };
    // An answer without the extension gets it appended; an upper-case extension counts as present;
    // a different extension is kept and the expected one is added after it; an empty answer stays
    // empty; directory parts of the proposed name are stripped; an empty extension offers no
    // filter and adds nothing.
    const std::vector<Case> cases = {
        {"Warm Pad.corvalune",
         "corvalune",
         "/home/me/Warm Pad.corvalune",
         "/home/me/Warm Pad.corvalune",
         {"corvalune"}},
        {"Warm Pad.corvalune", "corvalune", "/home/me/Warm Pad", "/home/me/Warm Pad.corvalune", {"corvalune"}},
        {"Pads.corvalunepack",
         "corvalunepack",
         "/home/me/PADS.CORVALUNEPACK",
         "/home/me/PADS.CORVALUNEPACK",
         {"corvalunepack"}},
        {"Pads.corvalunepack",
         "corvalunepack",
         "/home/me/Pads.corvalune",
         "/home/me/Pads.corvalune.corvalunepack",
         {"corvalunepack"}},
        {"x.corvalune", "corvalune", "", "", {"corvalune"}},  // cancelled stays cancelled
        {"../../etc/Lead.corvalune", "corvalune", "/home/me/Lead.corvalune", "/home/me/Lead.corvalune", {"corvalune"}},
        {"odd", "", "/home/me/odd", "/home/me/odd", {}},  // no type: any name goes
    };
    // Sized up front so the vector never reallocates, because each completion holds a pointer to
    // its element.
    std::vector<Answers> answers(cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        platform::chooseSaveFile("Export the preset", cases[i].defaultName, cases[i].extension,
                                 answers[i].completion());
    ASSERT_EQ(requests.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].answer);
        EXPECT_TRUE(requests[i].save);
        EXPECT_EQ(requests[i].message, "Export the preset");
        EXPECT_EQ(requests[i].extensions, cases[i].offered);
        EXPECT_EQ(requests[i].folder, g_get_home_dir());
        // Answers are given while the requests are checked, but the results are read only after
        // the drain below.
        finishers[i](cases[i].answer);
    }
    // Only the base name of the proposed default name reaches the panel.
    EXPECT_EQ(requests[5].defaultName, "Lead.corvalune");
    EXPECT_EQ(requests[0].defaultName, "Warm Pad.corvalune");
    settleMainLoop();
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(answers[i].paths, std::vector<std::string>{cases[i].expected});
}

// The real GTK chooser under a display: shown as asked, cancelled, and used
// to save.
TEST(PlatformGtkPanel, RealFileChoosersCancelAndSave) {
    // The temporary folder serves as the home directory when GTK is started here, and as the save
    // target at the end.
    TempFolder home;
    // When a display is already open, GTK was set up elsewhere and the environment is left alone.
    if (!gdk_display_get_default()) {
        // Keep GTK away from the real home folder and settings store.
        setenv("HOME", home.path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home.path + "/cache").c_str(), 1);
        // The memory backend keeps any settings the chooser writes out of a persistent store.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    }
    // Clearing the presenter makes panels use the real GTK chooser; the presenter returned here is
    // put back at the end.
    const platform::PanelPresenter scripted = platform::setPanelPresenter(nullptr);

    struct Case {
        bool save;
        GtkFileChooserAction action;
    };
    for (const Case& c : {Case{false, GTK_FILE_CHOOSER_ACTION_OPEN}, Case{true, GTK_FILE_CHOOSER_ACTION_SAVE}}) {
        SCOPED_TRACE(c.save ? "save" : "open");
        Answers answers;
        if (c.save)
            platform::chooseSaveFile("Export the preset", "Warm Pad.corvalune", "corvalune", answers.completion());
        else
            platform::chooseFile("Import a sample", platform::audioExtensions(), answers.completion());

        GtkFileChooserDialog* dialog = nullptr;
        // The chooser becomes visible from the main loop, not during the call, so the test polls
        // for it.
        ASSERT_TRUE(runMainLoopUntil([&] { return (dialog = shownFileChooser()) != nullptr; }));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), c.action);
        EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));
        EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), c.save ? "Export the preset" : "Import a sample");
        gchar* folder = nullptr;
        // The current folder can arrive later than the dialog, so it is polled as well.
        runMainLoopUntil([&] { return (folder = gtk_file_chooser_get_current_folder(chooser)) != nullptr; });
        EXPECT_STREQ(folder, g_get_home_dir());
        g_free(folder);
        if (c.save) {
            gchar* name = gtk_file_chooser_get_current_name(chooser);
            EXPECT_STREQ(name, "Warm Pad.corvalune");
            g_free(name);
        }
        // The filter takes the extensions in any case, and nothing else.
        GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
        ASSERT_NE(filter, nullptr);
        // Only the display name is filled in, so the filter is judged on the file name alone.
        auto takes = [filter](const char* name) {
            GtkFileFilterInfo info{};
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = name;
            return bool(gtk_file_filter_filter(filter, &info));
        };
        if (c.save) {
            EXPECT_TRUE(takes("Pad.corvalune"));
            EXPECT_TRUE(takes("PAD.CORVALUNE"));
            EXPECT_FALSE(takes("Pad.corvalunepack"));
        } else {
            for (const char* name : {"a.wav", "b.AIFF", "c.Flac", "d.mp3", "e.m4a", "f.caf", "g.aif"})
                EXPECT_TRUE(takes(name)) << name;
            // Refused: a bare wav with no dot, a double extension that ends in another type, and
            // an audio type outside the offered list.
            for (const char* name : {"a.txt", "wav", "a.wav.txt", "a.ogg"}) EXPECT_FALSE(takes(name)) << name;
        }

        // Cancelling must produce one empty path, delivered on this thread.
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        EXPECT_TRUE(runMainLoopUntil([&] { return !answers.paths.empty(); }));
        settleMainLoop();
        EXPECT_EQ(answers.paths, std::vector<std::string>{""});
        EXPECT_EQ(answers.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
        // Waiting for the dialog to hide keeps the next case from finding this one.
        EXPECT_TRUE(runMainLoopUntil([] { return shownFileChooser() == nullptr; }));
    }

    // Saving under a typed name without the extension gives the absolute
    // path with it.
    Answers saved;
    platform::chooseSaveFile("Export the preset", "Warm Pad.corvalune", "corvalune", saved.completion());
    GtkFileChooserDialog* dialog = nullptr;
    ASSERT_TRUE(runMainLoopUntil([&] { return (dialog = shownFileChooser()) != nullptr; }));
    // Pointing the dialog at the temporary folder makes the result predictable: typing Lead there
    // yields the folder path plus /Lead with the extension appended.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), home.path.c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "Lead");
    // Lets the dialog process the folder and name changes before the accept response is sent.
    settleMainLoop();
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    EXPECT_TRUE(runMainLoopUntil([&] { return !saved.paths.empty(); }));
    EXPECT_EQ(saved.paths, std::vector<std::string>{home.path + "/Lead.corvalune"});
    platform::setPanelPresenter(scripted);
}
