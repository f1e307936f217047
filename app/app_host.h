#pragma once

#include "app/app_settings_host.h"

namespace iplug {

// The standalone application host: the one object that owns the plug-in, the
// audio object and the MIDI objects. Its settings record, settings file and
// preferences dialog come from AppSettingsHost; the audio and MIDI side (the
// device functions AppSettingsHost leaves open) belongs here.
class IPlugAPPHost : public AppSettingsHost {
public:
};

}  // namespace iplug
