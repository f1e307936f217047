/*
 * The headless back end keeps all of its state in memory. HeadlessBackend answers each Backend
 * call from that state: a fixed menu bar height, scripted message-box answers, a virtual clock,
 * and screen, work-area and frame settings. The wdl::headless functions set and read the same
 * state. backend() falls back to this instance until setBackend installs another one, and
 * advanceTime fires due timers in order of their due time.
 */
#include <algorithm>
#include <deque>
#include <limits>

#include "app/wdl/backend.h"
#include "app/wdl/headless.h"
#include "app/wdl/timer.h"
#include "app/wdl/window.h"
#include "app/wdl/window_model.h"

namespace wdl::detail {

namespace {

class HeadlessBackend final : public Backend {
public:
    void created(HWND) override {}
    void destroying(HWND) override {}
    void changed(HWND) override {}
    void moved(HWND) override {}
    void menuChanged(HWND) override {}
    void limitsChanged(HWND) override {}
    int menuBarHeight(HWND) override { return headless::kMenuBarHeight; }

    // The user is played by the handler, if one is set; a dialog still live and not ended
    // afterwards gets WM_CLOSE.
    void runModal(HWND dialog) override {
        if (modalHandler) {
            auto handler = modalHandler;  // the handler may replace itself
            handler(dialog);
        }
        if (live(dialog) && !dialog->ended) SendMessage(dialog, WM_CLOSE, 0, 0);
    }
    void endModal(HWND) override {}

    // A period of 0 counts as 1 ms, so at time 500 the timer is due at 501 and advanceTime cannot
    // refire it forever at one instant.
    void timerStarted(Timer& timer) override { timer.due = time + std::max<UINT>(timer.period, 1); }
    void timerStopped(Timer&) override {}

    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        int answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        } else {
            // The low four bits of the type pick the button set.
            const UINT buttons = type & 0xf;
            answer = buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
        }
        log.push_back({owner, text, caption, type, answer});
        return answer;
    }

    // No font here: a template keeps its own units.
    bool minimumSize(ControlKind, const std::string&, int&, int&) override { return false; }

    void screenSize(int& width, int& height) override {
        width = screenWidth;
        height = screenHeight;
    }

    // Without a work area set, the base class's answer is used.
    RECT workArea() override { return hasWorkArea ? area : Backend::workArea(); }

    bool frameExtents(HWND, RECT& extents) override {
        if (!hasFrame) return false;
        extents = frame;
        return true;
    }

    std::function<void(HWND)> modalHandler;
    std::deque<int> answers;
    std::vector<headless::MessageBoxRecord> log;
    uint64_t time = 0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool hasWorkArea = false;
    RECT area{};
    bool hasFrame = false;
    RECT frame{};
};

HeadlessBackend& headlessBackend() {
    static HeadlessBackend instance;
    return instance;
}

Backend* gBackend = nullptr;

}  // namespace

// A null gBackend means the headless instance is active.
Backend& backend() { return gBackend ? *gBackend : headlessBackend(); }

bool setBackend(Backend* next) {
    // Choosing the active back end again succeeds even while dialogs exist.
    if (next == &backend()) return true;
    if (!wdl::dialogs().empty()) return false;
    // Timers started under the old back end are killed before switching.
    for (Timer* t : allTimers()) KillTimer(t->window, t->id);
    gBackend = next;
    return true;
}

}  // namespace wdl::detail

namespace wdl::headless {

using detail::headlessBackend;

bool use() { return detail::setBackend(&headlessBackend()); }

bool active() { return &detail::backend() == &headlessBackend(); }

void reset() {
    detail::destroyEverything();
    // Any timer still listed after the windows are gone is killed as well.
    for (detail::Timer* t : detail::allTimers()) KillTimer(t->window, t->id);
    auto& b = headlessBackend();
    b.modalHandler = nullptr;
    b.answers.clear();
    b.log.clear();
    b.time = 0;
    b.screenWidth = 1920;
    b.screenHeight = 1080;
    // The stored area and frame rectangles stay, but with the flags cleared they are ignored.
    b.hasWorkArea = false;
    b.hasFrame = false;
}

void setScreenSize(int width, int height) {
    headlessBackend().screenWidth = width;
    headlessBackend().screenHeight = height;
    // A new screen size drops any work area, so the work area falls back again.
    headlessBackend().hasWorkArea = false;
}

void setWorkArea(const RECT& area) {
    headlessBackend().area = area;
    headlessBackend().hasWorkArea = true;
}

void setFrameExtents(const RECT& extents) {
    headlessBackend().frame = extents;
    headlessBackend().hasFrame = true;
}

uint64_t now() { return headlessBackend().time; }

void advanceTime(uint64_t milliseconds) {
    auto& b = headlessBackend();
    // Example: at time 0 a 100 ms timer with advanceTime(250) fires at 100 and 200, then the clock
    // stops at 250.
    const uint64_t target = b.time + milliseconds;
    for (;;) {
        detail::Timer* next = nullptr;
        for (detail::Timer* t : detail::allTimers())
            if (t->due <= target && (next == nullptr || t->due < next->due)) next = t;
        if (next == nullptr) break;
        b.time = next->due;
        // Rescheduling before firing lets the callback kill or restart the timer without being
        // overwritten.
        next->due += std::max<UINT>(next->period, 1);
        detail::fireTimer(next->serial);
    }
    b.time = target;
}

void pushMessageBoxAnswer(int answer) { headlessBackend().answers.push_back(answer); }

const std::vector<MessageBoxRecord>& messageBoxes() { return headlessBackend().log; }

void setModalHandler(std::function<void(HWND)> handler) { headlessBackend().modalHandler = std::move(handler); }

}  // namespace wdl::headless
