#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/iplug/byte_chunk.h"
#include "app/iplug/config.h"
#include "app/iplug/instance_info.h"
#include "app/iplug/midi_msg.h"
#include "app/iplug/plug_app.h"
#include "engine/core/param_catalogue.h"
#include "instance/instance.h"
#include "instance/midi.h"

// The plug-in: the one object through which the framework reaches the engine
// instance. It sets up the framework's parameters from the catalogue, feeds the
// instance audio blocks and MIDI, hands it the page's messages and is its host.
class Corvalune : public iplug::IPlugAPP, private corvalune::Instance::Host {
public:
    explicit Corvalune(const iplug::InstanceInfo& info);
    ~Corvalune() override;

    void OnEditorOpened() override;
    void OnEditorClosed() override;
    void OnMessageFromWebView(const char* text) override;
    bool SerializeState(iplug::IByteChunk& chunk) const override;
    int UnserializeState(const iplug::IByteChunk& chunk, int start) override;
    bool OnAboutRequested() override;
    void OnIdleTick() override;
    void ProcessBlock(double** inputs, double** outputs, int frames) override;
    void ProcessMidiMsg(const iplug::IMidiMsg& msg) override;
    void OnReset() override;

    // The framework's configuration of this plug-in.
    static iplug::Config MakeConfig();
    // The framework's name of catalogue parameter info: the section as a label
    // before the name, unless the name already begins with it.
    static std::string DisplayName(const corvalune::ParamInfo& info);

    // Room for the MIDI events of one block, in and out.
    static constexpr int kMidiEventCapacity = 512;

    // Members in their declared order: construction follows it.
    corvalune::Instance instance;
    std::vector<float> scratchLeft;
    std::vector<float> scratchRight;
    corvalune::Midi midiInEvents[kMidiEventCapacity] = {};
    corvalune::Midi midiOutEvents[kMidiEventCapacity] = {};
    int32_t midiInCount = 0;

private:
    void runInPage(const std::string& script) override;
    double paramValue(int32_t index) override;
    double paramNormalized(int32_t index) override;
    void setParamValue(int32_t index, double value) override;
    void gestureBegin(int32_t index) override;
    void gestureEnd(int32_t index) override;
    void restoreValues(const std::vector<double>& values) override;
    void midiFromPage(const corvalune::Midi& midi) override;
    void resizeEditor(int32_t width, int32_t height) override;
    bool isStandalone() override;
    double sampleRate() override;
    std::string resourcesFolder() override;
    std::string dataFolder() override;

    void setUpParameters();
    // Tells the page when the audio stream stops or runs again.
    void reportAudioStatus();

    // What the page was last told of the audio stream; a page that loads
    // assumes it runs.
    bool pageKnowsAudioRunning = true;
};
