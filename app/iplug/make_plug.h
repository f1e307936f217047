#pragma once

#include "app/iplug/instance_info.h"

namespace iplug {

class IPlugAPP;

// Makes the one plug-in; the plug-in's own code defines it. The caller owns
// the result.
IPlugAPP* MakePlug(const InstanceInfo& info);

}  // namespace iplug
