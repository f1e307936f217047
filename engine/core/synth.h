#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/voices/arpeggiator.h"
#include "engine/effects/chorus.h"
#include "engine/effects/delay.h"
#include "engine/effects/ensemble.h"
#include "engine/modulation/envelope.h"
#include "engine/filters/filter.h"
#include "engine/filters/low_pass_lanes.h"
#include "engine/modulation/lfo.h"
#include "engine/effects/lofi.h"
#include "engine/core/mod_counts.h"
#include "engine/core/page_moves.h"
#include "engine/core/param_catalogue.h"
#include "engine/sources/pd_source.h"
#include "engine/core/per_voice_target.h"
#include "engine/effects/phaser.h"
#include "engine/effects/reverb.h"
#include "engine/effects/slicer.h"
#include "engine/voices/key_pool.h"
#include "engine/voices/slot_setup.h"
#include "engine/voices/voice.h"

namespace corvalune {

class WavetableBank;
struct UserWavetable;
struct Sample;
struct SlotMix;

inline constexpr int kNoteOutCapacity = 256;
inline constexpr int kControlInterval = 16;
inline constexpr int kMixValueCount = 10;

// The whole synthesis engine in one fixed-size object. The audio thread drives
// it; nothing in process() allocates, locks or throws.
class Synth {
public:
    // One note the engine played in the current host block.
    struct NoteOut {
        int32_t offset;
        int32_t note;
        uint8_t on;
        float velocity;
    };

    // Indexes of the ten smoothed mix values.
    enum MixValue {
        kFxDry = 0,
        kFxWet = 1,
        kFxBlend = 2,
        kPhaserWet = 3,
        kPhaserFeedback = 4,
        kOutputGain = 5,
        kDelayMix = 6,
        kReverbMix = 7,
        kReverbWidth = 8,
        kSlicerPlace = 9,
    };

    Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    void prepare(double rate);
    void setParam(int index, float value);
    void computeTargets();
    void process(float* left, float* right, int frames, int offset);

    // Key and transport operations.
    void noteOn(int key, float velocity);
    void noteOff(int key);
    void setSustain(bool down);
    void allNotesOff();
    void setTransport(double tempo, double beat, bool playing);
    // Beats per minute: the host's tempo when it reports one, else "slicerTempo".
    double tempo() const;
    void activeNotes(unsigned long long& low, unsigned long long& high) const;
    int playheads(int source, float* out, int capacity) const;
    bool isNoteSounding(int note) const;
    void playKey(int key, bool withChord);
    void startVoice(int key, int note);
    void stopKey(int key);
    void releaseVoice(Voice& voice);
    void releaseLatched();
    int chordSettings() const;
    int soundingVoices() const;

    // Arpeggiator pool and the arpeggiator and slicer steps of the control tick.
    void feedArp();
    void arpControl();
    void slicerControl();

    // The control tick, run every 16 rendered samples.
    void updateControl();
    // Renders n <= 16 samples of all voices into L and R.
    void renderVoices(float* L, float* R, int n);

