#pragma once

// Registers the application's dialog templates with the window layer: the
// main window and the preferences dialog. Call once before any window is
// made; calling again changes nothing.
void registerDialogResources();
