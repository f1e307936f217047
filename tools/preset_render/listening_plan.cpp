/*
 * Turns one factory record into a listening plan. wayOf picks a PlayingWay from the record's
 * category, its chordOn value and words in its lowercased description; listeningPlan then sets the
 * key, decides whether the record is melodic, and lays out the notes and render length for that
 * way. The checks in wayOf run in a fixed order and the first match wins, so drums come before
 * Rhythm, Bass before chord mode, and chord mode before Lead and the phrase categories. Values a
 * record does not set come from the parameter table's defaults.
 */
#include "tools/preset_render/listening_plan.h"

#include <initializer_list>
#include <string>

#include "engine/core/param_catalogue.h"

namespace corvalune {

namespace {

constexpr int kMiddleC = 60;
constexpr int kC1 = 24, kC2 = 36;
// Every performance note uses this one velocity.
constexpr int kVelocity = 100;
constexpr int kBarsOfRhythm = 2;

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

// Substring search: "melod" catches both "melody" and "melodic", and "hold" also matches inside
// longer words that contain it.
bool mentions(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.find(w) != std::string::npos) return true;
    return false;
}

// The first entry for `id` wins if a record lists it twice; without one, the table default
// applies.
float valueOf(const FactoryPreset& preset, int id) {
    for (int k = 0; k < preset.count; ++k)
        if (preset.values[k].param == id) return preset.values[k].value;
    return paramTable[id].def;
}

// ASCII-only lowercasing; a null description becomes empty and so mentions nothing.
std::string lower(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

PlayingWay wayOf(const FactoryPreset& preset) {
    const std::string category = preset.category;
    const std::string says = lower(preset.description);
    const bool chordMode = valueOf(preset, param("chordOn")) > 0.5f;
    // A drum that keeps sounding while its key is held (a patter, a roll) is
    // held; every other drum is hit.
    if (isDrumCategory(preset.category)) return mentions(says, {"held", "hold"}) ? PlayingWay::kHeldKey : PlayingWay::kHit;
    // A Rhythm record whose chord mode already builds the chord, or whose description asks for one
    // key, short notes or riffs, holds one key; any other holds a triad.
    if (category == "Rhythm")
        return chordMode || mentions(says, {"one key", "short notes", "riffs"}) ? PlayingWay::kRhythmKey
                                                                                 : PlayingWay::kRhythmChord;
    if (category == "Bass") return PlayingWay::kBassKeys;
    // Chord mode makes a chord from one key, so such records get one key, except Stabs, which are
    // struck briefly as hits.
    if (chordMode) return category == "Stabs" ? PlayingWay::kHit : PlayingWay::kKey;
    if (category == "Lead") return PlayingWay::kKey;
    if (isOneOf(category, {"Pluck", "Keys", "Bell"})) return PlayingWay::kPhrase;
    if (category == "Stabs") return PlayingWay::kShortChord;
    // A description that mentions "chord" is checked before Pad, Strings and Choir, so a pad
    // saying both "chord" and "lines" is played as a chord.
    if (mentions(says, {"chord"})) return PlayingWay::kChord;
    if (isOneOf(category, {"Pad", "Strings", "Choir"}))
        return mentions(says, {"lines", "melod", "note"}) ? PlayingWay::kHeldKey : PlayingWay::kChord;
    // Any remaining category is a phrase when its description suggests a tune, and a held key
    // otherwise.
    if (mentions(says, {"melod", "tune", "lines", "sparse", "tap keys"})) return PlayingWay::kPhrase;
    return PlayingWay::kHeldKey;
}

}  // namespace

bool isDrumCategory(const char* category) {
    return isOneOf(category ? category : "", {"Kick", "Snare", "Clap", "Hat", "Percussion"});
}

const char* playingWayName(PlayingWay way) {
    switch (way) {
        case PlayingWay::kHit: return "hit";
        case PlayingWay::kKey: return "key";
        case PlayingWay::kBassKeys: return "C2,C1";
        case PlayingWay::kPhrase: return "phrase";
        case PlayingWay::kChord: return "chord";
        case PlayingWay::kShortChord: return "stab";
        case PlayingWay::kHeldKey: return "held";
        case PlayingWay::kRhythmKey: return "2 bars";
        case PlayingWay::kRhythmChord: return "2 bars+";
    }
    return "?";
}

ListeningPlan listeningPlan(const FactoryPreset& preset, int sampleRoot) {
    ListeningPlan plan;
    plan.way = wayOf(preset);
    const bool drum = isDrumCategory(preset.category);
    // Drum samples are played on their own key ("C3 plays it"); pitched
    // records around middle C, or around their sample's root where it lies
    // high or low (a glockenspiel, a flute).
    plan.key = sampleRoot >= 0 ? sampleRoot : kMiddleC;
    // The bass key is fixed at C2 and overrides any sample root.
    if (plan.way == PlayingWay::kBassKeys) plan.key = kC2;
    // Textures held on one key (surf on a tape, a radio band) are not played
    // up and down the keyboard; everything pitched and played is.
    plan.melodic = !drum && !isOneOf(preset.category, {"Rhythm", "Atmosphere", "Other"}) &&
                   !(plan.way == PlayingWay::kHeldKey && std::string(preset.category) == "Lo-fi");

    // Offsets are relative to plan.key, so this lambda must run after the key is settled.
    auto note = [&](double start, double length, int offset) {
        plan.performance.push_back({start, length, plan.key + offset, kVelocity});
    };
    switch (plan.way) {
        case PlayingWay::kHit:
            note(0, 0.2, 0);
            plan.seconds = drum ? 1.5 : 2.5;
            break;
        case PlayingWay::kKey:
            note(0, 1.5, 0);
            plan.seconds = 2.5;
            break;
        case PlayingWay::kBassKeys:
            // A bass line lives between C1 and C2: the record must carry at both.
            note(0, 0.8, 0);
            // kC1 - kC2 is -12: keys 36 then 24, with a 0.4 s gap between the two notes.
            note(1.2, 0.8, kC1 - kC2);
            plan.seconds = 2.6;
            break;
        case PlayingWay::kPhrase: {
            // A major arpeggio up to the octave, one note every 0.4 s, each held 0.6 s, so
            // neighbours overlap by 0.2 s and the last ends at 1.8 s.
            const int phrase[] = {0, 4, 7, 12};
            for (int i = 0; i < 4; ++i) note(0.4 * i, 0.6, phrase[i]);
            plan.seconds = 3;
            break;
        }
        case PlayingWay::kChord:
            // At middle C this plays keys 48, 55, 60 and 64, all held for 3 s.
            for (int o : {-12, -5, 0, 4}) note(0, 3, o);
            plan.seconds = 3.5;
            break;
        case PlayingWay::kShortChord:
            // A minor triad struck for 0.3 s.
            for (int o : {0, 3, 7}) note(0, 0.3, o);
            plan.seconds = 2;
            break;
        case PlayingWay::kHeldKey:
            note(0, 3, 0);
            plan.seconds = 3.5;
            break;
        case PlayingWay::kRhythmKey:
        case PlayingWay::kRhythmChord: {
            const double tempo = valueOf(preset, param("slicerTempo"));
            // Two bars of four beats at the record's tempo: at 120 BPM that is 2 * 4 * 60 / 120 =
            // 4 s, so the render runs 4.5 s.
            const double bars = kBarsOfRhythm * 4 * 60.0 / tempo;
            if (plan.way == PlayingWay::kRhythmKey)
                note(0, bars, 0);
            else
                for (int o : {0, 4, 7}) note(0, bars, o);
            plan.seconds = bars + 0.5;
            break;
        }
    }
    return plan;
}

}  // namespace corvalune
