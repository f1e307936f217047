#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/iplug/editor_delegate.h"
#include "app/iplug/midi_msg.h"
#include "app/iplug/web_view.h"

namespace iplug {

// The editor as a web page. It speaks the framework's page protocol: from the
// page "SPVFUI" (parameter edit), "BPCFUI" and "EPCFUI" (edit gestures),
// "SAMFUI" (tagged data), "SMMFUI" (MIDI) and "SKPFUI" (keys); to the page the
// parameter list after every load ("SAMFD") and the MIDI input ("SMMFD").
class WebViewEditorDelegate : public IEditorDelegate, public IWebView {
public:
    WebViewEditorDelegate() = default;

    // Creates the web view inside the parent; the editor-initialisation
    // function then loads the page. Returns the view.
    void* OpenWindow(void* pParent) override;
    // Closes the web view only: the editor-closed hook is not called here.
    void CloseWindow() override;
    // The editor and its web view take width x height, then the host sizes its
    // window around them.
    void Resize(int width, int height);

    // Runs each time a web view has been created.
    void SetEditorInitFunc(std::function<void()> init) { editorInitFunc = std::move(init); }

    void OnWebViewCreated() override;
    // Sends the parameter list, then calls the editor-opened hook.
    void OnPageLoaded() override;
    // The page protocol's handler. Malformed messages are ignored.
    void OnMessageFromWebView(const char* json) override;

    // "SAMFD(msgTag, base64 length + 1, 'base64')"; without data "SAMFD(msgTag, 0, '')".
    void SendArbitraryMsgToPage(int msgTag, int dataSize, const void* data);
    // The compact JSON text of value, as tag -1.
    void SendJsonToPage(const nlohmann::json& value);
    // "SMMFD(status, data1, data2)".
    void SendMidiMsgToPage(const IMidiMsg& msg);

    // The parameter list: {"id":"params","params":[each parameter's JSON]}.
    nlohmann::json ParameterList() const;

private:
    std::function<void()> editorInitFunc;
};

}  // namespace iplug
