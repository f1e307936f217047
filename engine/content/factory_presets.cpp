/*
 * Builds the factory preset table entirely at compile time and looks up each preset's author. Each
 * record starts from preset(name) and is refined by chained calls that each return an altered
 * copy, so the whole table can be one constexpr array. Parameter ids written as strings become
 * catalogue indices, and the stored values carry only those indices. Static assertions check that
 * every catalogue id finds its own index and that no slot of the array is left unnamed.
 * factoryPresetAuthor reads the finished table by position and supplies a fallback author where a
 * record names none.
 */
#include "engine/content/factory_presets.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "engine/core/param_catalogue.h"
#include "engine/content/slicer_patterns.h"

namespace corvalune {
namespace {

// Values name their parameter by id. The table is resolved at compile time,
// and a binary search over the ids sorted once keeps that affordable for a few
// thousand entries; an unknown id fails the build.
struct Entry {
    // Read only while the table is evaluated: set() passes it to paramById and keeps the resulting
    // index, never the string itself.
    const char* id;
    // The table writes these as double or integer literals; a constant within float's range
    // converts here without a narrowing error.
    float value;
};

// Returns the catalogue indices 0 to kParamCount-1 ordered by id string. Example: ids "b", "c",
// "a" at indices 0, 1 and 2 give {2, 0, 1}. The catalogue's own order, which every index refers
// to, is left untouched; only this separate index list is sorted. Running std::sort inside a
// constexpr function needs C++20.
constexpr std::array<int16_t, kParamCount> idsInOrder() {
    // int16_t holds every index only while kParamCount stays at most 32767; a larger catalogue
    // would wrap in the static_cast below.
    std::array<int16_t, kParamCount> order{};
    // Starts from the identity order, each slot holding its own index.
    for (int i = 0; i < kParamCount; ++i) order[i] = static_cast<int16_t>(i);
    // std::sort is not stable, so two equal ids could land in either order; paramById would then
    // give one index for both, and everyIdIsFound stops the build.
    std::sort(order.begin(), order.end(), [](int16_t a, int16_t b) {
        // string_view comparison goes character by character, so in ASCII uppercase sorts before
        // lowercase: "osc1AmpAttack" comes before "osc1Wave" because 'A' is less than 'W'.
        // paramById compares the same way, so the sorted order and the search stay consistent.
        return std::string_view(paramTable[a].id) < std::string_view(paramTable[b].id);
    });
    // Returned by value into the constexpr array below; none of this work is left for run time.
    return order;
}

// Computed once during compilation. Each id lookup then costs about log2(kParamCount) string
// comparisons instead of up to kParamCount.
constexpr std::array<int16_t, kParamCount> kIdOrder = idsInOrder();

// Lower-bound binary search: finds the first position in kIdOrder whose id is not less than the
// wanted one, then requires an exact match. Trace with sorted ids "a", "b", "c", "d" and id "c":
// lo 0, hi 4, mid 2, "c" < "c" fails so hi becomes 2; mid 1, "b" < "c" so lo becomes 2; the loop
// ends and slot 2 matches. For "bb" the search also stops at slot 2, but its "c" differs, so the
// lookup throws.
constexpr int32_t paramById(std::string_view id) {
    // hi is one past the end; if lo ends equal to kParamCount, every id was smaller than the one
    // wanted.
    int lo = 0, hi = kParamCount;
    // The range [lo, hi) shrinks on every pass, so the loop always ends, with lo equal to hi.
    while (lo < hi) {
        // Both bounds stay within the catalogue size, so the sum cannot overflow int.
        const int mid = (lo + hi) / 2;
        // lo moves past mid only when mid's id is strictly smaller, so equal ids stay at or after
        // lo and the result is the first match.
        if (std::string_view(paramTable[kIdOrder[mid]].id) < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A throw is not allowed in a constant evaluation, so an unknown id makes the enclosing
    // constexpr initialiser non-constant and compilation stops here. Called at run time instead,
    // it would throw a const char*.
    if (lo == kParamCount || std::string_view(paramTable[kIdOrder[lo]].id) != id) throw "unknown parameter id";
    // Returns the index into paramTable, not the position in the sorted list.
    return kIdOrder[lo];
}

// Round trip over the whole catalogue: looking up each entry's own id must give back that entry's
// index. It fails when two entries share an id, since one of them is answered with the other's
// index. It would also fail if the sort and the search ever disagreed on ordering.
constexpr bool everyIdIsFound() {
    // Each call runs a full search, so this check costs about kParamCount times log2(kParamCount)
    // comparisons at compile time.
    for (int i = 0; i < kParamCount; ++i)
        if (paramById(paramTable[i].id) != i) return false;
    // Reached only when every id maps back to its own index.
    return true;
}
// Checked by the compiler, so a catalogue with duplicate ids, where some lookups would resolve to
// the wrong parameter, never builds.
static_assert(everyIdIsFound());

// Records are written as a name followed by what sets them apart, so a line
// of the table reads like the preset it describes.
struct Record {
    // The preset being assembled. Every chained call copies the whole Record, values array
    // included, and changes only its own fields.
    FactoryPreset preset;

    // Sets category and description together. Both pointers are stored as given, so they must
    // point to storage that lives as long as the program, as a constexpr table requires; string
    // literals do.
    constexpr Record in(const char* category, const char* description) const {
        // Copy, then change the copy: these members are const, so each step yields a new value and
        // the chain reads left to right without changing any earlier result.
        Record r = *this;
        r.preset.category = category;
        r.preset.description = description;
        return r;
    }
    // Replaces the whole value list with the given entries in the order written. Because count is
    // reset to zero, a second set call discards the first call's entries instead of adding to
    // them. An id named twice in one list is stored twice; nothing here merges or checks repeats.
    constexpr Record set(std::initializer_list<Entry> values) const {
        // Checked before anything is written, so a list longer than kFactoryPresetMaxValues stops
        // the build instead of running past the values array; exactly that many entries is
        // allowed.
        if (values.size() > kFactoryPresetMaxValues) throw "too many values in a factory preset";
        Record r = *this;
        // Slots past count keep whatever the copied preset held; only count says how many entries
        // are valid.
        r.preset.count = 0;
        // Each Entry becomes a {parameter index, value} pair. paramById runs during compilation
        // here, so a misspelt id such as "osc1Cutof" stops the build.
        for (const Entry& v : values) r.preset.values[r.preset.count++] = {paramById(v.id), v.value};
        return r;
    }
    // Stores a slicer pattern index, written in the table as slicerPattern("Name"); a preset that
    // never calls this keeps preset()'s default.
    constexpr Record pattern(int index) const {
        Record r = *this;
        r.preset.slicerPattern = index;
        return r;
    }
    // Attaches a recording: a source index and a path, both stored as given. In the table the
    // index is 0 or 2 and each path is relative, under a Factory folder; nothing here checks that
    // the file exists.
    constexpr Record sample(int source, const char* path) const {
        Record r = *this;
        r.preset.sampleSource = source;
        r.preset.samplePath = path;
        return r;
    }
    // Records an explicit author; a preset without one gets a fallback from factoryPresetAuthor.
    constexpr Record by(const char* author) const {
        Record r = *this;
        r.preset.author = author;
        return r;
    }
    // This implicit conversion lets the array below list Record chains directly; each element
    // receives a copy of the finished preset, and no Record is left in the table.
    constexpr operator FactoryPreset() const { return preset; }
};

// A record starts from the default patch; `in` files it and describes it.
constexpr Record preset(const char* name) {
    // Fills in the name, category "Other", an empty description and a value count of zero, so a
    // preset never passed to set carries no values. The other fields start at the -1, null and
    // zero values in this initialiser until a chained call replaces them.
    return {{name, "Other", "", 0, {}, -1, nullptr, 0, nullptr}};
}

}  // namespace

// Each element is a chain: preset(name).in(category, description), usually set({...}), then
// optionally pattern, sample or by. Because the array is constexpr, every id lookup and size check
// above runs during compilation and nothing is built at start-up. Listing more elements than
// kFactoryPresetCount fails to compile. factoryPresetAuthor gives the element at index 0, Init, a
// different fallback author from all the others.
constexpr std::array<FactoryPreset, kFactoryPresetCount> factoryPresets = {{
    preset("Init").in("Other", "One sine wave, everything dry: the starting point."),
    preset("Classic Strings").in("Strings", "Lush string-machine strings: detuned saws in two registers, eight and four feet, under a soft low-pass that breathes and a gentle ensemble; hold chords and let them swell, the mod wheel adds vibrato.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 0}, {"osc3Pitch", 12}, {"osc3Level", 0.45}, {"osc1AmpAttack", 0.45}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1}, {"osc2AmpAttack", 0.45}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1}, {"osc3AmpAttack", 0.45}, {"osc3AmpDecay", 1}, {"osc3AmpRelease", 1}, {"oscCount", 2}, {"spread", 10}, {"filter1Cutoff", 4500}, {"filter1Res", 0.1}, {"filter1Key", 0.3}, {"filter1LfoADepth", 0.08}, {"filter1LfoAShape", 6}, {"filter2On", 1}, {"filter2Type", 3}, {"filter2Cutoff", 160}, {"fxOn", 1}, {"fxMix", 0.5}, {"fxRate", 0.4}, {"fxDepth", 0.45}, {"reverbOn", 1}, {"reverbDecay", 2.5}, {"volume", -11.5}}),
    preset("Trance Pad").in("Pad", "A classic trance pad: bright detuned saws with a slowly breathing filter, wide chorus, delay and hall; hold chords.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 0}, {"osc4Wave", 0}, {"osc1AmpAttack", 0.5}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.5}, {"osc2AmpAttack", 0.5}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.5}, {"osc3AmpAttack", 0.5}, {"osc3AmpDecay", 1}, {"osc3AmpRelease", 1.5}, {"osc4AmpAttack", 0.5}, {"osc4AmpDecay", 1}, {"osc4AmpRelease", 1.5}, {"oscCount", 3}, {"spread", 22}, {"filter1Cutoff", 2400}, {"filter1Res", 0.25}, {"filter1Key", 0.3}, {"filter1LfoADepth", 0.2}, {"filter1LfoARate", 0.15}, {"filter1LfoAShape", 1}, {"fxOn", 1}, {"fxDepth", 0.7}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"reverbSize", 0.7}, {"volume", -13.6}}),
    preset("Airy Heights").in("Pad", "Airy heights: a Shimmer wavetable with glass an octave above it over breathy air, rising into a shimmering reverb; hold high chords.").set({{"osc1Wave", 21}, {"osc1Pos", 0.6}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 3}, {"osc2Wave", 7}, {"osc2Pitch", 12}, {"osc2Level", 0.5}, {"osc2AmpAttack", 2}, {"osc2AmpRelease", 3}, {"osc3Type", 4}, {"osc3AirType", 2}, {"osc3AirColour", 0.8}, {"osc3AirTrack", 1}, {"osc3Level", 0.25}, {"osc3AmpAttack", 2}, {"osc3AmpRelease", 3}, {"oscCount", 2}, {"filter1Type", 3}, {"filter1Cutoff", 250}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 0.8}, {"volume", -12.7}}),
    preset("Choir Vox").in("Choir", "A choir of voices: the Choir wavetable through an ah formant and a hall, singing as you hold a chord.").set({{"osc1Wave", 6}, {"osc1Pos", 0.4}, {"osc2Wave", 6}, {"osc2Pos", 0.4}, {"osc1AmpAttack", 0.45}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.2}, {"osc2AmpAttack", 0.45}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.2}, {"oscCount", 1}, {"spread", 10}, {"vibDepth", 8}, {"filter1Type", 9}, {"filter1Cutoff", 21}, {"filter1Res", 0.5}, {"filter1Key", 0.6}, {"fxOn", 1}, {"fxMix", 0.6}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbSize", 0.7}, {"volume", -11.9}}),
    preset("Gated Trance").in("Rhythm", "Gated trance: a bright supersaw chord chopped into the Trance 1 gate pattern at the tempo; hold a chord.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 0}, {"osc4Wave", 0}, {"osc1AmpAttack", 0.01}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.3}, {"osc2AmpAttack", 0.01}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.3}, {"osc3AmpAttack", 0.01}, {"osc3AmpDecay", 1}, {"osc3AmpRelease", 0.3}, {"osc4AmpAttack", 0.01}, {"osc4AmpDecay", 1}, {"osc4AmpRelease", 0.3}, {"oscCount", 3}, {"spread", 22}, {"filter1Cutoff", 4000}, {"filter1Key", 0.3}, {"slicerOn", 1}, {"slicerGate", 0.7}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"delayNote", 5}, {"reverbOn", 1}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -11.3}}).pattern(slicerPattern("Trance 1")),
    preset("Offbeat Chords").in("Rhythm", "Offbeat chords: each key plays a minor seventh chord gated onto the off-beats; hold one key for the groove.").set({{"osc1Wave", 12}, {"osc1Pos", 0.4}, {"osc2Wave", 12}, {"osc2Pos", 0.4}, {"osc1AmpAttack", 0.005}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.2}, {"osc2AmpAttack", 0.005}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.2}, {"oscCount", 1}, {"spread", 8}, {"chordOn", 1}, {"chordType", 6}, {"filter1Cutoff", 2500}, {"filter1Res", 0.2}, {"filter1Key", 0.3}, {"slicerOn", 1}, {"slicerGate", 0.8}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -9.7}}).pattern(slicerPattern("Offbeat")),
    preset("Phase Sweep").in("Pad", "A phasing pad: rich saws through an eight-stage phaser sweeping slowly, so the chord seems to turn in place.").set({{"osc1Wave", 38}, {"osc2Wave", 38}, {"osc1AmpAttack", 0.8}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.5}, {"osc2AmpAttack", 0.8}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.5}, {"oscCount", 1}, {"spread", 9}, {"filter1Cutoff", 5000}, {"phaserOn", 1}, {"phaserStages", 1}, {"phaserRate", 0.12}, {"phaserDepth", 0.85}, {"phaserFeedback", 0.6}, {"reverbOn", 1}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -9.9}}),
    preset("Hollow Choir").in("Choir", "A hollow choir: the Formant wavetable with a band-pass oo vowel, breathy and ghostly; play slow chords.").set({{"osc1Wave", 5}, {"osc1Pos", 0.6}, {"osc2Wave", 5}, {"osc2Pos", 0.6}, {"osc1AmpAttack", 0.8}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.8}, {"osc2AmpAttack", 0.8}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.8}, {"osc3Type", 4}, {"osc3AirType", 2}, {"osc3AirColour", 0.5}, {"osc3AirTrack", 1}, {"osc3Level", 0.3}, {"osc3AmpAttack", 1}, {"osc3AmpRelease", 1.8}, {"oscCount", 2}, {"spread", 8}, {"filter1Type", 9}, {"filter1Cutoff", 16000}, {"filter1Res", 0.45}, {"filter1Key", 1}, {"filter2On", 1}, {"filter2Type", 2}, {"filter2Cutoff", 900}, {"filter2Res", 0.2}, {"filter2Key", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 4.5}, {"reverbSize", 0.7}, {"volume", -3}}),
    preset("Soft Glass").in("Bell", "Soft glass: a gentle FM bell with a glassy, inharmonic shimmer that fades slowly; play chords softly.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmIndex", 0.2}, {"osc1FmModEnv", 0.5}, {"osc1FmVelocity", 3}, {"osc1AmpAttack", 0.004}, {"osc1AmpDecay", 3.5}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 2.5}, {"fxOn", 1}, {"fxMix", 0.4}, {"fxRate", 0.3}, {"fxDepth", 0.5}, {"fxType", 1}, {"reverbOn", 1}, {"reverbSize", 0.7}, {"volume", -8.9}}),
    preset("Vowel Pad").in("Pad", "A vowel pad: saws through a formant filter that wanders slowly between vowels; hold a chord and listen to it speak.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.7}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.5}, {"osc2AmpAttack", 0.7}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.5}, {"oscCount", 1}, {"spread", 12}, {"filter1Type", 9}, {"filter1Cutoff", 300}, {"filter1Res", 0.5}, {"filter1Key", 0.5}, {"filter1LfoADepth", 0.6}, {"filter1LfoARate", 0.12}, {"filter1LfoAShape", 6}, {"fxOn", 1}, {"fxMix", 0.6}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"reverbSize", 0.7}, {"volume", -13.1}}),
    preset("Sync Gate").in("Rhythm", "A sync gate: a hard-sync wavetable chord gated in the Trance 2 pattern with echoes between the steps; hold chords.").set({{"osc1Wave", 9}, {"osc1Pos", 0.5}, {"osc2Wave", 9}, {"osc2Pos", 0.5}, {"osc1AmpAttack", 0.01}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.3}, {"osc2AmpAttack", 0.01}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.3}, {"oscCount", 1}, {"spread", 12}, {"filter1Cutoff", 3500}, {"filter1Res", 0.3}, {"filter1LfoADepth", 0.2}, {"filter1LfoARate", 0.25}, {"slicerOn", 1}, {"delayOn", 1}, {"delayMix", 0.25}, {"delayFeedback", 0.45}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -6}}).pattern(slicerPattern("Trance 2")),
    preset("Bass Drone").in("Bass", "A bass drone: a low saw with a sub octave under a slowly breathing filter; hold a low note for minutes.").set({{"osc1Wave", 0}, {"osc1Sub", 0.6}, {"osc1AmpAttack", 0.3}, {"osc1AmpRelease", 1.5}, {"osc2Wave", 0}, {"osc2Pitch", -12}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.3}, {"osc2AmpRelease", 1.5}, {"oscCount", 1}, {"spread", 8}, {"filter1Cutoff", 250}, {"filter1Res", 0.4}, {"filter1Key", 0.3}, {"filter1LfoADepth", 0.35}, {"filter1LfoARate", 0.08}, {"filter1LfoAShape", 6}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -2.3}}),
    preset("Supersaw Dream").in("Pad", "A dreamy supersaw: seven detuned saws, wide ensemble and a long shimmer, for big sustained trance chords.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 0}, {"osc4Wave", 0}, {"osc5Wave", 0}, {"osc6Wave", 0}, {"osc7Wave", 0}, {"osc1AmpAttack", 0.9}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 2.5}, {"osc2AmpAttack", 0.9}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 2.5}, {"osc3AmpAttack", 0.9}, {"osc3AmpDecay", 1}, {"osc3AmpRelease", 2.5}, {"osc4AmpAttack", 0.9}, {"osc4AmpDecay", 1}, {"osc4AmpRelease", 2.5}, {"osc5AmpAttack", 0.9}, {"osc5AmpDecay", 1}, {"osc5AmpRelease", 2.5}, {"osc6AmpAttack", 0.9}, {"osc6AmpDecay", 1}, {"osc6AmpRelease", 2.5}, {"osc7AmpAttack", 0.9}, {"osc7AmpDecay", 1}, {"osc7AmpRelease", 2.5}, {"oscCount", 6}, {"spread", 30}, {"filter1Cutoff", 6000}, {"filter1Key", 0.2}, {"fxOn", 1}, {"fxMix", 0.5}, {"fxRate", 0.6}, {"fxDepth", 0.8}, {"delayOn", 1}, {"delayMix", 0.18}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.35}, {"reverbDecay", 6}, {"reverbShimmer", 0.35}, {"reverbSize", 0.8}, {"volume", -15.1}}),
    preset("Corval").in("Pad", "The signature pad: the Overtone wavetable over a soft sine, a filter that drifts with two slow LFOs and a wide hall; the Corvalune sound.").set({{"osc1Wave", 15}, {"osc1Pos", 0.35}, {"osc1AmpAttack", 0.9}, {"osc1AmpRelease", 2}, {"osc2Wave", 29}, {"osc2Pos", 0.5}, {"osc2Pitch", 12}, {"osc2Level", 0.45}, {"osc2AmpAttack", 1.4}, {"osc2AmpRelease", 2}, {"osc3Pitch", -12}, {"osc3Level", 0.6}, {"osc3AmpAttack", 0.9}, {"osc3AmpRelease", 2}, {"oscCount", 2}, {"spread", 8}, {"filter1Cutoff", 2200}, {"filter1Res", 0.3}, {"filter1Key", 0.3}, {"filter1LfoADepth", 0.2}, {"filter1LfoARate", 0.07}, {"filter1LfoAShape", 6}, {"filter1LfoBDepth", 0.15}, {"filter1LfoBRate", 0.23}, {"filter1LfoBDest", 0}, {"fxOn", 1}, {"fxMix", 0.6}, {"fxRate", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 5}, {"reverbSize", 0.8}, {"volume", -10.3}}),
    preset("Glass Cathedral").in("Atmosphere", "A glass cathedral: glassy bell tones ringing into a vast shimmering space; play slow chords and let them hang.").set({{"osc1Wave", 7}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 0.02}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0.4}, {"osc1AmpRelease", 4}, {"osc2Type", 2}, {"osc2FmAlgorithm", 7}, {"osc2FmIndex", 0.25}, {"osc2FmModEnv", 0.7}, {"osc2Level", 0.5}, {"osc2AmpAttack", 0.005}, {"osc2AmpDecay", 4}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 4}, {"oscCount", 1}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.55}, {"reverbDecay", 10}, {"reverbShimmer", 0.6}, {"reverbSize", 0.8}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.5}, {"delayNote", 10}, {"volume", -15.7}}),
    preset("Angel Choir").in("Choir", "An angel choir: high airy voices with a shimmer an octave up that hangs in the air; play chords in the upper octaves.").set({{"osc1Wave", 6}, {"osc1Pos", 0.8}, {"osc2Wave", 6}, {"osc2Pos", 0.8}, {"osc1AmpAttack", 1}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 2.5}, {"osc2AmpAttack", 1}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 2.5}, {"oscCount", 1}, {"spread", 12}, {"vibDepth", 10}, {"vibRate", 4.5}, {"filter1Type", 9}, {"filter1Cutoff", 700}, {"filter1Res", 0.65}, {"filter1Key", 0.55}, {"fxOn", 1}, {"fxMix", 0.6}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbShimmer", 0.6}, {"reverbSize", 0.8}, {"volume", -14.7}}),
    preset("Monks").in("Choir", "Monks: low male voices an octave down on a dark oo vowel, slow and solemn in a stone hall; play low chords.").set({{"osc1Wave", 6}, {"osc1Pos", 0.2}, {"osc1Pitch", -12}, {"osc2Wave", 6}, {"osc2Pos", 0.2}, {"osc2Pitch", -12}, {"osc3Wave", 6}, {"osc3Pos", 0.2}, {"osc3Pitch", -12}, {"osc1AmpAttack", 0.9}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 2}, {"osc2AmpAttack", 0.9}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 2}, {"osc3AmpAttack", 0.9}, {"osc3AmpDecay", 1}, {"osc3AmpRelease", 2}, {"oscCount", 2}, {"spread", 9}, {"vibDepth", 6}, {"vibRate", 4}, {"filter1Type", 9}, {"filter1Cutoff", 16000}, {"filter1Res", 0.3}, {"filter1Key", 1}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 5}, {"reverbSize", 0.9}, {"reverbDamp", 0.7}, {"volume", -19.7}}),
    preset("Vowel Motion").in("Choir", "Vowel motion: a singing voice whose vowel sweeps through ah, eh, ee and oh with an LFO; hold notes and let it talk.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.3}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1}, {"osc2AmpAttack", 0.3}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1}, {"oscCount", 1}, {"spread", 6}, {"vibDepth", 8}, {"filter1Type", 9}, {"filter1Cutoff", 400}, {"filter1Res", 0.5}, {"filter1Key", 1}, {"filter1LfoADepth", 0.9}, {"filter1LfoARate", 0.6}, {"filter1LfoAShape", 1}, {"reverbOn", 1}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -10.4}}),
    preset("PWM Strings").in("Strings", "Pulse-width strings: two detuned PWM waves through a warm filter that breathes with a slow LFO, and a chorus; play slow chords.").set({{"osc1Wave", 4}, {"osc1Pos", 0.45}, {"osc2Wave", 4}, {"osc2Pos", 0.45}, {"osc1AmpAttack", 0.45}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1}, {"osc2AmpAttack", 0.45}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1}, {"oscCount", 1}, {"spread", 10}, {"filter1Cutoff", 2800}, {"filter1Res", 0.15}, {"filter1Key", 0.3}, {"filter1LfoADepth", 0.15}, {"filter1LfoARate", 0.3}, {"fxOn", 1}, {"fxRate", 0.3}, {"fxDepth", 0.5}, {"fxType", 1}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -14.1}}),
    preset("Organ Pad").in("Pad", "An organ pad: drawbar organ tones with a soft attack and slow chorus, warm and churchy; hold chords.").set({{"osc1Wave", 8}, {"osc1Pos", 0.4}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 1.2}, {"osc2Wave", 8}, {"osc2Pos", 0.8}, {"osc2Pitch", 12}, {"osc2Level", 0.5}, {"osc2AmpAttack", 0.8}, {"osc2AmpRelease", 1.2}, {"oscCount", 1}, {"spread", 6}, {"fxOn", 1}, {"fxRate", 0.2}, {"fxDepth", 0.5}, {"fxType", 1}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbSize", 0.7}, {"volume", -10.2}}),
    preset("Comb Drift").in("Atmosphere", "Comb drift: the Comb wavetable through a slow phaser, its pitch drifting like an old oscillator; an uneasy drone.").set({{"osc1Wave", 10}, {"osc1Pos", 0.5}, {"osc2Wave", 10}, {"osc2Pos", 0.5}, {"osc1AmpAttack", 1.5}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 3}, {"osc2AmpAttack", 1.5}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 3}, {"oscCount", 1}, {"spread", 15}, {"driftOn", 1}, {"driftDepth", 18}, {"driftRate", 0.15}, {"phaserOn", 1}, {"phaserRate", 0.05}, {"phaserDepth", 0.9}, {"phaserFeedback", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 5}, {"reverbSize", 0.7}, {"volume", -5.9}}),
    preset("Blooming Saws").in("Pad", "Blooming saws: a chord that starts dark and slowly opens its filter over two seconds, like a flower; hold it.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 0}, {"osc1AmpAttack", 0.3}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.5}, {"osc2AmpAttack", 0.3}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.5}, {"osc3AmpAttack", 0.3}, {"osc3AmpDecay", 1}, {"osc3AmpRelease", 1.5}, {"oscCount", 2}, {"spread", 16}, {"filter1Cutoff", 250}, {"filter1Res", 0.3}, {"filter1Env", 0.55}, {"filter1Attack", 2.5}, {"filter1Decay", 4}, {"filter1Sustain", 0.7}, {"filter1Release", 1.5}, {"filter1Key", 0.3}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbSize", 0.7}, {"volume", -13.8}}),
    preset("Dark Tide").in("Atmosphere", "A dark tide: low pink noise and a sub drone whose filter rolls in and out like waves; hold a low note.").set({{"osc1Type", 4}, {"osc1AirType", 1}, {"osc1AirColour", 0.15}, {"osc1AmpAttack", 2}, {"osc1AmpRelease", 4}, {"osc2Wave", 0}, {"osc2Pitch", -12}, {"osc2Level", 0.6}, {"osc2AmpAttack", 2}, {"osc2AmpRelease", 4}, {"oscCount", 1}, {"filter1Cutoff", 350}, {"filter1Res", 0.35}, {"filter1LfoADepth", 0.5}, {"filter1LfoARate", 0.08}, {"reverbOn", 1}, {"reverbMix", 0.5}, {"reverbDecay", 8}, {"reverbSize", 0.9}, {"volume", -9.6}}),
    preset("Resonant Glass").in("Bell", "Resonant glass: a struck glass modelled as a bell resonator, ringing with bright inharmonic partials; play single notes.").set({{"osc1Type", 1}, {"osc1Structure", 0.92}, {"osc1Colour", 0.85}, {"osc1Bright", 0.9}, {"osc1Damping", 0.2}, {"osc1Strike", 0.35}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 6}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 3}, {"reverbOn", 1}, {"reverbDecay", 4}, {"reverbSize", 0.7}, {"volume", -7.9}}),
    preset("Bell Tower").in("Bell", "A bell tower: a heavy FM church bell an octave down with a hum tone, ringing out over the town; play slow single notes.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmIndex", 0.45}, {"osc1FmModEnv", 0.75}, {"osc1FmCarrier", 0}, {"osc1FmHarmonics", 0.3}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 8}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 5}, {"osc2Pitch", -12}, {"osc2Level", 0.4}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 6}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 4}, {"oscCount", 1}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 0.95}, {"volume", -10.2}}),
    preset("Fifth Light").in("Pad", "Fifth light: soft triangles in fifths and a shimmer tuned a fifth up, bright and open; play single notes or chords.").set({{"osc1Wave", 2}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 2.5}, {"osc2Wave", 2}, {"osc2Pitch", 7}, {"osc2Level", 0.7}, {"osc2AmpAttack", 1.2}, {"osc2AmpRelease", 2.5}, {"osc3Wave", 21}, {"osc3Pitch", 12}, {"osc3Level", 0.3}, {"osc3AmpAttack", 2}, {"osc3AmpRelease", 2.5}, {"oscCount", 2}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"reverbShimmer", 0.35}, {"reverbShift", 1}, {"reverbSize", 0.8}, {"volume", -16}}),
    preset("Worn Tape Strings").in("Lo-fi", "Worn tape strings: string-machine saws replayed from a tired cassette that wows, flutters and hisses; hold chords.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.5}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.2}, {"osc2AmpAttack", 0.5}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.2}, {"oscCount", 1}, {"spread", 12}, {"filter1Cutoff", 2200}, {"filter1Key", 0.3}, {"fxOn", 1}, {"tapeOn", 1}, {"tapeDrive", 0.55}, {"tapeHiss", 0.35}, {"tapeDropouts", 0.15}, {"wowOn", 1}, {"wowDepth", 9}, {"wowRate", 0.45}, {"flutterOn", 1}, {"flutterDepth", 3}, {"flutterRate", 7}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -15.6}}),
    preset("Sampler Choir").in("Choir", "A sampler choir: a vintage low-bit sampled ah, slightly crushed and detuned, the nineties workstation choir.").set({{"osc1Wave", 6}, {"osc1Pos", 0.5}, {"osc2Wave", 6}, {"osc2Pos", 0.5}, {"osc1AmpAttack", 0.25}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.9}, {"osc2AmpAttack", 0.25}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.9}, {"oscCount", 1}, {"spread", 7}, {"filter1Type", 9}, {"filter1Cutoff", 21}, {"filter1Res", 0.55}, {"filter1Key", 0.6}, {"crushOn", 1}, {"crushBits", 9}, {"crushRate", 18000}, {"crushMix", 0.8}, {"crushPlace", 0}, {"reverbOn", 1}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -10.6}}),
    preset("Warped Dream").in("Lo-fi", "A warped dream: a soft wavetable pad on a warped record, its pitch sagging at random under crackle; hold chords.").set({{"osc1Wave", 21}, {"osc1Pos", 0.4}, {"osc2Wave", 21}, {"osc2Pos", 0.4}, {"osc1AmpAttack", 1}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 2}, {"osc2AmpAttack", 1}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 2}, {"oscCount", 1}, {"spread", 10}, {"filter1Cutoff", 2500}, {"wowOn", 1}, {"wowDepth", 22}, {"wowRate", 0.25}, {"wowShape", 1}, {"driftOn", 1}, {"driftDepth", 14}, {"driftRate", 0.2}, {"vinylOn", 1}, {"vinylCrackle", 0.55}, {"vinylNoise", 0.35}, {"vinylWear", 0.6}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"reverbSize", 0.7}, {"volume", -9.1}}),
    preset("Breath Flute").in("Atmosphere", "A breathy flute: a soft tone with a chiff of breath noise, vibrato and a little room; play melodies.").set({{"osc1Type", 3}, {"osc1PdShape", 3}, {"osc1PdAmount", 0.1}, {"osc1PdEnv", 0.2}, {"osc1AmpRelease", 0.4}, {"osc2Type", 4}, {"osc2AirType", 2}, {"osc2AirColour", 0.75}, {"osc2AirTrack", 1}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.03}, {"osc2AmpDecay", 0.3}, {"osc2AmpSustain", 0.4}, {"osc2AmpRelease", 0.3}, {"oscCount", 1}, {"vibDepth", 12}, {"vibRate", 5.2}, {"reverbOn", 1}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -10.5}}),
    preset("Plucked Sky").in("Pluck", "Plucked sky: a bright plucked string that echoes across a wide sky of delay and shimmer; play arpeggios.").set({{"osc1Type", 1}, {"osc1Exciter", 3}, {"osc1Model", 1}, {"osc1Structure", 0.05}, {"osc1Bright", 0.75}, {"osc1Damping", 0.35}, {"osc1Strike", 0.15}, {"osc1Colour", 0.7}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5}, {"delayOn", 1}, {"delayMix", 0.35}, {"delayFeedback", 0.5}, {"delayNote", 5}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5}, {"reverbShimmer", 0.4}, {"reverbSize", 0.8}, {"volume", -6.6}}),
    preset("Minor Hymn").in("Pad", "A minor hymn: every key plays a soft minor triad on organ-like tones with a slow swell; play one finger melodies.").set({{"osc1Wave", 13}, {"osc1Pos", 0.3}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 2}, {"osc2Wave", 2}, {"osc2Level", 0.6}, {"osc2AmpAttack", 1}, {"osc2AmpRelease", 2}, {"oscCount", 1}, {"chordOn", 1}, {"filter1Cutoff", 2500}, {"filter1Key", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 5}, {"reverbSize", 0.7}, {"volume", -12.6}}),
    preset("Deep Space").in("Atmosphere", "Deep space: a slow noise drone and a low hum lost in a vast shimmer an octave down, its filter drifting; hold a low chord and drift, the mod wheel opens the hum.").set({{"osc1Wave", 28}, {"osc1Level", 0.5}, {"osc1AmpAttack", 4}, {"osc1AmpRelease", 4.5}, {"osc2Pitch", -12}, {"osc2AmpAttack", 3}, {"osc2AmpRelease", 4.5}, {"osc3Wave", 19}, {"osc3Pos", 0.4}, {"osc3Level", 0.5}, {"osc3AmpAttack", 5}, {"osc3AmpRelease", 4.5}, {"oscCount", 2}, {"filter1Cutoff", 900}, {"filter1Res", 0.3}, {"filter1LfoADepth", 0.3}, {"filter1LfoARate", 0.05}, {"filter1LfoAShape", 6}, {"modDest", 1}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.6}, {"reverbDecay", 8}, {"reverbShimmer", 0.35}, {"reverbShift", 3}, {"reverbSize", 0.8}, {"driftOn", 1}, {"driftDepth", 12}, {"volume", -10.2}}),
    preset("Sunrise Gate").in("Rhythm", "A sunrise gate: a warm major pad galloping through the Gallop gate pattern, opening like first light; hold chords.").set({{"osc1Wave", 38}, {"osc1Pos", 0.3}, {"osc2Wave", 38}, {"osc2Pos", 0.3}, {"osc3Wave", 38}, {"osc3Pos", 0.3}, {"osc1AmpAttack", 0.05}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.5}, {"osc2AmpAttack", 0.05}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.5}, {"osc3AmpAttack", 0.05}, {"osc3AmpDecay", 1}, {"osc3AmpRelease", 0.5}, {"oscCount", 2}, {"spread", 16}, {"filter1Cutoff", 600}, {"filter1Env", 0.35}, {"filter1Attack", 3}, {"filter1Decay", 5}, {"filter1Sustain", 1}, {"filter1Res", 0.2}, {"filter1Key", 0.3}, {"slicerOn", 1}, {"slicerGate", 0.75}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbDecay", 4}, {"reverbShimmer", 0.4}, {"reverbSize", 0.8}, {"volume", -9.1}}).pattern(slicerPattern("Gallop")),
    preset("Tresillo Echo").in("Rhythm", "A tresillo echo: a plucky chord in the three-three-two tresillo rhythm, its echoes filling the gaps; hold a chord.").set({{"osc1Type", 3}, {"osc1PdAmount", 0.3}, {"osc1PdEnv", 0.6}, {"osc1PdDecay", 0.25}, {"osc1PdSustain", 0.25}, {"osc1AmpAttack", 0.003}, {"osc1AmpRelease", 0.3}, {"slicerOn", 1}, {"slicerGate", 0.5}, {"delayOn", 1}, {"delayMix", 0.35}, {"delayFeedback", 0.5}, {"delayNote", 4}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -8.2}}).pattern(slicerPattern("Tresillo")),
    preset("Stutter Hall").in("Rhythm", "A stutter hall: a choir pad stuttering through the Stutter gate pattern into a big hall; hold chords.").set({{"osc1Wave", 6}, {"osc1Pos", 0.5}, {"osc2Wave", 6}, {"osc2Pos", 0.5}, {"osc1AmpAttack", 0.02}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.4}, {"osc2AmpAttack", 0.02}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.4}, {"oscCount", 1}, {"spread", 10}, {"slicerOn", 1}, {"slicerGate", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 4.5}, {"reverbSize", 0.85}, {"volume", -6.7}}).pattern(slicerPattern("Stutter")),
    preset("Low Section").in("Strings", "A low string section: dark saws an octave down with a slow bow attack, for cello and bass lines under a pad.").set({{"osc1Wave", 0}, {"osc1Pitch", -12}, {"osc2Wave", 0}, {"osc2Pitch", -12}, {"osc1AmpAttack", 0.35}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.9}, {"osc2AmpAttack", 0.35}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.9}, {"osc3Wave", 20}, {"osc3Pitch", -12}, {"osc3Level", 0.7}, {"osc3AmpAttack", 0.35}, {"osc3AmpRelease", 0.9}, {"oscCount", 2}, {"spread", 8}, {"filter1Cutoff", 1100}, {"filter1Res", 0.1}, {"filter1Key", 0.5}, {"fxOn", 1}, {"fxMix", 0.5}, {"fxRate", 0.3}, {"fxDepth", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"volume", -6.9}}),
    preset("Mist Section").in("Strings", "Misty strings: the Strings wavetable with a breath of air and a long hall, soft and distant; play sustained chords.").set({{"osc1Wave", 20}, {"osc1Pos", 0.3}, {"osc2Wave", 20}, {"osc2Pos", 0.3}, {"osc1AmpAttack", 1.2}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 2.5}, {"osc2AmpAttack", 1.2}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 2.5}, {"osc3Type", 4}, {"osc3AirType", 2}, {"osc3AirColour", 0.55}, {"osc3AirTrack", 1}, {"osc3Level", 0.35}, {"osc3AmpAttack", 1.5}, {"osc3AmpRelease", 2.5}, {"oscCount", 2}, {"spread", 12}, {"filter1Cutoff", 4000}, {"filter1Key", 0.2}, {"fxOn", 1}, {"fxMix", 0.6}, {"fxRate", 0.25}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 5}, {"reverbSize", 0.85}, {"volume", -12.2}}),
    preset("Glide Song").in("Lead", "A glide song: a singing triangle lead that glides between notes with vibrato and echo; play legato melodies.").set({{"osc1Wave", 2}, {"osc1AmpAttack", 0.03}, {"osc1AmpRelease", 0.4}, {"osc2Pitch", 12}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.03}, {"osc2AmpRelease", 0.4}, {"oscCount", 1}, {"glide", 0.18}, {"vibDepth", 18}, {"vibRate", 5.5}, {"delayOn", 1}, {"delayMix", 0.25}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -8.8}}),
    preset("Wooden Bars").in("Pluck", "Wooden bars: a struck wooden bar model, warm and short like a log drum; play rhythms and melodies.").set({{"osc1Type", 1}, {"osc1Structure", 0.62}, {"osc1Colour", 0.45}, {"osc1Bright", 0.25}, {"osc1Damping", 0.7}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.8}, {"osc1AmpSustain", 0}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"reverbDecay", 1.2}, {"reverbSize", 0.4}, {"osc1Strike", 0.5}, {"volume", 5.6}}),
    preset("Stone Garden").in("Atmosphere", "A stone garden: hollow stone tones struck softly, scattered into a wide reverb; play sparse notes.").set({{"osc1Wave", 23}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 0.005}, {"osc1AmpDecay", 1.8}, {"osc1AmpSustain", 0.15}, {"osc1AmpRelease", 2.5}, {"osc2Type", 1}, {"osc2Structure", 0.6}, {"osc2Bright", 0.4}, {"osc2Damping", 0.45}, {"osc2Colour", 0.3}, {"osc2Level", 0.7}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 2.5}, {"oscCount", 1}, {"reverbOn", 1}, {"reverbMix", 0.5}, {"reverbDecay", 6}, {"reverbSize", 0.9}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.45}, {"delayNote", 10}, {"volume", -2.4}}),
    preset("Shoreline").in("Atmosphere", "A shoreline: an ocean drum washing in and out over a soft drone and a wide hall; hold a chord to hear the surf.").set({{"osc1Wave", 2}, {"osc1Level", 0.6}, {"osc1AmpAttack", 2}, {"osc1AmpRelease", 3}, {"osc2Wave", 21}, {"osc2Pos", 0.3}, {"osc2Pitch", 12}, {"osc2Level", 0.35}, {"osc2AmpAttack", 3}, {"osc2AmpRelease", 3}, {"osc3Wave", 40}, {"osc3Level", 0.9}, {"osc3AmpAttack", 1}, {"osc3AmpRelease", 3}, {"oscCount", 2}, {"filter1Cutoff", 3000}, {"filter1Key", 0.2}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6}, {"reverbSize", 0.85}, {"volume", -5.7}}).sample(2, "Factory/Ocean Drum C3.wav"),
    preset("Wind in the Wires").in("Atmosphere", "Wind in the wires: whistling noise through a resonant band-pass that gusts up and down; hold a note for the wind.").set({{"osc1Type", 4}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 3}, {"osc1Filter1Type", 2}, {"osc1Filter1Cutoff", 900}, {"osc1Filter1Res", 0.95}, {"osc1Filter1Key", 1}, {"osc1Filter1LfoADepth", 0.35}, {"osc1Filter1LfoARate", 0.15}, {"osc1Filter1LfoAShape", 6}, {"osc2Type", 4}, {"osc2AirType", 1}, {"osc2AirColour", 0.3}, {"osc2Level", 0.35}, {"osc2AmpAttack", 2}, {"osc2AmpRelease", 3}, {"osc2Filter1Type", 2}, {"osc2Filter1Cutoff", 2500}, {"osc2Filter1Res", 0.6}, {"osc2Filter1LfoADepth", 0.5}, {"osc2Filter1LfoARate", 0.07}, {"osc2Filter1LfoAShape", 6}, {"oscCount", 1}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 5}, {"reverbSize", 0.7}, {"volume", 8.1}}),
    preset("Super 8 Summer").in("Lo-fi", "Super 8 summer: a sunny major chord on warm saw-square tones with projector flutter and a soft hiss; hold one key.").set({{"osc1Wave", 12}, {"osc1Pos", 0.3}, {"osc2Wave", 12}, {"osc2Pos", 0.3}, {"osc1AmpAttack", 0.15}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.9}, {"osc2AmpAttack", 0.15}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 0.9}, {"oscCount", 1}, {"spread", 8}, {"chordOn", 1}, {"chordQuality", 0}, {"chordType", 6}, {"filter1Cutoff", 2800}, {"filter1Key", 0.3}, {"flutterOn", 1}, {"flutterDepth", 6}, {"flutterRate", 11}, {"tapeOn", 1}, {"tapeDrive", 0.5}, {"tapeHiss", 0.35}, {"wowOn", 1}, {"wowDepth", 5}, {"wowRate", 0.9}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -16}}),
    preset("Educational Film").in("Lo-fi", "An educational film: a square-wave lead played through a tinny projector speaker, wobbling and crackling; play simple tunes.").set({{"osc1Wave", 1}, {"osc1Pos", 0.2}, {"osc1AmpAttack", 0.01}, {"osc1AmpRelease", 0.2}, {"osc2Wave", 2}, {"osc2Pitch", 12}, {"osc2Level", 0.4}, {"osc2AmpAttack", 0.01}, {"osc2AmpRelease", 0.2}, {"oscCount", 1}, {"filter1Type", 1}, {"filter1Cutoff", 3000}, {"filter1Res", 0.2}, {"filter2On", 1}, {"filter2Type", 3}, {"filter2Cutoff", 350}, {"filter2Res", 0.2}, {"wowOn", 1}, {"wowDepth", 10}, {"wowRate", 1.1}, {"vinylOn", 1}, {"vinylCrackle", 0.6}, {"vinylNoise", 0.4}, {"vinylWear", 0.5}, {"crushOn", 1}, {"crushBits", 10}, {"crushRate", 16000}, {"crushMix", 0.5}, {"volume", -7.6}}),
    preset("Faded Polaroid").in("Lo-fi", "A faded polaroid: a soft electric piano washed out by a low tape and a slow wow; play gentle chords.").set({{"osc1Type", 2}, {"osc1FmModEnv", 0.45}, {"osc1FmMix", 0.2}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0.3}, {"osc1AmpRelease", 0.5}, {"filter1Cutoff", 1800}, {"filter1Key", 0.2}, {"tapeOn", 1}, {"tapeHiss", 0.3}, {"wowOn", 1}, {"wowDepth", 7}, {"wowRate", 0.35}, {"fxOn", 1}, {"fxMix", 0.5}, {"fxRate", 0.3}, {"fxDepth", 0.5}, {"fxType", 1}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -14.5}}),
    preset("Nature Documentary").in("Lo-fi", "Nature documentary: a gentle wooden flute over tape hiss, with vibrato and a distant hall, as if narrated; play melodies.").set({{"osc1Type", 3}, {"osc1PdShape", 3}, {"osc1PdAmount", 0.15}, {"osc1PdEnv", 0.15}, {"osc1AmpAttack", 0.12}, {"osc2Type", 4}, {"osc2AirType", 2}, {"osc2AirColour", 0.7}, {"osc2AirTrack", 1}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.1}, {"osc2AmpSustain", 0.4}, {"osc2AmpRelease", 0.5}, {"oscCount", 1}, {"vibDepth", 14}, {"vibRate", 4.8}, {"tapeOn", 1}, {"tapeDrive", 0.35}, {"tapeHiss", 0.4}, {"wowOn", 1}, {"wowDepth", 4}, {"wowRate", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbSize", 0.7}, {"volume", -14}}),
    preset("Hilltop Transmitter").in("Lo-fi", "A hilltop transmitter: a thin formant tone through a narrow radio band, crushed, drifting in steps under static; hold notes.").set({{"osc1Wave", 5}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 0.2}, {"osc1AmpRelease", 0.8}, {"osc2Type", 4}, {"osc2AirColour", 0.7}, {"osc2Level", 0.4}, {"osc2AmpAttack", 0.2}, {"osc2AmpRelease", 0.8}, {"oscCount", 1}, {"filter1Type", 2}, {"filter1Cutoff", 1400}, {"filter1Res", 0.45}, {"crushOn", 1}, {"crushBits", 6}, {"crushRate", 8000}, {"crushMix", 0.7}, {"driftOn", 1}, {"driftDepth", 20}, {"driftRate", 0.6}, {"driftShape", 1}, {"vinylOn", 1}, {"vinylCrackle", 0.2}, {"vinylNoise", 0.35}, {"vinylWear", 0.7}, {"volume", 5.9}}),
    preset("Half-Speed Choir").in("Lo-fi", "A half-speed choir: an ah choir sampled low and slowed down, grainy with aliasing and a sagging tape; play slow chords.").set({{"osc1Wave", 6}, {"osc1Pos", 0.3}, {"osc1Pitch", -12}, {"osc2Wave", 6}, {"osc2Pos", 0.3}, {"osc2Pitch", -12}, {"osc1AmpAttack", 0.6}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.5}, {"osc2AmpAttack", 0.6}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.5}, {"oscCount", 1}, {"spread", 8}, {"filter1Type", 9}, {"filter1Cutoff", 21}, {"filter1Res", 0.3}, {"filter1Key", 0.8}, {"crushOn", 1}, {"crushBits", 9}, {"crushRate", 11000}, {"crushMix", 0.8}, {"crushPlace", 0}, {"wowOn", 1}, {"wowDepth", 12}, {"wowRate", 0.2}, {"tapeOn", 1}, {"tapeDrive", 0.5}, {"tapeHiss", 0.3}, {"reverbOn", 1}, {"reverbSize", 0.7}, {"volume", -17.5}}),
    preset("Warped Lullaby").in("Lo-fi", "A warped lullaby: a music box whose bell tones sag and wobble on a stretched tape; play a slow tune high up.").set({{"osc1Type", 1}, {"osc1Exciter", 0}, {"osc1Structure", 0.55}, {"osc1Bright", 0.8}, {"osc1Damping", 0.35}, {"osc1Strike", 0.2}, {"osc1Pitch", 12}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 2}, {"wowOn", 1}, {"wowDepth", 25}, {"wowRate", 0.35}, {"wowShape", 1}, {"vinylOn", 1}, {"vinylCrackle", 0.4}, {"tapeOn", 1}, {"tapeHiss", 0.25}, {"reverbOn", 1}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", 5.9}}),
    preset("Seventies Science").in("Lo-fi", "Seventies science: a resonant phase-distortion tone that warbles through a phaser, straight off a documentary soundtrack.").set({{"osc1Type", 3}, {"osc1PdShape", 6}, {"osc1PdAmount", 0.45}, {"osc1PdResonance", 6}, {"osc1PdEnv", 0.3}, {"osc1PdDecay", 1.2}, {"osc1AmpAttack", 0.02}, {"osc1AmpRelease", 0.5}, {"vibDepth", 25}, {"vibRate", 6.5}, {"phaserOn", 1}, {"phaserRate", 0.4}, {"phaserDepth", 0.7}, {"tapeOn", 1}, {"tapeDrive", 0.45}, {"tapeHiss", 0.3}, {"wowOn", 1}, {"wowRate", 0.6}, {"delayOn", 1}, {"delayMix", 0.25}, {"delayFeedback", 0.35}, {"volume", -9.7}}),
    preset("Weather Station").in("Lo-fi", "A weather station: soft organ seventh chords from a VHS broadcast, flutter and hiss included; hold a key for the forecast.").set({{"osc1Wave", 13}, {"osc1Pos", 0.3}, {"osc1AmpRelease", 0.8}, {"chordOn", 1}, {"chordQuality", 0}, {"chordType", 6}, {"filter1Cutoff", 3500}, {"tapeOn", 1}, {"tapeDrive", 0.45}, {"tapeHiss", 0.3}, {"tapeMachine", 1}, {"flutterOn", 1}, {"flutterDepth", 4}, {"flutterRate", 9}, {"wowOn", 1}, {"wowDepth", 5}, {"wowRate", 0.7}, {"fxOn", 1}, {"fxMix", 0.5}, {"fxRate", 0.3}, {"fxDepth", 0.4}, {"fxType", 1}, {"volume", -16.7}}),
    preset("Ferric Oxide").in("Lo-fi", "Ferric oxide: saw chords saturated on overdriven tape with dropouts punching holes in the sound; hold chords.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.2}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1}, {"osc2AmpAttack", 0.2}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1}, {"oscCount", 1}, {"spread", 10}, {"filter1Cutoff", 3000}, {"filter1Key", 0.3}, {"tapeOn", 1}, {"tapeDrive", 0.95}, {"tapeHiss", 0.4}, {"tapeDropouts", 0.55}, {"wowOn", 1}, {"flutterOn", 1}, {"flutterDepth", 3}, {"flutterRate", 10}, {"volume", -16.1}}),
    preset("Old Growth").in("Lo-fi", "Old growth: woody mallet tones on a worn record with crackle and a slow wow, brighter when struck hard; play sparse melodies, the mod wheel clears the dust.").set({{"osc1Wave", 22}, {"osc1Pos", 0.5}, {"osc1Level", 0.35}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 1.2}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 1}, {"osc2Type", 1}, {"osc2Structure", 0.5}, {"osc2Bright", 0.5}, {"osc2Damping", 0.5}, {"osc2Colour", 0.55}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 1.2}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 1}, {"osc3Type", 1}, {"osc3Structure", 0.5}, {"osc3Damping", 0.5}, {"osc3Colour", 0.8}, {"osc3VelLow", 80}, {"osc3AmpAttack", 0.001}, {"osc3AmpDecay", 1}, {"osc3AmpSustain", 0}, {"osc3AmpRelease", 1}, {"oscCount", 2}, {"filter1Cutoff", 2800}, {"filter1Key", 0.3}, {"modDest", 1}, {"vinylOn", 1}, {"vinylCrackle", 0.35}, {"vinylNoise", 0.12}, {"vinylWear", 0.7}, {"wowOn", 1}, {"wowDepth", 8}, {"wowRate", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", 10}}),
    preset("Radio Mast").in("Lo-fi", "A radio mast: sine tones through a crackling shortwave band, stepping out of tune as the signal fades; hold notes.").set({{"osc1AmpAttack", 0.05}, {"osc2Pitch", 19}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.05}, {"oscCount", 1}, {"filter1Type", 2}, {"filter1Cutoff", 1100}, {"filter1Res", 0.3}, {"filter1Key", 0.5}, {"crushOn", 1}, {"crushBits", 7}, {"crushRate", 6000}, {"crushMix", 0.5}, {"driftOn", 1}, {"driftDepth", 30}, {"driftRate", 1.2}, {"driftShape", 1}, {"vinylOn", 1}, {"vinylCrackle", 0.3}, {"vinylNoise", 0.7}, {"vinylWear", 0.9}, {"tapeOn", 1}, {"tapeDrive", 0.3}, {"tapeDropouts", 0.35}, {"volume", -3.7}}),
    preset("Campfire Tape").in("Lo-fi", "A campfire tape: a plucked nylon string recorded on a cheap cassette, wobbly and warm; play chords like a guitar.").set({{"osc1Type", 1}, {"osc1Exciter", 3}, {"osc1Model", 1}, {"osc1Structure", 0.1}, {"osc1Bright", 0.5}, {"osc1Damping", 0.22}, {"osc1Strike", 0.2}, {"osc1Colour", 0.4}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.8}, {"filter1Cutoff", 3500}, {"tapeOn", 1}, {"tapeDrive", 0.5}, {"tapeHiss", 0.25}, {"wowOn", 1}, {"wowDepth", 8}, {"wowRate", 0.55}, {"flutterOn", 1}, {"flutterDepth", 2.5}, {"flutterRate", 7}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 1.8}, {"reverbSize", 0.4}, {"volume", -3}}),
    preset("Rewound Twice").in("Lo-fi", "Rewound twice: a pad from a chewed cassette that stretches, drops out and wobbles at random; hold chords.").set({{"osc1Wave", 3}, {"osc1Pos", 0.4}, {"osc2Wave", 3}, {"osc2Pos", 0.4}, {"osc1AmpAttack", 0.7}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.5}, {"osc2AmpAttack", 0.7}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.5}, {"oscCount", 1}, {"spread", 10}, {"filter1Cutoff", 2500}, {"tapeOn", 1}, {"tapeDrive", 0.6}, {"tapeHiss", 0.45}, {"tapeDropouts", 0.6}, {"wowOn", 1}, {"wowDepth", 30}, {"wowRate", 0.6}, {"wowShape", 1}, {"flutterOn", 1}, {"flutterDepth", 6}, {"flutterRate", 12}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -16.9}}),
    preset("Detuned Childhood").in("Lo-fi", "A detuned childhood: a toy piano that has drifted out of tune, with crackle and a wobble; play simple tunes.").set({{"osc1Type", 2}, {"osc1FmIndex", 0.45}, {"osc1FmModulator", 0.75}, {"osc1FmModEnv", 0.3}, {"osc1FmMix", 0.2}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 1.4}, {"osc1AmpSustain", 0}, {"driftOn", 1}, {"driftDepth", 25}, {"driftRate", 0.4}, {"wowOn", 1}, {"wowDepth", 10}, {"wowRate", 0.8}, {"vinylOn", 1}, {"filter1Type", 3}, {"filter1Cutoff", 250}, {"volume", -2.4}}),
    preset("Analog Dusk").in("Lo-fi", "Analog dusk: mellow low-passed saws that drift gently apart on warm tape; hold evening chords.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.6}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.8}, {"osc2AmpAttack", 0.6}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.8}, {"oscCount", 1}, {"spread", 6}, {"filter1Cutoff", 900}, {"filter1Res", 0.25}, {"filter1Key", 0.4}, {"filter1LfoADepth", 0.1}, {"filter1LfoARate", 0.1}, {"driftOn", 1}, {"driftDepth", 15}, {"driftRate", 0.15}, {"tapeOn", 1}, {"tapeDrive", 0.6}, {"tapeHiss", 0.25}, {"reverbOn", 1}, {"reverbSize", 0.7}, {"volume", -16.9}}),
    preset("Tape Museum").in("Lo-fi", "A tape museum: a tape-replay keyboard with flutes and strings on worn tape loops, each key a little unsteady.").set({{"osc1Wave", 20}, {"osc1Pos", 0.6}, {"osc1AmpAttack", 0.06}, {"osc1AmpDecay", 5}, {"osc1AmpSustain", 0.6}, {"osc1AmpRelease", 0.3}, {"osc2Type", 3}, {"osc2PdShape", 3}, {"osc2PdAmount", 0.1}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.06}, {"osc2AmpRelease", 0.3}, {"oscCount", 1}, {"filter1Cutoff", 3000}, {"filter1Res", 0.1}, {"tapeOn", 1}, {"tapeDrive", 0.5}, {"tapeHiss", 0.35}, {"flutterOn", 1}, {"flutterDepth", 5}, {"flutterRate", 6}, {"wowOn", 1}, {"wowDepth", 8}, {"wowRate", 0.7}, {"wowShape", 1}, {"volume", -10.3}}),
    preset("Sunlit Schoolroom").in("Lo-fi", "A sunlit schoolroom: a classroom glockenspiel on a crackling record player, bright and a little wobbly.").set({{"osc1Type", 1}, {"osc1Structure", 0.5}, {"osc1Colour", 0.8}, {"osc1Bright", 0.85}, {"osc1Damping", 0.3}, {"osc1Strike", 0.25}, {"osc1Pitch", 12}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 2}, {"vinylOn", 1}, {"vinylCrackle", 0.45}, {"vinylWear", 0.5}, {"wowOn", 1}, {"wowRate", 0.6}, {"tapeOn", 1}, {"tapeDrive", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 1.8}, {"reverbSize", 0.4}, {"volume", 4.2}}),
    preset("Slow Geography").in("Lo-fi", "Slow geography: a filter-sweep wavetable pad drifting over a hissing tape, slow as continents; hold chords a long time.").set({{"osc1Wave", 3}, {"osc1Pos", 0.6}, {"osc2Wave", 3}, {"osc2Pos", 0.6}, {"osc1AmpAttack", 2.5}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 4}, {"osc2AmpAttack", 2.5}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 4}, {"oscCount", 1}, {"spread", 9}, {"filter1Cutoff", 1600}, {"filter1Res", 0.3}, {"filter1LfoADepth", 0.3}, {"filter1LfoARate", 0.04}, {"filter1LfoAShape", 6}, {"wowOn", 1}, {"wowDepth", 8}, {"wowRate", 0.12}, {"tapeOn", 1}, {"tapeHiss", 0.45}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"reverbSize", 0.7}, {"volume", -17.5}}),
    preset("Dust on the Heads").in("Lo-fi", "Dust on the heads: a muffled electric piano from a dirty tape machine that keeps dropping out; play slow chords.").set({{"osc1Type", 2}, {"osc1FmIndex", 0.4}, {"osc1FmModEnv", 0.45}, {"osc1FmMix", 0.2}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 2.5}, {"osc1AmpSustain", 0.2}, {"osc1AmpRelease", 0.5}, {"filter1Cutoff", 1300}, {"filter1Key", 0.2}, {"tapeOn", 1}, {"tapeDrive", 0.6}, {"tapeHiss", 0.45}, {"tapeDropouts", 0.7}, {"wowOn", 1}, {"wowRate", 0.4}, {"vinylOn", 1}, {"vinylCrackle", 0.3}, {"vinylNoise", 0.2}, {"vinylPlace", 1}, {"volume", -13.4}}),
    preset("Number Station").in("Lo-fi", "A number station: a cold sine beep in a crackling radio band, stepping between pitches; play single notes.").set({{"osc1Pitch", 12}, {"osc1AmpAttack", 0.005}, {"osc1AmpRelease", 0.05}, {"filter1Type", 2}, {"filter1Cutoff", 1800}, {"filter1Res", 0.5}, {"crushOn", 1}, {"crushBits", 6}, {"crushRate", 5000}, {"driftOn", 1}, {"driftDepth", 12}, {"driftRate", 0.8}, {"driftShape", 1}, {"vinylOn", 1}, {"vinylCrackle", 0.2}, {"vinylNoise", 0.4}, {"vinylWear", 1}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.3}, {"delayNote", 8}, {"volume", 2.4}}),
    preset("Orange Afternoon").in("Lo-fi", "An orange afternoon: a warm chorused electric piano on a sunny, gently warped record; play lazy chords.").set({{"osc1Type", 2}, {"osc1FmIndex", 0.32}, {"osc1FmModEnv", 0.45}, {"osc1FmMix", 0.2}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 3.5}, {"osc1AmpSustain", 0.35}, {"osc1AmpRelease", 0.8}, {"osc2Type", 2}, {"osc2FmIndex", 0.2}, {"osc2FmModulator", 0.4}, {"osc2FmModEnv", 0.45}, {"osc2FmMix", 0.2}, {"osc2FmVelocity", 2}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 2}, {"osc2AmpSustain", 0.2}, {"osc2AmpRelease", 0.5}, {"osc2Level", 0.4}, {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.6}, {"fxRate", 0.35}, {"fxType", 1}, {"wowOn", 1}, {"wowRate", 0.4}, {"vinylOn", 1}, {"vinylCrackle", 0.35}, {"vinylNoise", 0.25}, {"tapeOn", 1}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -14.1}}),
    preset("Folded Dusk").in("Lo-fi", "Folded dusk: softly buzzing wavefolded sines through a warm wobbling tape, an octave deep; hold chords.").set({{"osc1Fold", 0.35}, {"osc1AmpAttack", 0.4}, {"osc1AmpRelease", 1.5}, {"osc2Pitch", -12}, {"osc2Fold", 0.15}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.4}, {"osc2AmpRelease", 1.5}, {"oscCount", 1}, {"filter1Cutoff", 2500}, {"tapeOn", 1}, {"tapeDrive", 0.55}, {"tapeHiss", 0.3}, {"wowOn", 1}, {"wowDepth", 7}, {"wowRate", 0.3}, {"reverbOn", 1}, {"reverbSize", 0.7}, {"volume", -17.5}}),
    preset("Phase Resonance").in("Atmosphere", "Phase resonance: a resonant phase-distortion tone whose resonance swells and recedes through a phaser; hold notes.").set({{"osc1Type", 3}, {"osc1PdShape", 5}, {"osc1PdAmount", 0.5}, {"osc1PdResonance", 5}, {"osc1PdEnv", 0.4}, {"osc1PdAttack", 2}, {"osc1PdDecay", 3}, {"osc1PdSustain", 0.5}, {"osc1PdResEnv", 0.4}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 2.5}, {"osc2Type", 3}, {"osc2PdShape", 6}, {"osc2PdAmount", 0.4}, {"osc2PdResonance", 3}, {"osc2Pitch", -12}, {"osc2Level", 0.6}, {"osc2AmpAttack", 1.5}, {"osc2AmpRelease", 2.5}, {"oscCount", 1}, {"phaserOn", 1}, {"phaserRate", 0.08}, {"phaserDepth", 0.8}, {"phaserFeedback", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 5}, {"reverbSize", 0.7}, {"volume", -8.8}}),
    preset("Ladder Organ").in("Pad", "A ladder organ pad: the Harmonic Ladder wavetable under a slowly swaying resonant filter, churchy and wide; hold chords.").set({{"osc1Wave", 24}, {"osc1Pos", 0.45}, {"osc2Wave", 24}, {"osc2Pos", 0.45}, {"osc1AmpAttack", 0.7}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 1.8}, {"osc2AmpAttack", 0.7}, {"osc2AmpDecay", 1}, {"osc2AmpRelease", 1.8}, {"oscCount", 1}, {"spread", 7}, {"filter1Cutoff", 1800}, {"filter1Res", 0.35}, {"filter1Key", 0.4}, {"filter1LfoADepth", 0.25}, {"filter1LfoARate", 0.1}, {"filter1LfoAShape", 1}, {"fxOn", 1}, {"fxMix", 0.6}, {"fxRate", 0.3}, {"fxDepth", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"reverbSize", 0.7}, {"volume", -10.4}}),
    preset("Soft Pedal").in("Keys", "A soft pedal: a mellow FM electric piano played with the soft pedal down, round and quiet; play chords.").set({{"osc1Type", 2}, {"osc1FmIndex", 0.22}, {"osc1FmModEnv", 0.5}, {"osc1FmMix", 0.2}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 4}, {"osc1AmpSustain", 0.2}, {"osc1AmpRelease", 0.5}, {"fxOn", 1}, {"fxMix", 0.5}, {"fxRate", 0.3}, {"fxDepth", 0.5}, {"fxType", 1}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -8.5}}),
    preset("Felt Hammers").in("Keys", "Felt hammers: a felted piano string struck softly, muted and intimate, brighter the harder you play; play quiet chords, the mod wheel lifts the felt.").set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Colour", 0.45}, {"osc1Structure", 0.12}, {"osc1Bright", 0.45}, {"osc1Damping", 0.35}, {"osc1Strike", 0.14}, {"osc1Level", 0.45}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 4}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.5}, {"osc2Type", 1}, {"osc2Model", 1}, {"osc2Colour", 0.4}, {"osc2Structure", 0.12}, {"osc2Bright", 0.45}, {"osc2Damping", 0.35}, {"osc2Strike", 0.14}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 4}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.5}, {"osc3Type", 1}, {"osc3Model", 1}, {"osc3Colour", 0.7}, {"osc3Structure", 0.12}, {"osc3Bright", 0.55}, {"osc3Damping", 0.35}, {"osc3Strike", 0.14}, {"osc3Level", 0.9}, {"osc3VelLow", 80}, {"osc3AmpAttack", 0.001}, {"osc3AmpDecay", 4}, {"osc3AmpSustain", 0}, {"osc3AmpRelease", 0.5}, {"oscCount", 2}, {"spread", 4}, {"filter1Cutoff", 2500}, {"filter1Key", 0.6}, {"modDest", 1}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", 8.2}}),
    preset("Phase Pluck").in("Pluck", "A phase pluck: a phase-distortion saw whose brightness snaps shut in a moment, for sequenced plucks.").set({{"osc1Type", 3}, {"osc1PdAmount", 0}, {"osc1PdEnv", 0.9}, {"osc1PdDecay", 0.18}, {"osc1PdSustain", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.8}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.3}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"delayNote", 5}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -0.9}}),
    preset("Tines").in("Keys", "Tines: an FM electric piano with a bright metallic bell in the attack that barks when played hard; play chords and riffs.").set({{"osc1Type", 2}, {"osc1FmIndex", 0.42}, {"osc1FmModulator", 0.95}, {"osc1FmModEnv", 0.25}, {"osc1FmMix", 0.2}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0.15}, {"osc1AmpRelease", 0.4}, {"osc2Type", 2}, {"osc2FmModEnv", 0.5}, {"osc2FmMix", 0.2}, {"osc2FmVelocity", 2}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 3.5}, {"osc2AmpSustain", 0.3}, {"osc2AmpRelease", 0.5}, {"osc2Level", 0.7}, {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.4}, {"fxRate", 0.6}, {"fxDepth", 0.4}, {"fxType", 1}, {"volume", -8.8}}),
    preset("Rave Stab").in("Stabs", "A rave stab: a detuned saw-and-organ minor seventh chord with a snappy filter, one key per hit, straight from the warehouse.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 8}, {"osc3Pos", 0.6}, {"osc3Level", 0.7}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.3}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.25}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.3}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.25}, {"osc3AmpAttack", 0.002}, {"osc3AmpDecay", 0.3}, {"osc3AmpSustain", 0}, {"osc3AmpRelease", 0.25}, {"oscCount", 2}, {"spread", 18}, {"chordOn", 1}, {"chordType", 6}, {"filter1Cutoff", 600}, {"filter1Env", 0.5}, {"filter1Attack", 0.001}, {"filter1Decay", 0.25}, {"filter1Sustain", 0}, {"filter1Res", 0.35}, {"filter1Key", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 1.5}, {"reverbSize", 0.7}, {"volume", -1.6}}),
    preset("Detroit Chord").in("Stabs", "A Detroit chord: a soft minor seventh of detuned saws with a round filter pluck and chorus; play off-beat chords.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpSustain", 0.15}, {"osc1AmpRelease", 0.4}, {"osc2AmpAttack", 0.002}, {"osc2AmpSustain", 0.15}, {"osc2AmpRelease", 0.4}, {"oscCount", 1}, {"spread", 10}, {"chordOn", 1}, {"chordType", 6}, {"filter1Cutoff", 500}, {"filter1Env", 0.4}, {"filter1Attack", 0.001}, {"filter1Decay", 0.4}, {"filter1Sustain", 0}, {"filter1Res", 0.25}, {"filter1Key", 0.3}, {"fxOn", 1}, {"fxMix", 0.6}, {"fxRate", 0.4}, {"fxType", 1}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"volume", -4.4}}),
    preset("Dub Chord").in("Stabs", "A dub chord: a dark minor stab that dissolves into a filtered dotted echo; tap it on the off-beat.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.25}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.2}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.25}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.2}, {"oscCount", 1}, {"spread", 8}, {"chordOn", 1}, {"filter1Cutoff", 400}, {"filter1Env", 0.45}, {"filter1Attack", 0.001}, {"filter1Decay", 0.2}, {"filter1Sustain", 0}, {"filter1Res", 0.3}, {"filter1Key", 0.3}, {"delayOn", 1}, {"delayMix", 0.45}, {"delayFeedback", 0.65}, {"delayHiCut", 2000}, {"delayLoCut", 250}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -2.1}}),
    preset("House Stab").in("Stabs", "A house stab: a bright organ seventh chord, punchy and short, for house grooves on the off-beat.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 9}, {"osc1FmMix", 0.6}, {"osc1FmFeedback", 0.25}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.4}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.15}, {"chordOn", 1}, {"chordType", 6}, {"filter1Cutoff", 5000}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"reverbDecay", 1.2}, {"reverbSize", 0.4}, {"volume", -8.5}}),
    preset("Organ Stab").in("Stabs", "An organ stab: a percussive drawbar organ chord with a click on top; one key plays a full major triad.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 8}, {"osc1FmIndex", 0.35}, {"osc1FmModEnv", 0.1}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0.2}, {"osc1AmpRelease", 0.1}, {"chordOn", 1}, {"chordQuality", 0}, {"fxOn", 1}, {"fxMix", 0.4}, {"fxRate", 0.8}, {"fxDepth", 0.4}, {"fxType", 1}, {"volume", -6.3}}),
    preset("Brass Stab").in("Stabs", "A brass stab: bright sawtooth brass that scoops up into the note through a swelling filter, a full major chord per key.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.015}, {"osc1AmpDecay", 0.45}, {"osc1AmpSustain", 0.2}, {"osc1AmpRelease", 0.2}, {"osc2AmpAttack", 0.015}, {"osc2AmpDecay", 0.45}, {"osc2AmpSustain", 0.2}, {"osc2AmpRelease", 0.2}, {"oscCount", 1}, {"spread", 8}, {"chordOn", 1}, {"chordQuality", 0}, {"filter1Cutoff", 500}, {"filter1Env", 0.5}, {"filter1Attack", 0.04}, {"filter1Decay", 0.3}, {"filter1Sustain", 0.2}, {"filter1Res", 0.15}, {"filter1Key", 0.3}, {"sweep", -1.5}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 1.5}, {"reverbSize", 0.7}, {"volume", -3.3}}),
    preset("Orchestra Hit").in("Stabs", "An orchestra hit: brass, strings and a noise crack layered on a major chord with a bass, in a big hall; one per phrase.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 20}, {"osc3Pos", 0.5}, {"osc4Type", 4}, {"osc4AirColour", 0.7}, {"osc4Level", 0.5}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.35}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.4}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.35}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.4}, {"osc3AmpAttack", 0.002}, {"osc3AmpDecay", 0.35}, {"osc3AmpSustain", 0}, {"osc3AmpRelease", 0.4}, {"osc4AmpAttack", 0.002}, {"osc4AmpDecay", 0.35}, {"osc4AmpSustain", 0}, {"osc4AmpRelease", 0.4}, {"oscCount", 3}, {"spread", 12}, {"chordOn", 1}, {"chordQuality", 0}, {"chordBass", 1}, {"filter1Cutoff", 1200}, {"filter1Env", 0.4}, {"filter1Attack", 0.001}, {"filter1Decay", 0.2}, {"filter1Sustain", 0}, {"filter1Res", 0.1}, {"filter1Key", 0.3}, {"crushOn", 1}, {"crushBits", 10}, {"crushRate", 22000}, {"crushMix", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 2.5}, {"reverbSize", 0.8}, {"volume", -1.9}}),
    preset("Hoover Stab").in("Stabs", "A hoover stab: detuned pulse saws that swoop up into the note through a thick chorus, the rave classic.").set({{"osc1Wave", 4}, {"osc1Pos", 0.6}, {"osc2Wave", 38}, {"osc2Pos", 0.5}, {"osc3Wave", 0}, {"osc3Pitch", -12}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.6}, {"osc1AmpSustain", 0.3}, {"osc1AmpRelease", 0.35}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.6}, {"osc2AmpSustain", 0.3}, {"osc2AmpRelease", 0.35}, {"osc3AmpAttack", 0.002}, {"osc3AmpDecay", 0.6}, {"osc3AmpSustain", 0.3}, {"osc3AmpRelease", 0.35}, {"oscCount", 2}, {"spread", 25}, {"sweep", -7}, {"sweepTime", 0.25}, {"fxOn", 1}, {"fxMix", 0.9}, {"fxRate", 0.7}, {"fxDepth", 0.9}, {"filter1Cutoff", 3000}, {"filter1Res", 0.2}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 1.8}, {"reverbSize", 0.7}, {"volume", -1.9}}),
    preset("Trance Stab").in("Stabs", "A trance stab: a supersaw minor chord with a fast filter pluck into an eighth-note echo; play rhythmic hits.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc3Wave", 0}, {"osc4Wave", 0}, {"osc5Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.3}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.25}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.3}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.25}, {"osc3AmpAttack", 0.002}, {"osc3AmpDecay", 0.3}, {"osc3AmpSustain", 0}, {"osc3AmpRelease", 0.25}, {"osc4AmpAttack", 0.002}, {"osc4AmpDecay", 0.3}, {"osc4AmpSustain", 0}, {"osc4AmpRelease", 0.25}, {"osc5AmpAttack", 0.002}, {"osc5AmpDecay", 0.3}, {"osc5AmpSustain", 0}, {"osc5AmpRelease", 0.25}, {"oscCount", 4}, {"spread", 24}, {"chordOn", 1}, {"filter1Cutoff", 900}, {"filter1Env", 0.45}, {"filter1Attack", 0.001}, {"filter1Decay", 0.22}, {"filter1Sustain", 0}, {"filter1Res", 0.2}, {"filter1Key", 0.3}, {"delayOn", 1}, {"delayFeedback", 0.45}, {"delayNote", 5}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -6.1}}),
    preset("Glass Stab").in("Stabs", "A glass stab: a short FM glass chord that rings into a shimmer echo, bright and clean.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmIndex", 0.35}, {"osc1FmModEnv", 0.3}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.7}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.4}, {"chordOn", 1}, {"chordType", 3}, {"chordQuality", 0}, {"delayOn", 1}, {"delayMix", 0.25}, {"delayNote", 5}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.25}, {"reverbDecay", 3}, {"reverbShimmer", 0.4}, {"reverbSize", 0.8}, {"volume", -5.9}}),
    preset("Fog Chord").in("Stabs", "A fog chord: a hazy suspended stab on fifths, softly filtered and lost in a long damp reverb; play slow off-beats.").set({{"osc1Wave", 14}, {"osc1Pos", 0.4}, {"osc2Pitch", 12}, {"osc2Level", 0.5}, {"osc1AmpAttack", 0.02}, {"osc1AmpDecay", 0.8}, {"osc1AmpSustain", 0.1}, {"osc1AmpRelease", 0.8}, {"osc2AmpAttack", 0.02}, {"osc2AmpDecay", 0.8}, {"osc2AmpSustain", 0.1}, {"osc2AmpRelease", 0.8}, {"oscCount", 1}, {"chordOn", 1}, {"chordType", 3}, {"filter1Cutoff", 700}, {"filter1Env", 0.2}, {"filter1Attack", 0.001}, {"filter1Decay", 0.6}, {"filter1Sustain", 0}, {"filter1Res", 0.2}, {"filter1Key", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.55}, {"reverbDecay", 6}, {"reverbSize", 0.9}, {"reverbDamp", 0.8}, {"volume", -0.7}}),
    preset("Concrete Dub").in("Stabs", "Concrete dub: a hard square-wave chord, band-passed and thrown into a clanging spring reverb and echo.").set({{"osc1Wave", 1}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.18}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.15}, {"chordOn", 1}, {"filter1Type", 2}, {"filter1Cutoff", 1200}, {"filter1Res", 0.4}, {"reverbOn", 1}, {"reverbType", 2}, {"reverbMix", 0.4}, {"reverbDecay", 2.5}, {"delayOn", 1}, {"delayMix", 0.35}, {"delayFeedback", 0.55}, {"delayHiCut", 3000}, {"volume", 2.2}}),
    preset("Spring Echo Chord").in("Stabs", "A spring echo chord: a plucky major chord bouncing through a spring reverb and a ping-pong delay.").set({{"osc1Wave", 12}, {"osc1Pos", 0.3}, {"osc2Wave", 12}, {"osc2Pos", 0.3}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.3}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.25}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.3}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.25}, {"oscCount", 1}, {"spread", 6}, {"chordOn", 1}, {"chordQuality", 0}, {"filter1Cutoff", 800}, {"filter1Env", 0.35}, {"filter1Attack", 0.001}, {"filter1Decay", 0.25}, {"filter1Sustain", 0}, {"filter1Res", 0.2}, {"filter1Key", 0.3}, {"reverbOn", 1}, {"reverbType", 2}, {"reverbMix", 0.45}, {"reverbDecay", 2}, {"delayOn", 1}, {"delayFeedback", 0.45}, {"delayNote", 5}, {"volume", -2.9}}),
    preset("Night Bus Dub").in("Stabs", "Night bus dub: a muffled minor seventh stab with a long ping-pong echo and tape hiss, late-night and lonely.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.35}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.3}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.35}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.3}, {"oscCount", 1}, {"spread", 8}, {"chordOn", 1}, {"chordType", 6}, {"filter1Cutoff", 350}, {"filter1Env", 0.3}, {"filter1Attack", 0.001}, {"filter1Decay", 0.3}, {"filter1Sustain", 0}, {"filter1Res", 0.3}, {"filter1Key", 0.3}, {"delayOn", 1}, {"delayMix", 0.45}, {"delayFeedback", 0.7}, {"delayNote", 10}, {"delayHiCut", 1500}, {"tapeOn", 1}, {"tapeDrive", 0.45}, {"tapeHiss", 0.35}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -4.3}}),
    preset("Submerged Chord").in("Stabs", "A submerged chord: a minor stab heard from underwater, heavily low-passed, phased and drowned in reverb.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.6}, {"osc1AmpSustain", 0.2}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.6}, {"osc2AmpSustain", 0.2}, {"oscCount", 1}, {"spread", 10}, {"chordOn", 1}, {"filter1Cutoff", 300}, {"filter1Res", 0.55}, {"filter1Key", 0.2}, {"filter1LfoADepth", 0.15}, {"filter1LfoARate", 0.3}, {"phaserOn", 1}, {"phaserRate", 0.2}, {"phaserDepth", 0.9}, {"phaserFeedback", 0.6}, {"reverbOn", 1}, {"reverbMix", 0.5}, {"reverbDecay", 5}, {"reverbSize", 0.9}, {"reverbDamp", 0.85}, {"volume", -4.8}}),
    preset("909 Kick").in("Kick", "The classic drum-machine kick: a sine swept down from a click into a round thump, one hit per key.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.45}, {"osc1AmpRelease", 0.45}, {"tune", -5}, {"sweep", 36}, {"sweepTime", 0.05}, {"osc2Type", 4}, {"osc2AirColour", 0.8}, {"osc2Level", 0.35}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"volume", 4.9}}),
    preset("909 Kick Long").in("Kick", "A 909 kick with a long booming tail for sparse grooves; play short notes, the body rings on by itself.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 1.6}, {"osc1AmpRelease", 0.8}, {"tune", -5}, {"sweep", 34}, {"sweepTime", 0.06}, {"osc2Type", 4}, {"osc2AirColour", 0.8}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"volume", 0.8}}),
    preset("909 Kick Low").in("Kick", "A deep sub kick tuned low, swept gently for weight rather than click; made for big systems.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.7}, {"osc1AmpRelease", 0.7}, {"tune", -9}, {"sweep", 24}, {"sweepTime", 0.09}, {"osc2Type", 4}, {"osc2AirColour", 0.5}, {"osc2Level", 0.15}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"volume", 4.3}}),
    preset("909 Kick Driven").in("Kick", "A 909 kick pushed hard through tape drive so its body saturates into a growl and its click bites with a bright edge; hit harder to push it further, the mod wheel moves the bite higher.").set({{"osc1Pitch", -24}, {"osc1Level", 0.45}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.6}, {"tune", -5}, {"sweep", 38}, {"sweepTime", 0.045}, {"osc2Type", 4}, {"osc2AirColour", 0.9}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.02}, {"osc2AmpRelease", 0.02}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 1500}, {"osc3Pitch", -24}, {"osc3Level", 0.6}, {"osc3VelLow", 80}, {"osc3AmpAttack", 0.001}, {"osc3AmpSustain", 0}, {"osc3AmpDecay", 0.6}, {"oscCount", 2}, {"filter1Type", 5}, {"filter1Cutoff", 2200}, {"filter1Res", 0.75}, {"modDest", 1}, {"tapeOn", 1}, {"tapeDrive", 1}, {"tapeHiss", 0}, {"volume", 1.8}}),
    preset("Trance Kick").in("Kick", "A tight trance kick with a fast pitch drop and a short round tail that leaves room for the bass.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.3}, {"osc1AmpRelease", 0.3}, {"tune", -3}, {"sweep", 42}, {"sweepTime", 0.035}, {"osc2Type", 4}, {"osc2AirColour", 0.9}, {"osc2Level", 0.45}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"volume", 6.1}}),
    preset("Techno Kick Dark").in("Kick", "A dark techno kick: low and muffled, a deep sub body swept slowly down behind a closed low-pass, the click buried; louder and fuller on hard hits, the mod wheel lifts the muffle.").set({{"osc1Pitch", -24}, {"osc1Level", 0.45}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.7}, {"osc1AmpRelease", 0.7}, {"tune", -9}, {"sweep", 26}, {"sweepTime", 0.11}, {"osc2Type", 4}, {"osc2AirColour", 0.5}, {"osc2Level", 0.12}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"osc3Pitch", -24}, {"osc3Level", 0.55}, {"osc3VelLow", 80}, {"osc3AmpAttack", 0.001}, {"osc3AmpSustain", 0}, {"osc3AmpDecay", 0.7}, {"osc3AmpRelease", 0.7}, {"oscCount", 2}, {"filter1Cutoff", 320}, {"filter1Res", 0.45}, {"modDest", 1}, {"osc1Wave", 2}, {"osc3Wave", 2}, {"volume", 4.5}}),
    preset("Techno Kick Punch").in("Kick", "A punchy techno kick with a hard snap and a boxy knock: a snapping sweep, a short driven body and a square knock in the mids that hits the beat and gets out of the way; hit harder for more punch, the mod wheel opens the snap.").set({{"osc1Pitch", -24}, {"osc1Level", 0.4}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.22}, {"osc1AmpRelease", 0.22}, {"tune", -4}, {"sweep", 30}, {"sweepTime", 0.015}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.35}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.008}, {"osc2AmpRelease", 0.008}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 2500}, {"osc3Wave", 1}, {"osc3Pitch", -12}, {"osc3Level", 0.5}, {"osc3AmpAttack", 0.001}, {"osc3AmpSustain", 0}, {"osc3AmpDecay", 0.08}, {"osc3AmpRelease", 0.07}, {"osc3Filter1Cutoff", 700}, {"osc4Pitch", -24}, {"osc4Level", 0.65}, {"osc4VelLow", 80}, {"osc4AmpAttack", 0.001}, {"osc4AmpSustain", 0}, {"osc4AmpDecay", 0.22}, {"osc4AmpRelease", 0.22}, {"oscCount", 3}, {"filter1Cutoff", 4000}, {"modDest", 1}, {"tapeOn", 1}, {"tapeDrive", 0.6}, {"tapeHiss", 0}, {"volume", 10.1}}),
    preset("Techno Kick Dub").in("Kick", "A dub techno kick whose soft thump rolls into a filtered echo; play it sparsely and let the delay answer.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.5}, {"tune", -6}, {"sweep", 28}, {"osc2Type", 4}, {"osc2AirColour", 0.8}, {"osc2Level", 0.15}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"delayOn", 1}, {"delayMix", 0.22}, {"delayFeedback", 0.45}, {"delayHiCut", 900}, {"delayLoCut", 60}, {"volume", 4.3}}),
    preset("Hard Techno Kick Distorted").in("Kick", "A distorted hard techno kick: folded and driven until the body turns to a gritty roar; one hit per beat.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.55}, {"osc1AmpRelease", 0.55}, {"tune", -5}, {"sweep", 36}, {"sweepTime", 0.05}, {"osc2Type", 4}, {"osc2AirColour", 0.8}, {"osc2Level", 0.35}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"osc1Fold", 0.45}, {"tapeOn", 1}, {"tapeDrive", 1}, {"tapeHiss", 0}, {"crushOn", 1}, {"crushMix", 0.35}, {"crushBits", 8}, {"crushRate", 20000}, {"volume", -1}}),
    preset("Hard Techno Kick Rumble").in("Kick", "A hard techno kick with a rumbling tail: the thump feeds a dark reverb that rolls under the next beat.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.6}, {"tune", -6}, {"sweep", 34}, {"sweepTime", 0.06}, {"osc2Type", 4}, {"osc2AirColour", 0.8}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"osc1Fold", 0.2}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbSize", 0.4}, {"reverbDecay", 1.8}, {"reverbDamp", 0.9}, {"reverbLoCut", 30}, {"reverbPredelay", 0}, {"tapeOn", 1}, {"tapeDrive", 0.7}, {"tapeHiss", 0}, {"volume", 0.6}}),
    preset("Hard Techno Kick Industrial").in("Kick", "An industrial hard techno kick: a metallic ring from a bit-crushed, folded body; hit it hard and loud.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.45}, {"osc1AmpRelease", 0.45}, {"tune", -4}, {"sweep", 44}, {"sweepTime", 0.04}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.5}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"osc1Fold", 0.7}, {"crushOn", 1}, {"crushBits", 6}, {"crushRate", 12000}, {"reverbOn", 1}, {"reverbType", 2}, {"reverbMix", 0.15}, {"reverbDecay", 1}, {"volume", 2.6}}),
    preset("Psytrance Kick").in("Kick", "A short psytrance kick with a sharp click and a very quick sweep that leaves space for a rolling bassline.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.2}, {"osc1AmpRelease", 0.08}, {"tune", -3}, {"sweep", 40}, {"sweepTime", 0.028}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.55}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"volume", 6.7}}),
    preset("Lo-fi Kick").in("Kick", "A soft lo-fi kick: dull, slightly wobbly and hissy, like a drum machine sampled off an old tape.").set({{"osc1Pitch", -24}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.45}, {"osc1AmpRelease", 0.45}, {"tune", -6}, {"sweep", 26}, {"sweepTime", 0.06}, {"osc2Type", 4}, {"osc2AirColour", 0.8}, {"osc2Level", 0.15}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.012}, {"osc2AmpRelease", 0.01}, {"oscCount", 1}, {"osc1Filter1Cutoff", 900}, {"crushOn", 1}, {"crushBits", 10}, {"crushRate", 14000}, {"crushMix", 0.7}, {"tapeOn", 1}, {"tapeHiss", 0.1}, {"tapeDrive", 0.5}, {"wowOn", 1}, {"wowDepth", 8}, {"vinylOn", 1}, {"vinylCrackle", 0.15}, {"vinylNoise", 0.1}, {"volume", 5.5}}),
    preset("909 Snare").in("Snare", "The classic drum-machine snare: a tuned double body under a bright burst of noise; one hit per key.").set({{"osc1Pitch", -5}, {"osc1Level", 0.9}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.12}, {"osc1AmpRelease", 0.12}, {"osc2Type", 4}, {"osc2AirColour", 0.55}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.22}, {"osc2AmpRelease", 0.22}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 1200}, {"osc2Filter1Res", 0.15}, {"oscCount", 2}, {"sweep", 12}, {"sweepTime", 0.03}, {"osc3Pitch", 2}, {"osc3Level", 0.5}, {"osc3AmpAttack", 0.001}, {"osc3AmpSustain", 0}, {"osc3AmpDecay", 0.08}, {"osc2Filter2On", 1}, {"osc2Filter2Cutoff", 8000}, {"volume", 2.9}}),
    preset("Trance Snare").in("Snare", "A trance snare with a long bright noise tail and a touch of hall, built for rolls and big build-ups.").set({{"osc1Pitch", -3}, {"osc1Level", 0.8}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.1}, {"osc1AmpRelease", 0.1}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.45}, {"osc2AmpRelease", 0.45}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 2000}, {"osc2Filter1Res", 0.15}, {"oscCount", 1}, {"sweep", 10}, {"sweepTime", 0.03}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 1.6}, {"reverbSize", 0.5}, {"volume", 2.9}}),
    preset("Lo-fi Snare").in("Snare", "A dusty lo-fi snare: a muffled thud and crunchy noise, bit-crushed and hissing like an old sampler.").set({{"osc1Pitch", -7}, {"osc1Level", 0.8}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.1}, {"osc1AmpRelease", 0.1}, {"osc2Type", 4}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.18}, {"osc2AmpRelease", 0.18}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 700}, {"osc2Filter1Res", 0.15}, {"oscCount", 1}, {"sweep", 8}, {"sweepTime", 0.03}, {"osc2Filter2On", 1}, {"osc2Filter2Type", 2}, {"osc2Filter2Cutoff", 2500}, {"osc2Filter2Res", 0.3}, {"crushOn", 1}, {"crushBits", 8}, {"crushRate", 11000}, {"crushMix", 0.8}, {"vinylOn", 1}, {"vinylCrackle", 0.4}, {"tapeOn", 1}, {"tapeHiss", 0.12}, {"volume", 6.7}}),
    preset("Brush Snare").in("Snare", "A brushed jazz snare: a soft swish of pink noise with a slow attack and only a hint of drum body.").set({{"osc1Pitch", -5}, {"osc1Level", 0.35}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.08}, {"osc2Type", 4}, {"osc2AirType", 1}, {"osc2AirColour", 0.75}, {"osc2AmpAttack", 0.025}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.35}, {"osc2AmpRelease", 0.25}, {"osc2Filter1Type", 2}, {"osc2Filter1Cutoff", 4000}, {"osc2Filter1Res", 0.1}, {"oscCount", 1}, {"reverbOn", 1}, {"reverbMix", 0.12}, {"reverbDecay", 0.8}, {"reverbSize", 0.3}, {"volume", 4.8}}),
    preset("Rimshot").in("Snare", "A rimshot: a hard wooden crack with a short ring, played like a snare hit on the rim.").set({{"osc1Type", 1}, {"osc1Exciter", 0}, {"osc1Structure", 0.55}, {"osc1Bright", 0.8}, {"osc1Damping", 0.55}, {"osc1Strike", 0.15}, {"osc1Pitch", 5}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.3}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.015}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 3000}, {"oscCount", 1}, {"volume", 11.9}}),
    preset("909 Clap").in("Clap", "The classic drum-machine clap: band-passed noise with a quick flam and a short room behind it.").set({{"osc1Type", 4}, {"osc1AirColour", 0.7}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.16}, {"osc1AmpRelease", 0.1}, {"osc1Filter1Type", 2}, {"osc1Filter1Cutoff", 1200}, {"osc1Filter1Res", 0.35}, {"delayOn", 1}, {"delaySync", 0}, {"delayTime", 0.011}, {"delayFeedback", 0.55}, {"delayMix", 0.5}, {"delayMode", 0}, {"delayHiCut", 8000}, {"delayLoCut", 300}, {"reverbOn", 1}, {"reverbMix", 0.18}, {"reverbDecay", 0.6}, {"reverbSize", 0.2}, {"volume", 16.8}}),
    preset("Big Room Clap").in("Clap", "A huge big-room clap: a wide flam of bright noise into a long hall; one hit fills the break.").set({{"osc1Type", 4}, {"osc1AirColour", 0.8}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.22}, {"osc1AmpRelease", 0.15}, {"osc1Filter1Type", 2}, {"osc1Filter1Cutoff", 1500}, {"osc1Filter1Res", 0.25}, {"delayOn", 1}, {"delaySync", 0}, {"delayTime", 0.014}, {"delayFeedback", 0.6}, {"delayMix", 0.55}, {"delayHiCut", 10000}, {"delayLoCut", 400}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 2.5}, {"reverbSize", 0.8}, {"fxOn", 1}, {"fxType", 1}, {"volume", 16.9}}),
    preset("Lo-fi Clap").in("Clap", "A lo-fi clap: a thin, crunchy flam of noise, bit-crushed and hissy, for dusty beats.").set({{"osc1Type", 4}, {"osc1AirType", 1}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.12}, {"osc1Filter1Type", 2}, {"osc1Filter1Cutoff", 1000}, {"osc1Filter1Res", 0.4}, {"delayOn", 1}, {"delaySync", 0}, {"delayTime", 0.009}, {"delayFeedback", 0.5}, {"delayMix", 0.45}, {"delayMode", 0}, {"crushOn", 1}, {"crushBits", 7}, {"crushRate", 9000}, {"crushMix", 0.8}, {"tapeOn", 1}, {"tapeHiss", 0.12}, {"vinylOn", 1}, {"vinylCrackle", 0.2}, {"vinylPlace", 1}, {"volume", 13.3}}),
    preset("909 Closed Hat").in("Hat", "A crisp closed hi-hat: a short tick of high-passed noise with a metallic edge; play it on every sixteenth.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 2}, {"osc1FmCarrier", 0.85}, {"osc1FmModulator", 0.93}, {"osc1FmIndex", 0.9}, {"osc1FmFeedback", 0.6}, {"osc1FmModEnv", 0.5}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.05}, {"osc1AmpRelease", 0.05}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.7}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.04}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 7000}, {"osc1Filter1Res", 0.2}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 7000}, {"oscCount", 1}, {"volume", 2.3}}),
    preset("909 Open Hat").in("Hat", "An open hi-hat that sizzles for half a second; hold it or cut it with the next closed hat.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 2}, {"osc1FmCarrier", 0.87}, {"osc1FmModulator", 0.95}, {"osc1FmIndex", 0.9}, {"osc1FmFeedback", 0.6}, {"osc1FmModEnv", 0.5}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.45}, {"osc1AmpRelease", 0.45}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.7}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.36}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 6500}, {"osc1Filter1Res", 0.2}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 6500}, {"oscCount", 1}, {"volume", -0.2}}),
    preset("808 Closed Hat").in("Hat", "A soft analog closed hat: a short, bright noise tick with a resonant top end, sharper on hard hits; the mod wheel thins it to a whisper.").set({{"osc1Type", 4}, {"osc1AirColour", 1}, {"osc1Level", 0.4}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.22}, {"osc1AmpRelease", 0.1}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 2500}, {"osc1Filter1Res", 0.1}, {"osc1Filter2On", 1}, {"osc1Filter2Type", 5}, {"osc1Filter2Cutoff", 10000}, {"osc1Filter2Res", 0.55}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.85}, {"osc2VelLow", 80}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.18}, {"osc2AmpRelease", 0.08}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 3000}, {"osc2Filter1Res", 0.1}, {"osc2Filter2On", 1}, {"osc2Filter2Type", 5}, {"osc2Filter2Cutoff", 11000}, {"osc2Filter2Res", 0.55}, {"oscCount", 1}, {"filter1Cutoff", 16000}, {"modDest", 1}, {"volume", 11.5}}),
    preset("808 Open Hat").in("Hat", "An analog open hat: bright noise ringing for a third of a second over a resonant high peak.").set({{"osc1Type", 4}, {"osc1AirColour", 1}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.35}, {"osc1AmpRelease", 0.35}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 7500}, {"osc1Filter1Res", 0.2}, {"osc1Filter2On", 1}, {"osc1Filter2Type", 5}, {"osc1Filter2Cutoff", 9500}, {"osc1Filter2Res", 0.75}, {"volume", 1.7}}),
    preset("Shaker").in("Hat", "A shaker: grainy noise with a soft swell and a quick fade, like a shaken seed pod; play it in sixteenths.").set({{"osc1Type", 4}, {"osc1AirType", 3}, {"osc1AirColour", 1}, {"osc1AmpAttack", 0.02}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.09}, {"osc1AmpRelease", 0.05}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 5000}, {"osc1Filter1Res", 0.1}, {"volume", 5.2}}),
    preset("Tambourine").in("Hat", "A tambourine: jingling metal from a bright FM bell cluster over a burst of noise.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 1}, {"osc1FmCarrier", 0.95}, {"osc1FmModulator", 0.9}, {"osc1FmIndex", 0.55}, {"osc1FmDetune", 0.6}, {"osc1FmMix", 0.7}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.28}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.8}, {"osc2AmpAttack", 0.004}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.12}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 4500}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 6000}, {"oscCount", 1}, {"volume", 1.6}}),
    preset("Ride").in("Hat", "A ride cymbal: a bell-like ping over a long shimmering wash; play it on the beat to drive a groove.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 2}, {"osc1FmCarrier", 0.83}, {"osc1FmModulator", 0.91}, {"osc1FmIndex", 0.7}, {"osc1FmFeedback", 0.3}, {"osc1FmModEnv", 0.7}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 2.2}, {"osc1AmpRelease", 1.5}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.55}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 1.2}, {"osc2AmpRelease", 1}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 3000}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 7000}, {"oscCount", 1}, {"volume", -6.9}}),
    preset("Crash").in("Hat", "A crash cymbal: a bright explosion of metallic noise that washes out over two seconds; one hit per phrase.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 1}, {"osc1FmRatioMode", 2}, {"osc1FmCarrier", 0.8}, {"osc1FmModulator", 0.88}, {"osc1FmIndex", 1}, {"osc1FmFeedback", 0.9}, {"osc1FmModEnv", 0.8}, {"osc1AmpAttack", 0.002}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 2.5}, {"osc1AmpRelease", 2}, {"osc2Type", 4}, {"osc2AirColour", 0.95}, {"osc2Level", 0.9}, {"osc2AmpAttack", 0.002}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 1.8}, {"osc2AmpRelease", 1.5}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 2500}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 4000}, {"oscCount", 1}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"volume", -7.9}}),
    preset("Tom").in("Percussion", "A tom: a sine swept down into a round, tuned body; play it across the keyboard for fills.").set({{"osc1Pitch", -12}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.3}, {"osc2Type", 4}, {"osc2Level", 0.35}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.03}, {"oscCount", 1}, {"sweep", 12}, {"sweepTime", 0.12}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"reverbDecay", 1}, {"reverbSize", 0.35}, {"volume", 2.7}}),
    preset("Conga").in("Percussion", "A conga: a struck membrane model, an open tone when played softly and a slap on hard hits; play it up and down the keys for tuned hand drums, the mod wheel brightens the head.").set({{"osc1Type", 1}, {"osc1Structure", 0.75}, {"osc1Colour", 0.8}, {"osc1Bright", 0.5}, {"osc1Damping", 0.12}, {"osc1Pitch", -5}, {"osc1Level", 0.45}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 3}, {"osc1AmpRelease", 1.2}, {"osc2Type", 1}, {"osc2Structure", 0.75}, {"osc2Colour", 0.85}, {"osc2Bright", 0.45}, {"osc2Damping", 0.2}, {"osc2Strike", 0.08}, {"osc2Pitch", -5}, {"osc2Level", 0.8}, {"osc2VelLow", 80}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 1.5}, {"osc2AmpRelease", 0.8}, {"osc3Type", 4}, {"osc3AirColour", 0.7}, {"osc3Level", 0.25}, {"osc3VelLow", 80}, {"osc3AmpAttack", 0.001}, {"osc3AmpSustain", 0}, {"osc3AmpDecay", 0.035}, {"osc3AmpRelease", 0.03}, {"osc3Filter1Type", 2}, {"osc3Filter1Cutoff", 1800}, {"osc3Filter1Res", 0.3}, {"oscCount", 2}, {"sweep", 3}, {"sweepTime", 0.05}, {"filter1Cutoff", 3500}, {"modDest", 1}, {"filter2On", 1}, {"filter2Type", 3}, {"filter2Cutoff", 220}, {"volume", -6.2}}),
    preset("808 Cowbell").in("Percussion", "The drum-machine cowbell: two clanging square tones through a band-pass, short and loud enough to cut through.").set({{"osc1Wave", 1}, {"osc1Pitch", -3}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.25}, {"osc1AmpRelease", 0.1}, {"osc2Wave", 1}, {"osc2Pitch", 4}, {"osc2Level", 0.9}, {"osc2AmpAttack", 0.001}, {"osc2AmpSustain", 0}, {"osc2AmpDecay", 0.25}, {"filter1Type", 2}, {"filter1Cutoff", 800}, {"filter1Res", 0.5}, {"oscCount", 1}, {"volume", 9.4}}),
    preset("Woodblock").in("Percussion", "A woodblock: a dry hollow knock from a struck bar model with a fast decay.").set({{"osc1Type", 1}, {"osc1Structure", 0.5}, {"osc1Colour", 0.9}, {"osc1Bright", 0.7}, {"osc1Damping", 0.6}, {"osc1Strike", 0.25}, {"osc1Pitch", 12}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.4}, {"volume", 8.9}}),
    preset("Zap").in("Percussion", "A laser zap: a sine falling three octaves in a flash; play it as a percussive effect or a sci-fi hit.").set({{"osc1Wave", 2}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0}, {"osc1AmpDecay", 0.3}, {"osc1AmpRelease", 0.15}, {"sweep", 40}, {"sweepTime", 0.25}, {"volume", 0.6}}),
    preset("Psy Squelch").in("Lead", "A psy squelch: a resonant saw with a fast filter envelope that squelches on every note; play sixteenth lines.").set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.3}, {"osc1AmpSustain", 0.5}, {"osc1AmpRelease", 0.08}, {"filter1Cutoff", 250}, {"filter1Res", 0.8}, {"filter1Env", 0.55}, {"filter1Attack", 0.001}, {"filter1Decay", 0.15}, {"filter1Sustain", 0}, {"filter1Key", 0.5}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayNote", 4}, {"volume", -4.3}}),
    preset("Squelch Sequence").in("Rhythm", "A squelch sequence: the arpeggiator runs your chord as a sixteenth-note squelch line through a resonant filter; hold a chord.").set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.2}, {"osc1AmpSustain", 0.3}, {"osc1AmpRelease", 0.05}, {"filter1Cutoff", 300}, {"filter1Res", 0.8}, {"filter1Env", 0.5}, {"filter1Attack", 0.001}, {"filter1Decay", 0.12}, {"filter1Sustain", 0}, {"filter1Key", 0.5}, {"filter1LfoADepth", 0.25}, {"filter1LfoARate", 0.15}, {"arpOn", 1}, {"arpMode", 2}, {"arpOctaves", 1}, {"arpGate", 0.6}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayNote", 4}, {"volume", -3.5}}),
    preset("Goa Acid").in("Lead", "A Goa acid lead: a screaming resonant saw with glide and a sweeping filter LFO, echoing in dotted eighths; play riffs.").set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpRelease", 0.15}, {"osc2Wave", 1}, {"osc2Pitch", -12}, {"osc2Level", 0.5}, {"osc2AmpRelease", 0.15}, {"osc2AmpAttack", 0.002}, {"oscCount", 1}, {"glide", 0.06}, {"filter1Cutoff", 700}, {"filter1Res", 0.85}, {"filter1Env", 0.35}, {"filter1Attack", 0.001}, {"filter1Decay", 0.4}, {"filter1Sustain", 0.3}, {"filter1Key", 0.5}, {"filter1LfoADepth", 0.3}, {"filter1LfoARate", 0.5}, {"filter1LfoAShape", 1}, {"delayOn", 1}, {"delayFeedback", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -7}}),
    preset("Bubble Squelch").in("Lead", "A bubble squelch: a resonant filter that bubbles up on every note, round and liquid; play quick staccato notes.").set({{"osc1Wave", 1}, {"osc1Pos", 0.3}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.25}, {"osc1AmpSustain", 0.3}, {"osc1AmpRelease", 0.1}, {"filter1Type", 1}, {"filter1Cutoff", 400}, {"filter1Res", 0.9}, {"filter1Env", 0.4}, {"filter1Attack", 0.03}, {"filter1Decay", 0.12}, {"filter1Sustain", 0}, {"filter1Key", 0.6}, {"delayOn", 1}, {"delayMix", 0.25}, {"delayFeedback", 0.45}, {"delayNote", 3}, {"volume", -3.5}}),
    preset("Talking Squelch").in("Lead", "A talking squelch: a saw through a vowel filter that sweeps its mouth open on each note, wah-wah style.").set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpSustain", 0.6}, {"osc1AmpRelease", 0.12}, {"osc2Wave", 1}, {"osc2Pitch", -12}, {"osc2Level", 0.5}, {"osc2AmpAttack", 0.002}, {"osc2AmpRelease", 0.12}, {"oscCount", 1}, {"filter1Type", 9}, {"filter1Cutoff", 60}, {"filter1Res", 0.5}, {"filter1Key", 1}, {"filter1Env", 0.35}, {"filter1Attack", 0.05}, {"filter1Decay", 0.35}, {"filter1Sustain", 0.2}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"delayNote", 5}, {"volume", -1.3}}),
    preset("Rolling Psy Bass").in("Bass", "A rolling psy bass: a tight filtered saw pumped by a rolling slicer, one off-beat-heavy line from one held note.").set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.25}, {"osc1AmpSustain", 0.7}, {"osc1AmpRelease", 0.05}, {"osc2Pitch", -12}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 0.05}, {"oscCount", 1}, {"filter1Cutoff", 350}, {"filter1Res", 0.35}, {"filter1Env", 0.3}, {"filter1Attack", 0.001}, {"filter1Decay", 0.08}, {"filter1Sustain", 0}, {"filter1Key", 0.4}, {"slicerOn", 1}, {"slicerGate", 0.5}, {"slicerTempo", 145}, {"volume", 4.6}}).pattern(slicerPattern("Rolling")),
    preset("Squelch Bass").in("Bass", "A squelch bass: a resonant squelching saw bass chopped by a rolling slicer; hold a note and let it roll.").set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.05}, {"osc2Wave", 1}, {"osc2Pitch", -12}, {"osc2Level", 0.5}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 0.05}, {"oscCount", 1}, {"filter1Cutoff", 300}, {"filter1Res", 0.75}, {"filter1Env", 0.35}, {"filter1Attack", 0.001}, {"filter1Decay", 0.09}, {"filter1Sustain", 0}, {"filter1Key", 0.4}, {"filter1LfoADepth", 0.2}, {"filter1LfoARate", 0.4}, {"filter1LfoAShape", 1}, {"slicerOn", 1}, {"slicerGate", 0.55}, {"slicerTempo", 145}, {"volume", 0.1}}).pattern(slicerPattern("Rolling")),
    preset("Goa Stab").in("Stabs", "A Goa stab: a resonant sus chord that squelches shut with the filter envelope, echoing in eighths; play hits on the off-beat.").set({{"osc1Wave", 0}, {"osc2Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.3}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.2}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 0.3}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.2}, {"oscCount", 1}, {"spread", 12}, {"chordOn", 1}, {"chordType", 4}, {"filter1Cutoff", 300}, {"filter1Env", 0.6}, {"filter1Attack", 0.001}, {"filter1Decay", 0.18}, {"filter1Sustain", 0}, {"filter1Res", 0.75}, {"filter1Key", 0.3}, {"delayOn", 1}, {"delayFeedback", 0.5}, {"delayNote", 5}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -2.8}}),
    preset("Goa Lead").in("Lead", "A Goa lead: a hard-synced buzzing lead with vibrato and a wide delay, bright enough to cut through a mix.").set({{"osc1Wave", 9}, {"osc1Pos", 0.55}, {"osc1AmpAttack", 0.003}, {"osc1AmpRelease", 0.25}, {"osc2Wave", 33}, {"osc2Pos", 0.4}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.003}, {"osc2AmpRelease", 0.25}, {"oscCount", 1}, {"spread", 12}, {"vibDepth", 15}, {"vibRate", 6}, {"filter1Cutoff", 5000}, {"filter1Res", 0.2}, {"delayOn", 1}, {"delayFeedback", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -5}}),
    preset("Wormhole").in("Atmosphere", "A wormhole: a resonant sweep spiralling through a phaser and a feedback delay; hold a note and fall in.").set({{"osc1Wave", 19}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4}, {"osc2Wave", 34}, {"osc2Pos", 0.5}, {"osc2Pitch", -5}, {"osc2Level", 0.7}, {"osc2AmpAttack", 1.5}, {"osc2AmpRelease", 4}, {"oscCount", 1}, {"spread", 20}, {"filter1Cutoff", 600}, {"filter1Res", 0.7}, {"filter1LfoADepth", 0.6}, {"filter1LfoARate", 0.3}, {"filter1LfoAShape", 2}, {"phaserOn", 1}, {"phaserStages", 1}, {"phaserRate", 0.5}, {"phaserDepth", 1}, {"phaserFeedback", -0.7}, {"delayOn", 1}, {"delayMix", 0.35}, {"delayFeedback", 0.7}, {"delayNote", 4}, {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"reverbSize", 0.7}, {"volume", -5.1}}),
    preset("Psy Zap").in("Percussion", "A psy zap: a resonant filter swept down in a flash over a noise burst, the psytrance effect hit.").set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.35}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.2}, {"osc2Type", 4}, {"osc2AirColour", 0.8}, {"osc2Level", 0.5}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.15}, {"osc2AmpSustain", 0}, {"oscCount", 1}, {"filter1Type", 2}, {"filter1Cutoff", 200}, {"filter1Res", 0.85}, {"filter1Env", 0.9}, {"filter1Attack", 0.001}, {"filter1Decay", 0.25}, {"filter1Sustain", 0}, {"sweep", 24}, {"sweepTime", 0.3}, {"delayOn", 1}, {"delayMix", 0.25}, {"delayFeedback", 0.45}, {"delayNote", 4}, {"volume", 14.7}}),
    preset("Marimba Bar").in("Pluck", "A marimba bar: a mallet on a tuned wooden bar model, warm and resonant; play fast melodies.").set({{"osc1Type", 1}, {"osc1Structure", 0.5}, {"osc1Colour", 0.35}, {"osc1Bright", 0.5}, {"osc1Damping", 0.45}, {"osc1Strike", 0.4}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 1}, {"reverbOn", 1}, {"reverbMix", 0.18}, {"reverbDecay", 1.6}, {"reverbSize", 0.45}, {"volume", 8.9}}),
    preset("Kalimba Tine").in("Pluck", "A kalimba tine: a thumb-plucked metal tine with a bright click and a soft bell ring; play melodies.").set({{"osc1Type", 1}, {"osc1Structure", 0.35}, {"osc1Colour", 0.55}, {"osc1Bright", 0.62}, {"osc1Damping", 0.35}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 1.2}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 1.8}, {"reverbSize", 0.5}, {"volume", 2.3}}),
    preset("Glass Bells").in("Bell", "Glass bells: small bright bells from an FM bell algorithm with detuned partials, sparkling into a delay.").set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmDetune", 0.4}, {"osc1FmCarrier", 0.4}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2.5}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 2}, {"delayOn", 1}, {"delayMix", 0.25}, {"delayNote", 5}, {"reverbOn", 1}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -8.9}}),
    preset("Steel Pan").in("Bell", "A steel pan: a hammered metal drum with its bright, slightly hollow partials; play calypso melodies.").set({{"osc1Type", 1}, {"osc1Structure", 0.6}, {"osc1Colour", 0.7}, {"osc1Bright", 0.75}, {"osc1Strike", 0.22}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 1}, {"osc2Type", 2}, {"osc2FmModulator", 0.4}, {"osc2FmIndex", 0.2}, {"osc2FmModEnv", 0.2}, {"osc2Level", 0.5}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.8}, {"osc2AmpSustain", 0}, {"oscCount", 1}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 1.5}, {"reverbSize", 0.4}, {"volume", 3.3}}),
    preset("Struck Plate").in("Percussion", "A struck plate: a metal plate model hit hard, ringing with clangorous inharmonic partials.").set({{"osc1Type", 1}, {"osc1Structure", 0.82}, {"osc1Colour", 0.7}, {"osc1Bright", 0.8}, {"osc1Damping", 0.35}, {"osc1Pitch", -5}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 2}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2}, {"reverbSize", 0.7}, {"volume", -11.2}}),
    preset("Plucked String").in("Pluck", "A plucked string: a waveguide string plucked near the bridge, twangy and clear, ringing on and brighter when picked hard; play it like a guitar, the mod wheel opens the tone.").set({{"osc1Type", 1}, {"osc1Exciter", 3}, {"osc1Model", 1}, {"osc1Structure", 0.1}, {"osc1Colour", 0.4}, {"osc1Bright", 0.7}, {"osc1Damping", 0.05}, {"osc1Strike", 0.12}, {"osc1Level", 0.45}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0.3}, {"osc1AmpRelease", 0.8}, {"osc2Type", 1}, {"osc2Exciter", 3}, {"osc2Model", 1}, {"osc2Structure", 0.1}, {"osc2Colour", 0.6}, {"osc2Bright", 0.8}, {"osc2Damping", 0.05}, {"osc2Strike", 0.1}, {"osc2Level", 0.85}, {"osc2VelLow", 80}, {"osc2AmpAttack", 0.002}, {"osc2AmpDecay", 3}, {"osc2AmpSustain", 0.3}, {"osc2AmpRelease", 0.8}, {"oscCount", 1}, {"filter1Cutoff", 2800}, {"modDest", 1}, {"reverbOn", 1}, {"reverbMix", 0.12}, {"reverbDecay", 1.2}, {"reverbSize", 0.4}, {"volume", 0.9}}),
    preset("Harp Pluck").in("Pluck", "A harp pluck: a soft round string plucked in the middle, ringing into a hall; play arpeggios and glissandos.").set({{"osc1Type", 1}, {"osc1Exciter", 3}, {"osc1Model", 1}, {"osc1Structure", 0}, {"osc1Colour", 0.35}, {"osc1Bright", 0.45}, {"osc1Damping", 0.3}, {"osc1Strike", 0.45}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 2}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbSize", 0.7}, {"volume", -1.5}}),
    preset("Bottle Blow").in("Atmosphere", "Bottle blow: breath across a bottle neck from a blown resonator, hollow and airy; play slow melodies.").set({{"osc1Type", 1}, {"osc1Exciter", 4}, {"osc1Structure", 0}, {"osc1Colour", 0.3}, {"osc1Bright", 0.05}, {"osc1Damping", 0.3}, {"osc1ExAttack", 0.12}, {"osc1ExSustain", 0.7}, {"osc1ExDecay", 0.5}, {"osc1AmpAttack", 0.05}, {"osc1AmpRelease", 0.5}, {"osc1Filter1Cutoff", 1800}, {"osc1Filter1Key", 0.5}, {"osc2Type", 4}, {"osc2AirType", 2}, {"osc2AirTrack", 1}, {"osc2Level", 0.2}, {"osc2AmpDecay", 0.4}, {"osc2AmpSustain", 0.3}, {"osc2AmpRelease", 0.4}, {"oscCount", 1}, {"vibDepth", 6}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 3}, {"reverbSize", 0.7}, {"volume", -0.2}}),
    preset("Breath Pipe").in("Atmosphere", "A breath pipe: a blown string model like a wooden pipe, breathy and reedy, with vibrato; play melodies.").set({{"osc1Type", 1}, {"osc1Exciter", 4}, {"osc1Model", 1}, {"osc1Structure", 0.1}, {"osc1Colour", 0.55}, {"osc1Bright", 0.55}, {"osc1Damping", 0.3}, {"osc1ExAttack", 0.08}, {"osc1ExSustain", 0.8}, {"osc1AmpAttack", 0.04}, {"osc1AmpRelease", 0.4}, {"osc2Type", 4}, {"osc2AirType", 2}, {"osc2AirColour", 0.7}, {"osc2AirTrack", 1}, {"osc2Level", 0.3}, {"osc2AmpAttack", 0.05}, {"osc2AmpDecay", 0.3}, {"osc2AmpSustain", 0.3}, {"osc2AmpRelease", 0.3}, {"oscCount", 1}, {"vibDepth", 10}, {"vibRate", 5.5}, {"reverbOn", 1}, {"reverbDecay", 2.5}, {"reverbSize", 0.7}, {"volume", -10}}),
    preset("Rain on Metal").in("Percussion", "Random droplets patter on a ringing metal sheet for as long as a key is held; hold a chord, or play harder, for a heavier shower; the mod wheel thins it to a high tinkle.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 5}, {"osc1Colour", 0.6}, {"osc1ExSustain", 1}, {"osc1ExAttack", 0.005},
              {"osc1ExDecay", 1}, {"osc1Structure", 0.9}, {"osc1Bright", 0.8}, {"osc1Damping", 0.55},
              {"osc1Strike", 0.37}, {"osc1AmpAttack", 0.005}, {"osc1AmpRelease", 0.8}, {"osc1Pitch", 12}, {"osc1Level", 0.45},
              {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 1500},
              {"osc2Type", 1}, {"osc2Exciter", 5}, {"osc2Colour", 0.55}, {"osc2ExSustain", 1}, {"osc2ExAttack", 0.005},
              {"osc2ExDecay", 1}, {"osc2Structure", 0.82}, {"osc2Bright", 0.85}, {"osc2Damping", 0.6},
              {"osc2AmpAttack", 0.005}, {"osc2AmpRelease", 0.8}, {"osc2Pitch", 19}, {"osc2Level", 0.85},
              {"osc2VelLow", 80}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 1800}, {"oscCount", 1}, {"modDest", 1},
              {"reverbOn", 1}, {"reverbSize", 0.5}, {"reverbMix", 0.2}, {"reverbDecay", 1.6}, {"volume", 4.2}}),
    preset("Singing Bowl").in("Bell", "A struck brass bowl whose inharmonic overtones hum and beat for seconds; strike single low notes and let them ring, harder for a brighter ring; the mod wheel makes it waver.")
        .set({{"osc1Type", 1}, {"osc1Colour", 0.7}, {"osc1Structure", 0.5}, {"osc1Bright", 0.7}, {"osc1Damping", 0.08},
              {"osc1Strike", 0.21}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 7}, {"osc1Pitch", 12}, {"osc1Level", 0.5},
              {"osc2Type", 1}, {"osc2Colour", 0.65}, {"osc2Structure", 0.53}, {"osc2Damping", 0.1},
              {"osc2Strike", 0.33}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 7}, {"osc2Pitch", 12}, {"osc2Level", 0.35},
              {"osc3Type", 1}, {"osc3Colour", 0.9}, {"osc3Structure", 0.5}, {"osc3Bright", 0.8}, {"osc3Damping", 0.1},
              {"osc3Strike", 0.27}, {"osc3AmpAttack", 0.001}, {"osc3AmpRelease", 7}, {"osc3Pitch", 12}, {"osc3Level", 0.8},
              {"osc3VelLow", 70}, {"oscCount", 2}, {"spread", 9}, {"vibRate", 3.5}, {"fxOn", 1}, {"fxType", 1},
              {"fxRate", 0.15}, {"fxDepth", 0.3}, {"fxMix", 0.4}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 4.5},
              {"filter1Type", 3}, {"filter1Cutoff", 260}, {"volume", 3}}),
    preset("Bowed Cello").in("Strings", "A bowed string model with a slow bow attack, rosin grain and a gentle vibrato, its bow pressure breathing; play long lines below middle C, the mod wheel deepens the vibrato.")
        .set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 6}, {"osc1Colour", 0.35}, {"osc1ExAttack", 0.18},
              {"osc1ExDecay", 0.5}, {"osc1ExSustain", 1}, {"osc1Structure", 0.08}, {"osc1Bright", 0.45},
              {"osc1Damping", 0.3}, {"osc1Strike", 0.12}, {"osc1AmpRelease", 0.45}, {"osc1Filter1Cutoff", 3200},
              {"osc1Filter1Res", 0.15}, {"osc1Filter1LfoADepth", 0.12}, {"osc1Filter1LfoARate", 0.3},
              {"osc1Filter1LfoAShape", 6}, {"osc2Type", 4}, {"osc2AirType", 2}, {"osc2AirColour", 0.5},
              {"osc2AirTrack", 1}, {"osc2Level", 0.12}, {"osc2AmpAttack", 0.15}, {"osc2AmpRelease", 0.3},
              {"osc2Filter1Type", 2}, {"osc2Filter1Cutoff", 1500}, {"osc2Filter1Key", 0.8}, {"osc2Filter1LfoADepth", 0.25},
              {"osc2Filter1LfoARate", 0.45}, {"osc2Filter1LfoAShape", 6}, {"oscCount", 1}, {"vibRate", 5.2},
              {"vibDepth", 14}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbSize", 0.5}, {"reverbDecay", 2.2},
              {"volume", -10.6}}),
    preset("Bowed Bar").in("Atmosphere", "A wooden bar bowed into a hollow, singing tone that swells under the bow; hold slow chords and let the room carry them.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 6}, {"osc1Colour", 0.65}, {"osc1ExAttack", 0.2}, {"osc1ExDecay", 1},
              {"osc1ExSustain", 1}, {"osc1Structure", 0.5}, {"osc1Bright", 0.8}, {"osc1Damping", 0.2},
              {"osc1Strike", 0.2}, {"osc1AmpAttack", 0.2}, {"osc1AmpRelease", 3}, {"osc2Type", 1},
              {"osc2Colour", 0.3}, {"osc2Structure", 0.5}, {"osc2Damping", 0.3}, {"osc2Strike", 0.2},
              {"osc2Level", 0.35}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 3}, {"oscCount", 1}, {"reverbOn", 1},
              {"reverbMix", 0.38}, {"reverbSize", 0.8}, {"reverbDecay", 5}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -8.7}}),
    preset("Singing Glass").in("Atmosphere", "A wet finger circling a wine glass: a pure, high ringing tone that blooms slowly; hold single notes or open fifths; the mod wheel adds vibrato.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 6}, {"osc1ExAttack", 0.15}, {"osc1ExDecay", 2}, {"osc1ExSustain", 1},
              {"osc1Structure", 0.35}, {"osc1Bright", 0.9}, {"osc1Damping", 0.2}, {"osc1Strike", 0.1},
              {"osc1AmpAttack", 0.2}, {"osc1AmpRelease", 4}, {"osc1Pitch", 12}, {"osc2Type", 1}, {"osc2Exciter", 0},
              {"osc2Colour", 0.6}, {"osc2Structure", 0.35}, {"osc2Bright", 0.9}, {"osc2Damping", 0.25},
              {"osc2Strike", 0.1}, {"osc2Level", 0.3}, {"osc2Pitch", 12}, {"osc2AmpAttack", 0.001},
              {"osc2AmpRelease", 4}, {"oscCount", 1}, {"vibRate", 4.5}, {"vibDepth", 5}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbSize", 0.9}, {"reverbDecay", 7}, {"volume", -2.4}}),
    preset("Bowed Metal").in("Atmosphere", "A bowed cymbal-like plate that groans into clangorous, inharmonic overtones; hold low notes for eerie swells; the mod wheel adds vibrato.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 6}, {"osc1Colour", 0.9}, {"osc1ExAttack", 0.9}, {"osc1ExDecay", 2},
              {"osc1ExSustain", 1}, {"osc1Structure", 0.82}, {"osc1Bright", 0.95}, {"osc1Damping", 0.12},
              {"osc1Strike", 0.33}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 4}, {"osc2Type", 1},
              {"osc2Exciter", 1}, {"osc2Colour", 0.7}, {"osc2ExAttack", 1.2}, {"osc2ExDecay", 2},
              {"osc2ExSustain", 0.7}, {"osc2Structure", 0.95}, {"osc2Bright", 0.85}, {"osc2Damping", 0.15},
              {"osc2Strike", 0.41}, {"osc2Level", 0.8}, {"osc2AmpAttack", 0.8}, {"osc2AmpRelease", 4},
              {"oscCount", 1}, {"phaserOn", 1}, {"phaserRate", 0.08}, {"phaserDepth", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.42}, {"reverbSize", 0.85}, {"reverbDecay", 8}, {"volume", -5}}),
    preset("Bowed Ensemble").in("Strings", "Three bowed string models, spread across the stereo field and slightly apart in tune, for a small live section; play sustained chords; the mod wheel adds vibrato.")
        .set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 6}, {"osc1Colour", 0.4}, {"osc1ExAttack", 0.25},
              {"osc1ExSustain", 1}, {"osc1Damping", 0.32}, {"osc1Bright", 0.52}, {"osc1Strike", 0.14},
              {"osc1AmpAttack", 0.25}, {"osc1AmpRelease", 0.9}, {"osc2Type", 1}, {"osc2Model", 1}, {"osc2Exciter", 6},
              {"osc2Colour", 0.4}, {"osc2ExAttack", 0.25}, {"osc2ExSustain", 1}, {"osc2Damping", 0.32},
              {"osc2Bright", 0.52}, {"osc2Strike", 0.14}, {"osc2AmpAttack", 0.25}, {"osc2AmpRelease", 0.9},
              {"osc2Pan", -0.65}, {"osc3Type", 1}, {"osc3Model", 1}, {"osc3Exciter", 6}, {"osc3Colour", 0.4},
              {"osc3ExAttack", 0.25}, {"osc3ExSustain", 1}, {"osc3Damping", 0.32}, {"osc3Bright", 0.52},
              {"osc3Strike", 0.14}, {"osc3AmpAttack", 0.25}, {"osc3AmpRelease", 0.9}, {"osc3Pan", 0.65},
              {"osc3Pitch", -12}, {"oscCount", 2}, {"spread", 14}, {"vibRate", 5.4}, {"vibDepth", 10}, {"fxOn", 1},
              {"fxRate", 0.3}, {"fxDepth", 0.4}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.28},
              {"reverbDecay", 3}, {"volume", -14.2}}),
    preset("Sympathetic Strings").in("Strings", "A plucked tone that sets an octave string and a fifth string ringing in sympathy; pick slow melodies and let the halo sing; the mod wheel opens the filter.")
        .set({{"osc1Wave", 0}, {"osc1Level", 0.55}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0},
              {"osc1AmpRelease", 0.4}, {"osc1Filter1Cutoff", 500}, {"osc1Filter1Env", 0.45},
              {"osc1Filter1Attack", 0.001}, {"osc1Filter1Decay", 0.35}, {"osc1Filter1Sustain", 0}, {"osc2Type", 1},
              {"osc2Model", 1}, {"osc2Exciter", 0}, {"osc2Input", 1}, {"osc2ExAttack", 0.002}, {"osc2ExDecay", 0.4},
              {"osc2ExSustain", 0.15}, {"osc2Bright", 0.7}, {"osc2Damping", 0.15}, {"osc2Strike", 0.2},
              {"osc2Pitch", 12}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 3}, {"osc3Type", 1},
              {"osc3Structure", 0}, {"osc3Input", 1}, {"osc3ExAttack", 0.002}, {"osc3ExDecay", 0.6},
              {"osc3ExSustain", 0.1}, {"osc3Damping", 0.12}, {"osc3Pitch", 19}, {"osc3Level", 0.6},
              {"osc3AmpAttack", 0.001}, {"osc3AmpRelease", 3}, {"oscCount", 2}, {"reverbOn", 1}, {"reverbMix", 0.25},
              {"reverbDecay", 3}, {"filter2On", 1}, {"filter2Type", 7}, {"filter2Cutoff", 800}, {"filter2Res", 0.2}, {"filter1Type", 6}, {"filter1Cutoff", 220}, {"filter1Res", 0.85}, {"modDest", 1}, {"volume", -1.4}}),
    preset("FM Electric Piano").in("Keys", "A classic FM electric piano: a bell-like tine over a warm body that barks when played hard; play chords with dynamics; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmVelocity", 3}, {"osc1FmIndex", 0.68}, {"osc1FmModEnv", 0.5}, {"osc1FmDetune", 0.25}, {"osc1FmMix", 0.35}, {"osc1AmpAttack", 0.001},
              {"osc1AmpDecay", 4}, {"osc1AmpSustain", 0.12}, {"osc1AmpRelease", 0.45}, {"fxOn", 1}, {"fxType", 1},
              {"fxRate", 0.35}, {"fxDepth", 0.35}, {"fxMix", 0.35}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.8}, {"modDest", 6}, {"volume", -3.8}}),
    preset("FM Glass Bell").in("Bell", "Three FM pairs tuned to a bell's partials ring out with glassy, inharmonic overtones; strike single notes high on the keyboard; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 1}, {"osc1FmIndex", 0.33},
              {"osc1FmModEnv", 0.78}, {"osc1FmCarrierEnv", 1}, {"osc1FmMix", 0.42}, {"osc1FmVelocity", 2},
              {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 3}, {"reverbOn", 1}, {"reverbMix", 0.32},
              {"reverbSize", 0.75}, {"reverbDecay", 4}, {"modDest", 6}, {"volume", -9.4}}),
    preset("FM Bass").in("Bass", "A punchy FM bass with a bright, knocking attack that settles into a round low tone; play tight basslines; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 3}, {"osc1FmIndex", 0.62}, {"osc1FmModEnv", 0.36},
              {"osc1FmFeedback", 0.3}, {"osc1FmMix", 0.3}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.001},
              {"osc1AmpDecay", 0.9}, {"osc1AmpSustain", 0.6}, {"osc1AmpRelease", 0.12}, {"osc1Filter1Cutoff", 3500},
              {"osc1Filter1Res", 0.1}, {"modDest", 6}, {"volume", -2.4}}),
    preset("FM Brass").in("Stabs", "Bright FM brass with a buzzy bite that opens on every note; punch out short chords and fanfares; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 6}, {"osc1FmIndex", 0.52}, {"osc1FmModEnv", 0.5},
              {"osc1FmFeedback", 0.3}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.025}, {"osc1AmpDecay", 0.6},
              {"osc1AmpSustain", 0.7}, {"osc1AmpRelease", 0.22}, {"osc1Filter1Cutoff", 1400},
              {"osc1Filter1Env", 0.45}, {"osc1Filter1Attack", 0.06}, {"osc1Filter1Decay", 0.45},
              {"osc1Filter1Key", 0.5}, {"vibRate", 5.5}, {"vibDepth", 6}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.6}, {"modDest", 6}, {"volume", -8.3}}),
    preset("FM Pluck").in("Pluck", "A clean FM pluck with a short metallic ping that dies away while the key is held; play quick melodies and arpeggios; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmModulator", 0.517}, {"osc1FmIndex", 0.55}, {"osc1FmModEnv", 0.22},
              {"osc1FmMix", 0}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.7},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.3}, {"delayOn", 1}, {"delayMix", 0.18},
              {"delayFeedback", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.12}, {"modDest", 6}, {"volume", -0.3}}),
    preset("FM Evolving Pad").in("Pad", "Two detuned FM stacks slowly breathing under a drifting filter; hold chords and listen to them move; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 2}, {"osc1FmModulator", 0.43},
              {"osc1FmIndex", 0.32}, {"osc1FmModEnv", 1}, {"osc1FmDetune", 0.45}, {"osc1FmVelocity", 0},
              {"osc1AmpAttack", 1.6}, {"osc1AmpDecay", 2}, {"osc1AmpRelease", 3}, {"osc1Filter1Type", 1},
              {"osc1Filter1Cutoff", 2200}, {"osc1Filter1LfoAShape", 6}, {"osc1Filter1LfoARate", 0.09},
              {"osc1Filter1LfoADepth", 0.35}, {"fxOn", 1}, {"fxRate", 0.3}, {"fxMix", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.35}, {"reverbSize", 0.8}, {"reverbDecay", 5}, {"modDest", 6}, {"volume", -14.9}}),
    preset("FM Metal Hit").in("Percussion", "A clangorous FM strike of inharmonic metal with operator feedback grit; use it as a percussive accent; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 1}, {"osc1FmCarrier", 0.35},
              {"osc1FmModulator", 0.62}, {"osc1FmIndex", 0.6}, {"osc1FmFeedback", 0.2}, {"osc1FmModEnv", 0.5},
              {"osc1FmCarrierEnv", 1}, {"osc1FmVelocity", 3}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.9},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.7}, {"osc1Filter1Cutoff", 8000}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbSize", 0.4}, {"reverbDecay", 1.5}, {"modDest", 6}, {"volume", 2.7}}),
    preset("FM Organ").in("Pad", "Six sine carriers on the first harmonics, like drawbars, with a touch of feedback edge and a swirling ensemble; hold chords; the mod wheel adds vibrato.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 9}, {"osc1FmFeedback", 0.18}, {"osc1FmMix", 0.55},
              {"osc1AmpAttack", 0.25}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.2}, {"fxOn", 1}, {"fxRate", 0.75},
              {"fxDepth", 0.35}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.22}, {"reverbDecay", 2.5},
              {"volume", -15.8}}),
    preset("FM Sync Lead").in("Lead", "A biting FM lead whose bright, sync-like sweep settles as the note holds; play legato lines with a little glide; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 3}, {"osc1FmModulator", 0.55},
              {"osc1FmIndex", 0.68}, {"osc1FmModEnv", 0.55}, {"osc1FmFeedback", 0.35}, {"osc1FmMix", 0.25},
              {"osc1AmpAttack", 0.004}, {"osc1AmpRelease", 0.22}, {"glide", 0.06}, {"vibRate", 5.6}, {"vibDepth", 14},
              {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"modDest", 6}, {"volume", -8.3}}),
    preset("FM Feedback Noise").in("Other", "Operator feedback driven into a roaring noise, swept by a slow band-pass; use it for risers, wind and effects; the mod wheel sweeps the filter up.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 1}, {"osc1FmRatioMode", 1}, {"osc1FmModulator", 0.9},
              {"osc1FmIndex", 1}, {"osc1FmFeedback", 1}, {"osc1FmModEnv", 1}, {"osc1FmVelocity", 0},
              {"osc1AmpAttack", 0.3}, {"osc1AmpRelease", 1.2}, {"osc1Filter1Type", 2}, {"osc1Filter1Cutoff", 1800},
              {"osc1Filter1Res", 0.45}, {"osc1Filter1LfoARate", 0.12}, {"osc1Filter1LfoADepth", 0.45},
              {"reverbOn", 1}, {"reverbDecay", 3}, {"modDest", 1}, {"volume", -5.8}}),
    preset("PD Reso Bass").in("Bass", "A resonant phase-distortion bass whose envelope sweeps a vocal peak at each note; play funky, staccato lines; the mod wheel brightens the phase distortion.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 5}, {"osc1PdAmount", 0.6}, {"osc1PdResonance", 12},
              {"osc1PdEnv", 0.35}, {"osc1PdDecay", 0.3}, {"osc1PdSustain", 0.2}, {"osc1PdResEnv", 0.5},
              {"osc1PdVelocity", 2}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.6}, {"osc1AmpSustain", 0.7},
              {"osc1AmpRelease", 0.12}, {"osc1Filter1Cutoff", 3500}, {"modDest", 12}, {"volume", -5.5}}),
    preset("PD Brass").in("Pad", "Two phase-distortion saws that open with a brassy swell and stay warm; play slow chords in the middle of the keyboard; the mod wheel brightens the phase distortion.")
        .set({{"osc1Type", 3}, {"osc1PdAmount", 0.45}, {"osc1PdEnv", 0.45}, {"osc1PdAttack", 0.4},
              {"osc1PdDecay", 0.9}, {"osc1PdSustain", 0.45}, {"osc1AmpAttack", 0.3}, {"osc1AmpRelease", 0.8},
              {"osc2Type", 3}, {"osc2PdAmount", 0.45}, {"osc2PdEnv", 0.45}, {"osc2PdAttack", 0.5},
              {"osc2PdDecay", 0.9}, {"osc2PdSustain", 0.45}, {"osc2AmpAttack", 0.3}, {"osc2AmpRelease", 0.8},
              {"oscCount", 1}, {"spread", 12}, {"vibDepth", 5}, {"fxOn", 1}, {"fxMix", 0.35}, {"reverbOn", 1},
              {"reverbMix", 0.22}, {"reverbDecay", 2.5}, {"modDest", 12}, {"volume", -14.8}}),
    preset("PD Wave Pair Strings").in("Strings", "A string machine from a saw and a double sine that alternate cycle by cycle, thickened by the ensemble; hold chords; the mod wheel brightens the phase distortion.")
        .set({{"osc1Type", 3}, {"osc1PdShape2", 4}, {"osc1PdAmount", 0.55}, {"osc1PdEnv", 0.15},
              {"osc1PdAttack", 0.4}, {"osc1PdDecay", 2}, {"osc1PdSustain", 0.5}, {"osc1AmpAttack", 0.35},
              {"osc1AmpRelease", 0.9}, {"osc1Filter1Cutoff", 6000}, {"fxOn", 1}, {"fxRate", 0.45}, {"reverbOn", 1},
              {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"modDest", 12}, {"volume", -13.2}}),
    preset("PD Resonant Lead").in("Lead", "A singing resonant phase-distortion lead with a glide and vibrato; play solo lines, legato; the mod wheel brightens the phase distortion.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 6}, {"osc1PdAmount", 0.7}, {"osc1PdResonance", 5}, {"osc1PdEnv", 0.2},
              {"osc1PdDecay", 0.5}, {"osc1PdSustain", 0.5}, {"osc1PdResEnv", 0.4}, {"osc1AmpAttack", 0.005},
              {"osc1AmpRelease", 0.25}, {"glide", 0.08}, {"vibRate", 5.2}, {"vibDepth", 12}, {"delayOn", 1},
              {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"modDest", 12}, {"volume", -10.5}}),
    preset("PD Skewed Bell").in("Bell", "A skewed phase-distortion bell with a minor-third partial ringing above it; strike single notes or sparse chords; the mod wheel brightens the phase distortion.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 3}, {"osc1PdAmount", 0.8}, {"osc1PdSkew", 0.7}, {"osc1PdEnv", 0.2},
              {"osc1PdDecay", 1.5}, {"osc1PdSustain", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 3.5},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 2.5}, {"osc2Type", 3}, {"osc2PdShape", 3},
              {"osc2PdAmount", 0.5}, {"osc2PdSkew", -0.5}, {"osc2Pitch", 15}, {"osc2Level", 0.45},
              {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 1.8}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 1.5},
              {"oscCount", 1}, {"reverbOn", 1}, {"volume", -5.3}}),
    preset("PD Pulse Pluck").in("Pluck", "A hollow phase-distortion pulse over a square that snaps bright and fades slowly while held, brighter and louder when played hard; play syncopated riffs with the ping-pong echo, the mod wheel opens it.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 2}, {"osc1PdShape2", 2}, {"osc1PdAmount", 0.15}, {"osc1PdEnv", 0.75},
              {"osc1PdDecay", 0.35}, {"osc1PdSustain", 0.05}, {"osc1PdVelocity", 3}, {"osc1Level", 0.45},
              {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1.4}, {"osc1AmpSustain", 0.15}, {"osc1AmpRelease", 0.3},
              {"osc2Type", 3}, {"osc2PdShape", 2}, {"osc2PdShape2", 2}, {"osc2PdAmount", 0.2}, {"osc2PdEnv", 0.75},
              {"osc2PdDecay", 0.35}, {"osc2PdSustain", 0.05}, {"osc2PdVelocity", 3}, {"osc2Level", 0.55},
              {"osc2VelLow", 80}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 1.4}, {"osc2AmpSustain", 0.15},
              {"osc2AmpRelease", 0.3}, {"oscCount", 1}, {"modDest", 12}, {"delayOn", 1}, {"delayMix", 0.22}, {"volume", -0.9}}),
    preset("PD Organ").in("Pad", "A phase-distortion organ of two double-sine voices an octave apart, gently churned by the ensemble; hold chords.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 3}, {"osc1PdAmount", 0.4}, {"osc1PdEnv", 0}, {"osc1AmpAttack", 0.2},
              {"osc2Type", 3}, {"osc2PdShape", 3}, {"osc2PdAmount", 0.2}, {"osc2PdEnv", 0}, {"osc2Pitch", 12},
              {"osc2Level", 0.5}, {"osc2AmpAttack", 0.35}, {"oscCount", 1}, {"fxOn", 1}, {"fxRate", 0.8},
              {"fxDepth", 0.3}, {"fxMix", 0.45}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"modDest", 12}, {"volume", -13.2}}),
    preset("PD Reso Sweep Pad").in("Pad", "A resonant phase-distortion pad whose peak sweeps slowly up and back as the chord is held; the mod wheel brightens the phase distortion.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 7}, {"osc1PdAmount", 0.5}, {"osc1PdResonance", 3}, {"osc1PdEnv", 0.35},
              {"osc1PdResEnv", 0.8}, {"osc1PdAttack", 3}, {"osc1PdDecay", 5}, {"osc1AmpAttack", 1.2},
              {"osc1AmpRelease", 3}, {"osc2Type", 3}, {"osc2PdShape", 7}, {"osc2PdAmount", 0.5},
              {"osc2PdResonance", 3}, {"osc2PdEnv", 0.35}, {"osc2PdResEnv", 0.8}, {"osc2PdAttack", 3.5},
              {"osc2PdDecay", 5}, {"osc2AmpAttack", 1.2}, {"osc2AmpRelease", 3}, {"oscCount", 1}, {"spread", 10},
              {"reverbOn", 1}, {"reverbMix", 0.38}, {"reverbSize", 0.8}, {"reverbDecay", 5}, {"modDest", 12}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -17.3}}),
    preset("Shimmer Choir Pad").in("Choir", "A soft choir pad washed in a shimmer reverb that rises an octave above; hold slow chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 6}, {"osc1Pos", 0.35}, {"osc1AmpAttack", 0.9}, {"osc1AmpRelease", 3}, {"osc2Wave", 6},
              {"osc2Pos", 0.5}, {"osc2AmpAttack", 0.9}, {"osc2AmpRelease", 3}, {"osc1Filter1Cutoff", 5000},
              {"osc2Filter1Cutoff", 5000}, {"oscCount", 1}, {"spread", 14}, {"fxOn", 1}, {"fxMix", 0.5},
              {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 0.85},
              {"modDest", 1}, {"volume", -13.6}}),
    preset("Shimmer Fifths Drone").in("Atmosphere", "A dark drone of stacked fifths feeding a shimmer reverb that climbs by fifths; hold one low note and let it bloom; the mod wheel opens the filter.")
        .set({{"osc1Wave", 14}, {"osc1Pos", 0.3}, {"osc1Sub", 0.3}, {"osc1AmpAttack", 3}, {"osc1AmpRelease", 6},
              {"osc1Filter1Cutoff", 1800}, {"osc1Filter1LfoAShape", 6}, {"osc1Filter1LfoARate", 0.07},
              {"osc1Filter1LfoADepth", 0.25}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbShift", 1},
              {"reverbMix", 0.55}, {"reverbDecay", 8}, {"reverbSize", 0.95},
              {"modDest", 1}, {"volume", -11.7}}),
    preset("Spring Dub Stab").in("Stabs", "A minor-seventh chord stab on every key, short and filtered, splashing into a spring tank and echoes; tap offbeats; the mod wheel opens the filter.")
        .set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.35}, {"osc1AmpSustain", 0},
              {"osc1AmpRelease", 0.3}, {"osc1Filter1Cutoff", 700}, {"osc1Filter1Res", 0.3}, {"osc1Filter1Env", 0.35},
              {"osc1Filter1Attack", 0.001}, {"osc1Filter1Decay", 0.25}, {"osc1Filter1Sustain", 0}, {"chordOn", 1},
              {"chordType", 6}, {"reverbOn", 1}, {"reverbType", 2}, {"reverbMix", 0.4}, {"reverbDecay", 3},
              {"delayOn", 1}, {"delayNote", 10}, {"delayFeedback", 0.5}, {"modDest", 1}, {"volume", -2.2}}),
    preset("Spring Twang Pluck").in("Pluck", "A bright plucked steel string dripping through a spring reverb; pick surf and dub melodies; the mod wheel adds vibrato.")
        .set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 3}, {"osc1Colour", 0.8}, {"osc1Bright", 0.8},
              {"osc1Damping", 0.32}, {"osc1Strike", 0.18}, {"osc1AmpAttack", 0.001}, {"reverbOn", 1},
              {"reverbType", 2}, {"reverbMix", 0.38}, {"reverbDecay", 2.5}, {"filter2On", 1}, {"filter2Type", 7}, {"filter2Cutoff", 800}, {"filter2Res", 0.2}, {"filter1Type", 6}, {"filter1Cutoff", 220}, {"filter1Res", 0.85}, {"volume", -0.1}}),
    preset("Folded Sine Bass").in("Bass", "A sine bass folded into warm overtones over a sub an octave below; play deep, steady lines; the mod wheel opens the filter.")
        .set({{"osc1Fold", 0.35}, {"osc1Sub", 0.5}, {"osc1AmpAttack", 0.002},
              {"osc1AmpSustain", 0.8}, {"osc1AmpRelease", 0.1}, {"osc1Filter1Cutoff", 2000}, {"modDest", 1}, {"volume", -6.6}}),
    preset("West Coast Pluck").in("Pluck", "A folded triangle through a low-pass gate that snaps open and closes while held; play bouncing sequences; the mod wheel opens the filter.")
        .set({{"osc1Wave", 2}, {"osc1Fold", 0.55}, {"osc1AmpAttack", 0.001},
              {"osc1AmpDecay", 0.6}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.4}, {"osc1Filter1Type", 1},
              {"osc1Filter1Cutoff", 180}, {"osc1Filter1Res", 0.2}, {"osc1Filter1Env", 0.7},
              {"osc1Filter1Attack", 0.001}, {"osc1Filter1Decay", 0.35}, {"osc1Filter1Sustain", 0}, {"delayOn", 1},
              {"delayMix", 0.2}, {"delayFeedback", 0.3}, {"modDest", 1}, {"volume", -2.7}}),
    preset("Folded Drone").in("Atmosphere", "Two wave-folded sines an octave apart, drifting against each other under a slow phaser; hold a low note; the mod wheel opens the filter.")
        .set({{"osc1Fold", 0.7}, {"osc1AmpAttack", 2.5}, {"osc1AmpRelease", 5},
              {"osc2Fold", 0.5}, {"osc2Pitch", -12}, {"osc2AmpAttack", 2.5},
              {"osc2AmpRelease", 5}, {"osc1Filter1Cutoff", 2500}, {"osc1Filter1LfoAShape", 6},
              {"osc1Filter1LfoARate", 0.05}, {"osc1Filter1LfoADepth", 0.3}, {"oscCount", 1}, {"spread", 8},
              {"driftOn", 1}, {"driftDepth", 12}, {"phaserOn", 1}, {"phaserRate", 0.05}, {"reverbOn", 1},
              {"reverbMix", 0.4}, {"reverbDecay", 8}, {"reverbSize", 0.9}, {"modDest", 1}}),
    preset("Tape-Box Harp").in("Pluck", "A plucked harp string heard from an old tape recorder, with wow, saturation and hiss; play rolling arpeggios; the mod wheel adds vibrato.")
        .set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 3}, {"osc1Colour", 0.55}, {"osc1Bright", 0.55},
              {"osc1Damping", 0.22}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2}, {"wowOn", 1},
              {"wowDepth", 12}, {"wowRate", 0.6}, {"tapeOn", 1}, {"tapeDrive", 0.5}, {"tapeHiss", 0.25},
              {"reverbOn", 1}, {"reverbMix", 0.2}, {"filter2On", 1}, {"filter2Type", 7}, {"filter2Cutoff", 800}, {"filter2Res", 0.2}, {"filter1Type", 6}, {"filter1Cutoff", 220}, {"filter1Res", 0.85}, {"volume", -5.3}}),
    preset("Sample and Hold Bubbles").in("Rhythm", "A resonant filter jumping to random steps eight times a second, so each held note bubbles; hold notes or chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.005}, {"osc1AmpRelease", 0.3}, {"osc1Filter1Cutoff", 700},
              {"osc1Filter1Res", 0.72}, {"osc1Filter1Key", 0.5}, {"osc1Filter1LfoAShape", 5},
              {"osc1Filter1LfoARate", 8}, {"osc1Filter1LfoADepth", 0.5}, {"delayOn", 1}, {"modDest", 1}, {"volume", -13.2}}),
    preset("One Sweep Pad").in("Pad", "A saw-stack pad whose filter opens once, slowly, over the first ten seconds of each chord; hold and let it rise; the mod wheel opens the filter.")
        .set({{"osc1Wave", 38}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 0.8}, {"osc1AmpRelease", 3},
              {"osc1Filter1Cutoff", 250}, {"osc1Filter1Res", 0.3}, {"osc1Filter1LfoAShape", 2},
              {"osc1Filter1LfoARate", 0.1}, {"osc1Filter1LfoADepth", 0.75}, {"osc1Filter1LfoAReset", 1},
              {"osc1Filter1LfoASingle", 1}, {"osc1Filter1LfoAPolarity", 1}, {"fxOn", 1}, {"fxMix", 0.5},
              {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5}, {"osc1Filter1Key", 1}, {"modDest", 1}, {"volume", -6.9}}),
    preset("Square Wah Chords").in("Stabs", "Minor-seventh chords of hollow squares through a quacking auto-wah filter; play funky, short chord hits; the mod wheel opens the filter.")
        .set({{"osc1Wave", 1}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.4}, {"osc1AmpSustain", 0.4},
              {"osc1AmpRelease", 0.2}, {"osc1Filter1Type", 1}, {"osc1Filter1Cutoff", 350}, {"osc1Filter1Res", 0.65},
              {"osc1Filter1Env", 0.45}, {"osc1Filter1Attack", 0.04}, {"osc1Filter1Decay", 0.3},
              {"osc1Filter1Sustain", 0.2}, {"chordOn", 1}, {"chordType", 6}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"modDest", 1}, {"volume", -8.2}}),
    preset("PD Wave Pair Bass").in("Bass", "A saw and a square alternating each cycle in a phase-distortion bass with a snappy envelope; play driving basslines; the mod wheel brightens the phase distortion.")
        .set({{"osc1Type", 3}, {"osc1PdShape2", 2}, {"osc1PdAmount", 0.5}, {"osc1PdEnv", 0.4}, {"osc1PdDecay", 0.2},
              {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.4}, {"osc1AmpSustain", 0.8}, {"osc1AmpRelease", 0.1},
              {"osc1Filter1Cutoff", 1800}, {"volume", -4.2}}),
    preset("VHS Memories").in("Lo-fi", "A soft string pad played back from a worn videotape: narrow and dark, chorused and wobbling, hissing and drifting in and out of focus; hold chords for nostalgia, the mod wheel brightens the strings.")
        .set({{"osc1Wave", 20}, {"osc1Pos", 0.3}, {"osc1AmpAttack", 1.1}, {"osc1AmpRelease", 2},
              {"osc1Filter1Cutoff", 2200}, {"osc1Filter1LfoADepth", 0.2}, {"osc1Filter1LfoARate", 0.09},
              {"osc1Filter1LfoAShape", 6}, {"filter1Type", 3}, {"filter1Cutoff", 260}, {"modDest", 2}, {"wowOn", 1},
              {"wowDepth", 20}, {"wowRate", 0.3}, {"wowShape", 1}, {"flutterOn", 1}, {"flutterDepth", 4}, {"tapeOn", 1},
              {"tapeMachine", 1}, {"tapeHiss", 0.35}, {"tapeDropouts", 0.25}, {"fxOn", 1}, {"fxType", 1},
              {"fxDepth", 0.85}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4},
              {"volume", -15.1}}),
    preset("Home Video Choir").in("Lo-fi", "A choir from a family video, grainy and crushed, wavering with tape wow; hold chords.")
        .set({{"osc1Wave", 6}, {"osc1Pos", 0.6}, {"osc1AmpAttack", 0.5}, {"osc1AmpRelease", 1.5},
              {"osc1Filter1Cutoff", 4000}, {"wowOn", 1}, {"wowDepth", 10}, {"wowRate", 0.7}, {"tapeOn", 1},
              {"tapeMachine", 1}, {"tapeHiss", 0.3}, {"crushOn", 1}, {"crushBits", 10}, {"crushRate", 16000},
              {"crushMix", 0.4}, {"reverbOn", 1}, {"modDest", 1}, {"volume", -14}}),
    preset("Dusty Record Keys").in("Lo-fi", "An electric piano sampled off a dusty record, crackling and slightly crushed; play laid-back chords; the mod wheel brightens the FM tone.")
        .set({{"osc1Type", 2}, {"osc1FmVelocity", 2}, {"osc1FmIndex", 0.45}, {"osc1FmMix", 0.3},
              {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0.2}, {"osc1AmpRelease", 0.4},
              {"osc1Filter1Cutoff", 3800}, {"vinylOn", 1}, {"vinylCrackle", 0.35}, {"vinylNoise", 0.25},
              {"vinylWear", 0.55}, {"wowOn", 1}, {"wowDepth", 5}, {"crushOn", 1}, {"crushRate", 22000},
              {"crushMix", 0.3}, {"modDest", 6}, {"volume", -9.9}}),
    preset("Attic Strings").in("Strings", "A dusty string machine found in the attic: pulse-width strings through a wide ensemble, drifting and hissing; hold chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 4}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 1.2}, {"osc2Wave", 4},
              {"osc2Pos", 0.3}, {"osc2AmpAttack", 0.6}, {"osc2AmpRelease", 1.2}, {"osc1Filter1Cutoff", 4500},
              {"osc2Filter1Cutoff", 4500}, {"oscCount", 1}, {"spread", 10}, {"fxOn", 1}, {"driftOn", 1},
              {"driftDepth", 8}, {"tapeOn", 1}, {"tapeDrive", 0.3}, {"tapeHiss", 0.12}, {"modDest", 1}, {"volume", -15.4}}),
    preset("Worn Record Piano").in("Lo-fi", "An upright piano heard from a worn record: crackle, surface hiss, a slow warble and a dulled top; play gentle chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1Filter1Cutoff", 3200},
              {"osc1Filter1Res", 0.1}, {"vinylOn", 1}, {"vinylCrackle", 0.3}, {"vinylNoise", 0.2}, {"vinylWear", 0.6},
              {"wowOn", 1}, {"wowDepth", 9}, {"wowRate", 0.55}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.8}, {"modDest", 1}, {"volume", -1.4}}).sample(0, "Factory/Upright Piano C5.wav"),
    preset("Glass Harmonics").in("Atmosphere", "The ringing of a wine glass held as a glassy tone that swells and hangs in a long hall; hold high chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 3},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"reverbSize", 0.85}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -15.8}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Glass Cloud").in("Atmosphere", "A wine glass scattered into a shimmering cloud of grains; hold notes and chords for a floating texture; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.3}, {"osc1Grain", 0.25}, {"osc1Density", 22},
              {"osc1Spray", 0.5}, {"osc1AmpAttack", 1.2}, {"osc1AmpRelease", 4}, {"fxOn", 1}, {"fxMix", 0.5},
              {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6}, {"reverbSize", 0.9},
              {"volume", -11.5}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Bowed Psaltery").in("Atmosphere", "A bowed psaltery with its bright, reedy sustain, looped for long notes, its bow swelling and easing; play slow melodies, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.35},
              {"osc1AmpRelease", 1.5}, {"osc1Filter1Cutoff", 5000}, {"osc1Filter1Key", 0.5}, {"osc1Filter1LfoADepth", 0.15},
              {"osc1Filter1LfoARate", 0.25}, {"osc1Filter1LfoAShape", 6}, {"vibRate", 5.5}, {"reverbOn", 1},
              {"volume", -10.6}}).sample(0, "Factory/Bowed Psaltery C5.wav"),
    preset("Psaltery Grains").in("Atmosphere", "A bowed psaltery broken into drifting grains, glittering and spread in stereo; hold chords for a glassy haze, the mod wheel moves the grains through the bow stroke.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.4}, {"osc1Grain", 0.06}, {"osc1Density", 34},
              {"osc1Spray", 0.85}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 3.5}, {"osc1Filter1Cutoff", 7000},
              {"osc1Filter1LfoADepth", 0.15}, {"osc1Filter1LfoARate", 0.11}, {"osc1Filter1LfoAShape", 6}, {"modDest", 2},
              {"reverbOn", 1}, {"reverbType", 1}, {"reverbShimmer", 0.45}, {"reverbMix", 0.4}, {"reverbDecay", 5},
              {"osc1Pitch", 12}, {"volume", -11.7}}).sample(0, "Factory/Bowed Psaltery C5.wav"),
    preset("Didgeridoo Drone").in("Atmosphere", "A didgeridoo drone with its buzzing lip tone and shifting overtones; hold one low note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.1}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.4},
              {"osc1AmpRelease", 1.5}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -4.7}}).sample(0, "Factory/Didgeridoo Db2.wav").by("Halvorn"),
    preset("Ocean Bed").in("Atmosphere", "The rolling wash of an ocean drum, looped into a bed of surf; hold a low note and let the waves come in; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.8}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 3},
              {"osc1Filter1Cutoff", 6000}, {"reverbOn", 1}, {"reverbDecay", 4}, {"modDest", 1}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", 9.4}}).sample(0, "Factory/Ocean Drum C3.wav").by("Halvorn"),
    preset("Wind Chime Haze").in("Atmosphere", "Wind chimes looped and blurred in a long hall, a faint haze of random tinkling; hold a note for a breezy bed; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4},
              {"fxOn", 1}, {"fxType", 1}, {"fxMix", 0.4}, {"reverbOn", 1}, {"reverbMix", 0.5}, {"reverbDecay", 7},
              {"reverbSize", 0.9}, {"volume", -14.1}}).sample(0, "Factory/Wind Chimes C3.wav"),
    preset("Gong Swell").in("Atmosphere", "A gong roll that swells slowly out of nothing into a bronze roar; hold low notes for the build; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.1}, {"osc1Length", 0.85}, {"osc1AmpAttack", 2.5}, {"osc1AmpRelease", 4},
              {"osc1Filter1Cutoff", 4000}, {"osc1Filter1Env", 0.3}, {"osc1Filter1Attack", 3}, {"osc1Filter1Decay", 5},
              {"osc1Filter1Sustain", 0.6}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5}, {"volume", 1}}).sample(0, "Factory/Gong C3.wav").by("Halvorn"),
    preset("Kalimba").in("Pluck", "A kalimba's metal tines on a wooden box, plucked and ringing, its box knocking on hard plucks; play gentle melodies and ostinatos, the mod wheel adds a wavering vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2}, {"osc1AmpSustain", 0.3},
              {"osc1AmpRelease", 0.7}, {"osc1Filter1Cutoff", 5000}, {"osc1Filter1Key", 0.5}, {"osc2Type", 1},
              {"osc2Structure", 0.6}, {"osc2Colour", 0.7}, {"osc2Bright", 0.4}, {"osc2Damping", 0.75}, {"osc2Pitch", -12},
              {"osc2Level", 0.35}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.15},
              {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.1}, {"oscCount", 1}, {"vibRate", 6}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 1.6}, {"volume", 6}}).sample(0, "Factory/Kalimba A4.wav"),
    preset("Hand Chime").in("Bell", "A tuned hand chime, struck once and ringing clear; play single notes or slow chords, the mod wheel adds a shimmer of vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 2.5}, {"osc1Filter1Cutoff", 9000},
              {"osc1Filter1Key", 0.5}, {"vibRate", 4}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 3},
              {"volume", -6.4}}).sample(0, "Factory/Hand Chime C5.wav").by("Halvorn"),
    preset("Hand Chime Grains").in("Atmosphere", "The ring of a hand chime frozen into soft, overlapping grains that drift; hold chords for a bell-like shimmer, the mod wheel moves the grains through the chime.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.15}, {"osc1Grain", 0.3}, {"osc1Density", 24},
              {"osc1Spray", 0.5}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4}, {"osc1Filter1Cutoff", 6000},
              {"osc1Filter1LfoADepth", 0.15}, {"osc1Filter1LfoARate", 0.1}, {"osc1Filter1LfoAShape", 6}, {"modDest", 2},
              {"reverbOn", 1}, {"reverbType", 1}, {"reverbShift", 1}, {"reverbMix", 0.42}, {"reverbShimmer", 0.45},
              {"reverbDecay", 6}, {"volume", -2.2}}).sample(0, "Factory/Hand Chime C5.wav"),
    preset("Acoustic Clap").in("Clap", "A real hand clap recorded close; C3 plays it as recorded, other keys retune it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.12}, {"reverbDecay", 1}, {"reverbSize", 0.3}, {"volume", 7.2}}).sample(0, "Factory/Clap C3.wav").by("Halvorn"),
    preset("Acoustic Shaker").in("Hat", "A wooden shaker stroke, a sharper one on hard hits; C3 plays it as recorded, play it in sixteenths for a groove, the mod wheel thins it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.35}, {"osc1AmpSustain", 0.2},
              {"osc1AmpRelease", 0.3}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 350}, {"osc2Type", 4},
              {"osc2AirType", 3}, {"osc2AirColour", 1}, {"osc2Level", 0.3}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.004},
              {"osc2AmpDecay", 0.05}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.04}, {"osc2Filter1Type", 3},
              {"osc2Filter1Cutoff", 6000}, {"oscCount", 1}, {"modDest", 1}, {"volume", 12.3}}).sample(0, "Factory/Shaker C3.wav").by("Halvorn"),
    preset("Acoustic Tambourine").in("Hat", "A tambourine hit with jingling zils that fade under a long note, a brighter jingle on hard hits; C3 plays it as recorded, the mod wheel thins it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.8}, {"osc1AmpSustain", 0.3},
              {"osc1AmpRelease", 0.4}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 400}, {"osc2Type", 4},
              {"osc2AirColour", 1}, {"osc2Level", 0.25}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.001},
              {"osc2AmpDecay", 0.12}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.1}, {"osc2Filter1Type", 2},
              {"osc2Filter1Cutoff", 7500}, {"osc2Filter1Res", 0.4}, {"oscCount", 1}, {"modDest", 1}, {"volume", 4.8}}).sample(0, "Factory/Tambourine C3.wav").by("Halvorn"),
    preset("Cabasa").in("Hat", "A cabasa scrape of steel beads, short and crisp, harder strokes scrape brighter; C3 plays it as recorded, the mod wheel thins it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.25},
              {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 500}, {"osc2Type", 4}, {"osc2AirType", 3},
              {"osc2AirColour", 1}, {"osc2Level", 0.25}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.003},
              {"osc2AmpDecay", 0.06}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.05}, {"osc2Filter1Type", 3},
              {"osc2Filter1Cutoff", 8000}, {"oscCount", 1}, {"modDest", 1}, {"volume", 6.8}}).sample(0, "Factory/Cabasa C3.wav").by("Halvorn"),
    preset("Acoustic Hi-Hat").in("Hat", "A real hi-hat; short notes choke it closed and long notes let it ring open and fade, hard hits add the stick; C3 plays it as recorded, the mod wheel thins it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1.2}, {"osc1AmpSustain", 0.35},
              {"osc1AmpRelease", 0.08}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 300}, {"osc2Type", 4},
              {"osc2AirColour", 1}, {"osc2Level", 0.3}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.001},
              {"osc2AmpDecay", 0.015}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.015}, {"osc2Filter1Type", 2},
              {"osc2Filter1Cutoff", 4500}, {"oscCount", 1}, {"modDest", 1}, {"volume", 6.8}}).sample(0, "Factory/Hi-Hat C3.wav").by("Halvorn"),
    preset("Acoustic Snare").in("Snare", "A real snare drum with a crisp wire rattle, a sharper crack on hard hits; C3 plays it as recorded, the mod wheel thins it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5},
              {"osc1Filter1Type", 7}, {"osc1Filter1Cutoff", 2500}, {"osc1Filter1Res", 0.64}, {"osc2Type", 4},
              {"osc2AirColour", 1}, {"osc2Level", 0.35}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.25},
              {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.18}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 3500},
              {"osc3Type", 4}, {"osc3AirColour", 1}, {"osc3Level", 0.25}, {"osc3VelLow", 90}, {"osc3AmpAttack", 0.001},
              {"osc3AmpDecay", 0.03}, {"osc3AmpSustain", 0}, {"osc3AmpRelease", 0.03}, {"osc3Filter1Type", 2},
              {"osc3Filter1Cutoff", 2000}, {"oscCount", 2}, {"filter1Type", 3}, {"filter1Cutoff", 90}, {"modDest", 1},
              {"reverbOn", 1}, {"reverbMix", 0.1}, {"reverbDecay", 1}, {"reverbSize", 0.3}, {"volume", 5}}).sample(0, "Factory/Snare C3.wav").by("Halvorn"),
    preset("Darbuka").in("Percussion", "A darbuka goblet drum hit with a tek click on hard hits; C3 plays it as recorded, nearby keys tune it up or down, the mod wheel opens its ring.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1}, {"osc1AmpSustain", 0.3},
              {"osc1AmpRelease", 0.4}, {"osc1Filter1Cutoff", 5000}, {"osc1Filter1Key", 0.5}, {"osc2Type", 1},
              {"osc2Exciter", 0}, {"osc2Structure", 0.5}, {"osc2Bright", 0.9}, {"osc2Damping", 0.8}, {"osc2Pitch", 24},
              {"osc2Level", 0.3}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.05},
              {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.05}, {"oscCount", 1}, {"modDest", 1}, {"volume", 11.1}}).sample(0, "Factory/Darbuka C3.wav").by("Halvorn"),
    preset("Darbuka Echo").in("Rhythm", "A darbuka hit thrown into a dotted ping-pong echo; tap short notes and let the echoes make the rhythm.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"delayOn", 1},
              {"delayMix", 0.35}, {"delayFeedback", 0.5}, {"volume", 7.2}}).sample(0, "Factory/Darbuka C3.wav"),
    preset("Frame Drum").in("Percussion", "A deep frame drum with a soft skin boom; C3 plays it as recorded; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.8}, {"reverbOn", 1},
              {"reverbMix", 0.12}, {"reverbDecay", 1.5}, {"volume", 4}}).sample(0, "Factory/Frame Drum C3.wav").by("Halvorn"),
    preset("Claves").in("Percussion", "Two hardwood claves clicked together; C3 plays it as recorded; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"reverbOn", 1},
              {"reverbMix", 0.1}, {"reverbDecay", 0.8}, {"reverbSize", 0.3}, {"volume", 8.2}}).sample(0, "Factory/Claves C3.wav").by("Halvorn"),
    preset("Acoustic Conga").in("Percussion", "An open conga tone with a slap on hard hits; C3 plays it as recorded, play nearby keys for the other drums, the mod wheel brightens the head.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1}, {"osc1AmpSustain", 0.4},
              {"osc1AmpRelease", 0.5}, {"osc1Filter1Cutoff", 3500}, {"osc1Filter1Key", 0.5}, {"osc2Type", 4},
              {"osc2AirColour", 0.7}, {"osc2Level", 0.3}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.001},
              {"osc2AmpDecay", 0.03}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.03}, {"osc2Filter1Type", 2},
              {"osc2Filter1Cutoff", 1800}, {"osc2Filter1Res", 0.3}, {"oscCount", 1}, {"modDest", 1}, {"volume", 6.2}}).sample(0, "Factory/Conga C3.wav").by("Halvorn"),
    preset("Glass Choir").in("Choir", "A ringing wine glass layered with a soft choir, like voices in a glass room; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.7},
              {"osc1AmpRelease", 2.5}, {"osc2Wave", 6}, {"osc2Pos", 0.4}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.9},
              {"osc2AmpRelease", 2.5}, {"osc2Filter1Cutoff", 4000}, {"oscCount", 1}, {"reverbOn", 1},
              {"reverbMix", 0.4}, {"reverbDecay", 5}, {"volume", -13.6}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Psaltery Strings").in("Strings", "A bowed psaltery looped and widened with the ensemble into a small string section, warmed by soft strings an octave below and slowly swelling; play sustained lines, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.6},
              {"osc1AmpRelease", 1.5}, {"osc1Filter1Cutoff", 3500}, {"osc1Filter1Key", 0.3}, {"osc2Wave", 20},
              {"osc2Pos", 0.3}, {"osc2Pitch", -12}, {"osc2Level", 0.4}, {"osc2AmpAttack", 0.9}, {"osc2AmpRelease", 1.5},
              {"osc2Filter1Cutoff", 1500}, {"osc2Filter1Key", 0.5}, {"oscCount", 1}, {"filter1LfoADepth", 0.1},
              {"filter1LfoARate", 0.12}, {"filter1LfoAShape", 6}, {"fxOn", 1}, {"fxMix", 0.55},
              {"reverbOn", 1}, {"volume", -8}}).sample(0, "Factory/Bowed Psaltery C5.wav"),
    preset("Shimmer Chimes").in("Bell", "Wind chimes rising through a shimmer reverb an octave up; tap a key and let the sparkle bloom.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 3}, {"reverbOn", 1},
              {"reverbType", 1}, {"reverbMix", 0.5}, {"reverbShimmer", 0.6}, {"reverbDecay", 8}, {"volume", -9.6}}).sample(0, "Factory/Wind Chimes C3.wav"),
    preset("Tidal Pad").in("Pad", "A warm string pad riding on the slow wash of an ocean drum, breathing with a filter tide; hold chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.8}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 3},
              {"osc1Level", 0.7}, {"osc2Wave", 20}, {"osc2Pos", 0.5}, {"osc2AmpAttack", 1.5}, {"osc2AmpRelease", 3},
              {"osc2Filter1Cutoff", 1500}, {"osc2Filter1LfoARate", 0.12}, {"osc2Filter1LfoADepth", 0.35},
              {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5},
              {"modDest", 1}, {"volume", -10.9}}).sample(0, "Factory/Ocean Drum C3.wav"),
    preset("Gong Drone").in("Atmosphere", "A gong's bronze hum held as an endless, darkened drone; hold one low note; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.3}, {"osc1Length", 0.5}, {"osc1AmpAttack", 2}, {"osc1AmpRelease", 5},
              {"osc1Filter1Cutoff", 1200}, {"osc1Filter1Res", 0.15}, {"reverbOn", 1}, {"reverbMix", 0.4},
              {"reverbDecay", 8}, {"reverbSize", 0.9}, {"modDest", 1}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", 7}}).sample(0, "Factory/Gong C3.wav"),
    preset("Didgeridoo Bass").in("Bass", "The didgeridoo's buzzing drone played as a bass, tight and dry; play low riffs; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.1}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.02},
              {"osc1AmpRelease", 0.2}, {"osc1Filter1Cutoff", 1500}, {"volume", -3.2}}).sample(0, "Factory/Didgeridoo Db2.wav"),
    preset("Kalimba Keys").in("Pluck", "A kalimba doubled by a soft electric-piano tine, with a chorus and a dotted echo, for keyboard melodies; brighter when played hard; play patterns in the middle octaves, the mod wheel brightens the tine.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.8}, {"osc1Level", 0.6},
              {"osc2Type", 2}, {"osc2FmModEnv", 0.35}, {"osc2FmVelocity", 3}, {"osc2Level", 0.25},
              {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 1.6}, {"osc2AmpSustain", 0}, {"osc3Type", 2}, {"osc3FmIndex", 0.45}, {"osc3FmModEnv", 0.3}, {"osc3FmVelocity", 3}, {"osc3Level", 0.55},
              {"osc3VelLow", 80}, {"osc3AmpAttack", 0.001}, {"osc3AmpDecay", 1.2}, {"osc3AmpSustain", 0},
              {"osc3AmpRelease", 0.5}, {"oscCount", 2}, {"modDest", 6}, {"fxOn", 1}, {"fxType", 1}, {"fxMix", 0.35},
              {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.3}, {"volume", 2}}).sample(0, "Factory/Kalimba A4.wav"),
    preset("Frozen Glass").in("Atmosphere", "A wine glass frozen in place: dense, still grains at one point of the ring; hold chords for an icy sheen.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.25}, {"osc1Grain", 0.3}, {"osc1Density", 35},
              {"osc1Spray", 0.05}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4}, {"reverbOn", 1}, {"reverbType", 1},
              {"reverbShift", 2}, {"reverbMix", 0.45}, {"reverbShimmer", 0.35}, {"reverbDecay", 9},
              {"reverbSize", 0.95}, {"reverbDamp", 0.2}, {"volume", -12.3}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Gong Stab").in("Stabs", "A short, choked gong crash on a minor chord for dramatic hits; tap single keys; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1.1},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.5}, {"osc1Filter1Type", 7}, {"osc1Filter1Cutoff", 1800},
              {"osc1Filter1Res", 0.65}, {"chordOn", 1}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5},
              {"filter2On", 1}, {"filter2Type", 3}, {"filter2Cutoff", 80}, {"volume", -0.4}}).sample(0, "Factory/Gong C3.wav"),
    preset("Ocean Tape").in("Lo-fi", "Ocean surf on a worn cassette, wobbling and hissing; hold a note for a nostalgic shore; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.8}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 2.5},
              {"osc1Filter1Cutoff", 3000}, {"wowOn", 1}, {"wowDepth", 15}, {"wowRate", 0.35}, {"flutterOn", 1},
              {"tapeOn", 1}, {"tapeDrive", 0.5}, {"modDest", 1}, {"volume", 5.6}}).sample(0, "Factory/Ocean Drum C3.wav"),
    preset("Chime Arpeggio").in("Rhythm", "Hand chimes rippling up two octaves through the held chord; hold chords and let them cascade; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5}, {"arpOn", 1},
              {"arpRate", 5}, {"arpOctaves", 1}, {"arpGate", 0.8}, {"reverbOn", 1}, {"reverbDecay", 3},
              {"volume", -9.4}}).sample(0, "Factory/Hand Chime C5.wav"),
    preset("Darbuka Arp").in("Rhythm", "Darbuka hits played by the arpeggiator in sixteenths in the order you press the keys; hold a few keys for a pattern; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"arpOn", 1},
              {"arpMode", 5}, {"arpGate", 0.6}, {"arpSwing", 0.25}, {"volume", 2.4}}).sample(0, "Factory/Darbuka C3.wav"),
    preset("Shaker Groove").in("Rhythm", "A shaker repeating in swung sixteenths while a key is held; hold one key, higher keys tune it up; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.2}, {"arpOn", 1},
              {"arpMode", 6}, {"arpGate", 0.4}, {"arpSwing", 0.45}, {"volume", 3}}).sample(0, "Factory/Shaker C3.wav"),
    preset("Section Strings").in("Strings", "A violin section looped for endless bowing; play chords and lines in the upper register; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.2},
              {"osc1AmpRelease", 0.8}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -7.3}}).sample(0, "Factory/Violin Section C5.wav"),
    preset("Tremolo Strings").in("Strings", "Violins playing tremolo, trembling and tense; hold chords for suspense; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.12}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.1},
              {"osc1AmpRelease", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"volume", -11.7}}).sample(0, "Factory/Violin Tremolo C5.wav").by("Halvorn"),
    preset("Viola Haze").in("Strings", "A viola section softened into a distant haze with a slow attack, a slowly breathing filter and a long hall; hold chords, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.8},
              {"osc1AmpRelease", 2.5}, {"osc1Filter1Cutoff", 2500}, {"osc1Filter1Key", 0.3}, {"osc1Filter1LfoADepth", 0.12},
              {"osc1Filter1LfoARate", 0.12}, {"osc1Filter1LfoAShape", 6}, {"fxOn", 1}, {"fxMix", 0.4},
              {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6}, {"reverbSize", 0.9}, {"volume", -6.1}}).sample(0, "Factory/Viola Section C5.wav"),
    preset("Cello Section").in("Strings", "A cello section looped for long bowed notes, darker and wider than one player, breathing under a slow bow swell in a larger hall; play low chords and lines, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.6},
              {"osc1AmpRelease", 1.2}, {"osc1Filter1Cutoff", 6000}, {"osc1Filter1Key", 0.4}, {"osc1Filter1LfoADepth", 0.12},
              {"osc1Filter1LfoARate", 0.15}, {"osc1Filter1LfoAShape", 6}, {"fxOn", 1}, {"fxMix", 0.6},
              {"fxDepth", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"reverbSize", 0.85}, {"volume", -6.5}}).sample(0, "Factory/Cello Section C4.wav").by("Halvorn"),
    preset("Flute Pad").in("Pad", "A breathy flute drawn out into a soft, slow, airy pad, its breath drifting and shimmering an octave up in a wide hall; hold chords, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 1.2}, {"osc1AmpRelease", 2.5},
              {"osc1Filter1Cutoff", 7000}, {"osc1Filter1LfoADepth", 0.15}, {"osc1Filter1LfoARate", 0.1},
              {"osc1Filter1LfoAShape", 6}, {"osc2Type", 4}, {"osc2AirType", 2}, {"osc2AirColour", 0.75}, {"osc2AirTrack", 1},
              {"osc2Level", 0.3}, {"osc2AmpAttack", 1.6}, {"osc2AmpRelease", 2.5}, {"osc2Filter1LfoADepth", 0.3},
              {"osc2Filter1Cutoff", 6000}, {"osc2Filter1LfoARate", 0.13}, {"osc2Filter1LfoAShape", 6}, {"oscCount", 1},
              {"vibRate", 4.8}, {"fxOn", 1}, {"fxMix", 0.45}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbShimmer", 0.45},
              {"reverbMix", 0.45}, {"reverbDecay", 6}, {"volume", -11.6}}).sample(0, "Factory/Flute C5.wav"),
    preset("Clarinet Dream").in("Atmosphere", "A clarinet floating in chorus and a long hall, like a half-remembered tune; play slow melodies.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.5},
              {"osc1AmpRelease", 2.5}, {"fxOn", 1}, {"fxType", 1}, {"fxMix", 0.45}, {"delayOn", 1}, {"delayMix", 0.2},
              {"delayFeedback", 0.45}, {"delayNote", 10}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6},
              {"volume", -10.7}}).sample(0, "Factory/Clarinet D5.wav"),
    preset("Horn Swell").in("Pad", "A French horn swelling in slowly from a distance; hold chords for a warm brass bed; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 1.2},
              {"osc1AmpRelease", 1.8}, {"osc1Filter1Cutoff", 3000}, {"reverbOn", 1}, {"reverbMix", 0.35},
              {"reverbDecay", 4}, {"modDest", 1}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -12.7}}).sample(0, "Factory/French Horn C4.wav"),
    preset("Chamber Organ").in("Pad", "A small chamber organ with soft flue pipes; play chords and hymns; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.05},
              {"osc1AmpRelease", 0.4}, {"reverbOn", 1}, {"reverbDecay", 2.5}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -8.1}}).sample(0, "Factory/Chamber Organ Eb3.wav").by("Halvorn"),
    preset("Harp").in("Pluck", "A concert harp string plucked and left to ring; play arpeggios and glissandos; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"volume", -4.1}}).sample(0, "Factory/Harp D4.wav").by("Halvorn"),
    preset("Erhu Lament").in("Strings", "An erhu's singing two-string voice with vibrato; play slow, sad melodies one note at a time; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.15},
              {"osc1AmpRelease", 0.8}, {"vibRate", 5.5}, {"vibDepth", 12}, {"reverbOn", 1}, {"reverbDecay", 3},
              {"volume", -7}}).sample(0, "Factory/Erhu D5.wav").by("Halvorn"),
    preset("Squidpipes Drone").in("Atmosphere", "Squidpipes held into a reedy drone with a soft chanter tone; hold a note and play over it; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.3},
              {"osc1AmpRelease", 1.2}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 3}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -3}}).sample(0, "Factory/Squidpipes A4.wav"),
    preset("Lyre").in("Pluck", "A gut-strung lyre, plucked and softly ringing; play simple melodies and chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2},
              {"osc1AmpDecay", 2.5}, {"osc1AmpSustain", 0}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2.5},
              {"volume", 2.7}}).sample(0, "Factory/Lyre Ab4.wav").by("Halvorn"),
    preset("Zither Shimmer").in("Pluck", "A plucked zither ringing into a shimmer reverb an octave up; play sparse notes; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5},
              {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.4},
              {"reverbShimmer", 0.45}, {"reverbDecay", 6}, {"volume", -1.4}}).sample(0, "Factory/Zither A4.wav"),
    preset("Body Snap").in("Percussion", "A finger snap recorded close; C3 plays it as recorded; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"reverbOn", 1},
              {"reverbMix", 0.1}, {"reverbDecay", 0.8}, {"reverbSize", 0.3}, {"volume", 8.2}}).sample(0, "Factory/Body Snap C3.wav").by("Halvorn"),
    preset("Body Stomp").in("Kick", "A foot stomp on a wooden floor used as a kick drum, a low boom under hard stomps; C3 plays it as recorded, lower keys deepen it, the mod wheel opens the boards.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"osc1Filter1Cutoff", 2500},
              {"osc1Filter1Key", 0.5}, {"osc2Pitch", -17}, {"osc2Level", 0.35}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.001},
              {"osc2AmpDecay", 0.3}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.25}, {"oscCount", 1}, {"modDest", 1},
              {"volume", 6.6}}).sample(0, "Factory/Body Stomp C3.wav").by("Halvorn"),
    preset("Chest Thump").in("Percussion", "A fist thumping a chest, a soft and deep body hit, deeper on hard hits; C3 plays it as recorded, the mod wheel opens it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"osc1Filter1Cutoff", 2000},
              {"osc1Filter1Key", 0.5}, {"osc2Pitch", -12}, {"osc2Level", 0.3}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.002},
              {"osc2AmpDecay", 0.2}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.15}, {"oscCount", 1}, {"modDest", 1},
              {"volume", 6.8}}).sample(0, "Factory/Chest Thump C3.wav").by("Halvorn"),
    preset("Giant Hat Open").in("Hat", "A huge, washy open hi-hat that slowly fades while held, a sizzle on hard hits; C3 plays it as recorded, hold a key to let it ring, the mod wheel thins it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0.3},
              {"osc1AmpRelease", 0.5}, {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 250}, {"osc2Type", 4},
              {"osc2AirColour", 1}, {"osc2Level", 0.2}, {"osc2VelLow", 90}, {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.4},
              {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.3}, {"osc2Filter1Type", 3}, {"osc2Filter1Cutoff", 9000},
              {"oscCount", 1}, {"modDest", 1}, {"volume", 0.9}}).sample(0, "Factory/Giant Hat Open C3.wav").by("Halvorn"),
    preset("Giant Hat Closed").in("Hat", "A huge closed hi-hat, short and chunky, the stick heard on hard hits; C3 plays it as recorded, the mod wheel thins it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.1}, {"osc1Filter1Type", 3},
              {"osc1Filter1Cutoff", 300}, {"osc2Type", 4}, {"osc2AirColour", 1}, {"osc2Level", 0.3}, {"osc2VelLow", 90},
              {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.015}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.015},
              {"osc2Filter1Type", 2}, {"osc2Filter1Cutoff", 5000}, {"oscCount", 1}, {"modDest", 1}, {"volume", 5.2}}).sample(0, "Factory/Giant Hat Closed C3.wav").by("Halvorn"),
    preset("Bowed Vibes").in("Atmosphere", "A vibraphone bar bowed into a pure, singing tone; hold chords for an eerie glow.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 3},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 5}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -19.8}}).sample(0, "Factory/Bowed Vibraphone D5.wav").by("Halvorn"),
    preset("Bowed Vibes Grains").in("Atmosphere", "Bowed vibraphone dissolved into sparkling grains that drift in stereo; hold chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.4}, {"osc1Grain", 0.22}, {"osc1Density", 20},
              {"osc1Spray", 0.6}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4}, {"fxOn", 1}, {"fxType", 1},
              {"fxMix", 0.4}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbShimmer", 0.4},
              {"reverbDecay", 6}, {"volume", -15.9}}).sample(0, "Factory/Bowed Vibraphone D5.wav"),
    preset("Vibraphone").in("Bell", "A vibraphone struck with soft mallets, ringing with its motor tremolo; play jazzy chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbDecay", 2.2}, {"volume", -0.2}}).sample(0, "Factory/Vibraphone C4.wav").by("Halvorn"),
    preset("Marimba").in("Pluck", "A rosewood marimba bar with a warm, woody knock; play fast melodies; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 1.5}, {"volume", -1.6}}).sample(0, "Factory/Marimba C5.wav").by("Halvorn"),
    preset("Glockenspiel").in("Bell", "A glockenspiel's steel bars, bright and ringing; play melodies high on the keyboard; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"volume", 0.3}}).sample(0, "Factory/Glockenspiel C6.wav"),
    preset("Tubular Bell").in("Bell", "An orchestral tubular bell with its long, inharmonic ring; strike single notes; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 3}, {"reverbOn", 1},
              {"reverbMix", 0.25}, {"volume", -2.3}}).sample(0, "Factory/Tubular Bell C4.wav").by("Halvorn"),
    preset("Cathedral Organ").in("Pad", "A large pipe organ in a cathedral-sized reverb; play slow chords and let the space answer; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpRelease", 1}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 1}, {"reverbPredelay", 0.04}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -10.9}}).sample(0, "Factory/Pipe Organ A4.wav").by("Halvorn"),
    preset("Bell Tree").in("Bell", "A bell tree glissando of small brass bells; tap a key for a sparkle, C3 plays it as recorded; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 2}, {"reverbOn", 1},
              {"reverbDecay", 3}, {"volume", -5.3}}).sample(0, "Factory/Bell Tree C3.wav").by("Halvorn"),
    preset("Siren Sweep").in("Atmosphere", "A siren whistle's rising and falling sweep, echoing across a wide space; tap keys for alarms and effects; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.005}, {"osc1AmpRelease", 1.5}, {"delayOn", 1},
              {"delayFeedback", 0.45}, {"delayNote", 8}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4},
              {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -11}}).sample(0, "Factory/Siren Whistle C3.wav"),
    preset("Balafon").in("Pluck", "A West African balafon with its buzzing gourd resonators; play quick, bright melodies; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.12}, {"reverbDecay", 1.5}, {"volume", -1.8}}).sample(0, "Factory/Balafon C4.wav").by("Halvorn"),
    preset("Saturn Radio").in("Atmosphere", "Radio emissions from Saturn, eerie rising tones and static, looped into a drifting soundscape; hold a note; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -0.5}}).sample(0, "Factory/Saturn Radio C3.wav").by("Halvorn"),
    preset("Saturn Whistlers").in("Atmosphere", "Falling whistler tones from Saturn's magnetosphere, spaced out by a long echo; hold a note for an alien sky; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4},
              {"delayOn", 1}, {"delayMix", 0.25}, {"delayFeedback", 0.55}, {"delayNote", 11}, {"reverbOn", 1},
              {"reverbMix", 0.4}, {"reverbDecay", 6}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -5.3}}).sample(0, "Factory/Saturn Whistlers C3.wav"),
    preset("Jupiter Storm").in("Atmosphere", "Jupiter's radio storms, crackling bursts and roaring static, looped into a restless field; hold a low note; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 3},
              {"osc1Filter1Cutoff", 5000}, {"osc1Filter1LfoAShape", 6}, {"osc1Filter1LfoARate", 0.15},
              {"osc1Filter1LfoADepth", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5}, {"modDest", 1}, {"volume", -0.3}}).sample(0, "Factory/Jupiter Radio C3.wav"),
    preset("Earth Chorus").in("Atmosphere", "Earth's dawn chorus of radio chirps, like birds in the magnetosphere; hold a note for a chirping sky; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", 0}}).sample(0, "Factory/Earth Chorus C3.wav"),
    preset("Enceladus").in("Atmosphere", "Radio hiss and tones from Saturn's icy moon, looped into a cold, distant field; hold a note; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"osc1Filter1Cutoff", 6000}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 8},
              {"reverbSize", 0.9}, {"modDest", 1}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", 1.7}}).sample(0, "Factory/Enceladus C3.wav"),
    preset("Deep Space Choir").in("Choir", "A soft choir singing through chirping radio waves from space; hold chords for a cosmic hymn; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.4}, {"osc1Grain", 0.3}, {"osc1Density", 14},
              {"osc1Spray", 0.5}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4}, {"osc1Level", 0.6}, {"osc2Wave", 6},
              {"osc2Pos", 0.3}, {"osc2AmpAttack", 1.2}, {"osc2AmpRelease", 4}, {"osc2Filter1Cutoff", 3500},
              {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45},
              {"reverbShimmer", 0.35}, {"reverbDecay", 8}, {"volume", -9.6}}).sample(0, "Factory/Earth Chorus C3.wav"),
    preset("Hybrid Strings").in("Strings", "Real violins layered with a bright synth string machine an octave up that opens slowly, for a big, modern section; play chords, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.2},
              {"osc1AmpRelease", 1}, {"osc2Wave", 38}, {"osc2Pos", 0.4}, {"osc2Pitch", 12}, {"osc2Level", 0.5},
              {"osc2AmpAttack", 0.5}, {"osc2AmpRelease", 1.2}, {"osc2Filter1Cutoff", 1200}, {"osc2Filter1Env", 0.5},
              {"osc2Filter1Attack", 1.8}, {"osc2Filter1Decay", 3}, {"osc2Filter1Sustain", 0.8}, {"osc2Filter1Key", 0.3},
              {"osc2Filter1LfoADepth", 0.1}, {"osc2Filter1LfoARate", 0.18}, {"osc2Filter1LfoAShape", 6}, {"oscCount", 1},
              {"spread", 14}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1}, {"volume", -6.1}}).sample(0, "Factory/Violin Section C5.wav"),
    preset("Cello Drone").in("Atmosphere", "A solo cello held as a dark, endless drone in a large hall; hold one low note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"osc1Filter1Cutoff", 2000}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 7},
              {"reverbSize", 0.9}, {"modDest", 1}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -7}}).sample(0, "Factory/Cello C4.wav"),
    preset("Flute Choir").in("Choir", "A breathy flute sung through a vowel filter into a soft choir of flutes; hold chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 2},
              {"osc1Filter1Type", 9}, {"osc1Filter1Cutoff", 600}, {"osc1Filter1Key", 0.7}, {"osc1Filter1Res", 0.5},
              {"osc1Filter1LfoARate", 0.15}, {"osc1Filter1LfoADepth", 0.15}, {"fxOn", 1}, {"fxMix", 0.6},
              {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"volume", -2.8}}).sample(0, "Factory/Flute C5.wav"),
    preset("Pipe Organ Pad").in("Pad", "A pipe organ softened into a pad with a slow swell and a low-pass; hold chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.9},
              {"osc1AmpRelease", 2.5}, {"osc1Filter1Cutoff", 2200}, {"fxOn", 1}, {"fxMix", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.35}, {"reverbDecay", 4}, {"modDest", 1}, {"volume", -8.5}}).sample(0, "Factory/Pipe Organ A4.wav"),
    preset("Harp Arpeggio").in("Rhythm", "Harp strings rippling up and down two octaves through the held chord; hold chords for a glissando; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2}, {"arpOn", 1},
              {"arpMode", 2}, {"arpOctaves", 1}, {"arpGate", 0.9}, {"reverbOn", 1}, {"reverbMix", 0.25},
              {"reverbDecay", 3}, {"volume", -7.7}}).sample(0, "Factory/Harp D4.wav"),
    preset("Marimba Arp").in("Rhythm", "A marimba played by the arpeggiator in bouncing sixteenths; hold chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"arpOn", 1},
              {"arpOctaves", 1}, {"arpGate", 0.7}, {"arpSwing", 0.2}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.5}, {"volume", -5.6}}).sample(0, "Factory/Marimba C5.wav"),
    preset("Balafon Echo").in("Rhythm", "A balafon tapping into a dotted ping-pong echo; play short notes and let the echoes answer; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"delayOn", 1},
              {"delayMix", 0.35}, {"delayFeedback", 0.45}, {"volume", -1.7}}).sample(0, "Factory/Balafon C4.wav"),
    preset("Space Pad").in("Pad", "A slow synth pad drifting over a bed of radio sounds from Saturn's moon; hold chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"osc1Level", 0.6}, {"osc2Wave", 21}, {"osc2Pos", 0.4}, {"osc2AmpAttack", 1.5}, {"osc2AmpRelease", 4},
              {"osc2Filter1Cutoff", 2500}, {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 0.9}, {"modDest", 1}, {"volume", -9.2}}).sample(0, "Factory/Enceladus C3.wav"),
    preset("Vibes Lo-fi").in("Lo-fi", "A vibraphone sampled off an old tape: wobbling, crushed and hissing; play mellow chords; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1},
              {"osc1Filter1Cutoff", 3500}, {"wowOn", 1}, {"wowDepth", 10}, {"tapeOn", 1}, {"tapeHiss", 0.3},
              {"crushOn", 1}, {"crushBits", 10}, {"crushRate", 18000}, {"crushMix", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 2}, {"modDest", 1}, {"volume", -8.3}}).sample(0, "Factory/Vibraphone C4.wav"),
    preset("Glass Harp").in("Pluck", "A wine glass struck and damped like a harp string, a clear ping that fades while held; play melodies; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1Pos", 0.45}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1.4},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.8}, {"reverbOn", 1}, {"volume", 0.6}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Body Groove").in("Rhythm", "Chest thumps played by the arpeggiator in a random sixteenth groove; hold a few low keys; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"arpOn", 1},
              {"arpMode", 4}, {"arpSwing", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.1}, {"reverbDecay", 1},
              {"volume", -0.7}}).sample(0, "Factory/Chest Thump C3.wav"),
    preset("Grand Piano").in("Keys", "A concert grand piano; play it like a piano; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 2}, {"volume", -1.9}}).sample(0, "Factory/Grand Piano C4.wav").by("Halvorn"),
    preset("Piano Strings").in("Pad", "A grand piano with a soft string pad swelling in behind each chord; play slow ballads; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.8}, {"osc2Wave", 20},
              {"osc2Pos", 0.5}, {"osc2Level", 0.5}, {"osc2AmpAttack", 1.2}, {"osc2AmpRelease", 1.5},
              {"osc2Filter1Cutoff", 3000}, {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.4}, {"reverbOn", 1},
              {"reverbDecay", 3}, {"modDest", 1}, {"volume", -3.9}}).sample(0, "Factory/Grand Piano C4.wav"),
    preset("Piano Haze").in("Atmosphere", "A grand piano smeared into a hazy cloud of grains in a long reverb; hold chords for a dreamy wash; the mod wheel opens the filter.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.15}, {"osc1Grain", 0.3}, {"osc1Density", 16},
              {"osc1Spray", 0.3}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 4}, {"osc1Filter1Cutoff", 3500},
              {"reverbOn", 1}, {"reverbMix", 0.5}, {"reverbDecay", 7}, {"reverbSize", 0.9}, {"volume", -1.6}}).sample(0, "Factory/Grand Piano C4.wav"),
    preset("Upright Lo-fi").in("Lo-fi", "An upright piano on a warped, dropping-out cassette through a small speaker, sampled at a low rate, gritty, boxy and hissing; play lazy chords, the mod wheel opens the speaker.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2.5}, {"osc1AmpSustain", 0.4},
              {"osc1Filter1Cutoff", 2600}, {"filter1Type", 3}, {"filter1Cutoff", 320},
              {"filter1Res", 0.3}, {"modDest", 1}, {"wowOn", 1}, {"wowDepth", 12}, {"wowRate", 0.45}, {"flutterOn", 1},
              {"flutterDepth", 5}, {"tapeOn", 1}, {"tapeDrive", 0.85}, {"tapeHiss", 0.3}, {"tapeDropouts", 0.25},
              {"crushOn", 1}, {"crushBits", 8}, {"crushRate", 8000}, {"crushMix", 0.7}, {"volume", -4.4}}).sample(0, "Factory/Upright Piano C5.wav"),
    preset("Solo Cello").in("Strings", "A solo cello looped for long bowed notes; play expressive lines in the low register.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.12},
              {"osc1AmpRelease", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.22}, {"reverbDecay", 2.5}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -4.9}}).sample(0, "Factory/Cello C4.wav").by("Halvorn"),
    preset("Cello Pizzicato").in("Pluck", "A plucked cello string, round and woody; play walking lines; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 1.8}, {"volume", -0.8}}).sample(0, "Factory/Cello Pizz C4.wav").by("Halvorn"),
    preset("Cello Harmonics").in("Atmosphere", "Flageolet harmonics of a cello, glassy and airy, held in a long hall; hold single notes; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.5}, {"osc1AmpRelease", 3},
              {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6}, {"filter2On", 1}, {"filter2Cutoff", 4500}, {"filter2Key", 0.5}, {"filter2LfoADepth", 0.15}, {"filter2LfoARate", 0.11}, {"filter2LfoAShape", 6}, {"volume", -9.6}}).sample(0, "Factory/Cello Harmonics D3.wav"),
    preset("Tremolo Cellos").in("Strings", "Cellos playing a nervous tremolo; hold low notes for tension; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.12}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.1},
              {"osc1AmpRelease", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"volume", -7.6}}).sample(0, "Factory/Cello Tremolo C4.wav").by("Halvorn"),
    preset("Contrabass").in("Bass", "A bowed contrabass, deep and rosiny, its low end reinforced under the bow; play slow bass lines, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.1},
              {"osc1AmpRelease", 0.5}, {"osc2Level", 0.2}, {"osc2AmpAttack", 0.15}, {"osc2AmpRelease", 0.4},
              {"oscCount", 1}, {"filter1Type", 6}, {"filter1Cutoff", 180}, {"filter1Res", 0.62}, {"filter2On", 1},
              {"filter2Cutoff", 2500}, {"filter2Key", 0.4}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 2}, {"volume", -2.5}}).sample(0, "Factory/Contrabass E3.wav").by("Halvorn"),
    preset("Pizz Bass").in("Bass", "A plucked upright bass with a round thump and a clear finger attack; play walking bass lines, the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1.5}, {"osc1AmpSustain", 0.3},
              {"osc1AmpRelease", 0.3}, {"filter1Type", 3}, {"filter1Cutoff", 38}, {"filter2On", 1}, {"filter2Type", 7},
              {"filter2Cutoff", 900}, {"filter2Res", 0.7}, {"osc1Filter1Cutoff", 3000}, {"volume", 3.2}}).sample(0, "Factory/Contrabass Pizz E3.wav").by("Halvorn"),
    preset("Low Strings").in("Strings", "A darkened cello section for the lowest register, with a slow bow and a deep hall; play low chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.4},
              {"osc1AmpRelease", 1.5}, {"osc1Filter1Cutoff", 1400}, {"osc1Filter1Res", 0.1}, {"reverbOn", 1},
              {"reverbDecay", 4}, {"volume", -9.7}}).sample(0, "Factory/Cello Section C4.wav"),
    preset("Clean Guitar").in("Pluck", "A clean electric guitar, picked and left to ring, with a pick click on hard strokes; play chords and melodies, the mod wheel opens the tone.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 4}, {"osc1AmpSustain", 0.4},
              {"osc1AmpRelease", 1.2}, {"osc2Type", 4}, {"osc2AirColour", 0.9}, {"osc2Level", 0.3}, {"osc2VelLow", 90},
              {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 0.015}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 0.015},
              {"osc2Filter1Type", 2}, {"osc2Filter1Cutoff", 3500}, {"osc2Filter1Key", 0.5}, {"oscCount", 1},
              {"filter1Cutoff", 3500}, {"filter1Key", 0.5}, {"modDest", 1}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.8}, {"volume", 2.2}}).sample(0, "Factory/E-Guitar Pluck A2.wav"),
    preset("Twang Echo").in("Rhythm", "A twangy electric guitar into a spring reverb and a quarter-note echo; play riffs and let them repeat.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"delayOn", 1},
              {"delayFeedback", 0.45}, {"delayNote", 8}, {"reverbOn", 1}, {"reverbType", 2}, {"reverbDecay", 2.5},
              {"volume", -1.8}}).sample(0, "Factory/E-Guitar Twang A2.wav"),
    preset("Muted Guitar Arp").in("Rhythm", "Palm-muted guitar notes ticking up through the held chord in sixteenths; hold chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.2}, {"arpOn", 1},
              {"delayOn", 1}, {"delayMix", 0.15}, {"delayFeedback", 0.3}, {"volume", 0.2}}).sample(0, "Factory/E-Guitar Mute A2.wav"),
    preset("Shiny Guitar").in("Pluck", "A bright, chorused electric guitar; play arpeggiated chords; the mod wheel adds vibrato.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2.5},
              {"osc1AmpSustain", 0}, {"fxOn", 1}, {"fxType", 1}, {"fxMix", 0.45}, {"reverbOn", 1}, {"reverbMix", 0.2},
              {"reverbDecay", 2.2}, {"volume", 0.9}}).sample(0, "Factory/E-Guitar Shiny A3.wav"),
    preset("Guitar Grains").in("Atmosphere", "A picked guitar string scattered into sustained, drifting grains; hold chords for an ambient wash, the mod wheel moves the grains along the string's ring.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.13}, {"osc1Grain", 0.18}, {"osc1Density", 22},
              {"osc1Spray", 0.4}, {"osc1AmpAttack", 0.8}, {"osc1AmpRelease", 3.5}, {"osc1Filter1Cutoff", 4000},
              {"osc1Filter1LfoADepth", 0.15}, {"osc1Filter1LfoARate", 0.08}, {"osc1Filter1LfoAShape", 6}, {"modDest", 2},
              {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6}, {"volume", 0.4}}).sample(0, "Factory/E-Guitar Pluck A2.wav"),
    preset("Feedback Lead").in("Lead", "An electric guitar singing into feedback, held as a lead; play slow, bending solo lines.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.3}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.05}, {"glide", 0.05},
              {"vibRate", 5.5}, {"vibDepth", 10}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35},
              {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"volume", -4.1}}).sample(0, "Factory/E-Guitar Feedback B4.wav"),
}};

