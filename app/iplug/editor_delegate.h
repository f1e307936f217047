#pragma once

#include "app/iplug/iplug_constants.h"
#include "app/iplug/key_press.h"
#include "app/iplug/midi_msg.h"

namespace iplug {

class IParam;

// The plug-in as its editor sees it: the editor's size and hooks, and the
// operations by which the editor reaches the parameters and the audio thread.
// Main thread only.
class IEditorDelegate {
public:
    IEditorDelegate() = default;
    virtual ~IEditorDelegate() = default;
    IEditorDelegate(const IEditorDelegate&) = delete;
    IEditorDelegate& operator=(const IEditorDelegate&) = delete;

    // Opens the editor into the parent view and returns the editor's own view.
    virtual void* OpenWindow(void* pParent) = 0;
    // The base close path: the editor is gone, and the plug-in is told.
    virtual void CloseWindow() { OnEditorClosed(); }

    // The editor was opened or closed.
    virtual void OnEditorOpened() {}
    virtual void OnEditorClosed() {}
    // The key hooks: true when the plug-in handled the key.
    virtual bool OnKeyDown(const IKeyPress& /*key*/) { return false; }
    virtual bool OnKeyUp(const IKeyPress& /*key*/) { return false; }
    // Arbitrary tagged data from the editor: true when handled.
    virtual bool OnMessage(int /*msgTag*/, int /*ctrlTag*/, int /*dataSize*/, const void* /*data*/) { return false; }
    // A parameter changed; the editor may want to show it.
    virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/) {}

    // The host window's client area changed: the editor takes its size.
    virtual void OnParentWindowResize(int width, int height) { SetEditorSize(width, height); }
    // Asks the host to size its window around an editor of that size; false
    // when nothing changed.
    virtual bool EditorResize(int /*width*/, int /*height*/) { return false; }

    int GetEditorWidth() const { return editorWidth; }
    int GetEditorHeight() const { return editorHeight; }
    void SetEditorSize(int width, int height) {
        editorWidth = width;
        editorHeight = height;
    }

    // Reached by the editor; implemented by the plug-in base.
    virtual int NParams() const = 0;
    // Null outside 0 .. NParams() - 1.
    virtual IParam* GetParam(int paramIdx) = 0;
    virtual const IParam* GetParam(int paramIdx) const = 0;
    // A user edit from a normalised position.
    virtual void SendParameterValueFromUI(int paramIdx, double normalized) = 0;
    virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
    virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
    // Queues a message for the audio thread; dropped when the queue is full.
    virtual void SendMidiMsgFromUI(const IMidiMsg& msg) = 0;

private:
    int editorWidth = 0;
    int editorHeight = 0;
};

}  // namespace iplug
