/*
 * Wraps a WebKitGTK view for the plug-in's page. OpenWebView builds a user content manager that
 * carries two injected scripts and the "callback" message handler, creates the view over it, and
 * connects the load, load-failure and process-termination signals. The pageLoaded flag is set only
 * when a load finishes without a failure before it, and it gates every call that talks to the
 * page. Questions to the page (AskPage, AskPageJson, PicturePage) share one GCancellable, which is
 * cancelled whenever a load starts or the view closes, so their callbacks never answer for a page
 * that has gone. CloseWebView undoes OpenWebView step by step and can be called repeatedly.
 */
#include "app/iplug/web_view.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/iplug/folders.h"

namespace iplug {

namespace {

// Injected before the page's own scripts: the page's way to post messages, and
// key presses forwarded to the plug-in unless a text field or the space bar
// takes them.
constexpr char kPageHelpers[] = R"js(
function IPlugSendMsg(m) { window.webkit.messageHandlers.callback.postMessage(m); }
(function() {
  // The keys the page moves about with keep their default action: Tab always
  // (focus from control to control), and the arrows, Page, Home/End, Enter and
  // Escape while something has the focus (a knob, the preset list, a menu, a
  // dialog's button). Every key is still offered to the plug-in.
  var onFocused = {"ArrowUp": 1, "ArrowDown": 1, "ArrowLeft": 1, "ArrowRight": 1, "PageUp": 1, "PageDown": 1,
                   "Home": 1, "End": 1, "Enter": 1, "Escape": 1};
  function pageKey(e, focused) {
    // (Shift+Tab reaches the page from X as key "Unidentified", code "Tab".)
    if (e.key == "Tab" || e.code == "Tab") return true;
    return onFocused[e.key] == 1 && !!focused && focused != document.body && focused != document.documentElement;
  }
  function forwardKey(e, isUp) {
    var focused = document.activeElement;
    if ((focused && focused.type == "text") || e.keyCode == 32) return;
    IPlugSendMsg({"msg": "SKPFUI", "keyCode": e.keyCode, "utf8": e.key, "S": e.shiftKey, "C": e.ctrlKey,
                  "A": e.altKey, "isUp": isUp});
    if (!pageKey(e, focused)) e.preventDefault();
  }
  document.addEventListener("keydown", function(e) { forwardKey(e, false); });
  document.addEventListener("keyup", function(e) { forwardKey(e, true); });
})();
)js";

// Injected once the document exists, so that there is a head to hold it.
constexpr char kViewport[] = R"js(
(function() {
  var meta = document.createElement("meta");
  meta.name = "viewport";
  meta.content = "width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no, shrink-to-fit=YES";
  (document.head || document.documentElement).appendChild(meta);
})();
)js";

// Added as a user style sheet only while scrolling is off; !important keeps the page's own
// overflow rules from overriding it.
constexpr char kNoScroll[] = "html, body { overflow: hidden !important; }";

}  // namespace

// Disconnects the handlers and releases the view, the content manager and the pending questions
// before the object goes, so no callback reaches it afterwards.
IWebView::~IWebView() { CloseWebView(); }

void* IWebView::OpenWebView(void* pParent) {
    // Closing first lets OpenWebView be called again without keeping the previous view or leaving
    // its handlers connected.
    CloseWebView();

    // Built before the view because the view takes it as a construction property; the scripts and
    // the handler added here apply to every page the view loads.
    contentManager = webkit_user_content_manager_new();
    WebKitUserScript* helpers = webkit_user_script_new(kPageHelpers, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager, helpers);
    // The manager holds its own reference to the script, so ours is dropped at once.
    webkit_user_script_unref(helpers);
    // Injected at document end, when a head or a root element exists to append the viewport meta
    // to.
    WebKitUserScript* viewport = webkit_user_script_new(kViewport, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager, viewport);
    webkit_user_script_unref(viewport);
    // The detailed signal name limits delivery to messages posted to the "callback" handler
    // registered below.
    messageHandlerId = g_signal_connect(contentManager, "script-message-received::callback",
                                        G_CALLBACK(&IWebView::onScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(contentManager, "callback");

    webView = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", contentManager, nullptr));
    // Turns the floating reference into one owned here, so the widget survives removal from its
    // parent until CloseWebView unrefs it.
    g_object_ref_sink(webView);
    // The page may read the files beside it, as it does from a bundle.
    webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webView)), TRUE);
    // Each handler id is kept so that CloseWebView can disconnect it before the view goes.
    loadChangedId = g_signal_connect(webView, "load-changed", G_CALLBACK(&IWebView::onLoadChanged), this);
    loadFailedId = g_signal_connect(webView, "load-failed", G_CALLBACK(&IWebView::onLoadFailed), this);
    terminatedId =
        g_signal_connect(webView, "web-process-terminated", G_CALLBACK(&IWebView::onWebProcessTerminated), this);
    // A fresh view has no page yet; scripts and questions are refused until its first load
    // finishes.
    pageLoaded = false;
    loadFailed = false;
    // Re-applies a scrolling choice made before this view existed, since applyScrolling does
    // nothing without a content manager and CloseWebView releases the old sheet.
    applyScrolling();

    // A parent that is not a GtkContainer gets nothing added; the caller then places the returned
    // widget itself.
    if (pParent && GTK_IS_CONTAINER(pParent)) gtk_container_add(GTK_CONTAINER(pParent), webView);
    gtk_widget_show(webView);

    // Runs last, so an override can load a page into a fully set-up view.
    OnWebViewCreated();
    return webView;
}