namespace {

// A short initialiser list would leave zeroed records with null names behind.
constexpr bool everyRecordIsNamed() {
    // Walks all kFactoryPresetCount slots, including any the initialiser did not list; such a slot
    // has a null name pointer.
    for (const FactoryPreset& p : factoryPresets)
        if (!p.name || !*p.name) return false;
    // Reached only when every slot has a non-null, non-empty name.
    return true;
}
// Together with the array's fixed size, this ties kFactoryPresetCount to the table exactly: one
// element too many fails the initialiser, one too few fails here.
static_assert(everyRecordIsNamed());

}  // namespace

// Returns the author string for a preset index, or nullptr when the index is outside 0 to
// kFactoryPresetCount-1, so callers must check for null. Example: both -1 and kFactoryPresetCount
// give nullptr.
const char* factoryPresetAuthor(int index) {
    // The bounds check comes first so that factoryPresets is never indexed out of range.
    if (index < 0 || index >= kFactoryPresetCount) return nullptr;
    // An author set with by() wins; the pointer refers to a string literal in the table, so it
    // stays valid for the whole run.
    if (const char* author = factoryPresets[index].author) return author;
    // Without an explicit author, index 0 gets the first fixed name and every other index gets the
    // second. The choice goes by position, so moving a record to or from index 0 changes the
    // author reported for it.
    return index == 0 ? "Halvorn" : "Ardane";
}

}  // namespace corvalune
