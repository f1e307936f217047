/*
 * Holds the ten FM routings in the order of the "FM algorithm" choices, with a name and
 * description, the modulation masks, the carrier mask, the feedback operator, the depths and the
 * ratios. Two constexpr checks then walk the whole table at compile time, so an edit that breaks
 * either routing rule the FM source's render passes rely on stops the build.
 */
#include "engine/sources/fm_algorithms.h"

namespace corvalune {

// Reading the masks of "Pairs": mods {2,0,8,0,32,0} has operator 1 modulate 0, 3 modulate 2 and 5
// modulate 4; carriers 21 is bits 0, 2 and 4; operator 5 feeds back into itself.
constexpr std::array<FmAlgorithm, kFmAlgorithmCount> fmAlgorithms = {{
    {"Pairs",
     "Three carriers, each with a modulator of its own: three simple FM voices side by side, the "
     "classic electric piano",
     {2, 0, 8, 0, 32, 0}, 21, 5, {0, 1, 0, 1, 0, 1}, {1, 1, 1, 1, 1, 1}},
    {"Stack",
     "Six operators in a chain, each modulating the next: from a soft tone to the harshest, most "
     "complex FM",
     {2, 4, 8, 16, 32, 0}, 1, 5, {0, 1, 0.8f, 0.6f, 0.45f, 0.35f}, {1, 1, 1, 1, 1, 1}},
    {"Twin stacks", "Two chains of three: two rich FM voices, balanced with Mix",
     {2, 4, 0, 16, 32, 0}, 9, 5, {0, 1, 0.7f, 0, 1, 0.7f}, {1, 1, 1, 1, 1, 1}},
    {"Stack and pair",
     "A chain of four beside a simple pair: a complex tone with a clean one, for basses and leads",
     {2, 0, 8, 16, 32, 0}, 5, 5, {0, 1, 0, 1, 0.7f, 0.5f}, {1, 1, 1, 1, 1, 1}},
    {"One to many",
     "One modulator chain driving three carriers at the first three harmonics: an organ-like tone "
     "that brightens as one",
     {8, 8, 8, 16, 32, 0}, 7, 5, {0, 0, 0, 1, 0.6f, 0.45f}, {1, 2, 3, 1, 1, 1}},
    {"Many to one",
     "Four modulators at different multiples into one carrier, one of them modulated in turn: "
     "dense, buzzy and brassy",
     {30, 0, 0, 0, 32, 0}, 1, 5, {0, 0.6f, 0.6f, 0.6f, 0.6f, 0.5f}, {1, 1, 2, 3, 4, 1}},
    {"Branch",
     "Two modulators into one carrier (one of them stacked), beside a pair: brass and reeds",
     {10, 4, 0, 0, 32, 0}, 17, 2, {0, 1, 0.6f, 0.5f, 0, 1}, {1, 1, 1, 2, 1, 1}},
    {"Bell",
     "Three pairs, their carriers at a bar's partials and their modulators well above: bells and "
     "chimes",
     {2, 0, 8, 0, 32, 0}, 21, 5, {0, 1, 0, 1, 0, 1}, {1, 3.5f, 2.76f, 3.5f, 5.4f, 3.5f}},
    {"Half additive",
     "One FM pair under four sine carriers at harmonics: drawbars with a little bite",
     {2, 0, 0, 0, 0, 0}, 61, 1, {0, 1, 0, 0, 0, 0}, {1, 1, 2, 3, 4, 6}},
    {"Additive",
     "Six sine carriers at the first six harmonics, nothing modulated: a drawbar organ; Feedback "
     "adds an edge",
     {0, 0, 0, 0, 0, 0}, 63, 0, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
}};

namespace {

// The FM source runs the operators from 5 down to 0 in one pass; that only
// works while every modulator outranks what it modulates.
constexpr bool modulatorsOutrankTheirTargets() {
    // (2u << i) - 1 sets bits 0..i, so a modulator numbered i or lower fails, the operator itself
    // included; for i = 2 the mask is 7.
    for (const FmAlgorithm& a : fmAlgorithms)
        for (int i = 0; i < kFmOperatorCount; ++i)
            if (a.mods[i] & ((2u << i) - 1)) return false;
    return true;
}
// Evaluated over the constexpr table, so a routing that breaks the order is a compile error rather
// than a wrong render.
static_assert(modulatorsOutrankTheirTargets());

// The lanes keep only the modulators' outputs for the operators they feed:
// a heard operator modulates nothing.
constexpr bool carriersModulateNothing() {
    // Any overlap of a modulator mask with the carrier mask fails; in "Half additive" operator 1
    // modulates 0 and is not among carriers 61 (bits 0, 2, 3, 4, 5).
    for (const FmAlgorithm& a : fmAlgorithms)
        for (int i = 0; i < kFmOperatorCount; ++i)
            if (a.mods[i] & a.carriers) return false;
    return true;
}
static_assert(carriersModulateNothing());

}  // namespace

}  // namespace corvalune
