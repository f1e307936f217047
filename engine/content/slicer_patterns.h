#pragma once

#include <array>
#include <string_view>

namespace corvalune {

// One of the slicer's step patterns. The engine never reads these: a pattern
// reaches the sound through the 16 slicer step parameters, which the page (or
// a factory preset) sets from it.
struct SlicerPattern {
    const char* name;
    float steps[16];
};

inline constexpr int kSlicerPatternCount = 13;

inline constexpr std::array<SlicerPattern, kSlicerPatternCount> slicerPatterns = {{
    {"Sixteenths", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Eighths", {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
    {"Offbeat", {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}},
    {"Gallop", {1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1}},
    {"Reverse gallop", {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1}},
    {"Trance 1", {1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0}},
    {"Trance 2", {1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}},
    {"Tresillo", {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
    {"Dotted", {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0}},
    {"Accent", {1, 0.4f, 0.4f, 0.4f, 1, 0.4f, 0.4f, 0.4f, 1, 0.4f, 0.4f, 0.4f, 1, 0.4f, 0.4f, 0.4f}},
    {"Push", {0, 0.6f, 1, 1, 0, 0.6f, 1, 1, 0, 0.6f, 1, 1, 0, 0.6f, 1, 1}},
    {"Stutter", {1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}},
    {"Rolling", {0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1}},
}};

// Index of the pattern with this exact name; an unknown name fails the build,
// so the factory table cannot point at a pattern that does not exist.
consteval int slicerPattern(std::string_view name) {
    for (int i = 0; i < kSlicerPatternCount; ++i)
        if (std::string_view(slicerPatterns[i].name) == name) return i;
    throw "unknown slicer pattern";
}

}  // namespace corvalune
