#pragma once

#include "app/wdl/win32_types.h"

// INI files with the Win32 semantics: "[section]" lines, "key=value" lines
// and ";" comment lines. Section and key names match without regard to ASCII
// case and to surrounding blanks; the first matching section and key count.
// Every call reads the file anew; every write rewrites it whole (through a
// temporary file renamed into place, keeping the old file's permissions).

// Copies the value (blanks around it and one pair of enclosing quotes
// removed) or, when the file, section or key is missing, the default with its
// trailing blanks removed, cut to size - 1 characters; answers the number of
// characters copied. A null key lists the section's keys, a null section the
// file's sections, each name ended by a zero and the list by another (a list
// that does not fit is cut and answers size - 2).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* file);

// The value's leading decimal number, with an optional sign (a negative one
// wraps round); 0 when the value does not start with one; the default when
// the key is missing or its value is empty.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);

// Sets the key (replacing its value, or adding it at the end of its section,
// or adding the section at the end of the file after a blank line), deletes
// the key (null value) or the whole section (null key). Creates the file but
// not its folder. A line break in a name or value ends it there, since it
// would start a new line of the file. Nonzero on success.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
