/*
 * Rows are written through the toggle, choice and cont helpers, which fill each kind's fixed
 * fields. Builder appends them one at a time to Storage, composing each repeated id and name from
 * a prefix, a group number and the row's tail. buildStorage fixes every index purely by the order
 * of its calls, and it fails the build unless exactly kParamCount records result. buildTable then
 * repacks the rows into ParamInfo, pointing ids and names at the texts kept in kStorage.
 */
#pragma once

// The catalogue's content: written as its repeating blocks (source, filter,
// global rows with their repeat rules) and expanded at compile time, so that the
// one table is constant data that exists before any code runs. Included through
// param_catalogue.h only.

#include <array>
#include <iterator>

namespace corvalune {
namespace catalogue_detail {

// Short aliases for the three kinds, used by the row helpers below.
constexpr int C = kKindContinuous;
constexpr int T = kKindToggle;
constexpr int H = kKindChoice;

// Every toggle carries these two names, so its JSON choices read ["Off","On"] for the values 0 and
// 1.
constexpr const char* kOffOn = "Off|On";
constexpr const char* kCurves = "Lin|Log|Exp";
// Twelve names whose positions match kNoteLengthBeats. Index 7, "1/8 D", is 3/4 beat and is the
// delay note's default; delayNote and arpRate both allow 0-11.
constexpr const char* kNoteLengths =
    "1/32|1/16 T|1/16|1/8 T|1/16 D|1/8|1/4 T|1/8 D|1/4|1/2 T|1/4 D|1/2";
constexpr const char* kLfoShapes = "Sine|Triangle|Saw up|Saw down|Square|Random|Smooth random";
constexpr const char* kPlaces = "Pre|Post|Out";
// There are 41 names, so Wave's maximum is 40, and its default 11 selects "Sine".
constexpr const char* kWaves =
    "Saw|Square|Triangle|Filter Sweep|PWM|Formant|Choir|Glass|Organ|Sync|Comb|Sine|"
    "Saw Square|Octaves|Fifths|Overtone|Odd Even|Bell|Metal|Reso Sweep|Strings|Shimmer|"
    "Wood|Stone|Harmonic Ladder|Fold|Phase Dist|Noise|Pink Noise|Reso PD|Bitstep|Drive|"
    "Tilt|Square Sync|Notch Sweep|Ring|Rectify|Square Build|Saw Stack|User|Sample";

// Carries the same data as ParamInfo but with section last, so the helpers can default it. add
// overwrites section in any case, and buildTable reorders the fields into ParamInfo's layout.
struct Row {
    const char* id;
    const char* name;
    int kind;
    float min, max, def, skew;
    const char* unit;
    const char* choices;
    float step;
    const char* section;
};

// Range 0-1, skew 1, no unit and no step; def is 0 or 1.
constexpr Row toggle(const char* id, const char* name, float def, const char* section = "") {
    return {id, name, T, 0, 1, def, 1, "", kOffOn, 0, section};
}
// max is the last choice's index, one less than the count: "Series|Parallel" takes max 1. The
// range starts at 0 and the skew is 1.
constexpr Row choice(const char* id, const char* name, float max, float def, const char* choices,
                     const char* section = "") {
    return {id, name, H, 0, max, def, 1, "", choices, 0, section};
}
// step 0 leaves the value free. A positive step makes legalValue round to it, as with a source's
// pitch and the key and velocity ranges.
constexpr Row cont(const char* id, const char* name, float min, float max, float def, float skew,
                   const char* unit, const char* section = "", float step = 0) {
    return {id, name, C, min, max, def, skew, unit, "", step, section};
}

// Offsets 0-62 of a source block; 63-116 are its filters A and B.
constexpr Row kSourceRows[] = {
    toggle("On", "On", 1),
    choice("Wave", "Wave", 40, 11, kWaves),
    cont("Pos", "Position", 0, 1, 0, 1, "%"),
    cont("Level", "Level", 0, 1, 1, 1, "%"),
    cont("Pitch", "Pitch", -24, 24, 0, 1, "st", "", 1),
    cont("Pan", "Pan", -1, 1, 0, 1, "pan"),
    cont("Sub", "Sub", 0, 1, 0, 1, "%"),
    choice("Mode", "Mode", 2, 1, "One-shot|Loop|Grains"),
    cont("Length", "Length", 0, 1, 1, 1, "%"),
    cont("Grain", "Grain", 0.01f, 0.5f, 0.12f, 2, "s"),
    cont("Density", "Density", 1, 50, 12, 2, "Hz"),
    cont("Spray", "Spray", 0, 1, 0.2f, 1, "%"),
    choice("Type", "Type", 4, 0, "Wave|Resonator|FM|Phase distortion|Air"),
    choice("Exciter", "Exciter", 6, 2, "Impulse|Noise|Mallet|Pluck|Blow|Particle|Bow"),
    choice("Input", "Input", 8, 0, "Internal|1|2|3|4|5|6|7|8"),
    toggle("Gate", "Gate", 1),
    cont("ExAttack", "Exciter attack", 0.0005f, 5, 0.001f, 3, "s"),
    cont("ExDecay", "Exciter decay", 0.005f, 10, 0.2f, 3, "s"),
    cont("ExSustain", "Exciter sustain", 0, 1, 0, 1, "%"),
    cont("Colour", "Colour", 0, 1, 0.5f, 1, "%"),
    choice("Model", "Model", 1, 0, "Modal|String"),
    cont("Structure", "Structure", 0, 1, 0.25f, 1, "%"),
    cont("Bright", "Brightness", 0, 1, 0.6f, 1, "%"),
    cont("Damping", "Damping", 0, 1, 0.4f, 1, "%"),
    cont("Strike", "Strike", 0, 1, 0.3f, 1, "%"),
    toggle("Bbd", "BBD", 0),
    toggle("Invert", "Invert", 0),
    choice("FmAlgorithm", "FM algorithm", 9, 0,
           "Pairs|Stack|Twin stacks|Stack and pair|One to many|Many to one|Branch|Bell|"
           "Half additive|Additive"),
    choice("FmRatioMode", "FM ratio mode", 2, 0, "Harmonic|Free|Fixed"),
    choice("FmVelocity", "FM velocity", 3, 1, "Off|Low|Medium|High"),
    choice("FmCarrierEnv", "FM carrier envelope", 1, 0, "Amp|Own"),
    cont("FmCarrier", "FM carrier ratio", 0, 1, 0.2f, 1, "%"),
    cont("FmModulator", "FM mod ratio", 0, 1, 0.2f, 1, "%"),
    cont("FmIndex", "FM index", 0, 1, 0.3f, 1, "%"),
    cont("FmHarmonics", "FM harmonics", 0, 1, 0, 1, "%"),
    cont("FmFeedback", "FM feedback", 0, 1, 0, 1, "%"),
    cont("FmDetune", "FM detune", 0, 1, 0, 1, "%"),
    cont("FmMix", "FM mix", 0, 1, 0.5f, 1, "%"),
    cont("FmModEnv", "FM mod envelope", 0, 1, 0.4f, 1, "%"),
    cont("Fold", "Wavefold", 0, 1, 0, 1, "%"),
    cont("Symmetry", "Symmetry", -1, 1, 0, 1, "%"),
    choice("PdShape", "PD shape", 7, 0,
           "Saw|Square|Pulse|Double sine|Saw pulse|Reso 1|Reso 2|Reso 3"),
    choice("PdShape2", "PD shape 2", 8, 0,
           "Off|Saw|Square|Pulse|Double sine|Saw pulse|Reso 1|Reso 2|Reso 3"),
    cont("PdAmount", "PD amount", 0, 1, 0.25f, 1, "%"),
    cont("PdResonance", "PD resonance", 1, 16, 4, 2, "ratio"),
    cont("PdSkew", "PD skew", -1, 1, 0, 1, "%"),
    cont("PdEnv", "PD envelope", -1, 1, 0.5f, 1, "%"),
    cont("PdAttack", "PD attack", 0.0005f, 5, 0.001f, 3, "s"),
    cont("PdDecay", "PD decay", 0.005f, 10, 0.6f, 3, "s"),
    cont("PdSustain", "PD sustain", 0, 1, 0.3f, 1, "%"),
    cont("PdResEnv", "PD res envelope", -1, 1, 0, 1, "%"),
    choice("PdVelocity", "PD velocity", 3, 1, "Off|Low|Medium|High"),
    choice("AirType", "Air type", 3, 0, "White|Pink|Breath|Grain"),
    cont("AirColour", "Air colour", 0, 1, 0.6f, 1, "%"),
    cont("AirTrack", "Air track", 0, 1, 0, 1, "%"),
    cont("AmpAttack", "Amp attack", 0.001f, 20, 0.08f, 3.5f, "s"),
    choice("AmpAttackCurve", "Amp attack curve", 2, 1, kCurves),
    cont("AmpDecay", "Amp decay", 0.005f, 10, 0.5f, 3, "s"),
    choice("AmpDecayCurve", "Amp decay curve", 2, 2, kCurves),
    cont("AmpSustain", "Amp sustain", 0, 1, 1, 1, "%"),
    cont("AmpRelease", "Amp release", 0.005f, 30, 0.6f, 3.5f, "s"),
    choice("AmpReleaseCurve", "Amp release curve", 2, 2, kCurves),
    choice("Routing", "Routing", 1, 0, "Series|Parallel"),
};
// Filter A must start right after these 63 rows. A row added here also moves every later index, so
// kSourceBlockSize and the global indices in param_catalogue.h must change with it, and the size
// check in buildStorage fails the build until they do.
static_assert(std::size(kSourceRows) == kSourceFilterAOffset);

// Offsets 0-12 of a filter block; its two LFOs follow (kFilterLfoRows).
constexpr Row kFilterRows[] = {
    toggle("On", "on", 1),
    choice("Type", "type", 9, 0,
           "LP 24|LP 12|BP|HP|Notch|Peak|Low shelf|High shelf|All-pass|Vox"),
    cont("Cutoff", "cutoff", 20, 20000, 20000, 4, "Hz"),
    cont("Res", "resonance", 0, 1, 0, 1, "%"),
    cont("Key", "key track", 0, 1, 0, 1, "%"),
    cont("Env", "envelope", -1, 1, 0, 1, "%"),
    cont("Attack", "attack", 0.001f, 5, 0.3f, 3, "s"),
    choice("AttackCurve", "attack curve", 2, 1, kCurves),
    cont("Decay", "decay", 0.005f, 10, 1, 3, "s"),
    choice("DecayCurve", "decay curve", 2, 2, kCurves),
    cont("Sustain", "sustain", 0, 1, 0.5f, 1, "%"),
    cont("Release", "release", 0.005f, 10, 1, 3, "s"),
    choice("ReleaseCurve", "release curve", 2, 2, kCurves),
};

// Offsets 13-19 of a filter block are its first LFO ("LfoA", "LFO 1"), 20-26 its
// second ("LfoB", "LFO 2"), which by default is aimed at the resonance.
constexpr Row kFilterLfoRows[] = {
    choice("Shape", " shape", 6, 0, kLfoShapes),
    cont("Rate", " rate", 0.02f, 10, 0.2f, 3, "Hz"),
    cont("Depth", " depth", 0, 1, 0, 1, "%"),
    toggle("Reset", " reset", 0),
    toggle("Single", " single shot", 0),
    choice("Polarity", " polarity", 1, 0, "Bipolar|Unipolar"),
    choice("Dest", " to", 3, 0, "Cutoff|Resonance|Key track|Envelope"),
};
// Position of the "Dest" row in kFilterLfoRows. addFilter uses it to give LFO 2 destination 1,
// "Resonance", so moving that row means changing this number too.
constexpr int kFilterLfoDest = 6;  // "to", the destination
// 13 filter rows plus two LFOs of 7 rows each make the 27-row filter block.
static_assert(std::size(kFilterRows) + 2 * std::size(kFilterLfoRows) == kFilterBlockSize);

// Global rows from 937 to 1100 that do not repeat.
constexpr Row kTuneRows[] = {
    cont("tune", "Tune", -12, 12, 0, 1, "st", "allsources"),
    cont("spread", "Spread", 0, 50, 0, 1, "ct", "allsources"),
    choice("filterRouting", "Routing", 1, 0, "Series|Parallel", "filter"),
};

// These rows are appended right after the sum filters, so glide is index 994 and the 82 rows end
// at 1075 with slicerPlace. Each row names its own section.
constexpr Row kEffectRows[] = {
    cont("glide", "Glide", 0, 5, 0, 3, "s", "pitch"),
    cont("vibRate", "Rate", 0.1f, 12, 5, 1, "Hz", "vibrato"),
    cont("vibDepth", "Depth", 0, 100, 0, 2, "ct", "vibrato"),
    cont("sweep", "Sweep", -48, 48, 0, 1, "st", "pitch"),
    cont("sweepTime", "Time", 0.005f, 2, 0.08f, 3, "s", "pitch"),
    toggle("chordOn", "Chord mode", 0, "chord"),
    choice("chordQuality", "Type", 1, 1, "Maj|Min", "chord"),
    toggle("chordBass", "Bass", 0, "chord"),
    choice("chordType", "Chord", 6, 2, "2nd inv|1st inv|Triad|Sus2|Sus4|Alt 5th|7th", "chord"),
    toggle("fxOn", "On", 0, "ensemble"),
    toggle("fxBbd", "BBD", 0, "ensemble"),
    choice("fxType", "Type", 1, 0, "Ensemble|Chorus", "ensemble"),
    cont("fxRate", "Rate", 0, 1, 0.5f, 1, "%", "ensemble"),
    cont("fxDepth", "Depth", 0, 1, 0.6f, 1, "%", "ensemble"),
    cont("fxMix", "Mix", 0, 1, 0.7f, 1, "%", "ensemble"),
    toggle("phaserOn", "On", 0, "phaser"),
    choice("phaserStages", "Stages", 1, 0, "4|8", "phaser"),
    cont("phaserRate", "Rate", 0.02f, 8, 0.3f, 3, "Hz", "phaser"),
    cont("phaserDepth", "Depth", 0, 1, 0.5f, 1, "%", "phaser"),
    cont("phaserFeedback", "Feedback", -0.9f, 0.9f, 0, 1, "%", "phaser"),
    cont("phaserWidth", "Width", 0, 180, 90, 1, "deg", "phaser"),
    toggle("driftOn", "Drift on", 0, "lofi"),
    cont("driftDepth", "Drift depth", 0, 50, 10, 1, "ct", "lofi"),
    cont("driftRate", "Drift rate", 0.05f, 2, 0.25f, 2, "Hz", "lofi"),
    choice("driftShape", "Drift shape", 1, 0, "Smooth|Steps", "lofi"),
    toggle("wowOn", "Wow on", 0, "lofi"),
    cont("wowDepth", "Wow depth", 0, 50, 6, 2, "ct", "lofi"),
    cont("wowRate", "Wow rate", 0.1f, 2, 0.5f, 2, "Hz", "lofi"),
    choice("wowShape", "Wow shape", 1, 0, "Sine|Random", "lofi"),
    choice("wowPlace", "Wow place", 2, 1, kPlaces, "lofi"),
    toggle("flutterOn", "Flutter on", 0, "lofi"),
    cont("flutterDepth", "Flutter depth", 0, 20, 2, 2, "ct", "lofi"),
    cont("flutterRate", "Flutter rate", 4, 14, 8, 1, "Hz", "lofi"),
    choice("flutterPlace", "Flutter place", 2, 1, kPlaces, "lofi"),
    toggle("crushOn", "Crush on", 0, "lofi"),
    cont("crushMix", "Crush mix", 0, 1, 0.6f, 1, "%", "lofi"),
    cont("crushBits", "Crush bits", 4, 16, 12, 1, "bit", "lofi"),
    cont("crushRate", "Crush rate", 2000, 48000, 28000, 2, "Hz", "lofi"),
    choice("crushPlace", "Crush place", 2, 1, kPlaces, "lofi"),
    toggle("tapeOn", "Tape on", 0, "lofi"),
    cont("tapeDrive", "Tape drive", 0, 1, 0.4f, 1, "%", "lofi"),
    cont("tapeHiss", "Tape hiss", 0, 1, 0.2f, 1, "%", "lofi"),
    choice("tapeHissMode", "Tape hiss mode", 1, 0, "Follow|Always", "lofi"),
    choice("tapePlace", "Tape place", 2, 1, kPlaces, "lofi"),
    choice("tapeMachine", "Tape machine", 1, 0, "Cassette|VHS", "lofi"),
    cont("tapeDropouts", "Tape dropouts", 0, 1, 0, 1, "%", "lofi"),
    toggle("vinylOn", "Vinyl on", 0, "lofi"),
    cont("vinylCrackle", "Vinyl crackle", 0, 1, 0.5f, 1, "%", "lofi"),
    cont("vinylNoise", "Vinyl noise", 0, 1, 0.3f, 1, "%", "lofi"),
    cont("vinylWear", "Vinyl wear", 0, 1, 0.4f, 1, "%", "lofi"),
    choice("vinylPlace", "Vinyl place", 2, 2, kPlaces, "lofi"),
    choice("vinylMode", "Vinyl mode", 1, 0, "Follow|Always", "lofi"),
    toggle("delayOn", "On", 0, "delay"),
    toggle("delayBbd", "BBD", 0, "delay"),
    cont("delayMix", "Mix", 0, 1, 0.3f, 1, "%", "delay"),
    toggle("delaySync", "Sync", 1, "delay"),
    cont("delayTime", "Time", 0.001f, 2, 0.375f, 3, "s", "delay"),
    choice("delayNote", "Note", 11, 7, kNoteLengths, "delay"),
    cont("delayFeedback", "Feedback", 0, 0.95f, 0.4f, 1, "%", "delay"),
    choice("delayMode", "Mode", 1, 1, "Stereo|Ping-pong", "delay"),
    cont("delayLoCut", "Low cut", 20, 1000, 120, 3, "Hz", "delay"),
    cont("delayHiCut", "High cut", 500, 20000, 6000, 3, "Hz", "delay"),
    toggle("reverbOn", "On", 0, "reverb"),
    cont("reverbMix", "Mix", 0, 1, 0.3f, 1, "%", "reverb"),
    cont("reverbPredelay", "Pre-delay", 0, 0.25f, 0.02f, 2, "s", "reverb"),
    cont("reverbSize", "Size", 0, 1, 0.6f, 1, "%", "reverb"),
    cont("reverbDecay", "Decay", 0.2f, 20, 3.5f, 3, "s", "reverb"),
    cont("reverbDamp", "Damping", 0, 1, 0.4f, 1, "%", "reverb"),
    cont("reverbLoCut", "Low cut", 20, 1000, 120, 3, "Hz", "reverb"),
    cont("reverbMod", "Mod", 0, 1, 0.3f, 1, "%", "reverb"),
    cont("reverbWidth", "Width", 0, 1, 1, 1, "%", "reverb"),
    choice("reverbType", "Type", 2, 0, "Hall|Shimmer|Spring", "reverb"),
    toggle("reverbFreeze", "Freeze", 0, "reverb"),
    cont("reverbShimmer", "Shimmer", 0, 1, 0.5f, 1, "%", "reverb"),
    choice("reverbShift", "Interval", 3, 0, "Octave|Fifth|Two octaves|Octave down", "reverb"),
    toggle("slicerOn", "Slicer", 0, "slicer"),
    choice("slicerRate", "Step", 5, 3, "1/4|1/8|1/8 T|1/16|1/16 T|1/32", "slicer"),
    choice("slicerLength", "Length", 15, 15, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16", "slicer"),
    cont("slicerDepth", "Depth", 0, 1, 1, 1, "%", "slicer"),
    cont("slicerGate", "Gate", 0.1f, 1, 0.6f, 1, "%", "slicer"),
    cont("slicerTempo", "Tempo", 60, 200, 138, 1, "BPM", "tempo"),
    choice("slicerPlace", "Place", 1, 0, "Pre|Post", "slicer"),
};

// The default slicer steps are the factory pattern "Trance 1".
constexpr float kSlicerDefaults[16] = {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0};

// These nine rows come after the 16 slicer steps (1076-1091) and take 1092-1100, ending the
// non-repeating globals with volume. arpHold's section is "mod", not "arp".
constexpr Row kArpRows[] = {
    toggle("arpOn", "On", 0, "arp"),
    toggle("arpHold", "Hold", 0, "mod"),
    choice("arpMode", "Mode", 6, 0, "Up|Down|Up Down|Down Up|Random|As played|Chord", "arp"),
    choice("arpRate", "Step", 11, 2, kNoteLengths, "arp"),
    choice("arpOctaves", "Octaves", 3, 0, "1|2|3|4", "arp"),
    cont("arpGate", "Gate", 0.05f, 1, 0.5f, 1, "%", "arp"),
    cont("arpSwing", "Swing", 0, 1, 0, 1, "%", "arp"),
    choice("modDest", "Mod wheel", 13, 0,
           "Vibrato|Cutoff|Position|Vowel|FM carrier ratio|FM mod ratio|FM index|FM harmonics|"
           "FM feedback|FM detune|FM mix|FM mod env|PD amount|PD resonance",
           "mod"),
    cont("volume", "Volume", -60, 24, -6, 1, "dB", "output"),
};

// Repeated groups: the id and name tails follow the group's number.
constexpr Row kLfoRows[] = {
    choice("Shape", " shape", 6, 0, kLfoShapes, "lfo"),
    cont("Rate", " rate", 0.02f, 20, 1, 3, "Hz", "lfo"),
    cont("Depth", " depth", 0, 1, 0.5f, 1, "%", "lfo"),
    toggle("Reset", " reset", 0, "lfo"),
    toggle("Single", " single shot", 0, "lfo"),
    choice("Polarity", " polarity", 1, 0, "Bipolar|Unipolar", "lfo"),
};
// Repeated for envelopes 1 and 2, eight rows each, at indices 1125-1140.
constexpr Row kEnvRows[] = {
    cont("Attack", " attack", 0.001f, 20, 0.5f, 3.5f, "s", "envelope"),
    cont("Decay", " decay", 0.005f, 20, 1, 3.5f, "s", "envelope"),
    cont("Sustain", " sustain", 0, 1, 0.5f, 1, "%", "envelope"),
    cont("Release", " release", 0.005f, 30, 1, 3.5f, "s", "envelope"),
    cont("Amount", " amount", -1, 1, 0.5f, 1, "%", "envelope"),
    choice("AttackCurve", " attack curve", 2, 0, kCurves, "envelope"),
    choice("DecayCurve", " decay curve", 2, 2, kCurves, "envelope"),
    choice("ReleaseCurve", " release curve", 2, 2, kCurves, "envelope"),
};
// Eight matrix slots, each a source and an amount, at 1141-1156; Source's max 9 indexes its ten
// names.
constexpr Row kMatrixRows[] = {
    choice("Source", " source", 9, 0,
           "Velocity|Aftertouch|Key|Mod wheel|LFO 1|LFO 2|LFO 3|LFO 4|Env 1|Env 2", "matrix"),
    cont("Amount", " amount", -1, 1, 0, 1, "%", "matrix"),
};
// Per-source key and velocity ranges, composed as "osc1KeyLow" and "1 Key low". The block starts
// at kRangeBase, 1165, with four rows per source, and step 1 keeps notes and velocities whole.
constexpr Row kRangeRows[] = {
    cont("KeyLow", " Key low", 0, 127, 0, 1, "note", "osc", 1),
    cont("KeyHigh", " Key high", 0, 127, 127, 1, "note", "osc", 1),
    cont("VelLow", " Velocity low", 1, 127, 1, 1, "vel", "osc", 1),
    cont("VelHigh", " Velocity high", 1, 127, 127, 1, "vel", "osc", 1),
};

// Storage for the composed texts. The longest id has 23 characters and the
// longest name 29, so 40 bytes leave room.
constexpr int kTextSize = 40;
// Zero-initialised, so any byte compose leaves unwritten ends the string. Texts are held by value,
// so Storage owns every composed text.
struct Text {
    char s[kTextSize] = {};
};

// Joins up to three parts: ("osc", "3", "Pitch") gives "osc3Pitch". The length check always leaves
// one zero byte at the end. Because the throw happens inside constant evaluation, a text that is
// too long stops the build.
constexpr Text compose(const char* a, const char* b = "", const char* c = "") {
    Text t;
    int n = 0;
    for (const char* part : {a, b, c})
        for (const char* p = part; *p; ++p) {
            if (n + 1 >= kTextSize) throw "catalogue text too long";
            t.s[n++] = *p;
        }
    return t;
}

// Decimal texts for the group numbers; the loops use 1-16, the slicer steps being the largest
// group.
constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                   "10", "11", "12", "13", "14", "15", "16"};

// Three parallel arrays indexed by catalogue number. Ids and names live here because they are
// composed; units, choices and sections stay string literals.
struct Storage {
    Text ids[kParamCount];
    Text names[kParamCount];
    Row rows[kParamCount];
};

// n is both the count so far and the slot the next add writes, so calls must come in catalogue
// order.
struct Builder {
    Storage st{};
    int n = 0;

