#pragma once

// The window layer: Win32-style windows, dialogs, menus, timers, message boxes
// and INI files over GTK 3, with a headless back end for tests.
#include "app/wdl/app_main.h"
#include "app/wdl/dialog_resource.h"
#include "app/wdl/ini_file.h"
#include "app/wdl/menu.h"
#include "app/wdl/message_box.h"
#include "app/wdl/system_metrics.h"
#include "app/wdl/timer.h"
#include "app/wdl/user_input.h"
#include "app/wdl/win32_types.h"
#include "app/wdl/window.h"
