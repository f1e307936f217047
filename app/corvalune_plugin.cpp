/*
 * Adapts the engine instance to the plug-in framework. Construction builds the framework
 * configuration, binds the instance to this object as its host and defines every parameter from
 * the catalogue. On the audio thread, incoming MIDI collects in a fixed array until the next
 * ProcessBlock. ProcessBlock hands the instance those events and all parameter values, then clears
 * the array. The instance renders into scratch buffers sized at reset, which are copied to the
 * outputs, and its MIDI output is sent on. The private host overrides let the instance reach
 * parameters, the page, the window and folders.
 */
#include "app/corvalune_plugin.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "app/iplug/folders.h"
#include "instance/json_text.h"
#include "app/iplug/make_plug.h"
#include "app/iplug/param.h"

using corvalune::kParamCount;
using corvalune::ParamInfo;
using corvalune::paramTable;

namespace {

// The choices text split at every "|"; an empty text has no item.
std::vector<std::string> choiceItems(const char* choices) {
    // A trailing or doubled bar gives empty items: "a|b|" yields {"a","b",""}. Null choices count
    // as empty text.
    std::vector<std::string> items;
    const std::string_view text = choices ? choices : "";
    if (text.empty()) return items;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        // With no bar left, the rest of the text up to its end is the last item.
        items.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return items;
}

// The framework keeps 31 bytes of a name. The few display names that are one
// byte longer lose the space after their label instead of their last letter.
std::string fittedName(std::string name) {
    // Only the first space is removed, so a name one byte over fits exactly (32 bytes become 31).
    // A longer name, or one without a space, is passed on still too long.
    if (name.size() > static_cast<size_t>(iplug::kMaxParamTextLength)) {
        if (const size_t space = name.find(' '); space != std::string::npos) name.erase(space, 1);
    }
    return name;
}

}  // namespace

iplug::Config Corvalune::MakeConfig() {
    iplug::Config config;
    // The parameter count is the catalogue's, so GetParam(i) exists for every catalogue index that
    // setUpParameters walks.
    config.nParams = kParamCount;
    config.nPresets = 0;
    config.channelIOStr = "0-2";
    config.pluginName = "Corvalune";
    config.productName = "Corvalune";
    config.mfrName = "Halvorn";
    config.vendorVersion = 0x00010200;
    config.uniqueID = 0x436F7276;  // 'Corv'
    config.mfrID = 0x486C766E;     // 'Hlvn'
    config.latency = 0;
    config.plugDoesMidiIn = true;
    config.plugDoesMidiOut = true;
    config.plugDoesMPE = false;
    config.plugDoesChunks = true;
    config.plugType = iplug::kInstrument;
    config.plugHasUI = true;
    config.plugWidth = 1540;
    config.plugHeight = 968;
    // The minimum and maximum sizes are the default divided and multiplied by three: 1540/3 and
    // 968/3 truncate to 513 and 322, and 1540*3 = 4620, 968*3 = 2904.
    config.plugMinWidth = 513;
    config.plugMinHeight = 322;
    config.plugMaxWidth = 4620;
    config.plugMaxHeight = 2904;
    config.plugHostResize = true;
    config.bundleID = "com.halvorn.corvalune";
    config.appGroupID = "group.com.halvorn.corvalune";
    return config;
}

// Example: section "filter" with name "Cutoff" gives "Filter Cutoff". Name "Filter Env" stays as
// is, because the prefix test ignores case. An empty section matches every name, so label[0] is
// only read on a non-empty section.
std::string Corvalune::DisplayName(const ParamInfo& info) {
    const std::string_view name = info.name;
    const std::string_view section = info.section;
    if (section == "mod") return std::string(name);
    const bool named = name.size() >= section.size() &&
                       std::equal(section.begin(), section.end(), name.begin(), [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       });
    if (named) return std::string(name);
    std::string label(section);
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return label + " " + std::string(name);
}

// The base is built first from MakeConfig, so the parameters exist when setUpParameters runs. The
// editor init function is stored to load the bundled page with scrolling off when the editor is
// set up.
Corvalune::Corvalune(const iplug::InstanceInfo& info)
    : iplug::IPlugAPP(info, MakeConfig()), instance(static_cast<corvalune::Instance::Host&>(*this)) {
    setUpParameters();
    SetEditorInitFunc([this] {
        LoadFile("index.html", GetBundleID());
        EnableScroll(false);
    });
}

Corvalune::~Corvalune() = default;

