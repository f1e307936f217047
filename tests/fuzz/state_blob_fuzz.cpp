// State blob restore: whatever bytes arrive as a saved state, the first save
// after restoring them holds what they held (every finite value as the host
// clamps it, the table, sample and modulation target names, the preset name),
// and what the restored instance saves restores to the very same bytes, so
// nothing a corrupt state carries in survives as something the next save
// cannot read. The first save may still hold a fresh instance's empty macros
// object, which every restore writes out in its full form; from there on a
// state is a fixed point.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/param_catalogue.h"
#include "engine/core/synth.h"
#include "instance/json_text.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/fuzz/fuzz_instance.h"

namespace {

uint32_t u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// What a blob holds, read by its layout: a magic word, a version, a count of
// 8-byte values, then a length and the JSON text of everything else. What it
// does not hold is what a fresh instance has.
struct Held {
    std::vector<double> values;
    std::vector<std::string> names;  // tables, samples, then modulation targets
    std::string preset;
};

constexpr uint32_t kMagic = 0x434F5256;  // "CORV", little-endian

Held heldBy(const uint8_t* data, size_t size, const Held& fresh) {
    Held held = fresh;
    if (size < 4 || u32(data) != kMagic) return held;
    for (int32_t i = 0; i < corvalune::kParamCount; ++i) held.values[i] = TestHost::constrain(i, corvalune::paramTable[i].def);
    size_t pos = size >= 12 ? 12 : size >= 8 ? 8 : 4;
    const int32_t count = size >= 12 ? static_cast<int32_t>(u32(data + 8)) : 0;
    for (int32_t j = 0; j < count && size - pos >= 8; ++j, pos += 8) {
        double v;
        std::memcpy(&v, data + pos, 8);
        if (j < corvalune::kParamCount && std::isfinite(v)) held.values[j] = TestHost::constrain(j, v);
    }
    if (size - pos < 4) return held;
    const uint32_t n = u32(data + pos);
    if (n > size - pos - 4) return held;
    const nlohmann::json tail =
        corvalune::parseJson(std::string_view(reinterpret_cast<const char*>(data + pos + 4), n));
    if (!tail.is_object()) return held;
    const auto stringAt = [&](const char* key, size_t i) {
        const auto list = tail.find(key);
        if (list == tail.end() || !list->is_array() || i >= list->size() || !(*list)[i].is_string())
            return std::string();
        return (*list)[i].get<std::string>();
    };
    held.names.clear();
    for (const char* key : {"tables", "samples"})
        for (int i = 0; i < corvalune::kSourceCount; ++i) held.names.push_back(stringAt(key, size_t(i)));
    for (int k = 0; k < corvalune::kModSlotCount; ++k) held.names.push_back(stringAt("mods", size_t(k)));
    const auto preset = tail.find("preset");
    held.preset = preset != tail.end() && preset->is_string() ? preset->get<std::string>() : std::string();
    return held;
}

bool sameValues(const Held& a, const Held& b) {
    return std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(double)) == 0;
}

std::vector<uint8_t> restoreAndSave(FuzzInstance& instance, const uint8_t* data, size_t size) {
    instance.reset();
    instance->loadState(data, size);
    for (int i = 0; i < corvalune::kParamCount; ++i)
        if (!std::isfinite(instance.testHost().values[i])) std::abort();
    return instance->saveState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFixture fixture;
    static const Held fresh = [] {
        // Names in a blob that stand for these load them.
        fixture.folder.putUserMedia();
        fixture.instance.reset();
        const std::vector<uint8_t> blob = fixture.instance->saveState();
        Held none;
        none.values.assign(corvalune::kParamCount, 0);
        none.names.assign(2 * corvalune::kSourceCount + corvalune::kModSlotCount, std::string());
        return heldBy(blob.data(), blob.size(), none);
    }();
    const std::vector<uint8_t> first = restoreAndSave(fixture.instance, data, size);
    const Held expected = heldBy(data, size, fresh);
    const Held saved = heldBy(first.data(), first.size(), fresh);
    if (!sameValues(saved, expected) || saved.names != expected.names || saved.preset != expected.preset)
        std::abort();
    const std::vector<uint8_t> second = restoreAndSave(fixture.instance, first.data(), first.size());
    const std::vector<uint8_t> third = restoreAndSave(fixture.instance, second.data(), second.size());
    if (second != third) std::abort();
    fixture.folder.expectNothingWrittenOutside();
    return 0;
}
