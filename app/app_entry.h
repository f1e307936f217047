#pragma once

#include "app/wdl/win32_types.h"

// The application entry the window layer calls on the main thread (see
// app/wdl/app_main.h for the codes): 1 makes and starts the host, 2 builds the
// window menu and the main window, 3 destroys the main window, 153 forwards a
// menu command to the main window, 256 lets Return and Escape reach a view
// that is not a text field.
INT_PTR SWELLAppMain(int code, INT_PTR parm1, INT_PTR parm2);