    // Control-rate set-up of the sources, run by the control tick in its order:
    // the slot list with its gains, pans and positions (positionPart is the mod
    // wheel's share of the position); the slot pitch ratios with the spread;
    // one voice's slot increments and band levels for its frequency in Hz; the
    // Air coefficients of one Air slot in one voice.
    void setupSources(float positionPart);
    void setupSlotRatios();
    void setupVoicePitch(Voice& voice, float frequency);
    void setupAir(Voice& voice, int slot);
    // FM source: one source's operator set-up from its controls (carrier ratio,
    // modulator ratio, index, harmonics, feedback, detune, mix, mod envelope);
    // one voice's operator steps and gains (increment: the slot's, pitch in
    // semitones with tune and bend); the set-up of the source in a slot and the
    // tuning of a voice's FM slots from the engine's state; one slot's operators
    // rendered for n samples of a voice.
    static void setupFm(FmSettings& settings, int algorithm, int ratioMode, bool ownCarrierEnv,
                        const float controls[8], float velocitySens, float sampleRate);
    static void tuneFmVoice(FmVoice& fm, const FmSettings& settings, float increment, float pitch, float velocity,
                            float sampleRate);
    void setupFmSource(int slot);
    void tuneFm(Voice& voice);
    void renderFm(Voice& voice, int slot, float* out, int n);
    // The output of every sounding voice's FM slots for n samples, into
    // fmRendered, as renderFm would give it voice by voice.
    void renderFmSlots(int n);
    // Phase-distortion source: the settings of the source in a slot, written
    // at every control tick; the output of every sounding voice's
    // phase-distortion slots for n samples, their phases running on, into
    // pdRendered; one output sample of one voice's state (gate false once the
    // voice is released).
    void setupPd(int slot);
    void renderPdSlots(int n);
    static float renderPd(PdVoice& pd, const PdSettings& settings, const PdTables& tables, bool gate, float phase,
                          float increment, float velocity);
    // Resonator source: the settings of one source from its controls (input
    // slot -1 internal, -2 unusable, else the slot heard), and of the source
    // in a slot from the engine's state; a voice start (fresh: the voice was
    // idle); one voice's silence test and retuning of its Resonator slots; the
    // silence test, the modal and the string tuning of one voice's state; one
    // sample of a resonator, of a struck or blown string and of a bowed string;
    // one slot's output for n samples of a voice, hearing the other slots'
    // outputs of the same samples.
    static void setupResonator(ResonatorSettings& settings, const ResonatorControls& controls);
    void setupResonatorSource(int slot);
    void startResonator(ResonatorVoice& resonator, bool fresh);
    void tuneResonators(Voice& voice);
    static void resonatorQuiet(ResonatorVoice& resonator, const ResonatorSettings& settings);
    static void tuneModal(ResonatorVoice& resonator, const ResonatorSettings& settings, float increment);
    static void tuneString(ResonatorVoice& resonator, const ResonatorSettings& settings, float increment);
    static float renderResonator(ResonatorVoice& resonator, const ResonatorSettings& settings, bool gate,
                                 float input, float increment);
    static float tickString(ResonatorVoice& resonator, const ResonatorSettings& settings, float excitation);
    static float bowString(ResonatorVoice& resonator, const ResonatorSettings& settings, float bowVelocity);
    void renderResonatorSlot(Voice& voice, int slot, const float (*heard)[kControlInterval], float* out, int n);
    // Every Resonator slot of the voice among the first `slots` into its row of
    // `heard`, the bowed strings side by side.
    void renderResonatorSlots(Voice& voice, float (*heard)[kControlInterval], int slots, int n);
    // Points a resonator's line1/line2 at its two lines in `stringLines`, or
    // at nothing while the storage does not hold them.
    void attachStringLines(ResonatorVoice& resonator);
    // Sample source: the slot's playback settings from its source's controls
    // and sample; the loop of a Loop slot (start, end, crossfade, level slope
    // and the correlation of the crossfade stretches); one stereo sample of
    // one playhead added to left and right (step: full-rate frames per output
    // sample, rampStep: the 3 ms fade step); the Grains mode of it; one
    // interpolated frame from the copy that suits the step; one slot played
    // for n samples of a voice (heard: the mean of both channels before the
    // gain, left and right: after it); the playheads of one slot.
    void setupSampleSettings(int slot, int source);
    static void setupSampleLoop(SampleSettings& settings, const Sample& sample);
    // The same, taken from `cache` while its inputs are those it was worked
    // out from, else worked out and kept there.
    static void setupSampleLoop(SampleSettings& settings, const Sample& sample, SampleLoopCache& cache);
    static void renderSample(SamplePlayback& playback, const Sample& sample, const SampleSettings& settings,
                             float& left, float& right, float step, float rampStep);
    static void renderGrains(SamplePlayback& playback, const Sample& sample, const SampleSettings& settings,
                             float& left, float& right, float step);
    static void readSample(const Sample& sample, float& left, float& right, double position, float step);
    void renderSampleSlot(Voice& voice, int slot, int n, float gain, float gainStep, float* heard, float* left,
                          float* right);
    int samplePlayheads(int slot, float* out, int capacity) const;
    // The wavefolder curve sin(pi x / 2), read from the bank's sine table.
    float foldSine(float x) const;