void IWebView::CloseWebView() {
    // The flag is cleared and pending questions cancelled before the view goes, so their callbacks
    // skip the answer instead of running against a closed view.
    pageLoaded = false;
    cancelQuestions();
    if (webView) {
        // Disconnected before the destroy, so no load or termination callback reaches this object
        // during teardown.
        g_signal_handler_disconnect(webView, loadChangedId);
        g_signal_handler_disconnect(webView, loadFailedId);
        g_signal_handler_disconnect(webView, terminatedId);
        // Stops the page and takes the view out of its parent; our own reference
        // keeps it until the unref below.
        gtk_widget_destroy(webView);
        g_object_unref(webView);
        webView = nullptr;
    }
    if (contentManager) {
        g_signal_handler_disconnect(contentManager, messageHandlerId);
        webkit_user_content_manager_unregister_script_message_handler(contentManager, "callback");
        // The sheet leaves the manager before the manager is released; the sheet's own reference
        // is dropped just below.
        if (noScrollSheet) webkit_user_content_manager_remove_style_sheet(contentManager, noScrollSheet);
        g_object_unref(contentManager);
        contentManager = nullptr;
    }
    if (noScrollSheet) {
        webkit_user_style_sheet_unref(noScrollSheet);
        noScrollSheet = nullptr;
    }
    // Zeroed ids mark the handlers as gone; a second call skips all the disconnects because
    // webView and contentManager are already null.
    messageHandlerId = loadChangedId = loadFailedId = terminatedId = 0;
}

void IWebView::LoadFile(const char* fileName, const char* bundleID) {
    if (!webView || !fileName) return;
    const std::string name = fileName;
    // A relative name resolves under the bundle's web folder, e.g. "index.html" becomes
    // BundleResourcePath(bundleID) + "/web/index.html".
    const std::string path = !name.empty() && name[0] == '/' ? name : BundleResourcePath(bundleID) + "/web/" + name;
    // Escapes the path into a file URI; for a path it cannot convert, such as a relative one, it
    // returns null and nothing loads.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return;
    LoadURL(uri);
    g_free(uri);
}

void IWebView::LoadURL(const char* url) {
    if (!webView || !url) return;
    // Cleared at once, so scripts sent before the load's STARTED event are dropped instead of
    // reaching the outgoing page.
    pageLoaded = false;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webView), url);
}

void IWebView::LoadHTML(const char* html, const char* baseURL) {
    if (!webView || !html) return;
    pageLoaded = false;
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(webView), html, baseURL);
}

void IWebView::EvaluateJavaScript(std::string_view script) {
    // Passes no cancellable and no callback, so nothing is reported back and nothing waits on the
    // page.
    if (!webView || !pageLoaded) return;
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(webView), script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

// What to do with the page's answer: called with the value, or with null and
// the error when the script failed; never for a cancelled question.
struct Question {
    std::function<void(JSCValue* value, const GError* error)> answer;
};

// Runs on the main thread when an evaluation completes; it owns data, the Question made by ask,
// and deletes it on every path, cancelled or not.
void answered(GObject* view, GAsyncResult* result, gpointer data) {
    Question* question = static_cast<Question*>(data);
    GError* error = nullptr;
    // On failure value is null and error is set; the answer then receives null together with the
    // error.
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    // A cancelled question belongs to a view or page that has gone.
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled) question->answer(value, error);
    // The answer sees value and error only during its call; both are released here, so it must
    // copy whatever it keeps.
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    delete question;
}

}  // namespace

// Created on demand, so one cancellable covers every question since the last cancel; after
// cancelQuestions a new one serves later questions.
GCancellable* IWebView::questionsCancellable() {
    if (!questions) questions = g_cancellable_new();
    return questions;
}

// Callers check for a view and a loaded page first; answered frees the Question, since GIO calls
// it exactly once, on success, failure or cancellation.
void IWebView::ask(std::string_view expression, std::function<void(JSCValue*, const GError*)> answer) {
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(webView), expression.data(),
                                        static_cast<gssize>(expression.size()), nullptr, nullptr,
                                        questionsCancellable(), answered, new Question{std::move(answer)});
}

