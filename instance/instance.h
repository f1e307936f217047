#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/synth.h"
#include "instance/midi.h"

namespace corvalune {

struct SpectrumAnalyser;

inline constexpr int kScopeRingSize = 8192;
inline constexpr int kSpectrumRingSize = 16384;
inline constexpr int kScopeHistorySize = 512;
inline constexpr int kPlayheadCapacity = 8;

// The portable object that owns the engine and stands between it, the control
// page and the platform. It reaches the outside only through Host; it names no
// framework, window layer or device library, so it can be driven by a test
// host as well as by the plug-in.
class Instance {
public:
    // What the instance needs from whoever hosts it. Every call comes from the
    // main thread; none comes from process().
    class Host {
    public:
        virtual ~Host() = default;
        // Evaluates one line of script in the page; no result is awaited.
        virtual void runInPage(const std::string& script) = 0;
        virtual double paramValue(int32_t index) = 0;
        virtual double paramNormalized(int32_t index) = 0;
        // A user edit of one parameter from a plain value, effective at once.
        virtual void setParamValue(int32_t index, double value) = 0;
        virtual void gestureBegin(int32_t index) = 0;
        virtual void gestureEnd(int32_t index) = 0;
        // All plain values at once, in catalogue order.
        virtual void restoreValues(const std::vector<double>& values) = 0;
        // Queues an event for a later block (offset 0); may drop it when full.
        virtual void midiFromPage(const Midi& midi) = 0;
        virtual void resizeEditor(int32_t width, int32_t height) = 0;
        virtual bool isStandalone() = 0;
        virtual double sampleRate() = 0;
        // Absolute paths without a trailing slash.
        virtual std::string resourcesFolder() = 0;
        virtual std::string dataFolder() = 0;
    };

    struct ScopeFrame {
        float left;
        float right;
    };

    // A replaced wavetable or sample owner, kept until it is safe to release it
    // on the main thread.
    struct Retired {
        double time;  // steady-clock seconds when it was replaced
        std::shared_ptr<const void> owner;
    };

    explicit Instance(Host& host);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void prepare(double sampleRate, int32_t blockSize);

    // One host block on the audio thread; `in` is sorted in place. Returns the
    // number of events written to `out`.
    int32_t process(float* left, float* right, int32_t frames, Midi* in, int32_t inCount, double tempo,
                    double ppqPos, bool playing, Midi* out, int32_t outCapacity);

    // The About command: the page shows its own box when it is open.
    bool aboutBox();

    // Page lines; both are dropped while no page is live.
    void reply(int32_t id, const std::string& json);
    void event(const char* name, const std::string& json);

    // A text the page posted: true when it was a call for the instance (it is
    // then answered, now or from a file panel), false when it belongs to the
    // framework's own page protocol.
    bool message(const std::string& text);
    // Runs one page call by name and answers it.
    void call(int32_t id, const std::string& name, const std::string& argsJson);

    // The snapshot the page builds itself from; records all it reports as sent.
    std::string stateJson();

    // The persistent state as one byte string for the host's state chunk, and
    // back. loadState returns the bytes it consumed, 0 when the data is not a
    // state at all; it takes any bytes without reading past them.
    std::vector<uint8_t> saveState() const;
    size_t loadState(const uint8_t* data, size_t size);

    // The destinations of the 14 modulation slots by parameter id ("" for
    // none), kept as given and routed in the engine where the id is known.
    void setModTargets(const std::array<std::string, kModSlotCount>& targets);
    // The macros object as JSON text: kept normalised in macrosJson, and every
    // link of the engine rebuilt from it.
    void setMacros(const std::string& json);

    // The main thread's 20 ms job: the retire sweep, then the change events.
    void idle();
    // Drops the retired owners older than one second at `now` (steady-clock
    // seconds); an owner exactly one second old stays.
    void releaseRetired(double now);

    // The user wavetable and the sample of source 0-7, loaded from the file a
    // name stands for and handed to the engine by pointer exchange; an empty
    // name clears. False with a sentence in `error` when nothing changed, except
    // that a source outside 0-7 leaves `error` alone.
    bool setOscTable(int32_t source, const std::string& name, std::string& error);
    bool setOscSample(int32_t source, const std::string& name, std::string& error);
    // The file a sample name stands for: "Factory/" + a file name in the
    // resources folder, any other name in "Samples". "" for a name that would
    // reach outside its folder.
    std::string samplePath(const std::string& name) const;
    // Keeps a replaced wavetable or sample alive until the idle tick may release
    // it; null is ignored.
    void retire(std::shared_ptr<const void> owner);
    // "importWavetable" and "importSample": show the open panel and answer call
    // `id` from its completion, or not at all once the instance is gone.
    void importFile(int32_t id, bool sample);