    // The section is passed apart from the row because source and filter rows carry none of their
    // own; the caller's section replaces the row's.
    constexpr void add(const Row& r, const Text& id, const Text& name, const char* section) {
        st.ids[n] = id;
        st.names[n] = name;
        st.rows[n] = r;
        st.rows[n].section = section;
        ++n;
    }
    // For rows whose id and name are used whole. Copying them into Text keeps every id and name in
    // Storage alike.
    constexpr void addPlain(const Row& r) { add(r, compose(r.id), compose(r.name), r.section); }

    // A filter block: the id and name prefixes are prepended to each tail.
    constexpr void addFilter(const char* idPrefix, const char* namePrefix, const char* section,
                             bool filterA) {
        for (const Row& base : kFilterRows) {
            Row r = base;
            // The first row is "On": filter A starts enabled and filter B disabled.
            if (&base == &kFilterRows[0]) r.def = filterA ? 1.0f : 0.0f;
            add(r, compose(idPrefix, r.id), compose(namePrefix, r.name), section);
        }
        // LFO 1 rows: with the prefix "filter1", "Rate" gives "filter1LfoARate", named "Filter A
        // LFO 1 rate".
        for (const Row& base : kFilterLfoRows)
            add(base, compose(idPrefix, "LfoA", base.id), compose(namePrefix, "LFO 1", base.name), section);
        for (const Row& base : kFilterLfoRows) {
            Row r = base;
            // Only LFO 2 defaults its destination to 1, "Resonance"; LFO 1 keeps 0, "Cutoff".
            if (&base == &kFilterLfoRows[kFilterLfoDest]) r.def = 1;
            add(r, compose(idPrefix, "LfoB", base.id), compose(namePrefix, "LFO 2", base.name), section);
        }
    }
};

// Each call appends in order, so this function alone fixes every parameter number. oscCount takes
// index 0, which is why sourceParam adds 1.
constexpr Storage buildStorage() {
    Builder b;
    b.addPlain(choice("oscCount", "Sources", 7, 0, "1|2|3|4|5|6|7|8", "osc"));
    // Source k occupies 117 rows from 1 + 117 * (k - 1): source 2 starts at 118, its filter A at
    // 181 and its filter B at 208.
    for (int k = 1; k <= kSourceCount; ++k) {
        // For k = 2, ids start with "osc2" and names with "2 ", giving for example "osc2Level" and
        // "2 Level".
        const Text idPrefix = compose("osc", kDigits[k]);
        const Text namePrefix = compose(kDigits[k], " ");
        for (const Row& r : kSourceRows) b.add(r, compose(idPrefix.s, r.id), compose(namePrefix.s, r.name), "osc");
        // The temporary prefixes live until the end of the statement, which is long enough for
        // addFilter to compose them into new texts.
        b.addFilter(compose(idPrefix.s, "Filter1").s, compose(kDigits[k], " Filter A ").s, "osc", true);
        b.addFilter(compose(idPrefix.s, "Filter2").s, compose(kDigits[k], " Filter B ").s, "osc", false);
    }
    // tune, spread and filterRouting take 937-939, then the sum filters start at 940 and 967,
    // matching kTuneIndex through kSumFilterBIndex.
    for (const Row& r : kTuneRows) b.addPlain(r);
    b.addFilter("filter1", "Filter A ", "filter", true);
    b.addFilter("filter2", "Filter B ", "filter", false);
    for (const Row& r : kEffectRows) b.addPlain(r);
    // Sixteen step levels, each 0-1, with ids slicerStep1 to slicerStep16 and defaults from
    // kSlicerDefaults. The row's empty id and name are replaced by the composed ones.
    for (int j = 1; j <= 16; ++j) {
        Row r = cont("", "", 0, 1, kSlicerDefaults[j - 1], 1, "%", "slicer");
        b.add(r, compose("slicerStep", kDigits[j]), compose("Step ", kDigits[j]), r.section);
    }
    for (const Row& r : kArpRows) b.addPlain(r);
    // Four LFOs of six rows each, at 1101-1124, for example "lfo3Rate" named "LFO 3 rate".
    for (int k = 1; k <= 4; ++k)
        for (const Row& r : kLfoRows)
            b.add(r, compose("lfo", kDigits[k], r.id), compose("LFO ", kDigits[k], r.name), r.section);
    for (int k = 1; k <= 2; ++k)
        for (const Row& r : kEnvRows)
            b.add(r, compose("env", kDigits[k], r.id), compose("Envelope ", kDigits[k], r.name), r.section);
    for (int k = 1; k <= 8; ++k)
        for (const Row& r : kMatrixRows)
            b.add(r, compose("matrix", kDigits[k], r.id), compose("Matrix ", kDigits[k], r.name), r.section);
    // Eight macros, range 0-1 and default 0, at 1157-1164.
    for (int k = 1; k <= 8; ++k) {
        Row r = cont("", "", 0, 1, 0, 1, "%", "macro");
        b.add(r, compose("macro", kDigits[k]), compose("Macro ", kDigits[k]), r.section);
    }
    // The kRangeRows come last for each source, so they end the catalogue at 1196.
    for (int k = 1; k <= kSourceCount; ++k)
        for (const Row& r : kRangeRows)
            b.add(r, compose("osc", kDigits[k], r.id), compose(kDigits[k], r.name), r.section);
    // This check runs during constant evaluation, so a miscounted table becomes a build error
    // instead of a shorter catalogue.
    if (b.n != kParamCount) throw "catalogue has the wrong size";
    return b.st;
}

// Being inline constexpr, this is one object with static storage; the ids and names in paramTable
// point into it and stay valid for the whole run.
inline constexpr Storage kStorage = buildStorage();

// Copies each row into ParamInfo's field order. Only ids and names point into kStorage; the other
// texts are the rows' string literals.
constexpr std::array<ParamInfo, kParamCount> buildTable() {
    std::array<ParamInfo, kParamCount> t{};
    for (int i = 0; i < kParamCount; ++i) {
        const Row& r = kStorage.rows[i];
        t[i] = ParamInfo{kStorage.ids[i].s, kStorage.names[i].s, r.section, r.kind, r.min, r.max,
                         r.def,             r.skew,              r.unit,    r.choices, r.step};
    }
    return t;
}

}  // namespace catalogue_detail
}  // namespace corvalune
