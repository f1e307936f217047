#pragma once

#include <functional>
#include <string>
#include <vector>

// The desktop services the instance reaches the desktop through. Only declared
// here: the application provides them for its desktop, and the tests provide a
// double. All are called on the main thread.
namespace platform {

// Called once with the chosen absolute path, or with "" when the user cancels.
using Completion = std::function<void(std::string)>;

// "wav", "aif", "aiff", "flac", "mp3", "m4a", "caf": lower case, without dot,
// in this order; built once, kept until the program ends.
const std::vector<std::string>& audioExtensions();

// Shows an open panel for one existing file with one of the extensions and
// returns at once; the completion runs later on the main thread.
void chooseFile(const std::string& message, const std::vector<std::string>& extensions, Completion completion);

// Shows a save panel proposing defaultName, restricted to the extension, and
// returns at once; the completion runs later on the main thread. The caller
// writes the file.
void chooseSaveFile(const std::string& message, const std::string& defaultName, const std::string& extension,
                    Completion completion);

// Decodes an audio file into 32-bit float frames at the file's own rate: one
// channel for a mono file, two for anything wider, at most maxSeconds. On
// failure returns false, leaves channels and sampleRate alone and sets error to
// one of: "The file could not be opened as audio.", "The file's audio format
// could not be read.", "The file's audio could not be converted.", "The file
// holds no audio.".
bool decodeAudio(const std::string& path, double maxSeconds, std::vector<std::vector<float>>& channels,
                 float& sampleRate, std::string& error);

// Shows the folder in the system's file browser.
void revealFolder(const std::string& path);

// Opens the address with its default handler, never through a shell; a text
// that is not a well-formed address does nothing.
void openUrl(const std::string& url);

// Opens the file with its default application, never through a shell.
void openFile(const std::string& path);

}  // namespace platform
