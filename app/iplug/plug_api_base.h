#pragma once

#include <memory>
#include <string>

#include "app/iplug/byte_chunk.h"
#include "app/iplug/config.h"
#include "app/iplug/iplug_constants.h"
#include "app/iplug/midi_msg.h"
#include "app/iplug/param.h"
#include "app/iplug/queue.h"
#include "app/iplug/timer.h"
#include "app/iplug/web_view_editor_delegate.h"

namespace iplug {

inline constexpr int kMidiQueueSize = 32;
inline constexpr int kSysExQueueSize = 4;
inline constexpr uint32_t kIdleTimerMs = 20;

// The plug-in as the framework's main-thread side knows it: its configuration,
// its parameters, the queues between the page and the audio thread, the idle
// timer and the editor.
class IPlugAPIBase : public WebViewEditorDelegate {
public:
    IPlugAPIBase(const Config& config, EAPI api);
    ~IPlugAPIBase() override;

    EAPI GetAPI() const { return api; }
    const Config& GetConfig() const { return config; }
    const char* GetBundleID() const { return config.bundleID.c_str(); }
    int GetPluginVersion() const { return config.vendorVersion; }
    // Who hosts the plug-in, as the host tells it.
    void SetHost(const char* name, int version);
    const std::string& GetHostName() const { return hostName; }
    int GetHostVersion() const { return hostVersion; }

    int NParams() const override { return nParams; }
    IParam* GetParam(int paramIdx) override;
    const IParam* GetParam(int paramIdx) const override;

    // A parameter edit from a normalised position: through the shape, snapped,
    // clamped and stored; the host is told and the change hook called.
    void SetParameterValue(int paramIdx, double normalized);
    void SendParameterValueFromUI(int paramIdx, double normalized) override { SetParameterValue(paramIdx, normalized); }
    // The standalone application has no plug-in host to tell about gestures.
    void BeginInformHostOfParamChangeFromUI(int /*paramIdx*/) override {}
    void EndInformHostOfParamChangeFromUI(int /*paramIdx*/) override {}
    void InformHostOfParamChange(int /*paramIdx*/, double /*normalized*/) {}
    void SendMidiMsgFromUI(const IMidiMsg& msg) override { midiFromEditor.Push(msg); }

    // A parameter changed (main thread), with the sample offset within the
    // block or -1.
    virtual void OnParamChange(int /*paramIdx*/, EParamSource /*source*/, int /*sampleOffset*/) {}
    // Every parameter's change hook for one source.
    void OnParamReset(EParamSource source);

    // The plug-in's state as one chunk; false when it has none to give.
    virtual bool SerializeState(IByteChunk& /*chunk*/) const { return false; }
    // Restores from chunk at start and returns the position after what was
    // read; start itself when nothing was.
    virtual int UnserializeState(const IByteChunk& /*chunk*/, int start) { return start; }

    // True when the plug-in shows its own box; otherwise the host shows one.
    virtual bool OnAboutRequested() { return false; }
    virtual bool OnHelpRequested() { return false; }
    // Every 20 ms on the main thread, after the queues towards the page were drained.
    virtual void OnIdleTick() {}

    // Starts the 20 ms idle timer on the main run loop.
    void CreateTimer();
    // One tick of the idle timer: the MIDI echoes go to the page, the
    // system-exclusive echoes are discarded, then OnIdleTick.
    void OnTimer();

    // Page MIDI on its way to the audio thread.
    IPlugQueue<IMidiMsg> midiFromEditor{kMidiQueueSize};
    // MIDI input echoed by the audio thread towards the page.
    IPlugQueue<IMidiMsg> midiFromProcessor{kMidiQueueSize};
    IPlugQueue<SysExEntry> sysExFromProcessor{kSysExQueueSize};

private:
    Config config;
    EAPI api;
    int nParams;
    std::unique_ptr<IParam[]> params;
    std::unique_ptr<Timer> idleTimer;
    std::string hostName;
    int hostVersion = 0;
};

}  // namespace iplug
