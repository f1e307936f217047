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
    const char* id;
    float value;
};

constexpr std::array<int16_t, kParamCount> idsInOrder() {
    std::array<int16_t, kParamCount> order{};
    for (int i = 0; i < kParamCount; ++i) order[i] = static_cast<int16_t>(i);
    std::sort(order.begin(), order.end(), [](int16_t a, int16_t b) {
        return std::string_view(paramTable[a].id) < std::string_view(paramTable[b].id);
    });
    return order;
}

constexpr std::array<int16_t, kParamCount> kIdOrder = idsInOrder();

constexpr int32_t paramById(std::string_view id) {
    int lo = 0, hi = kParamCount;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (std::string_view(paramTable[kIdOrder[mid]].id) < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == kParamCount || std::string_view(paramTable[kIdOrder[lo]].id) != id) throw "unknown parameter id";
    return kIdOrder[lo];
}

constexpr bool everyIdIsFound() {
    for (int i = 0; i < kParamCount; ++i)
        if (paramById(paramTable[i].id) != i) return false;
    return true;
}
static_assert(everyIdIsFound());

// Records are written as a name followed by what sets them apart, so a line
// of the table reads like the preset it describes.
struct Record {
    FactoryPreset preset;

    constexpr Record in(const char* category, const char* description) const {
        Record r = *this;
        r.preset.category = category;
        r.preset.description = description;
        return r;
    }
    constexpr Record set(std::initializer_list<Entry> values) const {
        if (values.size() > kFactoryPresetMaxValues) throw "too many values in a factory preset";
        Record r = *this;
        r.preset.count = 0;
        for (const Entry& v : values) r.preset.values[r.preset.count++] = {paramById(v.id), v.value};
        return r;
    }
    constexpr Record pattern(int index) const {
        Record r = *this;
        r.preset.slicerPattern = index;
        return r;
    }
    constexpr Record sample(int source, const char* path) const {
        Record r = *this;
        r.preset.sampleSource = source;
        r.preset.samplePath = path;
        return r;
    }
    constexpr Record by(const char* author) const {
        Record r = *this;
        r.preset.author = author;
        return r;
    }
    constexpr operator FactoryPreset() const { return preset; }
};

