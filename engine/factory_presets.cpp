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

// A record whose sound is not set up yet plays the default patch and is filed
// under "Other" until it gets a category of its own.
constexpr Record preset(const char* name) {
    return {{name, "Other", "", 0, {}, -1, nullptr, 0, nullptr}};
}

}  // namespace

constexpr std::array<FactoryPreset, kFactoryPresetCount> factoryPresets = {{
    preset("Init").in("Other", "One sine wave, everything dry: the starting point."),
    preset("Classic Strings"),
    preset("Trance Pad"),
    preset("Airy Heights"),
    preset("Choir Vox"),
    preset("Gated Trance").pattern(slicerPattern("Trance 1")),
    preset("Offbeat Chords").pattern(slicerPattern("Offbeat")),
    preset("Phase Sweep"),
    preset("Hollow Choir"),
    preset("Soft Glass"),
    preset("Vowel Pad"),
    preset("Sync Gate").pattern(slicerPattern("Trance 2")),
    preset("Bass Drone"),
    preset("Supersaw Dream"),
    preset("Corval"),
    preset("Glass Cathedral"),
    preset("Angel Choir"),
    preset("Monks"),
    preset("Vowel Motion"),
    preset("PWM Strings"),
    preset("Organ Pad"),
    preset("Comb Drift"),
    preset("Blooming Saws"),
    preset("Dark Tide"),
    preset("Resonant Glass"),
    preset("Bell Tower"),
    preset("Fifth Light"),
    preset("Worn Tape Strings"),
    preset("Sampler Choir"),
    preset("Warped Dream"),
    preset("Breath Flute"),
    preset("Plucked Sky"),
    preset("Minor Hymn"),
    preset("Deep Space"),
    preset("Sunrise Gate").pattern(slicerPattern("Gallop")),
    preset("Tresillo Echo").pattern(slicerPattern("Tresillo")),
    preset("Stutter Hall").pattern(slicerPattern("Stutter")),
    preset("Low Section"),
    preset("Mist Section"),
    preset("Glide Song"),
    preset("Wooden Bars"),
    preset("Stone Garden"),
    preset("Shoreline").sample(2, "Factory/Ocean Drum C3.wav"),
    preset("Wind in the Wires"),
    preset("Super 8 Summer"),
    preset("Educational Film"),
    preset("Faded Polaroid"),
    preset("Nature Documentary"),
    preset("Hilltop Transmitter"),
    preset("Half-Speed Choir"),
    preset("Warped Lullaby"),
    preset("Seventies Science"),
    preset("Weather Station"),
    preset("Ferric Oxide"),
    preset("Old Growth"),
    preset("Radio Mast"),
    preset("Campfire Tape"),
    preset("Rewound Twice"),
    preset("Detuned Childhood"),
    preset("Analog Dusk"),
    preset("Tape Museum"),
    preset("Sunlit Schoolroom"),
    preset("Slow Geography"),
    preset("Dust on the Heads"),
    preset("Number Station"),
    preset("Orange Afternoon"),
    preset("Folded Dusk"),
    preset("Phase Resonance"),
    preset("Ladder Organ"),
    preset("Soft Pedal"),
    preset("Felt Hammers"),
    preset("Phase Pluck"),
    preset("Tines"),
    preset("Rave Stab"),
    preset("Detroit Chord"),
    preset("Dub Chord"),
    preset("House Stab"),
    preset("Organ Stab"),
    preset("Brass Stab"),
    preset("Orchestra Hit"),
    preset("Hoover Stab"),
    preset("Trance Stab"),
    preset("Glass Stab"),
    preset("Fog Chord"),
    preset("Concrete Dub"),
    preset("Spring Echo Chord"),
    preset("Night Bus Dub"),
    preset("Submerged Chord"),
    preset("909 Kick"),
    preset("909 Kick Long"),
    preset("909 Kick Low"),
    preset("909 Kick Driven"),
    preset("Trance Kick"),
    preset("Techno Kick Dark"),
    preset("Techno Kick Punch"),
    preset("Techno Kick Dub"),
    preset("Hard Techno Kick Distorted"),
    preset("Hard Techno Kick Rumble"),
    preset("Hard Techno Kick Industrial"),
    preset("Psytrance Kick"),
    preset("Lo-fi Kick"),
    preset("909 Snare"),
    preset("Trance Snare"),
    preset("Lo-fi Snare"),
    preset("Brush Snare"),
    preset("Rimshot"),
    preset("909 Clap"),
    preset("Big Room Clap"),
    preset("Lo-fi Clap"),
    preset("909 Closed Hat"),
    preset("909 Open Hat"),
    preset("808 Closed Hat"),
    preset("808 Open Hat"),
    preset("Shaker"),
    preset("Tambourine"),
    preset("Ride"),
    preset("Crash"),
    preset("Tom"),
    preset("Conga"),
    preset("808 Cowbell"),
    preset("Woodblock"),
    preset("Zap"),
    preset("Psy Squelch"),
    preset("Squelch Sequence"),
    preset("Goa Acid"),
    preset("Bubble Squelch"),
    preset("Talking Squelch"),
    preset("Rolling Psy Bass").pattern(slicerPattern("Rolling")),
    preset("Squelch Bass").pattern(slicerPattern("Rolling")),
    preset("Goa Stab"),
    preset("Goa Lead"),
    preset("Wormhole"),
    preset("Psy Zap"),
    preset("Marimba Bar"),
    preset("Kalimba Tine"),
    preset("Glass Bells"),
    preset("Steel Pan"),
    preset("Struck Plate"),
    preset("Plucked String"),
    preset("Harp Pluck"),
    preset("Bottle Blow"),
    preset("Breath Pipe"),
    preset("Rain on Metal"),
    preset("Singing Bowl"),
    preset("Bowed Cello"),
    preset("Bowed Bar"),
    preset("Singing Glass"),
    preset("Bowed Metal"),
    preset("Bowed Ensemble"),
    preset("Sympathetic Strings"),
    preset("FM Electric Piano"),
    preset("FM Glass Bell"),
    preset("FM Bass"),
    preset("FM Brass"),
    preset("FM Pluck"),
    preset("FM Evolving Pad"),
    preset("FM Metal Hit"),
    preset("FM Organ"),
    preset("FM Sync Lead"),
    preset("FM Feedback Noise"),
    preset("PD Reso Bass"),
    preset("PD Brass"),
    preset("PD Wave Pair Strings"),
    preset("PD Resonant Lead"),
    preset("PD Skewed Bell"),
    preset("PD Pulse Pluck"),
    preset("PD Organ"),
    preset("PD Reso Sweep Pad"),
    preset("Shimmer Choir Pad"),
    preset("Shimmer Fifths Drone"),
    preset("Spring Dub Stab"),
    preset("Spring Twang Pluck"),
    preset("Folded Sine Bass"),
    preset("West Coast Pluck"),
    preset("Folded Drone"),
    preset("Tape-Box Harp"),
    preset("Sample and Hold Bubbles"),
    preset("One Sweep Pad"),
    preset("Square Wah Chords"),
    preset("PD Wave Pair Bass"),
    preset("VHS Memories"),
    preset("Home Video Choir"),
    preset("Dusty Record Keys"),
    preset("Attic Strings"),
    preset("Worn Record Piano"),
    preset("Glass Harmonics"),
    preset("Glass Cloud"),
    preset("Bowed Psaltery"),
    preset("Psaltery Grains"),
    preset("Didgeridoo Drone").by("Halvorn"),
    preset("Ocean Bed").by("Halvorn"),
    preset("Wind Chime Haze"),
    preset("Gong Swell").by("Halvorn"),
    preset("Kalimba"),
    preset("Hand Chime").by("Halvorn"),
    preset("Hand Chime Grains"),
    preset("Acoustic Clap").by("Halvorn"),
    preset("Acoustic Shaker").by("Halvorn"),
    preset("Acoustic Tambourine").by("Halvorn"),
    preset("Cabasa").by("Halvorn"),
    preset("Acoustic Hi-Hat").by("Halvorn"),
    preset("Acoustic Snare").by("Halvorn"),
    preset("Darbuka").by("Halvorn"),
    preset("Darbuka Echo"),
    preset("Frame Drum").by("Halvorn"),
    preset("Claves").by("Halvorn"),
    preset("Acoustic Conga").by("Halvorn"),
    preset("Glass Choir"),
    preset("Psaltery Strings"),
    preset("Shimmer Chimes"),
    preset("Tidal Pad"),
    preset("Gong Drone"),
    preset("Didgeridoo Bass"),
    preset("Kalimba Keys"),
    preset("Frozen Glass"),
    preset("Gong Stab"),
    preset("Ocean Tape"),
    preset("Chime Arpeggio"),
    preset("Darbuka Arp"),
    preset("Shaker Groove"),
    preset("Section Strings"),
    preset("Tremolo Strings").by("Halvorn"),
    preset("Viola Haze"),
    preset("Cello Section").by("Halvorn"),
    preset("Flute Pad"),
    preset("Clarinet Dream"),
    preset("Horn Swell"),
    preset("Chamber Organ").by("Halvorn"),
    preset("Harp").by("Halvorn"),
    preset("Erhu Lament").by("Halvorn"),
    preset("Squidpipes Drone"),
    preset("Lyre").by("Halvorn"),
    preset("Zither Shimmer"),
    preset("Body Snap").by("Halvorn"),
    preset("Body Stomp").by("Halvorn"),
    preset("Chest Thump").by("Halvorn"),
    preset("Giant Hat Open").by("Halvorn"),
    preset("Giant Hat Closed").by("Halvorn"),
    preset("Bowed Vibes").by("Halvorn"),
    preset("Bowed Vibes Grains"),
    preset("Vibraphone").by("Halvorn"),
    preset("Marimba").by("Halvorn"),
    preset("Glockenspiel"),
    preset("Tubular Bell").by("Halvorn"),
    preset("Cathedral Organ").by("Halvorn"),
    preset("Bell Tree").by("Halvorn"),
    preset("Siren Sweep"),
    preset("Balafon").by("Halvorn"),
    preset("Saturn Radio").by("Halvorn"),
    preset("Saturn Whistlers"),
    preset("Jupiter Storm"),
    preset("Earth Chorus"),
    preset("Enceladus"),
    preset("Deep Space Choir"),
    preset("Hybrid Strings"),
    preset("Cello Drone"),
    preset("Flute Choir"),
    preset("Pipe Organ Pad"),
    preset("Harp Arpeggio"),
    preset("Marimba Arp"),
    preset("Balafon Echo"),
    preset("Space Pad"),
    preset("Vibes Lo-fi"),
    preset("Glass Harp"),
    preset("Body Groove"),
    preset("Grand Piano").by("Halvorn"),
    preset("Piano Strings"),
    preset("Piano Haze"),
    preset("Upright Lo-fi"),
    preset("Solo Cello").by("Halvorn"),
    preset("Cello Pizzicato").by("Halvorn"),
    preset("Cello Harmonics"),
    preset("Tremolo Cellos").by("Halvorn"),
    preset("Contrabass").by("Halvorn"),
    preset("Pizz Bass").by("Halvorn"),
    preset("Low Strings"),
    preset("Clean Guitar"),
    preset("Twang Echo"),
    preset("Muted Guitar Arp"),
    preset("Shiny Guitar"),
    preset("Guitar Grains"),
    preset("Feedback Lead"),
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
