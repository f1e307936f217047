#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "engine/content/changelog.h"
#include "instance/call_args.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/page_settings.h"
#include "instance/platform.h"
#include "instance/presets.h"

// The page's calls: the envelope every posted text is checked against, and the
// dispatch of a call by its name. Names are compared in a fixed order, the
// first match runs; a name nobody knows is answered "null" so that the page's
// promise always settles.

namespace corvalune {
namespace {

constexpr const char* kTrue = "true";
constexpr const char* kNull = "null";

// The call number as the page wrote it: a number cut toward zero, a boolean as
// 1 or 0, anything else 0.
int32_t callNumber(const nlohmann::json& envelope) {
    const auto it = envelope.find("id");
    if (it == envelope.end()) return 0;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_number()) return truncatedInt(it->get<double>(), INT32_MIN, INT32_MAX);
    return 0;
}

// Only addresses for a browser or a mail program: anything else (a file, a
// script, another application's scheme) could run something on the desktop.
bool openableAddress(const std::string& url) { return url.starts_with("https://") || url.starts_with("mailto:"); }

bool isCallEnvelope(const nlohmann::json& envelope) {
    if (!envelope.is_object()) return false;
    const auto msg = envelope.find("msg");
    return msg != envelope.end() && msg->is_string() && msg->get_ref<const std::string&>() == "CORV";
}

std::string callName(const nlohmann::json& envelope) {
    const auto name = envelope.find("name");
    return name != envelope.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// What a call answers when it cannot be done: "false" where the page reads
// "true" as done, a sentence where it shows one, and "null", the answer to a
// call nobody knows, everywhere else.
std::string refusalAnswer(const std::string& name) {
    if (name == "savePreset" || name == "deletePreset" || name == "saveSettings" || name == "exportPreset")
        return "false";
    if (name == "setOscTable" || name == "setOscSample") return "\"failed\"";
    return kNull;
}

}  // namespace

bool Instance::message(const std::string& text) {
    const nlohmann::json envelope = parseJson(text);
    if (!envelope.is_object()) {
        // Nested deeper than any value is taken: the call is not run, but the
        // page's promise must still settle, so it is refused with an answer.
        const nlohmann::json outer = parseOuterMembers(text);
        if (!isCallEnvelope(outer)) return false;
        pageLive = true;
        reply(callNumber(outer), refusalAnswer(callName(outer)));
        return true;
    }
    if (!isCallEnvelope(envelope)) return false;

    // The page is open and speaking: this call's answer goes out, and so do the
    // idle tick's events from now on.
    pageLive = true;

    const auto args = envelope.find("args");
    call(callNumber(envelope), callName(envelope), args != envelope.end() ? dumpJson(*args) : std::string("[]"));
    return true;
}

void Instance::call(int32_t id, const std::string& name, const std::string& argsJson) {
    // Arguments that do not parse or are not an array leave every argument
    // missing; the accessors see to that.
    const nlohmann::json args = parseJson(argsJson);

    if (name == "requestState") return reply(id, stateJson());
    if (name == "setParam") {
        setParamFromPage(argString(args, 0), argNumber(args, 1, 0));
        return reply(id, kTrue);
    }
    if (name == "gestureBegin" || name == "gestureEnd") {
        gestureFromPage(argString(args, 0), name == "gestureBegin");
        return reply(id, kTrue);
    }
    if (name == "noteOn" || name == "noteOff") {
        const bool on = name == "noteOn";
        queueFromPage(on ? 0x90 : 0x80, static_cast<uint8_t>(truncatedInt(argNumber(args, 0, 0), 0, 127)),
                      on ? 100 : 0);
        return reply(id, kTrue);
    }
    if (name == "pitchBend") {
        const double value = std::clamp(argNumber(args, 0, 0), -1.0, 1.0);
        const int32_t bend = std::min(truncatedInt(value * 8192, -8192, 8192), 8191) + 8192;
        queueFromPage(0xE0, static_cast<uint8_t>(bend % 128), static_cast<uint8_t>(bend / 128));
        return reply(id, kTrue);
    }
    if (name == "modWheel") {
        const double value = std::clamp(argNumber(args, 0, 0), 0.0, 1.0);
        queueFromPage(0xB0, 1, static_cast<uint8_t>(truncatedInt(value * 127, 0, 127)));
        return reply(id, kTrue);
    }
    if (name == "setMidiChannel") {
        selectMidiChannel(argNumber(args, 0, 0));
        return reply(id, kTrue);
    }
    if (name == "setShowMoves") {
        showMoves = argBool(args, 0, true);
        synth.page.showMoves.store(showMoves, std::memory_order_relaxed);
        // The next even tick sends the positions afresh, even if unchanged.
        lastMoves.clear();
        return reply(id, kTrue);
    }
    if (name == "setScope") {
        const std::string mode = argString(args, 0);
        scopeMode.exchange(mode == "off" ? 0 : (mode == "spectrum" || mode == "waterfall") ? 2 : 1);
        scopeWithSpectrum.exchange(argBool(args, 1, true));
        return reply(id, kTrue);
    }
    if (name == "setMeter") {
        meterOn.exchange(argBool(args, 0, true));
        return reply(id, kTrue);
    }
    if (name == "setAudioBuffer") return reply(id, kNull);
    if (name == "setLite") return reply(id, kTrue);
    if (name == "requestChangelog") return reply(id, dumpJson(nlohmann::json(std::string(changelog()))));
    if (name == "setPresetName") {
        // The page knows the name it set: no "preset" event echoes it.
        presetName = argString(args, 0);
        lastPresetName = presetName;
        return reply(id, kTrue);
    }
    if (name == "setScale") {
        scaleEditor(argNumber(args, 0, 1), argNumber(args, 1, 1540), argNumber(args, 2, 968));
        return reply(id, kTrue);
    }
    if (name == "openUrl") {
        const std::string url = argString(args, 0);
        if (openableAddress(url)) platform::openUrl(url);
        return reply(id, kTrue);
    }
    if (name == "openManual") {
        openManual();
        return reply(id, kTrue);
    }
    if (name == "revealWavetables") {
        revealMediaFolder(wavetablesFolder());
        return reply(id, kTrue);
    }
    if (name == "revealSamples") {
        revealMediaFolder(samplesFolder());
        return reply(id, kTrue);
    }

    if (name == "listPresets") return reply(id, presetListJson(presetsFolder()));
    if (name == "savePreset")
        return reply(id, savePresetFile(presetsFolder(), argAt(args, 0)) ? kTrue : "false");
    // The two panels answer later, from their completions.
    if (name == "exportPreset") return exportPresetFile(id, argString(args, 0), argString(args, 1));
    if (name == "importPreset") return importPresetFile(id);
    if (name == "deletePreset")
        return reply(id, deletePresetFile(presetsFolder(), argString(args, 0)) ? kTrue : "false");
    if (name == "loadSettings") return reply(id, loadPageSettings(host.dataFolder()));
    if (name == "saveSettings")
        return reply(id, savePageSettings(host.dataFolder(), argAt(args, 0)) ? kTrue : "false");
    if (name == "listWavetables") return reply(id, wavetableListing());
    if (name == "listSamples") return reply(id, sampleListing());
    if (name == "setOscTable" || name == "setOscSample") {
        // A source number beyond the 32-bit range lands outside 0-7, not on it.
        const int32_t source = truncatedInt(argNumber(args, 0, 0), -1, kSourceCount);
        const std::string file = argString(args, 1);
        std::string error;
        const bool loaded =
            name == "setOscTable" ? setOscTable(source, file, error) : setOscSample(source, file, error);
        return reply(id, loaded ? kTrue : dumpJson(nlohmann::json(error.empty() ? std::string("failed") : error)));
    }
    // The import panels answer later, from their completions.
    if (name == "importWavetable" || name == "importSample") return importFile(id, name == "importSample");
    // The page knows the targets and macros it set: no event echoes them.
    if (name == "setModTargets") {
        const nlohmann::json list = argAt(args, 0);
        std::array<std::string, kModSlotCount> targets;
        for (size_t i = 0; i < targets.size(); ++i)
            if (list.is_array() && i < list.size() && list[i].is_string()) targets[i] = list[i].get<std::string>();
        setModTargets(targets);
        std::copy(std::begin(modTargets), std::end(modTargets), std::begin(lastModTargets));
        return reply(id, kTrue);
    }
    if (name == "setMacros") {
        setMacros(dumpJson(argAt(args, 0)));
        lastMacrosJson = macrosJson;
        return reply(id, kTrue);
    }

    reply(id, kNull);
}

}  // namespace corvalune