// A record starts from the default patch; `in` files it and describes it.
constexpr Record preset(const char* name) {
    return {{name, "Other", "", 0, {}, -1, nullptr, 0, nullptr}};
}

}  // namespace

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
    preset("Rain on Metal").in("Percussion", ""),
    preset("Singing Bowl").in("Bell", ""),
    preset("Bowed Cello").in("Strings", ""),
    preset("Bowed Bar").in("Atmosphere", ""),
    preset("Singing Glass").in("Atmosphere", ""),
    preset("Bowed Metal").in("Atmosphere", ""),
    preset("Bowed Ensemble").in("Strings", ""),
    preset("Sympathetic Strings").in("Strings", ""),
    preset("FM Electric Piano").in("Keys", ""),
    preset("FM Glass Bell").in("Bell", ""),
    preset("FM Bass").in("Bass", ""),
    preset("FM Brass").in("Stabs", ""),
    preset("FM Pluck").in("Pluck", ""),
    preset("FM Evolving Pad").in("Pad", ""),
    preset("FM Metal Hit").in("Percussion", ""),
    preset("FM Organ").in("Pad", ""),
    preset("FM Sync Lead").in("Lead", ""),
    preset("FM Feedback Noise").in("Other", ""),
    preset("PD Reso Bass").in("Bass", ""),
    preset("PD Brass").in("Pad", ""),
    preset("PD Wave Pair Strings").in("Strings", ""),
    preset("PD Resonant Lead").in("Lead", ""),
    preset("PD Skewed Bell").in("Bell", ""),
    preset("PD Pulse Pluck").in("Pluck", ""),
    preset("PD Organ").in("Pad", ""),
    preset("PD Reso Sweep Pad").in("Pad", ""),
    preset("Shimmer Choir Pad").in("Choir", ""),
    preset("Shimmer Fifths Drone").in("Atmosphere", ""),
    preset("Spring Dub Stab").in("Stabs", ""),
    preset("Spring Twang Pluck").in("Pluck", ""),
    preset("Folded Sine Bass").in("Bass", ""),
    preset("West Coast Pluck").in("Pluck", ""),
    preset("Folded Drone").in("Atmosphere", ""),
    preset("Tape-Box Harp").in("Pluck", ""),
    preset("Sample and Hold Bubbles").in("Rhythm", ""),
    preset("One Sweep Pad").in("Pad", ""),
    preset("Square Wah Chords").in("Stabs", ""),
    preset("PD Wave Pair Bass").in("Bass", ""),
    preset("VHS Memories").in("Lo-fi", ""),
    preset("Home Video Choir").in("Lo-fi", ""),
    preset("Dusty Record Keys").in("Lo-fi", ""),
    preset("Attic Strings").in("Strings", ""),
    preset("Worn Record Piano").in("Lo-fi", ""),
    preset("Glass Harmonics").in("Atmosphere", ""),
    preset("Glass Cloud").in("Atmosphere", ""),
    preset("Bowed Psaltery").in("Atmosphere", ""),
    preset("Psaltery Grains").in("Atmosphere", ""),
    preset("Didgeridoo Drone").in("Atmosphere", "").by("Halvorn"),
    preset("Ocean Bed").in("Atmosphere", "").by("Halvorn"),
    preset("Wind Chime Haze").in("Atmosphere", ""),
    preset("Gong Swell").in("Atmosphere", "").by("Halvorn"),
    preset("Kalimba").in("Pluck", ""),
    preset("Hand Chime").in("Bell", "").by("Halvorn"),
    preset("Hand Chime Grains").in("Atmosphere", ""),
    preset("Acoustic Clap").in("Clap", "").by("Halvorn"),
    preset("Acoustic Shaker").in("Hat", "").by("Halvorn"),
    preset("Acoustic Tambourine").in("Hat", "").by("Halvorn"),
    preset("Cabasa").in("Hat", "").by("Halvorn"),
    preset("Acoustic Hi-Hat").in("Hat", "").by("Halvorn"),
    preset("Acoustic Snare").in("Snare", "").by("Halvorn"),
    preset("Darbuka").in("Percussion", "").by("Halvorn"),
    preset("Darbuka Echo").in("Rhythm", ""),
    preset("Frame Drum").in("Percussion", "").by("Halvorn"),
    preset("Claves").in("Percussion", "").by("Halvorn"),
    preset("Acoustic Conga").in("Percussion", "").by("Halvorn"),
    preset("Glass Choir").in("Choir", ""),
    preset("Psaltery Strings").in("Strings", ""),
    preset("Shimmer Chimes").in("Bell", ""),
    preset("Tidal Pad").in("Pad", ""),
    preset("Gong Drone").in("Atmosphere", ""),
    preset("Didgeridoo Bass").in("Bass", ""),
    preset("Kalimba Keys").in("Pluck", ""),
    preset("Frozen Glass").in("Atmosphere", ""),
    preset("Gong Stab").in("Stabs", ""),
    preset("Ocean Tape").in("Lo-fi", ""),
    preset("Chime Arpeggio").in("Rhythm", ""),
    preset("Darbuka Arp").in("Rhythm", ""),
    preset("Shaker Groove").in("Rhythm", ""),
    preset("Section Strings").in("Strings", ""),
    preset("Tremolo Strings").in("Strings", "").by("Halvorn"),
    preset("Viola Haze").in("Strings", ""),
    preset("Cello Section").in("Strings", "").by("Halvorn"),
    preset("Flute Pad").in("Pad", ""),
    preset("Clarinet Dream").in("Atmosphere", ""),
    preset("Horn Swell").in("Pad", ""),
    preset("Chamber Organ").in("Pad", "").by("Halvorn"),
    preset("Harp").in("Pluck", "").by("Halvorn"),
    preset("Erhu Lament").in("Strings", "").by("Halvorn"),
    preset("Squidpipes Drone").in("Atmosphere", ""),
    preset("Lyre").in("Pluck", "").by("Halvorn"),
    preset("Zither Shimmer").in("Pluck", ""),
    preset("Body Snap").in("Percussion", "").by("Halvorn"),
    preset("Body Stomp").in("Kick", "").by("Halvorn"),
    preset("Chest Thump").in("Percussion", "").by("Halvorn"),
    preset("Giant Hat Open").in("Hat", "").by("Halvorn"),
    preset("Giant Hat Closed").in("Hat", "").by("Halvorn"),
    preset("Bowed Vibes").in("Atmosphere", "").by("Halvorn"),
    preset("Bowed Vibes Grains").in("Atmosphere", ""),
    preset("Vibraphone").in("Bell", "").by("Halvorn"),
    preset("Marimba").in("Pluck", "").by("Halvorn"),
    preset("Glockenspiel").in("Bell", ""),
    preset("Tubular Bell").in("Bell", "").by("Halvorn"),
    preset("Cathedral Organ").in("Pad", "").by("Halvorn"),
    preset("Bell Tree").in("Bell", "").by("Halvorn"),
    preset("Siren Sweep").in("Atmosphere", ""),
    preset("Balafon").in("Pluck", "").by("Halvorn"),
    preset("Saturn Radio").in("Atmosphere", "").by("Halvorn"),
    preset("Saturn Whistlers").in("Atmosphere", ""),
    preset("Jupiter Storm").in("Atmosphere", ""),
    preset("Earth Chorus").in("Atmosphere", ""),
    preset("Enceladus").in("Atmosphere", ""),
    preset("Deep Space Choir").in("Choir", ""),
    preset("Hybrid Strings").in("Strings", ""),
    preset("Cello Drone").in("Atmosphere", ""),
    preset("Flute Choir").in("Choir", ""),
    preset("Pipe Organ Pad").in("Pad", ""),
    preset("Harp Arpeggio").in("Rhythm", ""),
    preset("Marimba Arp").in("Rhythm", ""),
    preset("Balafon Echo").in("Rhythm", ""),
    preset("Space Pad").in("Pad", ""),
    preset("Vibes Lo-fi").in("Lo-fi", ""),
    preset("Glass Harp").in("Pluck", ""),
    preset("Body Groove").in("Rhythm", ""),
    preset("Grand Piano").in("Keys", "").by("Halvorn"),
    preset("Piano Strings").in("Pad", ""),
    preset("Piano Haze").in("Atmosphere", ""),
    preset("Upright Lo-fi").in("Lo-fi", ""),
    preset("Solo Cello").in("Strings", "").by("Halvorn"),
    preset("Cello Pizzicato").in("Pluck", "").by("Halvorn"),
    preset("Cello Harmonics").in("Atmosphere", ""),
    preset("Tremolo Cellos").in("Strings", "").by("Halvorn"),
    preset("Contrabass").in("Bass", "").by("Halvorn"),
    preset("Pizz Bass").in("Bass", "").by("Halvorn"),
    preset("Low Strings").in("Strings", ""),
    preset("Clean Guitar").in("Pluck", ""),
    preset("Twang Echo").in("Rhythm", ""),
    preset("Muted Guitar Arp").in("Rhythm", ""),
    preset("Shiny Guitar").in("Pluck", ""),
    preset("Guitar Grains").in("Atmosphere", ""),
    preset("Feedback Lead").in("Lead", ""),
}};

namespace {

// A short initialiser list would leave zeroed records with null names behind.
constexpr bool everyRecordIsNamed() {
    for (const FactoryPreset& p : factoryPresets)
        if (!p.name || !*p.name) return false;
    return true;
}
static_assert(everyRecordIsNamed());

}  // namespace

const char* factoryPresetAuthor(int index) {
    if (index < 0 || index >= kFactoryPresetCount) return nullptr;
    if (const char* author = factoryPresets[index].author) return author;
    return index == 0 ? "Halvorn" : "Ardane";
}

}  // namespace corvalune
