/*
 * Builds, entirely at compile time, the table of factory presets that the rest of the program
 * reads by index. Each record gives a name, a category, a description and a short list of
 * parameter values written against the catalogue's string ids, and may also carry a slicer pattern
 * index, a sample source and path, and an author. The ids become catalogue indices through a
 * sorted permutation of the catalogue and a binary search. Two static_asserts guard the tables:
 * every catalogue id must map back to its own index, and every preset slot must hold a named
 * record. factoryPresetAuthor is the one function run at run time, and it only reads the finished
 * table.
 */
#include "engine/factory_presets.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "engine/param_catalogue.h"
#include "engine/slicer_patterns.h"

namespace corvalune {
namespace {

// Values name their parameter by id. The table is resolved at compile time,
// and a binary search over the ids sorted once keeps that affordable for a few
// thousand entries; an unknown id fails the build.
struct Entry {
    // The parameter's id as written in the catalogue. paramById compares it byte for byte with the
    // catalogue ids, so a spelling or case mismatch is rejected when the program is built, not
    // when a preset loads.
    const char* id;
    // The value exactly as written in the record. Choice parameters are written as whole numbers,
    // such as {"osc1Type", 2}, and kept as a float like any other value.
    float value;
};

// Returns the catalogue indices ordered by their id strings. paramTable itself stays in catalogue
// order, so an index keeps naming the same parameter everywhere, and only the lookup goes through
// this permutation. For example, a catalogue whose ids are "volume", "glide" and "arpOn" at
// indices 0, 1 and 2 gives the order {2, 1, 0}.
constexpr std::array<int16_t, kParamCount> idsInOrder() {
    // Value-initialised so every slot holds a defined value during constant evaluation before the
    // loop below overwrites it.
    std::array<int16_t, kParamCount> order{};
    // Starts from the identity permutation 0, 1, 2 and so on. Each index is narrowed to int16_t,
    // the element type the search table is stored in.
    for (int i = 0; i < kParamCount; ++i) order[i] = static_cast<int16_t>(i);
    // The ids are compared through std::string_view, which compares their characters. Comparing
    // the raw const char* pointers would order them by address, and that is not a usable constant
    // expression for unrelated string literals.
    std::sort(order.begin(), order.end(), [](int16_t a, int16_t b) {
        return std::string_view(paramTable[a].id) < std::string_view(paramTable[b].id);
    });
    // The sorted permutation is returned by value and becomes kIdOrder.
    return order;
}

// Evaluated once while compiling. paramById reads it on every lookup, so one id costs about
// log2(kParamCount) string comparisons, all done during compilation.
constexpr std::array<int16_t, kParamCount> kIdOrder = idsInOrder();

// Finds the catalogue index of an id with a lower-bound binary search over kIdOrder. It is used
// inside constant initialisers, so a failed lookup becomes a build error, not a run-time
// exception.
constexpr int32_t paramById(std::string_view id) {
    // The search keeps the half-open range [lo, hi) of sorted positions that can still hold the
    // first id not less than `id`. It starts as the whole permutation.
    int lo = 0, hi = kParamCount;
    while (lo < hi) {
        // The midpoint rounds down, so mid is always below hi and each step shrinks the range. The
        // loop therefore ends after at most about log2(kParamCount) + 1 steps.
        const int mid = (lo + hi) / 2;
        // If the id at mid sorts before the target, the target can only lie above mid, so lo moves
        // past it. Otherwise mid stays a candidate and becomes the new upper end. With sorted ids
        // "arpOn", "glide" and "volume", searching "glide" goes: mid 1 is not less, so hi = 1; mid
        // 0 is less, so lo = 1; lo points at "glide".
        if (std::string_view(paramTable[kIdOrder[mid]].id) < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo equals kParamCount when the target sorts after every id. Otherwise lo points at the first
    // id not less than it, and that id must match exactly. Searching "gain" among "arpOn", "glide"
    // and "volume" ends with lo = 1 at "glide", so it throws. During constant evaluation a throw
    // makes the initialiser non-constant, and the build fails with this message.
    if (lo == kParamCount || std::string_view(paramTable[kIdOrder[lo]].id) != id) throw "unknown parameter id";
    // Returns the catalogue index stored at that sorted position, not the position itself, so the
    // result can index paramTable directly.
    return kIdOrder[lo];
}

// Checks the whole catalogue round trip: each id must come back as its own index. This also
// rejects two parameters that share an id. The search can return only one of their indices, so the
// other one fails the comparison.
constexpr bool everyIdIsFound() {
    for (int i = 0; i < kParamCount; ++i)
        if (paramById(paramTable[i].id) != i) return false;
    return true;
}
// Runs the round trip while compiling, so a duplicated or unfindable catalogue id stops the build
// before any preset is resolved.
static_assert(everyIdIsFound());

// Records are written as a name followed by what sets them apart, so a line
// of the table reads like the preset it describes.
struct Record {
    // The preset under construction, held by value. Each builder below copies the whole Record,
    // changes the copy and returns it, so a chain such as preset(...).in(...).set(...) is a series
    // of constant values with no shared state.
    FactoryPreset preset;

    // Files the record under a category and gives it a description. Only the pointers are stored.
    // String literals have static storage, so they outlive the table. Calling `in` again later in
    // a chain overwrites both fields.
    constexpr Record in(const char* category, const char* description) const {
        Record r = *this;
        r.preset.category = category;
        r.preset.description = description;
        return r;
    }
    // Turns a list of id and value entries into resolved catalogue indices in the preset's
    // fixed-size values array. Only the parameters listed here are recorded; everything else is
    // left as the default patch.
    constexpr Record set(std::initializer_list<Entry> values) const {
        // Checked before anything is written, so an oversized list can never run past values. In
        // constant evaluation the throw fails the build, naming the cause.
        if (values.size() > kFactoryPresetMaxValues) throw "too many values in a factory preset";
        Record r = *this;
        // The count restarts at zero, so a second `set` in the same chain replaces the first list
        // instead of adding to it.
        r.preset.count = 0;
        // Each entry's id is resolved through paramById, which fails the build on an unknown id,
        // and paired with its value. Entries keep the order they were written in. For "Rain on
        // Metal" this stores 19 pairs and leaves count at 19.
        for (const Entry& v : values) r.preset.values[r.preset.count++] = {paramById(v.id), v.value};
        return r;
    }
    // Stores a slicer pattern index. The table passes slicerPattern("..."), which runs in this
    // constant initialiser and so must resolve the pattern name at compile time.
    constexpr Record pattern(int index) const {
        Record r = *this;
        r.preset.slicerPattern = index;
        return r;
    }
    // Sets the sample source and the sample's path together, keeping them consistent. The table
    // uses source 0 for most sampled records and source 2 for one of them.
    constexpr Record sample(int source, const char* path) const {
        Record r = *this;
        r.preset.sampleSource = source;
        r.preset.samplePath = path;
        return r;
    }
    // Stores an author on this record. Records without one get the fallback from
    // factoryPresetAuthor.
    constexpr Record by(const char* author) const {
        Record r = *this;
        r.preset.author = author;
        return r;
    }
    // This implicit conversion lets each finished chain stand directly as an element of the
    // FactoryPreset array initialiser below.
    constexpr operator FactoryPreset() const { return preset; }
};

// A record starts from the default patch; `in` files it and describes it.
constexpr Record preset(const char* name) {
    // Aggregate-initialises the preset: the given name, category "Other", an empty description,
    // zero values, a field set to -1, and null or zero in the remaining fields. A record that
    // never calls `set` therefore carries no parameter values at all.
    return {{name, "Other", "", 0, {}, -1, nullptr, 0, nullptr}};
}

}  // namespace

// Each entry is one chained Record, converted to FactoryPreset. The index into this array is the
// preset's factory index, and index 0 is "Init". A list shorter than kFactoryPresetCount leaves
// zero-filled slots, which everyRecordIsNamed rejects. A longer list does not compile.
constexpr std::array<FactoryPreset, kFactoryPresetCount> factoryPresets = {{
    preset("Init").in("Other", "One sine wave, everything dry: the starting point."),
    preset("Classic Strings").in("Strings", ""),
    preset("Trance Pad").in("Pad", ""),
    preset("Airy Heights").in("Pad", ""),
    preset("Choir Vox").in("Choir", ""),
    preset("Gated Trance").in("Rhythm", "").pattern(slicerPattern("Trance 1")),
    preset("Offbeat Chords").in("Rhythm", "").pattern(slicerPattern("Offbeat")),
    preset("Phase Sweep").in("Pad", ""),
    preset("Hollow Choir").in("Choir", ""),
    preset("Soft Glass").in("Bell", ""),
    preset("Vowel Pad").in("Pad", ""),
    preset("Sync Gate").in("Rhythm", "").pattern(slicerPattern("Trance 2")),
    preset("Bass Drone").in("Bass", ""),
    preset("Supersaw Dream").in("Pad", ""),
    preset("Corval").in("Pad", ""),
    preset("Glass Cathedral").in("Atmosphere", ""),
    preset("Angel Choir").in("Choir", ""),
    preset("Monks").in("Choir", ""),
    preset("Vowel Motion").in("Choir", ""),
    preset("PWM Strings").in("Strings", ""),
    preset("Organ Pad").in("Pad", ""),
    preset("Comb Drift").in("Atmosphere", ""),
    preset("Blooming Saws").in("Pad", ""),
    preset("Dark Tide").in("Atmosphere", ""),
    preset("Resonant Glass").in("Bell", ""),
    preset("Bell Tower").in("Bell", ""),
    preset("Fifth Light").in("Pad", ""),
    preset("Worn Tape Strings").in("Lo-fi", ""),
    preset("Sampler Choir").in("Choir", ""),
    preset("Warped Dream").in("Lo-fi", ""),
    preset("Breath Flute").in("Atmosphere", ""),
    preset("Plucked Sky").in("Pluck", ""),
    preset("Minor Hymn").in("Pad", ""),
    preset("Deep Space").in("Atmosphere", ""),
    preset("Sunrise Gate").in("Rhythm", "").pattern(slicerPattern("Gallop")),
    preset("Tresillo Echo").in("Rhythm", "").pattern(slicerPattern("Tresillo")),
    preset("Stutter Hall").in("Rhythm", "").pattern(slicerPattern("Stutter")),
    preset("Low Section").in("Strings", ""),
    preset("Mist Section").in("Strings", ""),
    preset("Glide Song").in("Lead", ""),
    preset("Wooden Bars").in("Pluck", ""),
    preset("Stone Garden").in("Atmosphere", ""),
    preset("Shoreline").in("Atmosphere", "").sample(2, "Factory/Ocean Drum C3.wav"),
    preset("Wind in the Wires").in("Atmosphere", ""),
    preset("Super 8 Summer").in("Lo-fi", ""),
    preset("Educational Film").in("Lo-fi", ""),
    preset("Faded Polaroid").in("Lo-fi", ""),
    preset("Nature Documentary").in("Lo-fi", ""),
    preset("Hilltop Transmitter").in("Lo-fi", ""),
    preset("Half-Speed Choir").in("Lo-fi", ""),
    preset("Warped Lullaby").in("Lo-fi", ""),
    preset("Seventies Science").in("Lo-fi", ""),
    preset("Weather Station").in("Lo-fi", ""),
    preset("Ferric Oxide").in("Lo-fi", ""),
    preset("Old Growth").in("Lo-fi", ""),
    preset("Radio Mast").in("Lo-fi", ""),
    preset("Campfire Tape").in("Lo-fi", ""),
    preset("Rewound Twice").in("Lo-fi", ""),
    preset("Detuned Childhood").in("Lo-fi", ""),
    preset("Analog Dusk").in("Lo-fi", ""),
    preset("Tape Museum").in("Lo-fi", ""),
    preset("Sunlit Schoolroom").in("Lo-fi", ""),
    preset("Slow Geography").in("Lo-fi", ""),
    preset("Dust on the Heads").in("Lo-fi", ""),
    preset("Number Station").in("Lo-fi", ""),
    preset("Orange Afternoon").in("Lo-fi", ""),
    preset("Folded Dusk").in("Lo-fi", ""),
    preset("Phase Resonance").in("Atmosphere", ""),
    preset("Ladder Organ").in("Pad", ""),
    preset("Soft Pedal").in("Keys", ""),
    preset("Felt Hammers").in("Keys", ""),
    preset("Phase Pluck").in("Pluck", ""),
    preset("Tines").in("Keys", ""),
    preset("Rave Stab").in("Stabs", ""),
    preset("Detroit Chord").in("Stabs", ""),
    preset("Dub Chord").in("Stabs", ""),
    preset("House Stab").in("Stabs", ""),
    preset("Organ Stab").in("Stabs", ""),
    preset("Brass Stab").in("Stabs", ""),
    preset("Orchestra Hit").in("Stabs", ""),
    preset("Hoover Stab").in("Stabs", ""),
    preset("Trance Stab").in("Stabs", ""),
    preset("Glass Stab").in("Stabs", ""),
    preset("Fog Chord").in("Stabs", ""),
    preset("Concrete Dub").in("Stabs", ""),
    preset("Spring Echo Chord").in("Stabs", ""),
    preset("Night Bus Dub").in("Stabs", ""),
    preset("Submerged Chord").in("Stabs", ""),
    preset("909 Kick").in("Kick", ""),
    preset("909 Kick Long").in("Kick", ""),
    preset("909 Kick Low").in("Kick", ""),
    preset("909 Kick Driven").in("Kick", ""),
    preset("Trance Kick").in("Kick", ""),
    preset("Techno Kick Dark").in("Kick", ""),
    preset("Techno Kick Punch").in("Kick", ""),
    preset("Techno Kick Dub").in("Kick", ""),
    preset("Hard Techno Kick Distorted").in("Kick", ""),
    preset("Hard Techno Kick Rumble").in("Kick", ""),
    preset("Hard Techno Kick Industrial").in("Kick", ""),
    preset("Psytrance Kick").in("Kick", ""),
    preset("Lo-fi Kick").in("Kick", ""),
    preset("909 Snare").in("Snare", ""),
    preset("Trance Snare").in("Snare", ""),
    preset("Lo-fi Snare").in("Snare", ""),
    preset("Brush Snare").in("Snare", ""),
    preset("Rimshot").in("Snare", ""),
    preset("909 Clap").in("Clap", ""),
    preset("Big Room Clap").in("Clap", ""),
    preset("Lo-fi Clap").in("Clap", ""),
    preset("909 Closed Hat").in("Hat", ""),
    preset("909 Open Hat").in("Hat", ""),
    preset("808 Closed Hat").in("Hat", ""),
    preset("808 Open Hat").in("Hat", ""),
    preset("Shaker").in("Hat", ""),
    preset("Tambourine").in("Hat", ""),
    preset("Ride").in("Hat", ""),
    preset("Crash").in("Hat", ""),
    preset("Tom").in("Percussion", ""),
    preset("Conga").in("Percussion", ""),
    preset("808 Cowbell").in("Percussion", ""),
    preset("Woodblock").in("Percussion", ""),
    preset("Zap").in("Percussion", ""),
    preset("Psy Squelch").in("Lead", ""),
    preset("Squelch Sequence").in("Rhythm", ""),
    preset("Goa Acid").in("Lead", ""),
    preset("Bubble Squelch").in("Lead", ""),
    preset("Talking Squelch").in("Lead", ""),
    preset("Rolling Psy Bass").in("Bass", "").pattern(slicerPattern("Rolling")),
    preset("Squelch Bass").in("Bass", "").pattern(slicerPattern("Rolling")),
    preset("Goa Stab").in("Stabs", ""),
    preset("Goa Lead").in("Lead", ""),
    preset("Wormhole").in("Atmosphere", ""),
    preset("Psy Zap").in("Percussion", ""),
    preset("Marimba Bar").in("Pluck", ""),
    preset("Kalimba Tine").in("Pluck", ""),
    preset("Glass Bells").in("Bell", ""),
    preset("Steel Pan").in("Bell", ""),
    preset("Struck Plate").in("Percussion", ""),
    preset("Plucked String").in("Pluck", ""),
    preset("Harp Pluck").in("Pluck", ""),
    preset("Bottle Blow").in("Atmosphere", ""),
    preset("Breath Pipe").in("Atmosphere", ""),
    preset("Rain on Metal").in("Percussion", "Random droplets patter on a ringing metal sheet for as long as a key is held; hold a chord for a heavier shower.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 5}, {"osc1Colour", 0.55}, {"osc1ExSustain", 1}, {"osc1ExAttack", 0.05},
              {"osc1ExDecay", 1}, {"osc1Structure", 0.9}, {"osc1Bright", 0.8}, {"osc1Damping", 0.45},
              {"osc1Strike", 0.37}, {"osc1AmpAttack", 0.01}, {"osc1AmpRelease", 1.5}, {"osc1Pitch", 12},
              {"osc1Filter1Type", 3}, {"osc1Filter1Cutoff", 300}, {"reverbOn", 1}, {"reverbSize", 0.5},
              {"reverbDecay", 2.2}, {"volume", -1.7}}),
    preset("Singing Bowl").in("Bell", "A struck brass bowl whose inharmonic overtones hum and beat for seconds; strike single low notes and let them ring.")
        .set({{"osc1Type", 1}, {"osc1Colour", 0.3}, {"osc1Structure", 1}, {"osc1Bright", 0.72}, {"osc1Damping", 0.08},
              {"osc1Strike", 0.21}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 7}, {"osc1Pitch", 12},
              {"osc2Type", 1}, {"osc2Colour", 0.1}, {"osc2Structure", 1}, {"osc2Damping", 0.1}, {"osc2Strike", 0.33},
              {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 7}, {"osc2Pitch", 12}, {"osc2Level", 0.7}, {"oscCount", 1},
              {"spread", 9}, {"fxOn", 1}, {"fxType", 1}, {"fxRate", 0.15}, {"fxDepth", 0.3}, {"fxMix", 0.4},
              {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 4.5}, {"volume", 10}}),
    preset("Bowed Cello").in("Strings", "A bowed string model with a slow bow attack, rosin grain and a gentle vibrato; play long lines below middle C.")
        .set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 6}, {"osc1Colour", 0.35}, {"osc1ExAttack", 0.18},
              {"osc1ExDecay", 0.5}, {"osc1ExSustain", 1}, {"osc1Structure", 0.08}, {"osc1Bright", 0.45},
              {"osc1Damping", 0.3}, {"osc1Strike", 0.12}, {"osc1AmpRelease", 0.45}, {"osc1Filter1Cutoff", 4200},
              {"osc1Filter1Res", 0.1}, {"vibRate", 5.2}, {"vibDepth", 14}, {"reverbOn", 1}, {"reverbMix", 0.2},
              {"reverbSize", 0.5}, {"reverbDecay", 2.2}, {"volume", -7.7}}),
    preset("Bowed Bar").in("Atmosphere", "A wooden bar bowed into a hollow, singing tone that swells under the bow; hold slow chords and let the room carry them.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 6}, {"osc1Colour", 0.65}, {"osc1ExAttack", 0.2}, {"osc1ExDecay", 1},
              {"osc1ExSustain", 1}, {"osc1Structure", 0.5}, {"osc1Bright", 0.8}, {"osc1Damping", 0.2},
              {"osc1Strike", 0.2}, {"osc1AmpAttack", 0.2}, {"osc1AmpRelease", 3}, {"osc2Type", 1},
              {"osc2Colour", 0.3}, {"osc2Structure", 0.5}, {"osc2Damping", 0.3}, {"osc2Strike", 0.2},
              {"osc2Level", 0.35}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 3}, {"oscCount", 1}, {"reverbOn", 1},
              {"reverbMix", 0.38}, {"reverbSize", 0.8}, {"reverbDecay", 5}, {"volume", -1.1}}),
    preset("Singing Glass").in("Atmosphere", "A wet finger circling a wine glass: a pure, high ringing tone that blooms slowly; hold single notes or open fifths.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 6}, {"osc1ExAttack", 0.15}, {"osc1ExDecay", 2}, {"osc1ExSustain", 1},
              {"osc1Structure", 0.35}, {"osc1Bright", 0.9}, {"osc1Damping", 0.2}, {"osc1Strike", 0.1},
              {"osc1AmpAttack", 0.2}, {"osc1AmpRelease", 4}, {"osc1Pitch", 12}, {"osc2Type", 1}, {"osc2Exciter", 0},
              {"osc2Colour", 0.6}, {"osc2Structure", 0.35}, {"osc2Bright", 0.9}, {"osc2Damping", 0.25},
              {"osc2Strike", 0.1}, {"osc2Level", 0.3}, {"osc2Pitch", 12}, {"osc2AmpAttack", 0.001},
              {"osc2AmpRelease", 4}, {"oscCount", 1}, {"vibRate", 4.5}, {"vibDepth", 5}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbSize", 0.9}, {"reverbDecay", 7}, {"volume", -1.6}}),
    preset("Bowed Metal").in("Atmosphere", "A bowed cymbal-like plate that groans into clangorous, inharmonic overtones; hold low notes for eerie swells.")
        .set({{"osc1Type", 1}, {"osc1Exciter", 6}, {"osc1Colour", 0.9}, {"osc1ExAttack", 0.9}, {"osc1ExDecay", 2},
              {"osc1ExSustain", 1}, {"osc1Structure", 0.82}, {"osc1Bright", 0.95}, {"osc1Damping", 0.12},
              {"osc1Strike", 0.33}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 4}, {"osc2Type", 1},
              {"osc2Exciter", 1}, {"osc2Colour", 0.7}, {"osc2ExAttack", 1.2}, {"osc2ExDecay", 2},
              {"osc2ExSustain", 0.7}, {"osc2Structure", 0.95}, {"osc2Bright", 0.85}, {"osc2Damping", 0.15},
              {"osc2Strike", 0.41}, {"osc2Level", 0.8}, {"osc2AmpAttack", 0.8}, {"osc2AmpRelease", 4},
              {"oscCount", 1}, {"phaserOn", 1}, {"phaserRate", 0.08}, {"phaserDepth", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.42}, {"reverbSize", 0.85}, {"reverbDecay", 8}, {"volume", -5.2}}),
    preset("Bowed Ensemble").in("Strings", "Three bowed string models, spread across the stereo field and slightly apart in tune, for a small live section; play sustained chords.")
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
              {"reverbDecay", 3}, {"volume", -7.1}}),
    preset("Sympathetic Strings").in("Strings", "A plucked tone that sets an octave string and a fifth string ringing in sympathy; pick slow melodies and let the halo sing.")
        .set({{"osc1Wave", 0}, {"osc1Level", 0.55}, {"osc1AmpAttack", 0.001}, {"osc1AmpSustain", 0},
              {"osc1AmpRelease", 0.4}, {"osc1Filter1Cutoff", 500}, {"osc1Filter1Env", 0.45},
              {"osc1Filter1Attack", 0.001}, {"osc1Filter1Decay", 0.35}, {"osc1Filter1Sustain", 0}, {"osc2Type", 1},
              {"osc2Model", 1}, {"osc2Exciter", 0}, {"osc2Input", 1}, {"osc2ExAttack", 0.002}, {"osc2ExDecay", 0.4},
              {"osc2ExSustain", 0.15}, {"osc2Bright", 0.7}, {"osc2Damping", 0.15}, {"osc2Strike", 0.2},
              {"osc2Pitch", 12}, {"osc2AmpAttack", 0.001}, {"osc2AmpRelease", 3}, {"osc3Type", 1},
              {"osc3Structure", 0}, {"osc3Input", 1}, {"osc3ExAttack", 0.002}, {"osc3ExDecay", 0.6},
              {"osc3ExSustain", 0.1}, {"osc3Damping", 0.12}, {"osc3Pitch", 19}, {"osc3Level", 0.6},
              {"osc3AmpAttack", 0.001}, {"osc3AmpRelease", 3}, {"oscCount", 2}, {"reverbOn", 1}, {"reverbMix", 0.25},
              {"reverbDecay", 3}, {"volume", -4}}),
    preset("FM Electric Piano").in("Keys", "A classic FM electric piano: a bell-like tine over a warm body that barks when played hard; play chords with dynamics.")
        .set({{"osc1Type", 2}, {"osc1FmVelocity", 3}, {"osc1FmIndex", 0.68}, {"osc1FmHarmonics", 0.15},
              {"osc1FmModEnv", 0.5}, {"osc1FmDetune", 0.25}, {"osc1FmMix", 0.35}, {"osc1AmpAttack", 0.001},
              {"osc1AmpDecay", 4}, {"osc1AmpSustain", 0.12}, {"osc1AmpRelease", 0.45}, {"fxOn", 1}, {"fxType", 1},
              {"fxRate", 0.35}, {"fxDepth", 0.35}, {"fxMix", 0.35}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.8}, {"volume", -1}}),
    preset("FM Glass Bell").in("Bell", "Three FM pairs tuned to a bell's partials ring out with glassy, inharmonic overtones; strike single notes high on the keyboard.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 1}, {"osc1FmIndex", 0.33},
              {"osc1FmModEnv", 0.78}, {"osc1FmCarrierEnv", 1}, {"osc1FmMix", 0.42}, {"osc1FmVelocity", 2},
              {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 3}, {"reverbOn", 1}, {"reverbMix", 0.32},
              {"reverbSize", 0.75}, {"reverbDecay", 4}, {"volume", -5.2}}),
    preset("FM Bass").in("Bass", "A punchy FM bass with a bright, knocking attack that settles into a round low tone; play tight basslines.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 3}, {"osc1FmIndex", 0.62}, {"osc1FmModEnv", 0.36},
              {"osc1FmFeedback", 0.3}, {"osc1FmMix", 0.3}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.001},
              {"osc1AmpDecay", 0.9}, {"osc1AmpSustain", 0.6}, {"osc1AmpRelease", 0.12}, {"osc1Filter1Cutoff", 3500},
              {"osc1Filter1Res", 0.1}, {"volume", -2.8}}),
    preset("FM Brass").in("Stabs", "Bright FM brass with a buzzy bite that opens on every note; punch out short chords and fanfares.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 6}, {"osc1FmIndex", 0.52}, {"osc1FmModEnv", 0.5},
              {"osc1FmFeedback", 0.3}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.025}, {"osc1AmpDecay", 0.6},
              {"osc1AmpSustain", 0.7}, {"osc1AmpRelease", 0.22}, {"osc1Filter1Cutoff", 1400},
              {"osc1Filter1Env", 0.45}, {"osc1Filter1Attack", 0.06}, {"osc1Filter1Decay", 0.45},
              {"osc1Filter1Key", 0.5}, {"vibRate", 5.5}, {"vibDepth", 6}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.6}, {"volume", -1.3}}),
    preset("FM Pluck").in("Pluck", "A clean FM pluck with a short metallic ping that dies away while the key is held; play quick melodies and arpeggios.")
        .set({{"osc1Type", 2}, {"osc1FmModulator", 0.517}, {"osc1FmIndex", 0.55}, {"osc1FmModEnv", 0.22},
              {"osc1FmMix", 0}, {"osc1FmVelocity", 2}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.7},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.3}, {"delayOn", 1}, {"delayMix", 0.18},
              {"delayFeedback", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.12}, {"volume", -2.7}}),
    preset("FM Evolving Pad").in("Pad", "Two detuned FM stacks slowly breathing under a drifting filter; hold chords and listen to them move.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 2}, {"osc1FmRatioMode", 1}, {"osc1FmModulator", 0.43},
              {"osc1FmIndex", 0.32}, {"osc1FmModEnv", 1}, {"osc1FmDetune", 0.45}, {"osc1FmVelocity", 0},
              {"osc1AmpAttack", 1.6}, {"osc1AmpDecay", 2}, {"osc1AmpRelease", 3}, {"osc1Filter1Type", 1},
              {"osc1Filter1Cutoff", 2200}, {"osc1Filter1LfoAShape", 6}, {"osc1Filter1LfoARate", 0.09},
              {"osc1Filter1LfoADepth", 0.35}, {"fxOn", 1}, {"fxRate", 0.3}, {"fxMix", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.35}, {"reverbSize", 0.8}, {"reverbDecay", 5}, {"volume", -5.3}}),
    preset("FM Metal Hit").in("Percussion", "A clangorous FM strike of inharmonic metal with operator feedback grit; use it as a percussive accent.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 7}, {"osc1FmRatioMode", 1}, {"osc1FmCarrier", 0.35},
              {"osc1FmModulator", 0.62}, {"osc1FmIndex", 0.6}, {"osc1FmFeedback", 0.2}, {"osc1FmModEnv", 0.5},
              {"osc1FmCarrierEnv", 1}, {"osc1FmVelocity", 3}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.9},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.7}, {"osc1Filter1Cutoff", 8000}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbSize", 0.4}, {"reverbDecay", 1.5}, {"volume", -0.6}}),
    preset("FM Organ").in("Pad", "Six sine carriers on the first harmonics, like drawbars, with a touch of feedback edge and a swirling ensemble; hold chords.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 9}, {"osc1FmFeedback", 0.18}, {"osc1FmMix", 0.55},
              {"osc1AmpAttack", 0.25}, {"osc1AmpDecay", 1}, {"osc1AmpRelease", 0.2}, {"fxOn", 1}, {"fxRate", 0.75},
              {"fxDepth", 0.35}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.22}, {"reverbDecay", 2.5},
              {"volume", -7.8}}),
    preset("FM Sync Lead").in("Lead", "A biting FM lead whose bright, sync-like sweep settles as the note holds; play legato lines with a little glide.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 3}, {"osc1FmRatioMode", 1}, {"osc1FmModulator", 0.55},
              {"osc1FmIndex", 0.68}, {"osc1FmModEnv", 0.55}, {"osc1FmFeedback", 0.35}, {"osc1FmMix", 0.25},
              {"osc1AmpAttack", 0.004}, {"osc1AmpRelease", 0.22}, {"glide", 0.06}, {"vibRate", 5.6}, {"vibDepth", 14},
              {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"volume", -5.6}}),
    preset("FM Feedback Noise").in("Other", "Operator feedback driven into a roaring noise, swept by a slow band-pass; use it for risers, wind and effects.")
        .set({{"osc1Type", 2}, {"osc1FmAlgorithm", 1}, {"osc1FmRatioMode", 1}, {"osc1FmModulator", 0.9},
              {"osc1FmIndex", 1}, {"osc1FmFeedback", 1}, {"osc1FmModEnv", 1}, {"osc1FmVelocity", 0},
              {"osc1AmpAttack", 0.3}, {"osc1AmpRelease", 1.2}, {"osc1Filter1Type", 2}, {"osc1Filter1Cutoff", 1800},
              {"osc1Filter1Res", 0.45}, {"osc1Filter1LfoARate", 0.12}, {"osc1Filter1LfoADepth", 0.45},
              {"reverbOn", 1}, {"reverbDecay", 3}, {"volume", 0.6}}),
    preset("PD Reso Bass").in("Bass", "A resonant phase-distortion bass whose envelope sweeps a vocal peak at each note; play funky, staccato lines.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 5}, {"osc1PdAmount", 0.6}, {"osc1PdResonance", 12},
              {"osc1PdEnv", 0.35}, {"osc1PdDecay", 0.3}, {"osc1PdSustain", 0.2}, {"osc1PdResEnv", 0.5},
              {"osc1PdVelocity", 2}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.6}, {"osc1AmpSustain", 0.7},
              {"osc1AmpRelease", 0.12}, {"osc1Filter1Cutoff", 3500}, {"volume", -4.2}}),
    preset("PD Brass").in("Pad", "Two phase-distortion saws that open with a brassy swell and stay warm; play slow chords in the middle of the keyboard.")
        .set({{"osc1Type", 3}, {"osc1PdAmount", 0.45}, {"osc1PdEnv", 0.45}, {"osc1PdAttack", 0.4},
              {"osc1PdDecay", 0.9}, {"osc1PdSustain", 0.45}, {"osc1AmpAttack", 0.3}, {"osc1AmpRelease", 0.8},
              {"osc2Type", 3}, {"osc2PdAmount", 0.45}, {"osc2PdEnv", 0.45}, {"osc2PdAttack", 0.5},
              {"osc2PdDecay", 0.9}, {"osc2PdSustain", 0.45}, {"osc2AmpAttack", 0.3}, {"osc2AmpRelease", 0.8},
              {"oscCount", 1}, {"spread", 12}, {"vibDepth", 5}, {"fxOn", 1}, {"fxMix", 0.35}, {"reverbOn", 1},
              {"reverbMix", 0.22}, {"reverbDecay", 2.5}, {"volume", -6.8}}),
    preset("PD Wave Pair Strings").in("Strings", "A string machine from a saw and a double sine that alternate cycle by cycle, thickened by the ensemble; hold chords.")
        .set({{"osc1Type", 3}, {"osc1PdShape2", 4}, {"osc1PdAmount", 0.55}, {"osc1PdEnv", 0.15},
              {"osc1PdAttack", 0.4}, {"osc1PdDecay", 2}, {"osc1PdSustain", 0.5}, {"osc1AmpAttack", 0.35},
              {"osc1AmpRelease", 0.9}, {"osc1Filter1Cutoff", 6000}, {"fxOn", 1}, {"fxRate", 0.45}, {"reverbOn", 1},
              {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"volume", -5.4}}),
    preset("PD Resonant Lead").in("Lead", "A singing resonant phase-distortion lead with a glide and vibrato; play solo lines, legato.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 6}, {"osc1PdAmount", 0.7}, {"osc1PdResonance", 5}, {"osc1PdEnv", 0.2},
              {"osc1PdDecay", 0.5}, {"osc1PdSustain", 0.5}, {"osc1PdResEnv", 0.4}, {"osc1AmpAttack", 0.005},
              {"osc1AmpRelease", 0.25}, {"glide", 0.08}, {"vibRate", 5.2}, {"vibDepth", 12}, {"delayOn", 1},
              {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"volume", -8.6}}),
    preset("PD Skewed Bell").in("Bell", "A skewed phase-distortion bell with a minor-third partial ringing above it; strike single notes or sparse chords.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 3}, {"osc1PdAmount", 0.8}, {"osc1PdSkew", 0.7}, {"osc1PdEnv", 0.2},
              {"osc1PdDecay", 1.5}, {"osc1PdSustain", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 3.5},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 2.5}, {"osc2Type", 3}, {"osc2PdShape", 3},
              {"osc2PdAmount", 0.5}, {"osc2PdSkew", -0.5}, {"osc2Pitch", 15}, {"osc2Level", 0.45},
              {"osc2AmpAttack", 0.001}, {"osc2AmpDecay", 1.8}, {"osc2AmpSustain", 0}, {"osc2AmpRelease", 1.5},
              {"oscCount", 1}, {"reverbOn", 1}, {"volume", -1.3}}),
    preset("PD Pulse Pluck").in("Pluck", "A hollow phase-distortion pulse that snaps bright and fades while held; play syncopated riffs with the echo.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 2}, {"osc1PdAmount", 0.15}, {"osc1PdEnv", 0.75}, {"osc1PdDecay", 0.2},
              {"osc1PdSustain", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.7}, {"osc1AmpSustain", 0},
              {"osc1AmpRelease", 0.3}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35}, {"volume", -3.8}}),
    preset("PD Organ").in("Pad", "A phase-distortion organ of two double-sine voices an octave apart, gently churned by the ensemble; hold chords.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 3}, {"osc1PdAmount", 0.4}, {"osc1PdEnv", 0}, {"osc1AmpAttack", 0.2},
              {"osc2Type", 3}, {"osc2PdShape", 3}, {"osc2PdAmount", 0.2}, {"osc2PdEnv", 0}, {"osc2Pitch", 12},
              {"osc2Level", 0.5}, {"osc2AmpAttack", 0.35}, {"oscCount", 1}, {"fxOn", 1}, {"fxRate", 0.8},
              {"fxDepth", 0.3}, {"fxMix", 0.45}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"volume", -4.3}}),
    preset("PD Reso Sweep Pad").in("Pad", "A resonant phase-distortion pad whose peak sweeps slowly up and back as the chord is held.")
        .set({{"osc1Type", 3}, {"osc1PdShape", 7}, {"osc1PdAmount", 0.5}, {"osc1PdResonance", 3}, {"osc1PdEnv", 0.35},
              {"osc1PdResEnv", 0.8}, {"osc1PdAttack", 3}, {"osc1PdDecay", 5}, {"osc1AmpAttack", 1.2},
              {"osc1AmpRelease", 3}, {"osc2Type", 3}, {"osc2PdShape", 7}, {"osc2PdAmount", 0.5},
              {"osc2PdResonance", 3}, {"osc2PdEnv", 0.35}, {"osc2PdResEnv", 0.8}, {"osc2PdAttack", 3.5},
              {"osc2PdDecay", 5}, {"osc2AmpAttack", 1.2}, {"osc2AmpRelease", 3}, {"oscCount", 1}, {"spread", 10},
              {"reverbOn", 1}, {"reverbMix", 0.38}, {"reverbSize", 0.8}, {"reverbDecay", 5}, {"volume", -8.8}}),
    preset("Shimmer Choir Pad").in("Choir", "A soft choir pad washed in a shimmer reverb that rises an octave above; hold slow chords.")
        .set({{"osc1Wave", 6}, {"osc1Pos", 0.35}, {"osc1AmpAttack", 0.9}, {"osc1AmpRelease", 3}, {"osc2Wave", 6},
              {"osc2Pos", 0.5}, {"osc2AmpAttack", 0.9}, {"osc2AmpRelease", 3}, {"osc1Filter1Cutoff", 5000},
              {"osc2Filter1Cutoff", 5000}, {"oscCount", 1}, {"spread", 14}, {"fxOn", 1}, {"fxMix", 0.5},
              {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 0.85},
              {"volume", -5.5}}),
    preset("Shimmer Fifths Drone").in("Atmosphere", "A dark drone of stacked fifths feeding a shimmer reverb that climbs by fifths; hold one low note and let it bloom.")
        .set({{"osc1Wave", 14}, {"osc1Pos", 0.3}, {"osc1Sub", 0.3}, {"osc1AmpAttack", 3}, {"osc1AmpRelease", 6},
              {"osc1Filter1Cutoff", 1800}, {"osc1Filter1LfoAShape", 6}, {"osc1Filter1LfoARate", 0.07},
              {"osc1Filter1LfoADepth", 0.25}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbShift", 1},
              {"reverbShimmer", 0.7}, {"reverbMix", 0.55}, {"reverbDecay", 12}, {"reverbSize", 0.95},
              {"volume", -13.9}}),
    preset("Spring Dub Stab").in("Stabs", "A minor-seventh chord stab on every key, short and filtered, splashing into a spring tank and echoes; tap offbeats.")
        .set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.35}, {"osc1AmpSustain", 0},
              {"osc1AmpRelease", 0.3}, {"osc1Filter1Cutoff", 700}, {"osc1Filter1Res", 0.3}, {"osc1Filter1Env", 0.35},
              {"osc1Filter1Attack", 0.001}, {"osc1Filter1Decay", 0.25}, {"osc1Filter1Sustain", 0}, {"chordOn", 1},
              {"chordType", 6}, {"reverbOn", 1}, {"reverbType", 2}, {"reverbMix", 0.4}, {"reverbDecay", 3},
              {"delayOn", 1}, {"delayNote", 10}, {"delayFeedback", 0.5}, {"volume", -7.1}}),
    preset("Spring Twang Pluck").in("Pluck", "A bright plucked steel string dripping through a spring reverb; pick surf and dub melodies.")
        .set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 3}, {"osc1Colour", 0.8}, {"osc1Bright", 0.8},
              {"osc1Damping", 0.32}, {"osc1Strike", 0.18}, {"osc1AmpAttack", 0.001}, {"reverbOn", 1},
              {"reverbType", 2}, {"reverbMix", 0.38}, {"reverbDecay", 2.5}, {"volume", -9.1}}),
    preset("Folded Sine Bass").in("Bass", "A sine bass folded into warm overtones over a sub an octave below; play deep, steady lines.")
        .set({{"osc1Fold", 0.35}, {"osc1Symmetry", 0.15}, {"osc1Sub", 0.5}, {"osc1AmpAttack", 0.002},
              {"osc1AmpSustain", 0.8}, {"osc1AmpRelease", 0.1}, {"osc1Filter1Cutoff", 2000}, {"volume", -8.8}}),
    preset("West Coast Pluck").in("Pluck", "A folded triangle through a low-pass gate that snaps open and closes while held; play bouncing sequences.")
        .set({{"osc1Wave", 2}, {"osc1Fold", 0.55}, {"osc1Symmetry", 0.2}, {"osc1AmpAttack", 0.001},
              {"osc1AmpDecay", 0.6}, {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.4}, {"osc1Filter1Type", 1},
              {"osc1Filter1Cutoff", 180}, {"osc1Filter1Res", 0.2}, {"osc1Filter1Env", 0.7},
              {"osc1Filter1Attack", 0.001}, {"osc1Filter1Decay", 0.35}, {"osc1Filter1Sustain", 0}, {"delayOn", 1},
              {"delayMix", 0.2}, {"delayFeedback", 0.3}, {"volume", -11}}),
    preset("Folded Drone").in("Atmosphere", "Two wave-folded sines an octave apart, drifting against each other under a slow phaser; hold a low note.")
        .set({{"osc1Fold", 0.7}, {"osc1Symmetry", 0.3}, {"osc1AmpAttack", 2.5}, {"osc1AmpRelease", 5},
              {"osc2Fold", 0.5}, {"osc2Symmetry", -0.2}, {"osc2Pitch", -12}, {"osc2AmpAttack", 2.5},
              {"osc2AmpRelease", 5}, {"osc1Filter1Cutoff", 2500}, {"osc1Filter1LfoAShape", 6},
              {"osc1Filter1LfoARate", 0.05}, {"osc1Filter1LfoADepth", 0.3}, {"oscCount", 1}, {"spread", 8},
              {"driftOn", 1}, {"driftDepth", 12}, {"phaserOn", 1}, {"phaserRate", 0.05}, {"reverbOn", 1},
              {"reverbMix", 0.4}, {"reverbDecay", 8}, {"reverbSize", 0.9}, {"volume", -6.5}}),
    preset("Tape-Box Harp").in("Pluck", "A plucked harp string heard from an old tape recorder, with wow, saturation and hiss; play rolling arpeggios.")
        .set({{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 3}, {"osc1Colour", 0.55}, {"osc1Bright", 0.55},
              {"osc1Damping", 0.22}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2}, {"wowOn", 1},
              {"wowDepth", 12}, {"wowRate", 0.6}, {"tapeOn", 1}, {"tapeDrive", 0.5}, {"tapeHiss", 0.25},
              {"reverbOn", 1}, {"reverbMix", 0.2}, {"volume", -5.9}}),
    preset("Sample and Hold Bubbles").in("Rhythm", "A resonant filter jumping to random steps eight times a second, so each held note bubbles; hold notes or chords.")
        .set({{"osc1Wave", 0}, {"osc1AmpAttack", 0.005}, {"osc1AmpRelease", 0.3}, {"osc1Filter1Cutoff", 700},
              {"osc1Filter1Res", 0.72}, {"osc1Filter1Key", 0.5}, {"osc1Filter1LfoAShape", 5},
              {"osc1Filter1LfoARate", 8}, {"osc1Filter1LfoADepth", 0.5}, {"delayOn", 1}, {"volume", -8.6}}),
    preset("One Sweep Pad").in("Pad", "A saw-stack pad whose filter opens once, slowly, over the first ten seconds of each chord; hold and let it rise.")
        .set({{"osc1Wave", 38}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 0.8}, {"osc1AmpRelease", 3},
              {"osc1Filter1Cutoff", 250}, {"osc1Filter1Res", 0.3}, {"osc1Filter1LfoAShape", 2},
              {"osc1Filter1LfoARate", 0.1}, {"osc1Filter1LfoADepth", 0.75}, {"osc1Filter1LfoAReset", 1},
              {"osc1Filter1LfoASingle", 1}, {"osc1Filter1LfoAPolarity", 1}, {"fxOn", 1}, {"fxMix", 0.5},
              {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5}, {"volume", 0.7}}),
    preset("Square Wah Chords").in("Stabs", "Minor-seventh chords of hollow squares through a quacking auto-wah filter; play funky, short chord hits.")
        .set({{"osc1Wave", 1}, {"osc1AmpAttack", 0.002}, {"osc1AmpDecay", 0.4}, {"osc1AmpSustain", 0.4},
              {"osc1AmpRelease", 0.2}, {"osc1Filter1Type", 1}, {"osc1Filter1Cutoff", 350}, {"osc1Filter1Res", 0.65},
              {"osc1Filter1Env", 0.45}, {"osc1Filter1Attack", 0.04}, {"osc1Filter1Decay", 0.3},
              {"osc1Filter1Sustain", 0.2}, {"chordOn", 1}, {"chordType", 6}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"volume", -9.9}}),
    preset("PD Wave Pair Bass").in("Bass", "A saw and a square alternating each cycle in a phase-distortion bass with a snappy envelope; play driving basslines.")
        .set({{"osc1Type", 3}, {"osc1PdShape2", 2}, {"osc1PdAmount", 0.5}, {"osc1PdEnv", 0.4}, {"osc1PdDecay", 0.2},
              {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.4}, {"osc1AmpSustain", 0.8}, {"osc1AmpRelease", 0.1},
              {"osc1Filter1Cutoff", 1800}, {"volume", -2.2}}),
    preset("VHS Memories").in("Lo-fi", "A soft string pad played back from a worn videotape, wobbling, hissing and dropping out; hold chords for nostalgia.")
        .set({{"osc1Wave", 20}, {"osc1Pos", 0.4}, {"osc1AmpAttack", 0.4}, {"osc1AmpRelease", 1.5},
              {"osc1Filter1Cutoff", 3500}, {"wowOn", 1}, {"wowDepth", 14}, {"wowRate", 0.4}, {"wowShape", 1},
              {"flutterOn", 1}, {"flutterDepth", 3}, {"tapeOn", 1}, {"tapeMachine", 1}, {"tapeHiss", 0.35},
              {"tapeDropouts", 0.25}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.25},
              {"volume", -6.3}}),
    preset("Home Video Choir").in("Lo-fi", "A choir from a family video, grainy and crushed, wavering with tape wow; hold chords.")
        .set({{"osc1Wave", 6}, {"osc1Pos", 0.6}, {"osc1AmpAttack", 0.5}, {"osc1AmpRelease", 1.5},
              {"osc1Filter1Cutoff", 4000}, {"wowOn", 1}, {"wowDepth", 10}, {"wowRate", 0.7}, {"tapeOn", 1},
              {"tapeMachine", 1}, {"tapeHiss", 0.3}, {"crushOn", 1}, {"crushBits", 10}, {"crushRate", 16000},
              {"crushMix", 0.4}, {"reverbOn", 1}, {"volume", -5.8}}),
    preset("Dusty Record Keys").in("Lo-fi", "An electric piano sampled off a dusty record, crackling and slightly crushed; play laid-back chords.")
        .set({{"osc1Type", 2}, {"osc1FmVelocity", 2}, {"osc1FmIndex", 0.45}, {"osc1FmMix", 0.3},
              {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0.2}, {"osc1AmpRelease", 0.4},
              {"osc1Filter1Cutoff", 3800}, {"vinylOn", 1}, {"vinylCrackle", 0.35}, {"vinylNoise", 0.25},
              {"vinylWear", 0.55}, {"wowOn", 1}, {"wowDepth", 5}, {"crushOn", 1}, {"crushRate", 22000},
              {"crushMix", 0.3}, {"volume", -1.4}}),
    preset("Attic Strings").in("Strings", "A dusty string machine found in the attic: pulse-width strings through a bucket-brigade ensemble, drifting and hissing; hold chords.")
        .set({{"osc1Wave", 4}, {"osc1Pos", 0.5}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 1.2}, {"osc2Wave", 4},
              {"osc2Pos", 0.3}, {"osc2AmpAttack", 0.6}, {"osc2AmpRelease", 1.2}, {"osc1Filter1Cutoff", 4500},
              {"osc2Filter1Cutoff", 4500}, {"oscCount", 1}, {"spread", 10}, {"fxOn", 1}, {"fxBbd", 1}, {"driftOn", 1},
              {"driftDepth", 8}, {"tapeOn", 1}, {"tapeDrive", 0.3}, {"tapeHiss", 0.12}, {"volume", -5.1}}),
    preset("Worn Record Piano").in("Lo-fi", "An upright piano heard from a worn record: crackle, surface hiss, a slow warble and a dulled top; play gentle chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1Filter1Cutoff", 3200},
              {"osc1Filter1Res", 0.1}, {"vinylOn", 1}, {"vinylCrackle", 0.3}, {"vinylNoise", 0.2}, {"vinylWear", 0.6},
              {"wowOn", 1}, {"wowDepth", 9}, {"wowRate", 0.55}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.8}, {"volume", 5.9}}).sample(0, "Factory/Upright Piano C5.wav"),
    preset("Glass Harmonics").in("Atmosphere", "The ringing of a wine glass held as a glassy tone that swells and hangs in a long hall; hold high chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 3},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"reverbSize", 0.85}, {"volume", -8.1}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Glass Cloud").in("Atmosphere", "A wine glass scattered into a shimmering cloud of grains; hold notes and chords for a floating texture.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.3}, {"osc1Grain", 0.25}, {"osc1Density", 22},
              {"osc1Spray", 0.5}, {"osc1AmpAttack", 1.2}, {"osc1AmpRelease", 4}, {"fxOn", 1}, {"fxMix", 0.5},
              {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6}, {"reverbSize", 0.9},
              {"volume", -5.2}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Bowed Psaltery").in("Atmosphere", "A bowed psaltery with its bright, reedy sustain, looped for long notes; play slow melodies.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.2},
              {"osc1AmpRelease", 1.5}, {"reverbOn", 1}, {"volume", -8.7}}).sample(0, "Factory/Bowed Psaltery C5.wav"),
    preset("Psaltery Grains").in("Atmosphere", "A bowed psaltery broken into drifting grains, glittering and spread in stereo; hold chords for a glassy haze.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.4}, {"osc1Grain", 0.15}, {"osc1Density", 26},
              {"osc1Spray", 0.6}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 3.5}, {"reverbOn", 1}, {"reverbMix", 0.4},
              {"reverbDecay", 5}, {"volume", -3.6}}).sample(0, "Factory/Bowed Psaltery C5.wav"),
    preset("Didgeridoo Drone").in("Atmosphere", "A didgeridoo drone with its buzzing lip tone and shifting overtones; hold one low note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.1}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.4},
              {"osc1AmpRelease", 1.5}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"volume", -3.1}}).sample(0, "Factory/Didgeridoo Db2.wav").by("Halvorn"),
    preset("Ocean Bed").in("Atmosphere", "The rolling wash of an ocean drum, looped into a bed of surf; hold a low note and let the waves come in.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.8}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 3},
              {"osc1Filter1Cutoff", 6000}, {"reverbOn", 1}, {"reverbDecay", 4}, {"volume", 6.9}}).sample(0, "Factory/Ocean Drum C3.wav").by("Halvorn"),
    preset("Wind Chime Haze").in("Atmosphere", "Wind chimes looped and blurred in a long hall, a faint haze of random tinkling; hold a note for a breezy bed.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4},
              {"fxOn", 1}, {"fxType", 1}, {"fxMix", 0.4}, {"reverbOn", 1}, {"reverbMix", 0.5}, {"reverbDecay", 7},
              {"reverbSize", 0.9}, {"volume", -16}}).sample(0, "Factory/Wind Chimes C3.wav"),
    preset("Gong Swell").in("Atmosphere", "A gong roll that swells slowly out of nothing into a bronze roar; hold low notes for the build.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.1}, {"osc1Length", 0.85}, {"osc1AmpAttack", 2.5}, {"osc1AmpRelease", 4},
              {"osc1Filter1Cutoff", 4000}, {"osc1Filter1Env", 0.3}, {"osc1Filter1Attack", 3}, {"osc1Filter1Decay", 5},
              {"osc1Filter1Sustain", 0.6}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5}, {"volume", 1.1}}).sample(0, "Factory/Gong C3.wav").by("Halvorn"),
    preset("Kalimba").in("Pluck", "A kalimba's metal tines on a wooden box, plucked and ringing; play gentle melodies and ostinatos.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.7}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 1.6}, {"volume", -2.1}}).sample(0, "Factory/Kalimba A4.wav"),
    preset("Hand Chime").in("Bell", "A tuned hand chime, struck once and ringing clear; play single notes or slow chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 2}, {"reverbOn", 1},
              {"reverbMix", 0.25}, {"reverbDecay", 3}, {"volume", -2.4}}).sample(0, "Factory/Hand Chime C5.wav").by("Halvorn"),
    preset("Hand Chime Grains").in("Atmosphere", "The ring of a hand chime frozen into soft, overlapping grains; hold chords for a bell-like shimmer.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.25}, {"osc1Grain", 0.3}, {"osc1Density", 24},
              {"osc1Spray", 0.5}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4}, {"reverbOn", 1}, {"reverbType", 1},
              {"reverbShift", 1}, {"reverbMix", 0.42}, {"reverbShimmer", 0.45}, {"reverbDecay", 6}, {"volume", -1.4}}).sample(0, "Factory/Hand Chime C5.wav"),
    preset("Acoustic Clap").in("Clap", "A real hand clap recorded close; C3 plays it as recorded, other keys retune it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.12}, {"reverbDecay", 1}, {"reverbSize", 0.3}, {"volume", 2.8}}).sample(0, "Factory/Clap C3.wav").by("Halvorn"),
    preset("Acoustic Shaker").in("Hat", "A wooden shaker stroke; C3 plays it as recorded, play it in sixteenths for a groove.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"volume", 2.8}}).sample(0, "Factory/Shaker C3.wav").by("Halvorn"),
    preset("Acoustic Tambourine").in("Hat", "A tambourine hit with jingling zils; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"volume", 2.4}}).sample(0, "Factory/Tambourine C3.wav").by("Halvorn"),
    preset("Cabasa").in("Hat", "A cabasa scrape of steel beads, short and crisp; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"volume", 2.7}}).sample(0, "Factory/Cabasa C3.wav").by("Halvorn"),
    preset("Acoustic Hi-Hat").in("Hat", "A real hi-hat; short notes choke it closed and long notes let it ring open; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.08}, {"volume", 2.8}}).sample(0, "Factory/Hi-Hat C3.wav").by("Halvorn"),
    preset("Acoustic Snare").in("Snare", "A real snare drum with a crisp wire rattle; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.1}, {"reverbDecay", 1}, {"reverbSize", 0.3}, {"volume", 2.2}}).sample(0, "Factory/Snare C3.wav").by("Halvorn"),
    preset("Darbuka").in("Percussion", "A darbuka goblet drum hit; C3 plays it as recorded, nearby keys tune it up or down.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"volume", -1.7}}).sample(0, "Factory/Darbuka C3.wav").by("Halvorn"),
    preset("Darbuka Echo").in("Rhythm", "A darbuka hit thrown into a dotted ping-pong echo; tap short notes and let the echoes make the rhythm.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"delayOn", 1},
              {"delayMix", 0.35}, {"delayFeedback", 0.5}, {"volume", -1.7}}).sample(0, "Factory/Darbuka C3.wav"),
    preset("Frame Drum").in("Percussion", "A deep frame drum with a soft skin boom; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.8}, {"reverbOn", 1},
              {"reverbMix", 0.12}, {"reverbDecay", 1.5}, {"volume", -0.7}}).sample(0, "Factory/Frame Drum C3.wav").by("Halvorn"),
    preset("Claves").in("Percussion", "Two hardwood claves clicked together; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"reverbOn", 1},
              {"reverbMix", 0.1}, {"reverbDecay", 0.8}, {"reverbSize", 0.3}, {"volume", 0.6}}).sample(0, "Factory/Claves C3.wav").by("Halvorn"),
    preset("Acoustic Conga").in("Percussion", "An open conga tone; C3 plays it as recorded, play nearby keys for the other drums.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"volume", 2.7}}).sample(0, "Factory/Conga C3.wav").by("Halvorn"),
    preset("Glass Choir").in("Choir", "A ringing wine glass layered with a soft choir, like voices in a glass room; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.7},
              {"osc1AmpRelease", 2.5}, {"osc2Wave", 6}, {"osc2Pos", 0.4}, {"osc2Level", 0.6}, {"osc2AmpAttack", 0.9},
              {"osc2AmpRelease", 2.5}, {"osc2Filter1Cutoff", 4000}, {"oscCount", 1}, {"reverbOn", 1},
              {"reverbMix", 0.4}, {"reverbDecay", 5}, {"volume", -4.8}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Psaltery Strings").in("Strings", "A bowed psaltery looped and widened with the ensemble into a small string section; play sustained lines.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.3},
              {"osc1AmpRelease", 1.2}, {"fxOn", 1}, {"fxMix", 0.55}, {"reverbOn", 1}, {"reverbMix", 0.25},
              {"reverbDecay", 3}, {"volume", -8}}).sample(0, "Factory/Bowed Psaltery C5.wav"),
    preset("Shimmer Chimes").in("Bell", "Wind chimes rising through a shimmer reverb an octave up; tap a key and let the sparkle bloom.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 3}, {"reverbOn", 1},
              {"reverbType", 1}, {"reverbMix", 0.5}, {"reverbShimmer", 0.6}, {"reverbDecay", 8}, {"volume", -4.9}}).sample(0, "Factory/Wind Chimes C3.wav"),
    preset("Tidal Pad").in("Pad", "A warm string pad riding on the slow wash of an ocean drum, breathing with a filter tide; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.8}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 3},
              {"osc1Level", 0.7}, {"osc2Wave", 20}, {"osc2Pos", 0.5}, {"osc2AmpAttack", 1.5}, {"osc2AmpRelease", 3},
              {"osc2Filter1Cutoff", 1500}, {"osc2Filter1LfoARate", 0.12}, {"osc2Filter1LfoADepth", 0.35},
              {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5},
              {"volume", -2.9}}).sample(0, "Factory/Ocean Drum C3.wav"),
    preset("Gong Drone").in("Atmosphere", "A gong's bronze hum held as an endless, darkened drone; hold one low note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.3}, {"osc1Length", 0.5}, {"osc1AmpAttack", 2}, {"osc1AmpRelease", 5},
              {"osc1Filter1Cutoff", 1200}, {"osc1Filter1Res", 0.15}, {"reverbOn", 1}, {"reverbMix", 0.4},
              {"reverbDecay", 8}, {"reverbSize", 0.9}, {"volume", 8}}).sample(0, "Factory/Gong C3.wav"),
    preset("Didgeridoo Bass").in("Bass", "The didgeridoo's buzzing drone played as a bass, tight and dry; play low riffs.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.1}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.02},
              {"osc1AmpRelease", 0.2}, {"osc1Filter1Cutoff", 1500}, {"volume", -0.3}}).sample(0, "Factory/Didgeridoo Db2.wav"),
    preset("Kalimba Keys").in("Pluck", "A kalimba with a soft chorus and a dotted echo, for keyboard melodies; play patterns in the middle octaves.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.8}, {"fxOn", 1},
              {"fxType", 1}, {"fxMix", 0.35}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.3},
              {"volume", 0.1}}).sample(0, "Factory/Kalimba A4.wav"),
    preset("Frozen Glass").in("Atmosphere", "A wine glass frozen in place: dense, still grains at one point of the ring; hold chords for an icy sheen.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.25}, {"osc1Grain", 0.3}, {"osc1Density", 35},
              {"osc1Spray", 0.05}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4}, {"reverbOn", 1}, {"reverbType", 1},
              {"reverbShift", 2}, {"reverbMix", 0.45}, {"reverbShimmer", 0.35}, {"reverbDecay", 9},
              {"reverbSize", 0.95}, {"reverbDamp", 0.2}, {"volume", -4}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Gong Stab").in("Stabs", "A short, choked gong crash on a minor chord for dramatic hits; tap single keys.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 0.7},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.5}, {"osc1Filter1Type", 7}, {"osc1Filter1Cutoff", 1800},
              {"osc1Filter1Res", 0.8}, {"chordOn", 1}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.5},
              {"volume", -3.6}}).sample(0, "Factory/Gong C3.wav"),
    preset("Ocean Tape").in("Lo-fi", "Ocean surf on a worn cassette, wobbling and hissing; hold a note for a nostalgic shore.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.8}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 2.5},
              {"osc1Filter1Cutoff", 3000}, {"wowOn", 1}, {"wowDepth", 15}, {"wowRate", 0.35}, {"flutterOn", 1},
              {"tapeOn", 1}, {"tapeDrive", 0.5}, {"volume", 8}}).sample(0, "Factory/Ocean Drum C3.wav"),
    preset("Chime Arpeggio").in("Rhythm", "Hand chimes rippling up two octaves through the held chord; hold chords and let them cascade.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5}, {"arpOn", 1},
              {"arpRate", 5}, {"arpOctaves", 1}, {"arpGate", 0.8}, {"reverbOn", 1}, {"reverbDecay", 3},
              {"volume", -4.6}}).sample(0, "Factory/Hand Chime C5.wav"),
    preset("Darbuka Arp").in("Rhythm", "Darbuka hits played by the arpeggiator in sixteenths in the order you press the keys; hold a few keys for a pattern.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"arpOn", 1},
              {"arpMode", 5}, {"arpGate", 0.6}, {"arpSwing", 0.25}, {"volume", 2.8}}).sample(0, "Factory/Darbuka C3.wav"),
    preset("Shaker Groove").in("Rhythm", "A shaker repeating in swung sixteenths while a key is held; hold one key, higher keys tune it up.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.2}, {"arpOn", 1},
              {"arpMode", 6}, {"arpGate", 0.4}, {"arpSwing", 0.45}, {"volume", 2.8}}).sample(0, "Factory/Shaker C3.wav"),
    preset("Section Strings").in("Strings", "A violin section looped for endless bowing; play chords and lines in the upper register.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.2},
              {"osc1AmpRelease", 0.8}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"volume", 1.4}}).sample(0, "Factory/Violin Section C5.wav"),
    preset("Tremolo Strings").in("Strings", "Violins playing tremolo, trembling and tense; hold chords for suspense.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.12}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.1},
              {"osc1AmpRelease", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"volume", -3.7}}).sample(0, "Factory/Violin Tremolo C5.wav").by("Halvorn"),
    preset("Viola Haze").in("Strings", "A viola section softened into a distant haze with a slow attack and a long hall; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.8},
              {"osc1AmpRelease", 2.5}, {"osc1Filter1Cutoff", 2500}, {"fxOn", 1}, {"fxMix", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbDecay", 6}, {"reverbSize", 0.9}, {"volume", -0.7}}).sample(0, "Factory/Viola Section C5.wav"),
    preset("Cello Section").in("Strings", "A cello section looped for long bowed notes; play low chords and lines.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.2},
              {"osc1AmpRelease", 0.8}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"volume", -0.4}}).sample(0, "Factory/Cello Section C4.wav").by("Halvorn"),
    preset("Flute Pad").in("Pad", "A breathy flute drawn out into a soft, slow pad; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.9}, {"osc1AmpRelease", 2},
              {"fxOn", 1}, {"fxMix", 0.45}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"volume", -1.8}}).sample(0, "Factory/Flute C5.wav"),
    preset("Clarinet Dream").in("Atmosphere", "A clarinet floating in chorus and a long hall, like a half-remembered tune; play slow melodies.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.5},
              {"osc1AmpRelease", 2.5}, {"fxOn", 1}, {"fxType", 1}, {"fxMix", 0.45}, {"delayOn", 1}, {"delayMix", 0.2},
              {"delayFeedback", 0.45}, {"delayNote", 10}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6},
              {"volume", -6.3}}).sample(0, "Factory/Clarinet D5.wav"),
    preset("Horn Swell").in("Pad", "A French horn swelling in slowly from a distance; hold chords for a warm brass bed.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 1.2},
              {"osc1AmpRelease", 1.8}, {"osc1Filter1Cutoff", 3000}, {"reverbOn", 1}, {"reverbMix", 0.35},
              {"reverbDecay", 4}, {"volume", -3.8}}).sample(0, "Factory/French Horn C4.wav"),
    preset("Chamber Organ").in("Pad", "A small chamber organ with soft flue pipes; play chords and hymns.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.05},
              {"osc1AmpRelease", 0.4}, {"reverbOn", 1}, {"reverbDecay", 2.5}, {"volume", -0.8}}).sample(0, "Factory/Chamber Organ Eb3.wav").by("Halvorn"),
    preset("Harp").in("Pluck", "A concert harp string plucked and left to ring; play arpeggios and glissandos.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"volume", -2.1}}).sample(0, "Factory/Harp D4.wav").by("Halvorn"),
    preset("Erhu Lament").in("Strings", "An erhu's singing two-string voice with vibrato; play slow, sad melodies one note at a time.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.15},
              {"osc1AmpRelease", 0.8}, {"vibRate", 5.5}, {"vibDepth", 12}, {"reverbOn", 1}, {"reverbDecay", 3},
              {"volume", -5.5}}).sample(0, "Factory/Erhu D5.wav").by("Halvorn"),
    preset("Squidpipes Drone").in("Atmosphere", "Squidpipes held into a reedy drone with a soft chanter tone; hold a note and play over it.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.3},
              {"osc1AmpRelease", 1.2}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 3}, {"volume", -2}}).sample(0, "Factory/Squidpipes A4.wav"),
    preset("Lyre").in("Pluck", "A gut-strung lyre, plucked and softly ringing; play simple melodies and chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2},
              {"osc1AmpDecay", 2.5}, {"osc1AmpSustain", 0}, {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2.5},
              {"volume", 1.2}}).sample(0, "Factory/Lyre Ab4.wav").by("Halvorn"),
    preset("Zither Shimmer").in("Pluck", "A plucked zither ringing into a shimmer reverb an octave up; play sparse notes.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5},
              {"osc1AmpDecay", 3}, {"osc1AmpSustain", 0}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.4},
              {"reverbShimmer", 0.45}, {"reverbDecay", 6}, {"volume", -1}}).sample(0, "Factory/Zither A4.wav"),
    preset("Body Snap").in("Percussion", "A finger snap recorded close; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"reverbOn", 1},
              {"reverbMix", 0.1}, {"reverbDecay", 0.8}, {"reverbSize", 0.3}, {"volume", 1.9}}).sample(0, "Factory/Body Snap C3.wav").by("Halvorn"),
    preset("Body Stomp").in("Kick", "A foot stomp on a wooden floor used as a kick drum; C3 plays it as recorded, lower keys deepen it.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"volume", -1.1}}).sample(0, "Factory/Body Stomp C3.wav").by("Halvorn"),
    preset("Chest Thump").in("Percussion", "A fist thumping a chest, a soft and deep body hit; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"volume", -1.6}}).sample(0, "Factory/Chest Thump C3.wav").by("Halvorn"),
    preset("Giant Hat Open").in("Hat", "A huge, washy open hi-hat; C3 plays it as recorded, hold a key to let it ring.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"volume", 2.8}}).sample(0, "Factory/Giant Hat Open C3.wav").by("Halvorn"),
    preset("Giant Hat Closed").in("Hat", "A huge closed hi-hat, short and chunky; C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.1}, {"volume", 1.4}}).sample(0, "Factory/Giant Hat Closed C3.wav").by("Halvorn"),
    preset("Bowed Vibes").in("Atmosphere", "A vibraphone bar bowed into a pure, singing tone; hold chords for an eerie glow.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 3},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 5}, {"volume", -10.6}}).sample(0, "Factory/Bowed Vibraphone D5.wav").by("Halvorn"),
    preset("Bowed Vibes Grains").in("Atmosphere", "Bowed vibraphone dissolved into sparkling grains that drift in stereo; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.4}, {"osc1Grain", 0.22}, {"osc1Density", 20},
              {"osc1Spray", 0.6}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4}, {"fxOn", 1}, {"fxType", 1},
              {"fxMix", 0.4}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45}, {"reverbShimmer", 0.4},
              {"reverbDecay", 6}, {"volume", -9.5}}).sample(0, "Factory/Bowed Vibraphone D5.wav"),
    preset("Vibraphone").in("Bell", "A vibraphone struck with soft mallets, ringing with its motor tremolo; play jazzy chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbDecay", 2.2}, {"volume", 2.5}}).sample(0, "Factory/Vibraphone C4.wav").by("Halvorn"),
    preset("Marimba").in("Pluck", "A rosewood marimba bar with a warm, woody knock; play fast melodies.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 1.5}, {"volume", -2}}).sample(0, "Factory/Marimba C5.wav").by("Halvorn"),
    preset("Glockenspiel").in("Bell", "A glockenspiel's steel bars, bright and ringing; play melodies high on the keyboard.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.5}, {"reverbOn", 1},
              {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"volume", 2.6}}).sample(0, "Factory/Glockenspiel C6.wav"),
    preset("Tubular Bell").in("Bell", "An orchestral tubular bell with its long, inharmonic ring; strike single notes.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 3}, {"reverbOn", 1},
              {"reverbMix", 0.25}, {"volume", 1.7}}).sample(0, "Factory/Tubular Bell C4.wav").by("Halvorn"),
    preset("Cathedral Organ").in("Pad", "A large pipe organ in a cathedral-sized reverb; play slow chords and let the space answer.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpRelease", 1}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 1}, {"reverbPredelay", 0.04}, {"volume", -4}}).sample(0, "Factory/Pipe Organ A4.wav").by("Halvorn"),
    preset("Bell Tree").in("Bell", "A bell tree glissando of small brass bells; tap a key for a sparkle, C3 plays it as recorded.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 2}, {"reverbOn", 1},
              {"reverbDecay", 3}, {"volume", 0.7}}).sample(0, "Factory/Bell Tree C3.wav").by("Halvorn"),
    preset("Siren Sweep").in("Atmosphere", "A siren whistle's rising and falling sweep, echoing across a wide space; tap keys for alarms and effects.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.005}, {"osc1AmpRelease", 1.5}, {"delayOn", 1},
              {"delayFeedback", 0.45}, {"delayNote", 8}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4},
              {"volume", -7.7}}).sample(0, "Factory/Siren Whistle C3.wav"),
    preset("Balafon").in("Pluck", "A West African balafon with its buzzing gourd resonators; play quick, bright melodies.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.12}, {"reverbDecay", 1.5}, {"volume", -2}}).sample(0, "Factory/Balafon C4.wav").by("Halvorn"),
    preset("Saturn Radio").in("Atmosphere", "Radio emissions from Saturn, eerie rising tones and static, looped into a drifting soundscape; hold a note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"volume", -0.6}}).sample(0, "Factory/Saturn Radio C3.wav").by("Halvorn"),
    preset("Saturn Whistlers").in("Atmosphere", "Falling whistler tones from Saturn's magnetosphere, spaced out by a long echo; hold a note for an alien sky.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4},
              {"delayOn", 1}, {"delayMix", 0.25}, {"delayFeedback", 0.55}, {"delayNote", 11}, {"reverbOn", 1},
              {"reverbMix", 0.4}, {"reverbDecay", 6}, {"volume", -7.9}}).sample(0, "Factory/Saturn Whistlers C3.wav"),
    preset("Jupiter Storm").in("Atmosphere", "Jupiter's radio storms, crackling bursts and roaring static, looped into a restless field; hold a low note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 3},
              {"osc1Filter1Cutoff", 5000}, {"osc1Filter1LfoAShape", 6}, {"osc1Filter1LfoARate", 0.15},
              {"osc1Filter1LfoADepth", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 5}, {"volume", 2.7}}).sample(0, "Factory/Jupiter Radio C3.wav"),
    preset("Earth Chorus").in("Atmosphere", "Earth's dawn chorus of radio chirps, like birds in the magnetosphere; hold a note for a chirping sky.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1}, {"osc1AmpRelease", 4},
              {"reverbOn", 1}, {"reverbMix", 0.4}, {"reverbDecay", 6}, {"volume", 1.9}}).sample(0, "Factory/Earth Chorus C3.wav"),
    preset("Enceladus").in("Atmosphere", "Radio hiss and tones from Saturn's icy moon, looped into a cold, distant field; hold a note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"osc1Filter1Cutoff", 6000}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 8},
              {"reverbSize", 0.9}, {"volume", -0.1}}).sample(0, "Factory/Enceladus C3.wav"),
    preset("Deep Space Choir").in("Choir", "A soft choir singing through chirping radio waves from space; hold chords for a cosmic hymn.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.4}, {"osc1Grain", 0.3}, {"osc1Density", 14},
              {"osc1Spray", 0.5}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4}, {"osc1Level", 0.6}, {"osc2Wave", 6},
              {"osc2Pos", 0.3}, {"osc2AmpAttack", 1.2}, {"osc2AmpRelease", 4}, {"osc2Filter1Cutoff", 3500},
              {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1}, {"reverbType", 1}, {"reverbMix", 0.45},
              {"reverbShimmer", 0.35}, {"reverbDecay", 8}, {"volume", -3.2}}).sample(0, "Factory/Earth Chorus C3.wav"),
    preset("Hybrid Strings").in("Strings", "Real violins layered with a bright synth string machine for a big, modern section; play chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.2},
              {"osc1AmpRelease", 1}, {"osc2Wave", 20}, {"osc2Pos", 0.6}, {"osc2Level", 0.55}, {"osc2AmpAttack", 0.3},
              {"osc2AmpRelease", 1}, {"osc2Filter1Cutoff", 5000}, {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.45},
              {"reverbOn", 1}, {"reverbDecay", 3}, {"volume", 1.1}}).sample(0, "Factory/Violin Section C5.wav"),
    preset("Cello Drone").in("Atmosphere", "A solo cello held as a dark, endless drone in a large hall; hold one low note.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"osc1Filter1Cutoff", 2000}, {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 7},
              {"reverbSize", 0.9}, {"volume", -5.8}}).sample(0, "Factory/Cello C4.wav"),
    preset("Flute Choir").in("Choir", "A breathy flute sung through a vowel filter into a soft choir of flutes; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.2}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 2},
              {"osc1Filter1Type", 9}, {"osc1Filter1Cutoff", 600}, {"osc1Filter1Key", 0.7}, {"osc1Filter1Res", 0.5},
              {"osc1Filter1LfoARate", 0.15}, {"osc1Filter1LfoADepth", 0.15}, {"fxOn", 1}, {"fxMix", 0.6},
              {"reverbOn", 1}, {"reverbMix", 0.35}, {"reverbDecay", 4}, {"volume", 2.9}}).sample(0, "Factory/Flute C5.wav"),
    preset("Pipe Organ Pad").in("Pad", "A pipe organ softened into a pad with a slow swell and a low-pass; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.9},
              {"osc1AmpRelease", 2.5}, {"osc1Filter1Cutoff", 2200}, {"fxOn", 1}, {"fxMix", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.35}, {"reverbDecay", 4}, {"volume", 0}}).sample(0, "Factory/Pipe Organ A4.wav"),
    preset("Harp Arpeggio").in("Rhythm", "Harp strings rippling up and down two octaves through the held chord; hold chords for a glissando.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1.2}, {"arpOn", 1},
              {"arpMode", 2}, {"arpOctaves", 1}, {"arpGate", 0.9}, {"reverbOn", 1}, {"reverbMix", 0.25},
              {"reverbDecay", 3}, {"volume", -3.7}}).sample(0, "Factory/Harp D4.wav"),
    preset("Marimba Arp").in("Rhythm", "A marimba played by the arpeggiator in bouncing sixteenths; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"arpOn", 1},
              {"arpOctaves", 1}, {"arpGate", 0.7}, {"arpSwing", 0.2}, {"reverbOn", 1}, {"reverbMix", 0.15},
              {"reverbDecay", 1.5}, {"volume", 0.9}}).sample(0, "Factory/Marimba C5.wav"),
    preset("Balafon Echo").in("Rhythm", "A balafon tapping into a dotted ping-pong echo; play short notes and let the echoes answer.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"delayOn", 1},
              {"delayMix", 0.35}, {"delayFeedback", 0.45}, {"volume", -2}}).sample(0, "Factory/Balafon C4.wav"),
    preset("Space Pad").in("Pad", "A slow synth pad drifting over a bed of radio sounds from Saturn's moon; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.05}, {"osc1Length", 0.9}, {"osc1AmpAttack", 1.5}, {"osc1AmpRelease", 4},
              {"osc1Level", 0.6}, {"osc2Wave", 21}, {"osc2Pos", 0.4}, {"osc2AmpAttack", 1.5}, {"osc2AmpRelease", 4},
              {"osc2Filter1Cutoff", 2500}, {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbDecay", 7}, {"reverbSize", 0.9}, {"volume", -0.9}}).sample(0, "Factory/Enceladus C3.wav"),
    preset("Vibes Lo-fi").in("Lo-fi", "A vibraphone sampled off an old tape: wobbling, crushed and hissing; play mellow chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 1},
              {"osc1Filter1Cutoff", 3500}, {"wowOn", 1}, {"wowDepth", 10}, {"tapeOn", 1}, {"tapeHiss", 0.3},
              {"crushOn", 1}, {"crushBits", 10}, {"crushRate", 18000}, {"crushMix", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 2}, {"volume", 0.9}}).sample(0, "Factory/Vibraphone C4.wav"),
    preset("Glass Harp").in("Pluck", "A wine glass struck and damped like a harp string, a clear ping that fades while held; play melodies.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1Pos", 0.45}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 1.4},
              {"osc1AmpSustain", 0}, {"osc1AmpRelease", 0.8}, {"reverbOn", 1}, {"volume", -0.1}}).sample(0, "Factory/Wine Glass Eb5.wav"),
    preset("Body Groove").in("Rhythm", "Chest thumps played by the arpeggiator in a random sixteenth groove; hold a few low keys.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"arpOn", 1},
              {"arpMode", 4}, {"arpSwing", 0.3}, {"reverbOn", 1}, {"reverbMix", 0.1}, {"reverbDecay", 1},
              {"volume", 2.5}}).sample(0, "Factory/Chest Thump C3.wav"),
    preset("Grand Piano").in("Keys", "A concert grand piano; play it like a piano.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 2}, {"volume", 0.4}}).sample(0, "Factory/Grand Piano C4.wav").by("Halvorn"),
    preset("Piano Strings").in("Pad", "A grand piano with a soft string pad swelling in behind each chord; play slow ballads.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.8}, {"osc2Wave", 20},
              {"osc2Pos", 0.5}, {"osc2Level", 0.5}, {"osc2AmpAttack", 1.2}, {"osc2AmpRelease", 1.5},
              {"osc2Filter1Cutoff", 3000}, {"oscCount", 1}, {"fxOn", 1}, {"fxMix", 0.4}, {"reverbOn", 1},
              {"reverbDecay", 3}, {"volume", 3}}).sample(0, "Factory/Grand Piano C4.wav"),
    preset("Piano Haze").in("Atmosphere", "A grand piano smeared into a hazy cloud of grains in a long reverb; hold chords for a dreamy wash.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.15}, {"osc1Grain", 0.3}, {"osc1Density", 16},
              {"osc1Spray", 0.3}, {"osc1AmpAttack", 0.6}, {"osc1AmpRelease", 4}, {"osc1Filter1Cutoff", 3500},
              {"reverbOn", 1}, {"reverbMix", 0.5}, {"reverbDecay", 7}, {"reverbSize", 0.9}, {"volume", 5.3}}).sample(0, "Factory/Grand Piano C4.wav"),
    preset("Upright Lo-fi").in("Lo-fi", "An upright piano on a warped, dropping-out cassette sampled at a low rate, gritty and hissing; play lazy chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1Filter1Cutoff", 4000}, {"wowOn", 1},
              {"wowDepth", 12}, {"wowRate", 0.45}, {"flutterOn", 1}, {"flutterDepth", 4}, {"tapeOn", 1},
              {"tapeDrive", 0.6}, {"tapeHiss", 0.3}, {"tapeDropouts", 0.15}, {"crushOn", 1}, {"crushBits", 9},
              {"crushRate", 12000}, {"crushMix", 0.5}, {"volume", 1.2}}).sample(0, "Factory/Upright Piano C5.wav"),
    preset("Solo Cello").in("Strings", "A solo cello looped for long bowed notes; play expressive lines in the low register.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.12},
              {"osc1AmpRelease", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.22}, {"reverbDecay", 2.5}, {"volume", -2.6}}).sample(0, "Factory/Cello C4.wav").by("Halvorn"),
    preset("Cello Pizzicato").in("Pluck", "A plucked cello string, round and woody; play walking lines.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 1.8}, {"volume", 1.4}}).sample(0, "Factory/Cello Pizz C4.wav").by("Halvorn"),
    preset("Cello Harmonics").in("Atmosphere", "Flageolet harmonics of a cello, glassy and airy, held in a long hall; hold single notes.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.5}, {"osc1AmpRelease", 3},
              {"reverbOn", 1}, {"reverbMix", 0.45}, {"reverbDecay", 6}, {"volume", -7.2}}).sample(0, "Factory/Cello Harmonics D3.wav"),
    preset("Tremolo Cellos").in("Strings", "Cellos playing a nervous tremolo; hold low notes for tension.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.12}, {"osc1Length", 0.8}, {"osc1AmpAttack", 0.1},
              {"osc1AmpRelease", 0.7}, {"reverbOn", 1}, {"reverbMix", 0.25}, {"reverbDecay", 2.8}, {"volume", -5}}).sample(0, "Factory/Cello Tremolo C4.wav").by("Halvorn"),
    preset("Contrabass").in("Bass", "A bowed contrabass, deep and rosiny; play slow bass lines.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.7}, {"osc1AmpAttack", 0.1},
              {"osc1AmpRelease", 0.5}, {"reverbOn", 1}, {"reverbMix", 0.15}, {"reverbDecay", 2}, {"volume", -1.6}}).sample(0, "Factory/Contrabass E3.wav").by("Halvorn"),
    preset("Pizz Bass").in("Bass", "A plucked upright bass with a round thump; play walking bass lines.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.3}, {"volume", 0.4}}).sample(0, "Factory/Contrabass Pizz E3.wav").by("Halvorn"),
    preset("Low Strings").in("Strings", "A darkened cello section for the lowest register, with a slow bow and a deep hall; play low chords.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.15}, {"osc1Length", 0.75}, {"osc1AmpAttack", 0.4},
              {"osc1AmpRelease", 1.5}, {"osc1Filter1Cutoff", 1400}, {"osc1Filter1Res", 0.1}, {"reverbOn", 1},
              {"reverbDecay", 4}, {"volume", -0.4}}).sample(0, "Factory/Cello Section C4.wav"),
    preset("Clean Guitar").in("Pluck", "A clean electric guitar, picked; play chords and melodies.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.4}, {"reverbOn", 1},
              {"reverbMix", 0.15}, {"reverbDecay", 1.8}, {"volume", 2.3}}).sample(0, "Factory/E-Guitar Pluck A2.wav"),
    preset("Twang Echo").in("Rhythm", "A twangy electric guitar into a spring reverb and a quarter-note echo; play riffs and let them repeat.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.5}, {"delayOn", 1},
              {"delayFeedback", 0.45}, {"delayNote", 8}, {"reverbOn", 1}, {"reverbType", 2}, {"reverbDecay", 2.5},
              {"volume", -1.2}}).sample(0, "Factory/E-Guitar Twang A2.wav"),
    preset("Muted Guitar Arp").in("Rhythm", "Palm-muted guitar notes ticking up through the held chord in sixteenths; hold chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpRelease", 0.2}, {"arpOn", 1},
              {"delayOn", 1}, {"delayMix", 0.15}, {"delayFeedback", 0.3}, {"volume", 0.4}}).sample(0, "Factory/E-Guitar Mute A2.wav"),
    preset("Shiny Guitar").in("Pluck", "A bright, chorused electric guitar; play arpeggiated chords.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 0}, {"osc1AmpAttack", 0.001}, {"osc1AmpDecay", 2.5},
              {"osc1AmpSustain", 0}, {"fxOn", 1}, {"fxType", 1}, {"fxMix", 0.45}, {"reverbOn", 1}, {"reverbMix", 0.2},
              {"reverbDecay", 2.2}, {"volume", 0.4}}).sample(0, "Factory/E-Guitar Shiny A3.wav"),
    preset("Guitar Grains").in("Atmosphere", "A picked guitar string scattered into sustained, drifting grains; hold chords for an ambient wash.")
        .set({{"osc1Wave", 40}, {"osc1Mode", 2}, {"osc1Pos", 0.25}, {"osc1Grain", 0.18}, {"osc1Density", 22},
              {"osc1Spray", 0.4}, {"osc1AmpAttack", 0.8}, {"osc1AmpRelease", 3.5}, {"reverbOn", 1},
              {"reverbMix", 0.45}, {"reverbDecay", 6}, {"volume", 6.5}}).sample(0, "Factory/E-Guitar Pluck A2.wav"),
    preset("Feedback Lead").in("Lead", "An electric guitar singing into feedback, held as a lead; play slow, bending solo lines.")
        .set({{"osc1Wave", 40}, {"osc1Pos", 0.3}, {"osc1Length", 0.6}, {"osc1AmpAttack", 0.05}, {"glide", 0.05},
              {"vibRate", 5.5}, {"vibDepth", 10}, {"delayOn", 1}, {"delayMix", 0.2}, {"delayFeedback", 0.35},
              {"reverbOn", 1}, {"reverbMix", 0.2}, {"reverbDecay", 2.5}, {"volume", 0.6}}).sample(0, "Factory/E-Guitar Feedback B4.wav"),
}};

namespace {

// A short initialiser list would leave zeroed records with null names behind.
constexpr bool everyRecordIsNamed() {
    // Walks every slot of the finished array, including any that the initialiser list left
    // value-initialised.
    for (const FactoryPreset& p : factoryPresets)
        if (!p.name || !*p.name) return false;
    // Reached only when each slot has a non-null, non-empty name.
    return true;
}
// A missing record leaves a null name, so this assertion fails the build instead of shipping an
// empty slot.
static_assert(everyRecordIsNamed());

}  // namespace

// Returns the author to show for the preset at `index`.
const char* factoryPresetAuthor(int index) {
    // Any index outside 0 to kFactoryPresetCount - 1, negatives included, gets nullptr, so callers
    // must handle that before printing.
    if (index < 0 || index >= kFactoryPresetCount) return nullptr;
    // A record's own author, set with `by`, takes precedence over the fallback.
    if (const char* author = factoryPresets[index].author) return author;
    // Records without an author get one of two fixed names. Index 0, the "Init" record, gets one,
    // and every other index gets the other.
    return index == 0 ? "Halvorn" : "Ardane";
}

}  // namespace corvalune