    // The display taps of a block's final output (audio thread, from process):
    // the oscilloscope and spectrum rings, which drop what does not fit, and the
    // meter's accumulators. Public so a known signal can be fed in.
    void feedDisplays(const float* left, const float* right, int32_t frames);
    // The display reports of the idle tick: drain, analyse and send "scope",
    // "spectrum" and "meter".
    void sendScope();
    void sendSpectrum();
    void sendMeter();

    std::string wavetablesFolder() const;
    std::string samplesFolder() const;
    // The data folder's "Presets": preset files directly in it or in packs.
    std::string presetsFolder() const;

    // "exportPreset" and "importPreset": show a panel and answer call `id` from
    // its completion, or not at all once the instance is gone.
    void exportPresetFile(int32_t id, const std::string& fileName, const std::string& text);
    void importPresetFile(int32_t id);

    // Members in their declared order; construction follows it and the
    // destructor runs it backwards, the engine last.
    Host& host;
    Synth synth;

    // Display taps: the audio thread writes the rings, the idle tick drains them.
    int32_t scopeDecimation = 4;
    int32_t scopePhase = 0;
    ScopeFrame scopeRing[kScopeRingSize] = {};
    std::atomic<int32_t> scopeWrite{0};
    std::atomic<int32_t> scopeRead{0};
    float spectrumRing[kSpectrumRingSize] = {};
    std::atomic<int32_t> spectrumWrite{0};
    std::atomic<int32_t> spectrumRead{0};

    // Written by the main thread by exchange, read once per block.
    std::atomic<int32_t> scopeMode{1};  // 0 off, 1 oscilloscope, 2 spectrum
    std::atomic<bool> scopeWithSpectrum{true};
    std::atomic<bool> meterOn{true};
    std::atomic<int32_t> midiChannel{0};  // 0 all, 1-16 only that channel
    std::atomic<bool> notesOffRequest{false};

    // Meter accumulators, filled by the audio thread and emptied by exchange.
    // The frame count is unsigned: with no page draining it, it must wrap, not
    // overflow.
    std::atomic<float> meterPeak[2] = {};
    std::atomic<float> meterSumSquares[2] = {};
    std::atomic<uint32_t> meterFrames{0};

    // The engine's read-outs after the last block, for the idle tick.
    std::atomic<uint64_t> soundingNotes[2] = {};
    std::atomic<float> playheads[kSourceCount][kPlayheadCapacity] = {};
    std::atomic<int32_t> playheadCounts[kSourceCount] = {};

    // Main thread from here on.
    bool pageLive = false;
    bool showMoves = false;
    std::string lastMoves;
    // File panels that complete after the instance is gone find it false.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    uint32_t idleTicks = 0;  // unsigned: ticks every 20 ms for as long as the program runs
    double lastValues[kParamCount] = {};
    uint64_t lastNotes[2] = {~uint64_t{0}, ~uint64_t{0}};
    float scopeHistory[2][kScopeHistorySize] = {};
    bool scopeSilentSent = false;
    bool spectrumSilentSent = false;
    bool meterSilentSent = false;
    bool playheadsWereActive = false;
    std::unique_ptr<SpectrumAnalyser> spectrumAnalyser;
    std::string presetName;
    // Never equal to a preset name, so the first idle tick sends the name.
    std::string lastPresetName = std::string(1, '\x01');
    std::string tableNames[kSourceCount];
    std::string sampleNames[kSourceCount];
    std::string lastTableNames[kSourceCount];
    std::string lastSampleNames[kSourceCount];
    std::string modTargets[kModSlotCount];
    std::string lastModTargets[kModSlotCount];
    std::string macrosJson = "{}";
    std::string lastMacrosJson = "{}";
    std::shared_ptr<UserWavetable> userTables[kSourceCount];
    std::shared_ptr<Sample> userSamples[kSourceCount];
    std::vector<Retired> retired;

private:
    // Bodies of the page's calls.
    void setParamFromPage(const std::string& id, double value);
    void gestureFromPage(const std::string& id, bool begin);
    void queueFromPage(uint8_t kind, uint8_t data1, uint8_t data2);
    void selectMidiChannel(double channel);
    void scaleEditor(double scale, double width, double height);
    void openManual();
    void revealMediaFolder(const std::string& folder);
    // The completions of the preset panels; "" is a cancelled panel.
    void onExportPathChosen(int32_t id, const std::string& text, const std::string& path);
    void onPresetFileChosen(int32_t id, const std::string& path);
    // The media library: the listings' answer texts, the completion of an
    // import panel ("" is a cancelled panel) and its error answer.
    std::string wavetableListing() const;
    std::string sampleListing() const;
    void onImportFileChosen(int32_t id, bool sample, const std::string& path);
    void replyError(int32_t id, const std::string& message);
};

}  // namespace corvalune
