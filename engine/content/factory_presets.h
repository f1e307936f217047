#pragma once

#include <array>
#include <cstdint>

namespace corvalune {

// One parameter a factory preset sets away from its default.
struct FactoryPresetValue {
    int32_t param;  // index into the catalogue
    float value;    // plain value
};

inline constexpr int kFactoryPresetMaxValues = 96;

// One preset of the built-in table. Parameters not listed stay at their
// defaults; the slicer steps come from `slicerPattern`, never from `values`.
struct FactoryPreset {
    const char* name;
    const char* category;
    const char* description;
    int32_t count;  // used entries of `values`
    FactoryPresetValue values[kFactoryPresetMaxValues];
    int32_t slicerPattern;   // index into slicerPatterns, -1 for none
    const char* samplePath;  // "Factory/" + file name, or null for none
    int32_t sampleSource;    // 0-based source that receives the sample; 0 when none
    const char* author;      // null for the default author (factoryPresetAuthor)
};

inline constexpr int kFactoryPresetCount = 282;

extern const std::array<FactoryPreset, kFactoryPresetCount> factoryPresets;

// The author the page shows for record `index`: the record's own, else the
// house author for "Init" and the sound designer's for everything after it.
const char* factoryPresetAuthor(int index);

}  // namespace corvalune
