#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/param_by_id.h"

// The macros object: the names of the eight macros and their links to
// parameters. It is kept in one normalised shape, so that the page, the
// snapshot and the state blob all see exactly what the engine was given, and
// every call rebuilds all of the engine's links from it.

namespace corvalune {
namespace {

constexpr size_t kMacroNameBytes = 40;

// The first 40 bytes of a name, stepping back to the start of a character the
// cut would split: the kept text must stay valid UTF-8.
std::string macroName(const nlohmann::json& element) {
    if (!element.is_string()) return {};
    const std::string& text = element.get_ref<const std::string&>();
    if (text.size() <= kMacroNameBytes) return text;
    size_t cut = kMacroNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// The macro number 1-8 of a link, or 0 when the member is missing, is not a
// JSON integer (2.0 is refused) or lies outside 1-8.
int32_t macroNumber(const nlohmann::json& link) {
    const auto it = link.find("macro");
    if (it == link.end() || !it->is_number_integer()) return 0;
    if (it->is_number_unsigned()) {
        const uint64_t n = it->get<uint64_t>();
        return n >= 1 && n <= static_cast<uint64_t>(kMacroCount) ? static_cast<int32_t>(n) : 0;
    }
    const int64_t n = it->get<int64_t>();
    return n >= 1 && n <= kMacroCount ? static_cast<int32_t>(n) : 0;
}

}  // namespace

void Instance::setMacros(const std::string& json) {
    const nlohmann::json macros = parseJson(json);
    nlohmann::json names = nlohmann::json::array();
    nlohmann::json links = nlohmann::json::array();
    int32_t applied[kMacroCount] = {};

    if (macros.is_object()) {
        const auto nameList = macros.find("names");
        if (nameList != macros.end() && nameList->is_array())
            for (const nlohmann::json& element : *nameList) {
                if (names.size() >= static_cast<size_t>(kMacroCount)) break;
                names.push_back(macroName(element));
            }

        const auto linkList = macros.find("links");
        if (linkList != macros.end() && linkList->is_array())
            for (const nlohmann::json& link : *linkList) {
                if (!link.is_object()) continue;
                const int32_t macro = macroNumber(link);
                const auto id = link.find("id");
                const auto amountValue = link.find("amount");
                if (macro == 0 || id == link.end() || !id->is_string() || amountValue == link.end() ||
                    !amountValue->is_number())
                    continue;

                // Clamped before narrowing: a double beyond the float range has
                // no single-precision value to narrow to.
                const float amount = static_cast<float>(std::clamp(amountValue->get<double>(), -1.0, 1.0));
                links.push_back(nlohmann::json{{"amount", static_cast<double>(amount)}, {"id", *id}, {"macro", macro}});

                // An unknown id is kept for the page but takes no engine slot;
                // beyond 16 applied links a macro's further links are kept only.
                const int32_t index = paramIndexOf(id->get_ref<const std::string&>());
                int32_t& count = applied[macro - 1];
                if (index >= 0 && count < kMacroLinkCount) synth.setMacroLink(macro - 1, count++, index, amount);
            }
    }

    for (int32_t m = 0; m < kMacroCount; ++m)
        for (int32_t k = applied[m]; k < kMacroLinkCount; ++k) synth.setMacroLink(m, k, -1, 0.0f);

    macrosJson = dumpJson(nlohmann::json{{"links", std::move(links)}, {"names", std::move(names)}});
}

}  // namespace corvalune
