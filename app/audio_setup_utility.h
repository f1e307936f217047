#pragma once

// Starts the first audio set-up program found on the PATH ("pavucontrol",
// then "qjackctl") as a program of its own, never through a shell. False
// when none is installed or it cannot start.
bool launchAudioSetupUtility();
