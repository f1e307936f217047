#pragma once

#include <string>

// The program's two options, as main read them: the path after
// "--screenshot" (empty without one) and "--no-io".
extern std::string gScreenshotPath;
extern bool gNoIO;

// Reads the options from argv[1] on. "--screenshot" takes the next argument
// as its path (a later one wins); "--screenshot" as the last argument and
// every other argument are ignored.
void ReadCommandLine(int argc, char** argv);