    // Filters: the control-rate update of one filter from its parameter block at
    // `base`, then per voice and tick its envelope step and coefficients.
    // voiceMod holds the voice's cutoff, resonance, key track and envelope
    // amount; flags bits 0-3 say which of them replace the parameter values.
    void updateFilterUnit(FilterUnit& unit, int base);
    void settleFilter(const Voice& voice, FilterVoice& filter, const FilterUnit& unit, int base, const float* voiceMod,
                      uint8_t flags, float extraOctaves, float extraPosition) const;

    // Modulation routing, set by the engine instance on the main thread. Slots
    // 0-3 are LFO 1-4, 4-5 Envelope 1-2, 6-13 matrix rows 1-8; a slot takes
    // only continuous parameters, a macro link any parameter but a macro.
    // Refused destinations are stored as -1, unknown slots and links ignored.
    void setModTarget(int32_t slot, int32_t target);
    void setMacroLink(int32_t macro, int32_t link, int32_t target, float amount);
    // The destinations modulated separately in every voice: Position, Level,
    // Pitch and Pan of the sources and cutoff, resonance, key track and
    // envelope amount of all 18 filters.
    static bool perVoice(int32_t param);
    // What a slot gives for a voice, or without one (voice null).
    float modValue(int32_t slot, const Voice* voice) const;
    // Refreshes `moves` for the page from this tick's moved parameters and the
    // display voice's per-voice values.
    void publishMoves();

    // Members in their declared order; the engine instance reads and writes the
    // ones its block and page calls need.
    float params[kParamCount];
    float baseParams[kParamCount];
    uint8_t movedByMod[kParamCount] = {};
    float sampleRate = 48000;
    Voice voices[kVoiceCount];
    int32_t voiceCount = kVoiceCount;
    uint64_t startCounter = 0;
    bool sustain = false;
    float pitchBend = 0;
    float modWheel = 0;
    float modWheelSmoothed = 0;
    int32_t lastKey = -1;
    int32_t controlCountdown = 0;
    float hostTempo = 0;
    bool hostPlaying = false;

    // Per-slot render set-up, rebuilt by the control tick.
    SlotSetup setup;
    SampleLoopCache sampleLoopCache[kSourceCount];
    uint8_t sourceFilterOn[kSourceCount] = {};
    int32_t sourceRouting[kSourceCount] = {};  // 0 Series, 1 Parallel
    uint8_t sumFilterOn = 0;
    int32_t sumRouting = 0;
    uint8_t anyFm = 0;
    uint8_t anyResonator = 0;
    FmSettings fmSettings[kSourceCount];
    PdSettings pdSettings[kSourceCount];
    ResonatorSettings resonatorSettings[kSourceCount];
    // User wavetables and samples are built and owned on the main thread; the
    // release store / acquire load pair makes the finished object visible here.
    std::atomic<const UserWavetable*> oscTables[kSourceCount] = {};
    const PdTables* pdTables = nullptr;
    // Each voice's phase-distortion slots for the sub-block, rendered for all
    // voices together before the voices are mixed.
    float pdRendered[kVoiceCount][kSlotCount][kControlInterval] = {};
    // Each voice's FM slots for the sub-block, rendered likewise.
    float fmRendered[kVoiceCount][kSlotCount][kControlInterval] = {};
    float keyVelocity[128] = {};
    std::vector<float> stringLines;
    std::atomic<const Sample*> oscSamples[kSourceCount] = {};
    float smoothedFrame[kSourceCount] = {};
    const WavetableBank* bank = nullptr;
    int32_t lofiPlaces[Lofi::kPlaceCount] = {};
    EnvelopeRates ampRates[kSourceCount];
    FilterUnit filterUnits[kFilterUnitCount];
    bool lowPassTogether = false;  // this tick: the voices' low-pass filters settle in lanes
    // This tick's low-pass filters of every voice, gathered as the voices
    // update and settled together after the last.
    LowPassLanes lowPassLanes;
    float maxCutoff = 20000;
    FilterLfo lfos[4];
    EnvelopeRates env1Rates;
    EnvelopeRates env2Rates;
    // Written by the main thread, read at the next control tick.
    std::atomic<int32_t> modTarget[kModSlotCount];
    float lfoOut[4] = {};
    float aftertouch = 0;
    float lastVelocity = 0;
    int32_t lastNote = 60;
    struct MacroLinks {
        std::atomic<int32_t> destination[kMacroCount][kMacroLinkCount];
        std::atomic<float> amount[kMacroCount][kMacroLinkCount];
    } macroLinks;
    PageMoves page;
    bool anyPerVoiceTarget = false;
    float smoothedTune = 0;
    float smoothedSpread = 0;
    float vibratoPhase = 0;
    float mixCoef = 0;
    float dcPole = 0;  // the DC blockers' pole for the rate
    float mixCurrent[kMixValueCount] = {};
    float mixTarget[kMixValueCount] = {};
    Ensemble ensemble;
    Chorus chorus;
    Phaser phaser;
    KeyPool keys;
    Arp arp;
    double hostBeat = 0;
    NoteOut noteOut[kNoteOutCapacity] = {};
    int32_t noteOutCount = 0;
    int32_t noteOutOffset = 0;
    Lofi lofi;
    Slicer slicer;
    Delay delay;
    Reverb reverb;

private:
    void seedVoices();

