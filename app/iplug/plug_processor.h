#pragma once

#include <string>
#include <vector>

#include "app/iplug/config.h"
#include "app/iplug/iplug_constants.h"
#include "app/iplug/midi_msg.h"

namespace iplug {

// The host's transport as the processor knows it.
struct ITimeInfo {
    double tempo = 120.0;
    double ppqPos = -1.0;  // quarter-note position of the block start
    bool transportIsRunning = false;
};

// The plug-in as the audio thread knows it: channels, rate, block size,
// transport, and the processing hooks.
class IPlugProcessor {
public:
    explicit IPlugProcessor(const Config& config);
    virtual ~IPlugProcessor() = default;
    IPlugProcessor(const IPlugProcessor&) = delete;
    IPlugProcessor& operator=(const IPlugProcessor&) = delete;

    // Renders one block; inputs is null when the plug-in has no inputs.
    virtual void ProcessBlock(double** inputs, double** outputs, int frames);
    virtual void ProcessMidiMsg(const IMidiMsg& /*msg*/) {}
    virtual void ProcessSysEx(const SysExEntry& /*sysEx*/) {}
    // Main thread, with no block in flight: rate or block size changed.
    virtual void OnReset() {}
    virtual void OnActivate(bool /*active*/) {}
    // Sends MIDI from the audio thread; false when it cannot go anywhere.
    virtual bool SendMidiMsg(const IMidiMsg& /*msg*/) { return false; }
    virtual bool SendSysEx(const SysExEntry& /*sysEx*/) { return false; }

    double GetSampleRate() const { return sampleRate; }
    int GetBlockSize() const { return blockSize; }
    void SetSampleRate(double rate) { sampleRate = rate; }
    void SetBlockSize(int frames) { blockSize = frames; }
    int NInChannels() const { return static_cast<int>(inputConnected.size()); }
    int NOutChannels() const { return static_cast<int>(outputConnected.size()); }
    bool IsInstrument() const { return type == kInstrument; }
    bool DoesMIDIIn() const { return doesMidiIn; }
    bool DoesMIDIOut() const { return doesMidiOut; }
    int GetLatency() const { return latency; }
    const ITimeInfo& GetTimeInfo() const { return timeInfo; }

    // Marks `count` channels from `first` of one direction connected or not.
    void SetChannelConnections(ERoute direction, int first, int count, bool connected);
    bool IsChannelConnected(ERoute direction, int channel) const;

private:
    std::vector<bool> inputConnected;
    std::vector<bool> outputConnected;
    double sampleRate = 48000.0;
    int blockSize = 0;
    int latency = 0;
    EIPlugPluginType type;
    bool doesMidiIn;
    bool doesMidiOut;
    ITimeInfo timeInfo;
};

// The channel counts of a layout text "inputs-outputs", such as "0-2"; a part
// that is missing or not a number counts as 0.
void ParseChannelIO(const std::string& text, int& inputs, int& outputs);

}  // namespace iplug