void Corvalune::setUpParameters() {
    for (int i = 0; i < kParamCount; ++i) {
        const ParamInfo& info = paramTable[i];
        iplug::IParam* param = GetParam(i);
        const std::string name = fittedName(DisplayName(info));
        if (info.kind == corvalune::kKindChoice) {
            const std::vector<std::string> items = choiceItems(info.choices);
            // Choice parameters get one enum value per item, each labelled with its item text.
            param->InitEnum(name.c_str(), static_cast<int>(info.def), static_cast<int>(items.size()));
            for (size_t k = 0; k < items.size(); ++k) param->SetDisplayText(static_cast<double>(k), items[k].c_str());
        } else if (info.kind == corvalune::kKindToggle) {
            param->InitBool(name.c_str(), info.def > 0.5f, "", iplug::IParam::kFlagsNone, "", "off", "on");
        } else {
            const bool stepped = info.step > 0.0f;
            // The range is taken in single precision, as the catalogue holds it.
            const double step = stepped ? info.step : static_cast<double>(info.max - info.min) / 10000.0;
            param->InitDouble(name.c_str(), info.def, info.min, info.max, step, info.unit,
                              stepped ? iplug::IParam::kFlagStepped : iplug::IParam::kFlagsNone, "",
                              iplug::IParam::Shape::PowCurve(info.skew), iplug::IParam::kUnitCustom);
        }
    }
}

// A page that has just loaded assumes the stream runs, so the known status resets to running. The
// next idle tick then reports only if audio is stopped.
void Corvalune::OnEditorOpened() {
    instance.pageLive = true;
    pageKnowsAudioRunning = true;
}

void Corvalune::OnEditorClosed() { instance.pageLive = false; }

void Corvalune::OnMessageFromWebView(const char* text) {
    if (!text) return;
    // Text the instance's message call does not accept falls through to the framework's default
    // handler.
    if (!instance.message(text)) iplug::WebViewEditorDelegate::OnMessageFromWebView(text);
}