    // The control tick's steps, in the order updateControl runs them.
    struct ControlTick;
    void restoreModulatedParams();
    void readRouting(ControlTick& tick);
    void chooseDisplayVoice(ControlTick& tick);
    void applyGlobalSlots(ControlTick& tick);
    void applyMacros(ControlTick& tick);
    void applyOffsets(const ControlTick& tick);
    void stepGlobalLfos();
    void smoothControllers();
    void splitModWheel(ControlTick& tick) const;
    void stepVibrato(ControlTick& tick);
    void updateLofiPlaces();
    void computePitchFactors(ControlTick& tick) const;
    void updateSumFilters();
    void updateTickEnvelopes();
    void setupSourceKinds();
    void updateVoice(Voice& v, const ControlTick& tick);
    void modulateVoice(Voice& v, const ControlTick& tick);
    void listDisplayVoice(const Voice& v);
    float driftOctaves(Voice& v, const ControlTick& tick);
    void settleVoiceFilters(Voice& v, const ControlTick& tick);
    void settleEachFilter(Voice& v, float extraOctaves, float extraPosition);
    void settleEachFilterPlain(Voice& v, float extraOctaves, float extraPosition);
    void settleGatheredLowPass(const ControlTick& tick);
    void updateReverb();
    void updateEnsembleChorusPhaser();

    // The voice render's parts, in the order renderVoices runs them.
    struct VoiceMixing;
    struct VoiceSum;
    void prepareVoiceMixing(VoiceMixing& mixing) const;
    void prepareWaveSlots(VoiceMixing& mixing) const;
    void renderVoice(Voice& v, const VoiceMixing& mixing, VoiceSum& sum, FilterBatch& sumBatch, int n);
    // One voice's render of one sub-block, step by step; a slot's one or two
    // channels through its source's filter pair.
    struct VoicePass;
    void filterStereoSource(VoicePass& pass, int slot);
    void finishVoices(const VoiceMixing& mixing, VoiceSum* group, int count, FilterBatch& sumBatch, float* L, float* R,
                      int n);
    void mixSlots(Voice& v, const VoiceMixing& mixing, SlotMix* mix, int n) const;
    void rampSlotMix(Voice& v, int i, float baseGain, float airFactor, float perSample, SlotMix& m) const;
    static void voiceNoise(Voice& v, bool needed, float* white, float* pink, int n);
    void renderAirSlot(Voice& v, int i, const float* white, float* y, int n) const;
    // Every Air slot of the voice among the first `slots` into its row of
    // `heard`, each as renderAirSlot gives it, side by side.
    void renderAirSlots(Voice& v, const float* white, float (*heard)[kControlInterval], int slots, int n) const;
    void renderWaveSlot(Voice& v, int i, const VoiceMixing& mixing, const float* phase, const float* white,
                        const float* pink, float* y, int n) const;
    bool renderTableSlot(const Voice& v, int i, const VoiceMixing& mixing, const float* phase, const float* subPhase,
                         const SlotMix& m, float* y, float* x, int n) const;
    // publishMoves with the show-moves flag as the tick read it.
    void publishMoves(bool show);
};

}  // namespace corvalune
