#pragma once

#include "app/wdl/win32_types.h"

// SM_CXSCREEN and SM_CYSCREEN: the size of the screen the windows open on.
int GetSystemMetrics(int index);
