#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/param_catalogue.h"
#include "instance/instance.h"
#include "instance/json_text.h"

// The instance's whole persistent state as one byte string, for the host to
// keep in its project: the plain value of every parameter, then a JSON text
// with what is not a parameter (wavetable and sample names, modulation
// targets, macros, preset name). A host hands back whatever bytes it has kept,
// so reading trusts no length or count in them.

namespace corvalune {
namespace {

constexpr uint32_t kMagic = 0x434F5256;  // "CORV"
constexpr uint32_t kVersion = 1;

void putU32(std::vector<uint8_t>& out, uint32_t x) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(x >> shift));
}

void putU64(std::vector<uint8_t>& out, uint64_t x) {
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(x >> shift));
}

uint32_t getU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t getU64(const uint8_t* p) { return static_cast<uint64_t>(getU32(p)) | static_cast<uint64_t>(getU32(p + 4)) << 32; }

template <size_t N>
nlohmann::json stringArray(const std::string (&texts)[N]) {
    nlohmann::json array = nlohmann::json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

// Element i of the array member `key` of `tail` when it is a string; "" for
// anything else, so a member of the wrong type counts as missing.
std::string stringAt(const nlohmann::json& tail, const char* key, size_t i) {
    if (!tail.is_object()) return {};
    const auto member = tail.find(key);
    if (member == tail.end() || !member->is_array() || member->size() <= i) return {};
    const nlohmann::json& element = (*member)[i];
    return element.is_string() ? element.get<std::string>() : std::string();
}

}  // namespace

std::vector<uint8_t> Instance::saveState() const {
    std::vector<uint8_t> blob;
    blob.reserve(16 + 8 * static_cast<size_t>(kParamCount) + 256);
    putU32(blob, kMagic);
    putU32(blob, kVersion);
    putU32(blob, static_cast<uint32_t>(kParamCount));
    for (int32_t i = 0; i < kParamCount; ++i) putU64(blob, std::bit_cast<uint64_t>(host.paramValue(i)));

    nlohmann::json macros = parseJson(macrosJson);
    if (!macros.is_object()) macros = nlohmann::json::object();
    const nlohmann::json tail = {{"tables", stringArray(tableNames)},
                                 {"samples", stringArray(sampleNames)},
                                 {"mods", stringArray(modTargets)},
                                 {"macros", std::move(macros)},
                                 {"preset", presetName}};
    const std::string text = dumpJson(tail);
    putU32(blob, static_cast<uint32_t>(text.size()));
    blob.insert(blob.end(), text.begin(), text.end());
    return blob;
}

size_t Instance::loadState(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 4 || getU32(data) != kMagic) return 0;

    // The version is not examined: a blob is read as far as its bytes go.
    int32_t count = 0;
    size_t pos = 4;
    if (size >= 12) {
        count = static_cast<int32_t>(getU32(data + 8));
        pos = 12;
    } else if (size >= 8) {
        pos = 8;
    }

    // Parameters the blob does not hold return to their defaults. A value that
    // is not a finite number counts as not held: clamping cannot make a NaN
    // legal, and it would reach the engine as one.
    std::vector<double> values(kParamCount);
    for (int32_t i = 0; i < kParamCount; ++i) values[i] = paramTable[i].def;
    for (int32_t j = 0; j < count && size - pos >= 8; ++j, pos += 8) {
        if (j >= kParamCount) continue;  // beyond the catalogue: consumed and dropped
        const double v = std::bit_cast<double>(getU64(data + pos));
        if (std::isfinite(v)) values[j] = v;
    }
    host.restoreValues(values);

    if (size - pos < 4) return pos;
    const int32_t n = static_cast<int32_t>(getU32(data + pos));
    if (n < 0 || static_cast<size_t>(n) > size - pos - 4) return pos + 4;
    const nlohmann::json tail =
        parseJson(std::string_view(reinterpret_cast<const char*>(data + pos + 4), static_cast<size_t>(n)));

    if (tail.is_object()) {
        // A file that cannot be loaded any more leaves its source without it,
        // but the name stays, so the page and the next save still carry it.
        std::string error;
        for (int32_t i = 0; i < kSourceCount; ++i) {
            const std::string table = stringAt(tail, "tables", i);
            const std::string sample = stringAt(tail, "samples", i);
            if (!setOscTable(i, table, error)) {
                setOscTable(i, std::string(), error);
                tableNames[i] = table;
            }
            if (!setOscSample(i, sample, error)) {
                setOscSample(i, std::string(), error);
                sampleNames[i] = sample;
            }
        }

        std::array<std::string, kModSlotCount> targets;
        for (size_t k = 0; k < targets.size(); ++k) targets[k] = stringAt(tail, "mods", k);
        setModTargets(targets);

        const auto macros = tail.find("macros");
        setMacros(macros != tail.end() ? dumpJson(*macros) : std::string("{}"));

        const auto preset = tail.find("preset");
        presetName = preset != tail.end() && preset->is_string() ? preset->get<std::string>() : std::string();
    }
    return pos + 4 + static_cast<size_t>(n);
}

}  // namespace corvalune
