#pragma once

#include <memory>
#include <string>

namespace iplug {
class IWebView;
}

// A test seam, off unless the environment asks for it: with
// CORVALUNE_PAGE_PROBE naming a path, the application listens on a local
// socket there. Each line a client sends is a script expression; it is
// evaluated in the page on the main thread, and answered with one line:
// "ok " and the value as JSON text, or "error " and the script's error. The
// end-to-end tests read the page's state through it while they drive the
// window with real key and mouse events. Nothing of it exists in a normal run.
class PageProbe {
public:
    static constexpr const char* kVariable = "CORVALUNE_PAGE_PROBE";

    // The probe the environment asks for, listening; null when it asks for
    // none or the socket cannot be made (said on standard error).
    static std::unique_ptr<PageProbe> FromEnvironment(iplug::IWebView& page);

    ~PageProbe();
    PageProbe(const PageProbe&) = delete;
    PageProbe& operator=(const PageProbe&) = delete;

private:
    struct Listener;
    explicit PageProbe(std::unique_ptr<Listener> listener);
    std::unique_ptr<Listener> listener;
};
