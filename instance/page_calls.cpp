#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/param_catalogue.h"
#include "instance/call_args.h"
#include "instance/instance.h"
#include "instance/online_manual.h"
#include "instance/platform.h"

// The bodies of the page's calls that reach the parameters, the MIDI queue,
// the editor and the desktop.

namespace corvalune {
namespace {

// The index of the parameter whose id is exactly `id`, or -1. An id with a NUL
// byte inside would otherwise match the id it begins with.
int32_t indexOfId(const std::string& id) {
    if (id.find('\0') != std::string::npos) return -1;
    return paramIndex(id.c_str());
}

double bounded(double x, double lo, double hi, double fallback) {
    return std::isnan(x) ? fallback : std::clamp(x, lo, hi);
}

}  // namespace

void Instance::setParamFromPage(const std::string& id, double value) {
    const int32_t index = indexOfId(id);
    if (index < 0) return;
    const ParamInfo& p = paramTable[index];

    // Clamped while still a double, so that no page number overflows the
    // narrowing; the mapping itself runs in single precision.
    float v = static_cast<float>(bounded(value, 0.0, 1.0, 0.0));
    if (p.skew != 1.0f) v = std::pow(v, p.skew);
    float plain = std::clamp(p.min + (p.max - p.min) * v, p.min, p.max);
    if (p.kind != kKindContinuous)
        plain = std::round(plain);
    else if (p.step > 0)
        plain = std::round(plain / p.step) * p.step;
    host.setParamValue(index, static_cast<double>(plain));

    // The page knows the value it set: the idle tick must not send it back.
    lastValues[index] = host.paramNormalized(index);
}

void Instance::gestureFromPage(const std::string& id, bool begin) {
    const int32_t index = indexOfId(id);
    if (index < 0) return;
    if (begin)
        host.gestureBegin(index);
    else
        host.gestureEnd(index);
}

void Instance::queueFromPage(uint8_t kind, uint8_t data1, uint8_t data2) {
    // On the channel listened to, so the block's channel filter lets it
    // through; channel 1 while every channel is listened to.
    const int32_t channel = std::clamp(midiChannel.load(), 1, 16);
    host.midiFromPage(Midi{0, static_cast<uint8_t>(kind + channel - 1), data1, data2});
}

void Instance::selectMidiChannel(double channel) {
    // A plug-in host routes MIDI itself: only the standalone application
    // listens to one channel.
    const int32_t c = host.isStandalone() ? truncatedInt(channel, 0, 16) : 0;
    // Notes held on the channel left behind would never see their note off.
    if (midiChannel.exchange(c) != c) notesOffRequest.exchange(true);
}

void Instance::scaleEditor(double scale, double width, double height) {
    scale = bounded(scale, 0.5, 2.0, 1.0);
    width = bounded(width, 1540.0, 1740.0, 1540.0);
    height = bounded(height, 968.0, 1068.0, 968.0);
    host.resizeEditor(static_cast<int32_t>(std::lround(width * scale)),
                      static_cast<int32_t>(std::lround(height * scale)));
}

void Instance::openManual() {
    const std::string path = host.resourcesFolder() + "/manual/index.html";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        platform::openFile(path);
    else
        platform::openUrl(kOnlineManualUrl);
}

void Instance::revealMediaFolder(const std::string& folder) {
    // The user may have removed it since the instance made it.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    platform::revealFolder(folder);
}

}  // namespace corvalune
