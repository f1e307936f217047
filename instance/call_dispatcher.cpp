#include <algorithm>
#include <climits>
#include <string>

#include "engine/changelog.h"
#include "instance/call_args.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/platform.h"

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

}  // namespace

bool Instance::message(const std::string& text) {
    const nlohmann::json envelope = parseJson(text);
    if (!envelope.is_object()) return false;
    const auto msg = envelope.find("msg");
    if (msg == envelope.end() || !msg->is_string() || msg->get_ref<const std::string&>() != "CORV") return false;

    // The page is open and speaking: this call's answer goes out, and so do the
    // idle tick's events from now on.
    pageLive = true;

    const auto name = envelope.find("name");
    const auto args = envelope.find("args");
    call(callNumber(envelope), name != envelope.end() && name->is_string() ? name->get<std::string>() : std::string(),
         args != envelope.end() ? dumpJson(*args) : std::string("[]"));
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
        synth.showMoves.store(showMoves, std::memory_order_relaxed);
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

    // Interim: the preset files, packs and the page's settings are not built
    // yet; until they are, these answer as a name the instance does not know.
    if (name == "listPresets" || name == "savePreset" || name == "exportPreset" || name == "importPreset" ||
        name == "deletePreset" || name == "loadSettings" || name == "saveSettings")
        return reply(id, kNull);
    // Interim: the media library (listing, loading and importing user
    // wavetables and samples) is not built yet; answered as unknown until then.
    if (name == "listWavetables" || name == "listSamples" || name == "setOscTable" || name == "setOscSample" ||
        name == "importWavetable" || name == "importSample")
        return reply(id, kNull);
    // Interim: modulation targets and macros are not built yet; answered as
    // unknown until then.
    if (name == "setModTargets" || name == "setMacros") return reply(id, kNull);

    reply(id, kNull);
}

}  // namespace corvalune
