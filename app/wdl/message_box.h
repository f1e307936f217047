#pragma once

#include "app/wdl/win32_types.h"

// A modal alert owned by owner (or by nobody). type: MB_OK, MB_OKCANCEL,
// MB_YESNO or MB_YESNOCANCEL, with an optional MB_ICON... flag. Answers the
// button's id: IDOK, IDCANCEL, IDYES or IDNO; closing the box answers
// IDCANCEL, or IDOK (MB_OK) or IDNO (MB_YESNO) where there is no Cancel.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
