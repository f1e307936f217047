#pragma once

#include "app/wdl/win32_types.h"

// SM_CXSCREEN and SM_CYSCREEN: the size of the screen the windows open on.
int GetSystemMetrics(int index);

// SPI_GETWORKAREA: the part of that screen windows may cover, into the RECT
// that param points at. False for any other action or a null param.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* param, UINT winIni);
