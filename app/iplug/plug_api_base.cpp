/*
 * Implements the main-thread plug-in base. It owns a parameter array whose size comes from the
 * config. It routes editor edits through SetParameterValue to the parameter, the host notice and
 * the change hook. It also runs the idle timer, whose ticks drain the audio thread's echo queues
 * before the plug-in's own idle hook.
 */
#include "app/iplug/plug_api_base.h"

#include <algorithm>

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& newConfig, EAPI newApi)
    : config(newConfig), api(newApi), nParams(std::max(0, newConfig.nParams)), params(new IParam[nParams]) {
    SetEditorSize(config.plugWidth, config.plugHeight);
}

// The timer goes first, so that no tick can reach a half-destroyed plug-in.
IPlugAPIBase::~IPlugAPIBase() { idleTimer.reset(); }

void IPlugAPIBase::SetHost(const char* name, int version) {
    hostName = name ? name : "";
    hostVersion = version;
}

IParam* IPlugAPIBase::GetParam(int paramIdx) {
    // Indices outside 0..nParams - 1 give null, so the editor can pass any index.
    return paramIdx >= 0 && paramIdx < nParams ? &params[paramIdx] : nullptr;
}

const IParam* IPlugAPIBase::GetParam(int paramIdx) const {
    return paramIdx >= 0 && paramIdx < nParams ? &params[paramIdx] : nullptr;
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalized) {
    IParam* param = GetParam(paramIdx);
    if (!param) return;
    param->SetNormalized(normalized);
    // The host is told the requested position, not the snapped one.
    InformHostOfParamChange(paramIdx, normalized);
    // Always tagged kUI with no sample offset, whoever called.
    OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::OnParamReset(EParamSource source) {
    for (int i = 0; i < nParams; ++i) OnParamChange(i, source, -1);
}

void IPlugAPIBase::CreateTimer() {
    // Calling this again replaces the earlier timer.
    idleTimer = std::make_unique<Timer>([this] { OnTimer(); }, kIdleTimerMs);
}

void IPlugAPIBase::OnTimer() {
    IMidiMsg msg;
    while (midiFromProcessor.Pop(msg)) SendMidiMsgToPage(msg);
    SysExEntry sysEx;
    // Drained only so the queue keeps room; the entries are dropped.
    while (sysExFromProcessor.Pop(sysEx)) {
    }
    OnIdleTick();
}

}  // namespace iplug
