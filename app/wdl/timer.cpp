/*
 * Keeps every timer in one list owned by this file. Each timer gets a serial that is never reused,
 * so the back end can name a timer that may since have been killed or replaced. SetTimer and
 * KillTimer add and remove entries and tell the back end on each start and stop. fireTimer runs
 * one tick, and killTimers drops a destroyed window's timers.
 */
#include "app/wdl/timer.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/wdl/backend.h"
#include "app/wdl/headless.h"
#include "app/wdl/window.h"
#include "app/wdl/window_model.h"

using namespace wdl::detail;

namespace {

std::vector<std::unique_ptr<Timer>> gTimers;
uint64_t gNextSerial = 1;
// Window-less timers take ids counting up from here; the id argument is then ignored.
UINT_PTR gNextWindowlessId = 0x7000;

Timer* find(HWND window, UINT_PTR id) {
    for (auto& t : gTimers)
        if (t->window == window && t->id == id) return t.get();
    return nullptr;
}

void remove(Timer* timer) {
    backend().timerStopped(*timer);
    for (auto it = gTimers.begin(); it != gTimers.end(); ++it)
        if (it->get() == timer) {
            gTimers.erase(it);
            return;
        }
}

}  // namespace

namespace wdl::detail {

// Looks up by serial rather than by id, so a restarted timer's old serial finds nothing. Returns
// true only if the same serial is still listed after the call, that is, the procedure neither
// killed nor restarted it.
bool fireTimer(uint64_t serial) {
    Timer* timer = nullptr;
    for (auto& t : gTimers)
        if (t->serial == serial) timer = t.get();
    if (timer == nullptr) return false;
    // The procedure may kill or restart the timer: copy what the call needs.
    const HWND window = timer->window;
    const UINT_PTR id = timer->id;
    const TIMERPROC proc = timer->proc;
    {
        // Any window the procedure destroys is freed only after this scope closes.
        DispatchScope scope;
        if (proc)
            proc(window, WM_TIMER, id, GetTickCount());
        else
            SendMessage(window, WM_TIMER, id, 0);
    }
    for (auto& t : gTimers)
        if (t->serial == serial) return true;
    return false;
}

void killTimers(HWND window) {
    // Walks from the end, so erasing entry i leaves the indexes still to visit unchanged.
    for (size_t i = gTimers.size(); i-- > 0;)
        if (i < gTimers.size() && gTimers[i]->window == window) remove(gTimers[i].get());
}

std::vector<Timer*> allTimers() {
    std::vector<Timer*> list;
    for (auto& t : gTimers) list.push_back(t.get());
    return list;
}

}  // namespace wdl::detail

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC proc) {
    if (window != nullptr && !asDialog(window)) return 0;
    if (window == nullptr) id = gNextWindowlessId++;
    // Restarting the same window and id stops the old timer first, so its serial no longer fires.
    if (Timer* old = find(window, id)) remove(old);
    auto timer = std::make_unique<Timer>();
    timer->window = window;
    timer->id = id;
    timer->period = period;
    timer->proc = proc;
    timer->serial = gNextSerial++;
    gTimers.push_back(std::move(timer));
    backend().timerStarted(*gTimers.back());
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    Timer* timer = find(window, id);
    if (timer == nullptr) return 0;
    remove(timer);
    return 1;
}

DWORD GetTickCount() {
    if (wdl::headless::active()) return static_cast<DWORD>(wdl::headless::now());
    // The start is fixed on the first call; as a DWORD the count wraps after about 49.7 days.
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
