#pragma once

#include <array>
#include <cstdint>

namespace corvalune {

// One routing of the FM source's six operators, in the order of the
// "FM algorithm" choices.
struct FmAlgorithm {
    const char* name;
    const char* description;
    // Per operator, the operators that modulate it (bit j: operator j).
    // A modulator always has a higher number than what it modulates, so the
    // operators can be run from 5 down to 0 in one pass.
    uint8_t mods[6];
    uint8_t carriers;  // operators that are heard
    int8_t feedback;   // operator fed back into itself
    // Modulation depth of each operator as a modulator (0 for pure carriers),
    // scaled by the source's FM index.
    float depth[6];
    // Frequency ratio of each operator within the algorithm, scaled by the
    // source's carrier and modulator ratio settings.
    float ratio[6];
};

inline constexpr int kFmAlgorithmCount = 10;
inline constexpr int kFmOperatorCount = 6;

extern const std::array<FmAlgorithm, kFmAlgorithmCount> fmAlgorithms;

}  // namespace corvalune
