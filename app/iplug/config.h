#pragma once

#include <string>

#include "app/iplug/iplug_constants.h"

namespace iplug {

// What a plug-in tells the framework about itself when it is built.
struct Config {
    int nParams = 0;
    int nPresets = 0;
    // "inputs-outputs", such as "0-2".
    std::string channelIOStr = "0-2";
    std::string pluginName;
    std::string productName;
    std::string mfrName;
    // Major in the high 16 bits, minor and patch one byte each.
    int vendorVersion = 0;
    int uniqueID = 0;
    int mfrID = 0;
    int latency = 0;
    bool plugDoesMidiIn = false;
    bool plugDoesMidiOut = false;
    bool plugDoesMPE = false;
    // The state is one opaque chunk rather than a list of parameter values.
    bool plugDoesChunks = false;
    EIPlugPluginType plugType = kEffect;
    bool plugHasUI = false;
    int plugWidth = 0;
    int plugHeight = 0;
    int plugMinWidth = 0;
    int plugMaxWidth = 0;
    int plugMinHeight = 0;
    int plugMaxHeight = 0;
    bool plugHostResize = false;
    std::string bundleID;
    std::string appGroupID;
};

}  // namespace iplug
