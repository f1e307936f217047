#pragma once

namespace iplug {

class IPlugAPPHostLink;

// What the application host hands the plug-in it makes.
struct InstanceInfo {
    // The host itself, through which the standalone adapter reaches the MIDI
    // output and the main window; null when there is no host (tests).
    IPlugAPPHostLink* appHost = nullptr;
};

}  // namespace iplug
