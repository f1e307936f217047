#include "tools/preset_render/factory_preset_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/content/factory_presets.h"
#include "engine/core/param_catalogue.h"
#include "engine/sources/sample.h"
#include "engine/content/slicer_patterns.h"
#include "instance/instance.h"
#include "instance/midi.h"

namespace corvalune {

namespace {

constexpr int kBlock = 256;
// How long the record runs before the first note: many times the effects'
// 30 ms glides.
constexpr double kSettleSeconds = 0.25;

// A parameter's page position as the page computes it before sending it: the
// legal value first, then the normalised mapping.
double pagePosition(const ParamInfo& info, float plain) {
    return normalisedFromPlain(info, legalValue(info, plain));
}

}  // namespace

// The framework's side of the instance, reduced to what a load and a render
// need: it keeps the plain values the page set, as the plug-in's parameters
// do, and names the resources folder. Nothing else is asked of it here.
struct FactoryPresetPlayer::PlayerHost : Instance::Host {
    explicit PlayerHost(std::string resources, double rate) : resources(std::move(resources)), rate(rate) {
        for (int i = 0; i < kParamCount; ++i) values[i] = paramTable[i].def;
    }
    void runInPage(const std::string&) override {}
    double paramValue(int32_t index) override { return values[index]; }
    double paramNormalized(int32_t index) override { return normalisedFromPlain(paramTable[index], values[index]); }
    void setParamValue(int32_t index, double value) override { values[index] = value; }
    void gestureBegin(int32_t) override {}
    void gestureEnd(int32_t) override {}
    void restoreValues(const std::vector<double>& v) override {
        for (size_t i = 0; i < v.size() && i < values.size(); ++i) values[i] = v[i];
    }
    void midiFromPage(const Midi&) override {}
    void resizeEditor(int32_t, int32_t) override {}
    bool isStandalone() override { return true; }
    double sampleRate() override { return rate; }
    std::string resourcesFolder() override { return resources; }
    std::string dataFolder() override { return "/nonexistent/corvalune-preset-render-data"; }

    std::array<double, kParamCount> values;
    std::string resources;
    double rate;
};

FactoryPresetPlayer::FactoryPresetPlayer(std::string resourcesFolder, double sampleRate) : rate(sampleRate) {
    host = std::make_unique<PlayerHost>(std::move(resourcesFolder), sampleRate);
}

FactoryPresetPlayer::~FactoryPresetPlayer() = default;

bool FactoryPresetPlayer::load(int index, std::string& error) {
    loaded = index;
    used = false;
    return apply(error);
}

bool FactoryPresetPlayer::apply(std::string& error) {
    // Start from the state the page starts from: a new instance at its defaults.
    instance.reset();
    host = std::make_unique<PlayerHost>(host->resources, rate);
    instance = std::make_unique<Instance>(*host);
    if (loaded < 0 || loaded >= kFactoryPresetCount) {
        error = "no such factory preset";
        return false;
    }
    const FactoryPreset& preset = factoryPresets[loaded];

    // What the page loads: every parameter at its default unless the record
    // says otherwise, and the pattern's levels as the slicer steps.
    std::array<float, kParamCount> wanted;
    for (int i = 0; i < kParamCount; ++i) wanted[i] = paramTable[i].def;
    for (int k = 0; k < preset.count; ++k) wanted[preset.values[k].param] = preset.values[k].value;
    if (preset.slicerPattern >= 0 && preset.slicerPattern < kSlicerPatternCount)
        for (int j = 0; j < 16; ++j) wanted[param("slicerStep1") + j] = slicerPatterns[preset.slicerPattern].steps[j];

    // The page sends only the positions that differ from what it holds, each as
    // a "setParam" call with the normalised position.
    for (int i = 0; i < kParamCount; ++i) {
        const ParamInfo& info = paramTable[i];
        const double x = pagePosition(info, wanted[i]);
        if (std::fabs(x - pagePosition(info, info.def)) <= 1e-6) continue;
        char args[160];
        std::snprintf(args, sizeof args, "[\"%s\",%.17g]", info.id, x);
        instance->call(0, "setParam", args);
    }
    // The plug-in hands the engine every value before it prepares it.
    pushValues();
    instance->prepare(rate, kBlock);

    if (!preset.samplePath) return true;
    return instance->setOscSample(preset.sampleSource, preset.samplePath, error);
}

void FactoryPresetPlayer::pushValues() {
    for (int i = 0; i < kParamCount; ++i) instance->synth.setParam(i, static_cast<float>(host->values[i]));
}

void FactoryPresetPlayer::render(const std::vector<Note>& notes, double seconds, Transport transport,
                                 std::vector<float>& left, std::vector<float>& right, int modWheel) {
    // Each render starts from the record freshly applied.
    std::string ignored;
    if (!instance || used) apply(ignored);
    used = true;

    // Ordered by time, and by the order the notes were given within a frame.
    // (No std::stable_sort: libstdc++ 12's temporary buffer trips clang's
    // AddressSanitizer with a false new/delete mismatch.)
    struct Event {
        int64_t frame;
        size_t order;
        Midi midi;
    };
    std::vector<Event> events;
    if (modWheel > 0) {
        constexpr uint8_t kControlChange = 0xB0, kModWheel = 1;
        events.push_back({0, 0, Midi{0, kControlChange, kModWheel, static_cast<uint8_t>(std::min(modWheel, 127))}});
    }
    for (const Note& n : notes) {
        const auto key = static_cast<uint8_t>(std::clamp(n.key, 0, 127));
        const auto velocity = static_cast<uint8_t>(std::clamp(n.velocity, 1, 127));
        events.push_back({std::llround(n.start * rate), events.size(), Midi{0, 0x90, key, velocity}});
        events.push_back({std::llround((n.start + n.length) * rate), events.size(), Midi{0, 0x80, key, 0}});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });

    // A player's first key comes while the engine already runs with the
    // record: its sources set up by a control tick and its effects' 30 ms
    // glides from the values of prepare (tape drive, hiss gates) settled. A
    // note at the very first frame heard neither, and the bank was once
    // levelled on that: some drums went 3 dB over full scale as played.
    {
        std::array<float, kBlock> l{}, r{};
        Midi out[64];
        const auto settle = static_cast<int>(std::ceil(kSettleSeconds * rate / kBlock));
        for (int b = 0; b < settle; ++b) {
            pushValues();
            instance->process(l.data(), r.data(), kBlock, nullptr, 0, transport.tempo, 0.0, transport.playing, out, 64);
        }
    }

    const auto total = static_cast<int64_t>(std::llround(seconds * rate));
    left.assign(static_cast<size_t>(total), 0.0f);
    right.assign(static_cast<size_t>(total), 0.0f);
    size_t next = 0;
    Midi in[64];
    Midi out[64];
    for (int64_t pos = 0; pos < total; pos += kBlock) {
        const int frames = static_cast<int>(std::min<int64_t>(kBlock, total - pos));
        int count = 0;
        while (next < events.size() && events[next].frame < pos + frames && count < 64) {
            in[count] = events[next].midi;
            in[count].offset = static_cast<int32_t>(std::max<int64_t>(0, events[next].frame - pos));
            ++count;
            ++next;
        }
        pushValues();
        const double beats = transport.tempo > 0 ? static_cast<double>(pos) / rate * transport.tempo / 60.0 : 0.0;
        instance->process(left.data() + pos, right.data() + pos, frames, in, count, transport.tempo, beats,
                          transport.playing, out, 64);
    }
}

int FactoryPresetPlayer::sampleRoot() const {
    if (!instance || loaded < 0 || loaded >= kFactoryPresetCount || !factoryPresets[loaded].samplePath) return -1;
    const auto& sample = instance->userSamples[factoryPresets[loaded].sampleSource];
    if (!sample || !(sample->rootHz > 0)) return -1;
    return static_cast<int>(std::lround(69.0 + 12.0 * std::log2(sample->rootHz / 440.0)));
}

}  // namespace corvalune
