#pragma once

#include <functional>
#include <string>
#include <string_view>

struct _cairo_surface;
struct _GCancellable;
struct _GError;
struct _JSCValue;
struct _GtkWidget;
struct _WebKitUserContentManager;
struct _WebKitUserStyleSheet;

namespace iplug {

// The web view that shows the page: a WebKitGTK view in a GtkWidget that the
// host window embeds. Every page it loads gets the function IPlugSendMsg(m),
// which posts m to the script message handler "callback"; each posted object
// arrives as JSON text at OnMessageFromWebView. Everything here runs on the
// main thread, and creating the view needs GTK initialised.
class IWebView {
public:
    IWebView() = default;
    virtual ~IWebView();
    IWebView(const IWebView&) = delete;
    IWebView& operator=(const IWebView&) = delete;

    // Creates the view, adds it to pParent when that is a GtkContainer, runs
    // OnWebViewCreated and returns the GtkWidget. Replaces a view already open.
    void* OpenWebView(void* pParent);
    // Removes and releases the view; nothing more reaches the page or comes from it.
    void CloseWebView();
    bool HasWebView() const { return webView != nullptr; }

    // Loads fileName from the folder "web" of the resources (an absolute
    // fileName is loaded as it is) through its file address.
    void LoadFile(const char* fileName, const char* bundleID);
    void LoadURL(const char* url);
    void LoadHTML(const char* html, const char* baseURL = nullptr);
    // True from the end of a successful load until the next load starts.
    bool IsPageLoaded() const { return pageLoaded; }

    // Runs one script in the page, whole whatever its length, awaiting no
    // result. Scripts sent while there is no view or while a page is still
    // loading are dropped, as the page could not take them yet.
    virtual void EvaluateJavaScript(std::string_view script);
    // Evaluates an expression in a loaded page and hands its truth to answer
    // later, on the main thread. A script that fails answers false; closing
    // the view or loading another page first leaves it unanswered.
    void AskPage(std::string_view expression, std::function<void(bool)> answer);
    // Evaluates an expression in a loaded page and hands its value as JSON
    // text (true), or the script's error (false), later on the main thread;
    // at once (false) when no page is loaded. Serves the page probe, the
    // end-to-end tests' view into the running page.
    void AskPageJson(std::string_view expression, std::function<void(bool ok, const std::string& text)> answer);
    // Has the page drawn afresh by its own process, as it is now rather than
    // as its last frame reached the window, and hands the picture (an image
    // of the visible part, valid during the call) to done later on the main
    // thread; null when it could not be drawn, at once when no page is
    // loaded. Closing the view or loading another page first leaves it
    // unanswered.
    void PicturePage(std::function<void(_cairo_surface* picture)> done);
    // Scrolling off hides overflow in every page, so the page cannot scroll.
    void EnableScroll(bool enable);

    // The view exists and can load a page.
    virtual void OnWebViewCreated() {}
    // A page has finished loading; scripts reach it from now on.
    virtual void OnPageLoaded() {}
    // A message the page posted through IPlugSendMsg, as JSON text.
    virtual void OnMessageFromWebView(const char* /*json*/) {}

private:
    static void onScriptMessage(void* manager, void* result, void* self);
    static void onLoadChanged(void* view, int loadEvent, void* self);
    static int onLoadFailed(void* view, int loadEvent, const char* uri, void* error, void* self);
    static void onWebProcessTerminated(void* view, int reason, void* self);
    void applyScrolling();
    void cancelQuestions();
    // Cancelled with the page's unanswered questions.
    _GCancellable* questionsCancellable();
    void ask(std::string_view expression, std::function<void(_JSCValue*, const _GError*)> answer);

    _GtkWidget* webView = nullptr;
    _WebKitUserContentManager* contentManager = nullptr;
    _WebKitUserStyleSheet* noScrollSheet = nullptr;
    // Cancels the page's unanswered questions when it goes.
    _GCancellable* questions = nullptr;
    unsigned long messageHandlerId = 0;
    unsigned long loadChangedId = 0;
    unsigned long loadFailedId = 0;
    unsigned long terminatedId = 0;
    bool loadFailed = false;
    bool pageLoaded = false;
    bool scrollEnabled = true;
};

}  // namespace iplug
