#include <string>
#include <utility>

#include "engine/content/meta_json.h"
#include "engine/core/param_catalogue.h"
#include "instance/instance.h"
#include "instance/json_text.h"

// The snapshot the page builds itself from: the static description of the
// synthesizer and this instance's live state in one object. Whatever it
// reports is recorded as sent, so the idle tick afterwards sends only changes.

namespace corvalune {
namespace {

template <size_t N>
nlohmann::json stringArray(const std::string (&texts)[N]) {
    nlohmann::json array = nlohmann::json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

template <size_t N>
void copyTexts(std::string (&to)[N], const std::string (&from)[N]) {
    for (size_t i = 0; i < N; ++i) to[i] = from[i];
}

}  // namespace

std::string Instance::stateJson() {
    nlohmann::json state = parseJson(metaJson());
    if (!state.is_object()) state = nlohmann::json::object();

    nlohmann::json values = nlohmann::json::object();
    for (int32_t i = 0; i < kParamCount; ++i) {
        const double x = host.paramNormalized(i);
        lastValues[i] = x;
        values[paramTable[i].id] = x;
    }
    state["values"] = std::move(values);

    lastPresetName = presetName;
    state["presetName"] = presetName;

    copyTexts(lastTableNames, tableNames);
    copyTexts(lastSampleNames, sampleNames);
    state["tables"] = stringArray(tableNames);
    state["samples"] = stringArray(sampleNames);

    copyTexts(lastModTargets, modTargets);
    state["mods"] = stringArray(modTargets);

    lastMacrosJson = macrosJson;
    nlohmann::json macros = parseJson(macrosJson);
    // The page reads an object here whatever happened to the text.
    state["macros"] = macros.is_object() ? std::move(macros) : nlohmann::json::object();

    // Only a plug-in host supplies a tempo and a transport.
    state["hostTempo"] = !host.isStandalone();

    return dumpJson(state);
}

}  // namespace corvalune