bool Corvalune::SerializeState(iplug::IByteChunk& chunk) const {
    const std::vector<uint8_t> bytes = instance.saveState();
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

int Corvalune::UnserializeState(const iplug::IByteChunk& chunk, int start) {
    // A start outside the chunk consumes nothing and returns start unchanged. Otherwise the
    // instance sees every byte from start to the end, and the new position advances by what it
    // reports consumed.
    if (start < 0 || start >= chunk.Size()) return start;
    const size_t consumed =
        instance.loadState(chunk.GetData() + start, static_cast<size_t>(chunk.Size() - start));
    return start + static_cast<int>(consumed);
}

bool Corvalune::OnAboutRequested() { return instance.aboutBox(); }

void Corvalune::OnIdleTick() {
    instance.idle();
    reportAudioStatus();
}

void Corvalune::reportAudioStatus() {
    // With no host link or no live page, nothing is sent and nothing recorded, so the check is
    // repeated once the page is back.
    if (!appHost || !instance.pageLive) return;
    const std::string reason = appHost->AudioStopReason();
    const bool running = reason.empty();
    // The page hears only changes. A non-empty reason sends running false with that text, and the
    // next empty reason sends running true with an empty message.
    if (running == pageKnowsAudioRunning) return;
    pageKnowsAudioRunning = running;
    instance.event("audioStatus", corvalune::dumpJson({{"running", running}, {"message", reason}}));
}

void Corvalune::OnReset() {
    // Values are pushed before prepare so the engine prepares with the current settings. Scratch
    // buffers hold at least 64 frames even for smaller or non-positive block sizes, and pending
    // MIDI is dropped.
    for (int i = 0; i < kParamCount; ++i) instance.synth.setParam(i, static_cast<float>(GetParam(i)->Value()));
    instance.prepare(GetSampleRate(), GetBlockSize());
    const size_t n = static_cast<size_t>(std::max(64, GetBlockSize()));
    scratchLeft.assign(n, 0.0f);
    scratchRight.assign(n, 0.0f);
    midiInCount = 0;
}

void Corvalune::ProcessMidiMsg(const iplug::IMidiMsg& msg) {
    // Events beyond 512 in one block are dropped.
    if (midiInCount >= kMidiEventCapacity) return;
    midiInEvents[midiInCount++] = corvalune::Midi{msg.offset, msg.status, msg.data1, msg.data2};
}

void Corvalune::ProcessBlock(double** /*inputs*/, double** outputs, int frames) {
    // A negative frame count becomes zero, so nothing is rendered or copied.
    frames = std::max(0, frames);
    // Every block hands the engine every value: there is no change queue.
    for (int i = 0; i < kParamCount; ++i) instance.synth.setParam(i, static_cast<float>(GetParam(i)->Value()));

    // Only when a host breaks its promise of the block size set at the reset.
    if (scratchLeft.size() < static_cast<size_t>(frames)) {
        scratchLeft.resize(frames);
        scratchRight.resize(frames);
    }

    const bool standalone = GetAPI() == iplug::kAPIAPP;
    const iplug::ITimeInfo& time = GetTimeInfo();
    // The standalone app always passes tempo 0 and a stopped transport, whatever the time info
    // says; ppqPos is passed as it is.
    const double tempo = standalone ? 0.0 : time.tempo;
    const bool playing = standalone ? false : time.transportIsRunning;

    const int32_t count = instance.process(scratchLeft.data(), scratchRight.data(), frames, midiInEvents, midiInCount,
                                           tempo, time.ppqPos, playing, midiOutEvents, kMidiEventCapacity);
    // Clearing after processing hands each queued event to the instance once.
    midiInCount = 0;

    // Only frames samples are copied, and each null output channel is skipped.
    if (outputs) {
        if (outputs[0]) std::copy(scratchLeft.begin(), scratchLeft.begin() + frames, outputs[0]);
        if (outputs[1]) std::copy(scratchRight.begin(), scratchRight.begin() + frames, outputs[1]);
    }

    for (int32_t j = 0; j < count; ++j) {
        const corvalune::Midi& event = midiOutEvents[j];
        // Each outgoing event keeps the block offset the instance gave it.
        SendMidiMsg(iplug::IMidiMsg{event.offset, event.status, event.data1, event.data2});
    }
}

void Corvalune::runInPage(const std::string& script) { EvaluateJavaScript(script); }

double Corvalune::paramValue(int32_t index) {
    const iplug::IParam* param = GetParam(index);
    // An index with no parameter reads as 0.
    return param ? param->Value() : 0.0;
}

double Corvalune::paramNormalized(int32_t index) {
    const iplug::IParam* param = GetParam(index);
    return param ? param->GetNormalized() : 0.0;
}

void Corvalune::setParamValue(int32_t index, double value) {
    // The value is in plain units and is converted to normalized form. An index with no parameter
    // is ignored.
    if (const iplug::IParam* param = GetParam(index)) SetParameterValue(index, param->ToNormalized(value));
}

void Corvalune::gestureBegin(int32_t index) { BeginInformHostOfParamChangeFromUI(index); }

void Corvalune::gestureEnd(int32_t index) { EndInformHostOfParamChangeFromUI(index); }

void Corvalune::restoreValues(const std::vector<double>& values) {
    // Values beyond the parameter count are ignored, and parameters without a value keep theirs.
    // Afterwards every parameter is announced as a preset recall to both change handlers, since
    // Set alone notifies nobody.
    const int n = std::min(NParams(), static_cast<int>(values.size()));
    for (int i = 0; i < n; ++i) GetParam(i)->Set(values[i]);
    for (int i = 0; i < NParams(); ++i) {
        OnParamChange(i, iplug::kPresetRecall, -1);
        OnParamChangeUI(i, iplug::kPresetRecall);
    }
}

void Corvalune::midiFromPage(const corvalune::Midi& midi) {
    // Page MIDI always goes out at offset 0.
    SendMidiMsgFromUI(iplug::IMidiMsg{0, midi.status, midi.data1, midi.data2});
}

void Corvalune::resizeEditor(int32_t width, int32_t height) { Resize(width, height); }

bool Corvalune::isStandalone() { return GetAPI() == iplug::kAPIAPP; }

double Corvalune::sampleRate() { return GetSampleRate(); }

std::string Corvalune::resourcesFolder() { return iplug::BundleResourcePath(GetBundleID()); }

std::string Corvalune::dataFolder() { return iplug::AppSupportPath() + "/Halvorn/Corvalune"; }

namespace iplug {

IPlugAPP* MakePlug(const InstanceInfo& info) {
    // Made on first use and kept until the process ends.
    static std::mutex makeLock;
    // The lock serialises construction when several threads make plug-ins at once. Each call
    // returns a new object.
    const std::lock_guard<std::mutex> guard(makeLock);
    return new Corvalune(info);
}

}  // namespace iplug