// done moves to the heap and the callback owns it through unique_ptr, so it is freed even when
// cancellation skips the call.
void IWebView::PicturePage(std::function<void(cairo_surface_t*)> done) {
    if (!done) return;
    if (!webView || !pageLoaded) {
        done(nullptr);
        return;
    }
    using Done = std::function<void(cairo_surface_t*)>;
    // A lambda without captures converts to the plain function pointer that GAsyncReadyCallback
    // requires.
    const auto drawn = [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* error = nullptr;
        cairo_surface_t* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
        const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        // On error picture is null and done receives null; the surface is destroyed as soon as
        // done returns.
        if (!cancelled) (*done)(picture);
        if (picture) cairo_surface_destroy(picture);
    };
    // Shares the questions cancellable, so a load starting or the view closing drops the request
    // unanswered.
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(webView), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, questionsCancellable(), drawn,
                                 new Done(std::move(done)));
}

void IWebView::AskPage(std::string_view expression, std::function<void(bool)> answer) {
    if (!webView || !pageLoaded || !answer) return;
    // A failed script gives a null value and answers false, as does any falsy JavaScript value
    // such as 0 or "".
    ask(expression, [answer = std::move(answer)](JSCValue* value, const GError*) {
        answer(value && jsc_value_to_boolean(value));
    });
}

void IWebView::AskPageJson(std::string_view expression, std::function<void(bool, const std::string&)> answer) {
    if (!answer) return;
    if (!webView || !pageLoaded) {
        // Unlike AskPage, a missing page is answered at once rather than dropped without an
        // answer.
        answer(false, "no page loaded");
        return;
    }
    ask(expression, [answer = std::move(answer)](JSCValue* value, const GError* error) {
        if (value == nullptr) {
            answer(false, error ? error->message : "no value");
            return;
        }
        // Indent 0 gives compact text; e.g. the expression 1+1 answers (true, "2").
        gchar* json = jsc_value_to_json(value, 0);
        // undefined and functions have no JSON text
        answer(true, json ? json : "null");
        g_free(json);
    });
}

// Every pending evaluation and snapshot then finishes with G_IO_ERROR_CANCELLED and skips its
// answer; the object is dropped so later questions get an uncancelled one.
void IWebView::cancelQuestions() {
    if (!questions) return;
    g_cancellable_cancel(questions);
    g_object_unref(questions);
    questions = nullptr;
}

void IWebView::EnableScroll(bool enable) {
    scrollEnabled = enable;
    applyScrolling();
}

// Keeps at most one sheet: it is added when scrolling is off and none exists, and removed and
// released when scrolling is on and one exists; the other two cases already match.
void IWebView::applyScrolling() {
    if (!contentManager) return;
    if (!scrollEnabled && !noScrollSheet) {
        noScrollSheet = webkit_user_style_sheet_new(kNoScroll, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(contentManager, noScrollSheet);
    } else if (scrollEnabled && noScrollSheet) {
        webkit_user_content_manager_remove_style_sheet(contentManager, noScrollSheet);
        webkit_user_style_sheet_unref(noScrollSheet);
        noScrollSheet = nullptr;
    }
}

// A page call IPlugSendMsg({msg: "SPVFUI"}) reaches the override as the text {"msg":"SPVFUI"}; the
// text is freed right after, so the override must copy what it keeps.
void IWebView::onScriptMessage(void* /*manager*/, void* result, void* self) {
    JSCValue* value = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
    if (!value) return;
    gchar* json = jsc_value_to_json(value, 0);
    if (!json) return;  // undefined and functions have no JSON text
    static_cast<IWebView*>(self)->OnMessageFromWebView(json);
    g_free(json);
}

void IWebView::onLoadChanged(void* /*view*/, int loadEvent, void* self) {
    auto* webView = static_cast<IWebView*>(self);
    // A new load replaces the old page: questions to it are cancelled and the failure flag is
    // reset for this load.
    if (loadEvent == WEBKIT_LOAD_STARTED) {
        webView->pageLoaded = false;
        webView->cancelQuestions();
        webView->loadFailed = false;
    } else if (loadEvent == WEBKIT_LOAD_FINISHED && !webView->loadFailed) {
        webView->pageLoaded = true;
        webView->OnPageLoaded();
    }
}

void IWebView::onWebProcessTerminated(void* view, int reason, void* self) {
    auto* webView = static_cast<IWebView*>(self);
    // A page that had loaded comes back as it loads first; one whose process
    // ends while it loads is left, so that a page that cannot load is not
    // loaded over and over.
    const bool again = webView->pageLoaded;
    webView->pageLoaded = false;
    // Any reason other than the two named is logged as "it was ended".
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "it crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it used too much memory"
                                                                           : "it was ended";
    std::fprintf(stderr, "The page's process ended (%s)%s\n", why, again ? "; loading the page again" : "");
    // The reload emits load-changed again, so OnPageLoaded runs anew once the page is back.
    if (again) webkit_web_view_reload(WEBKIT_WEB_VIEW(view));
}

int IWebView::onLoadFailed(void* /*view*/, int /*loadEvent*/, const char* /*uri*/, void* /*error*/, void* self) {
    // The finish that follows a failure is not a loaded page.
    static_cast<IWebView*>(self)->loadFailed = true;
    // FALSE lets other handlers and WebKit's default error handling run as well.
    return FALSE;
}

}  // namespace iplug
