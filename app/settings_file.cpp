/*
 * Finds the per-user settings folder, creates it when it is missing, loads the audio and MIDI
 * choices from its settings.ini when that file exists, and writes the whole state back.
 * SettingsFolder feeds InitState, and InitState sets iniPath, which UpdateINI needs: until
 * InitState has found or made the folder, iniPath stays empty and UpdateINI writes nothing. Reads
 * and writes go through the ini layer's profile functions, one key at a time, in the "audio" and
 * "midi" sections.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_settings_host.h"
#include "app/wdl/ini_file.h"

namespace iplug {

namespace {

constexpr int kTextSize = 100;  // texts keep at most 99 characters

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and its missing parents with 0777 under the process's
// umask, so that no folder becomes writable for others unless the user's
// umask says so.
bool makeFolders(const std::string& path) {
    // The search starts at index 1 so that a leading '/' does not yield an empty first prefix. For
    // "/home/u/.config/Corvalune" the prefixes are "/home", "/home/u", "/home/u/.config" and then
    // the whole path, once find returns npos.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // EEXIST is accepted because the leading prefixes usually exist already. It is also
        // returned when a plain file has that name, which the final isFolder check catches.
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    // Success means the last path is a folder now, whether this call made it or it was already
    // there.
    return isFolder(path);
}

void writeUnsigned(const std::string& ini, const char* section, const char* key, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    WritePrivateProfileString(section, key, text, ini.c_str());
}

// The value is printed as a signed number, so 4294967295 is written as -1.
void writeInt(const std::string& ini, const char* section, const char* key, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    WritePrivateProfileString(section, key, text, ini.c_str());
}

// The value is read into a fixed buffer of kTextSize characters, so a longer stored text comes
// back cut to fit. The fallback is passed on for a key the file lacks.
std::string readText(const std::string& ini, const char* section, const char* key, const char* fallback) {
    char text[kTextSize];
    GetPrivateProfileString(section, key, fallback, text, kTextSize, ini.c_str());
    return text;
}

// The int the ini layer answers is converted to uint32_t, so a stored -1 comes back as 4294967295.
uint32_t readInt(const std::string& ini, const char* section, const char* key, int fallback) {
    return GetPrivateProfileInt(section, key, fallback, ini.c_str());
}

}  // namespace

std::string AppSettingsHost::SettingsFolder() {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it starts with '/'; an empty or relative value falls
    // through to HOME.
    if (config != nullptr && config[0] == '/') {  // a relative value is to be ignored
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to the home folder in the user's password entry.
        if (home == nullptr || home[0] == '\0') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        // With no home found at all, the empty answer makes InitState give up without touching any
        // file.
        if (home == nullptr || home[0] == '\0') return {};
        base = std::string(home) + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/Corvalune/";
}

bool AppSettingsHost::InitState() {
    const std::string folder = SettingsFolder();
    iniPath.clear();
    // iniPath was cleared first, so on this early return, and when creating the folder fails,
    // UpdateINI stays a no-op.
    if (folder.empty()) return false;
    if (!isFolder(folder)) {
        // The folder's trailing '/' is dropped so that the last prefix makeFolders creates is the
        // folder itself.
        if (!makeFolders(folder.substr(0, folder.size() - 1))) return false;
        // A new folder holds no file to read, so state keeps whatever it held, and UpdateINI below
        // writes it as the first settings.ini.
        iniPath = folder + "settings.ini";
    } else {
        iniPath = folder + "settings.ini";
        // The file is read only when it exists; otherwise state is kept as it is and written out
        // as a new file.
        if (access(iniPath.c_str(), F_OK) == 0) {
            const std::string& ini = iniPath;
            // Each key missing from the file takes the fallback given here, for example 512 for
            // the buffer size and 44100 for the sample rate.
            state.audioDriverType = readInt(ini, "audio", "driver", 0);
            state.audioInDev = readText(ini, "audio", "indev", "Built-in Input");
            state.audioOutDev = readText(ini, "audio", "outdev", "Built-in Output");
            state.audioInChanL = readInt(ini, "audio", "in1", 1);
            state.audioInChanR = readInt(ini, "audio", "in2", 2);
            state.audioOutChanL = readInt(ini, "audio", "out1", 1);
            state.audioOutChanR = readInt(ini, "audio", "out2", 2);
            state.bufferSize = readInt(ini, "audio", "buffer", 512);
            state.audioSampleRate = readInt(ini, "audio", "sr", 44100);
            state.midiInDev = readText(ini, "midi", "indev", "no input");
            state.midiOutDev = readText(ini, "midi", "outdev", "no output");
            state.midiInChannel = readInt(ini, "midi", "inchan", 0);
            state.midiOutChannel = readInt(ini, "midi", "outchan", 0);
        }
    }
    // Writing back at once fills in every key an older or partial file lacked, so the file always
    // holds the full set afterwards.
    UpdateINI();
    return true;
}

// Writes every key on every call, in the same sections and under the same names that InitState
// reads.
void AppSettingsHost::UpdateINI() {
    if (iniPath.empty()) return;
    const std::string& ini = iniPath;
    writeUnsigned(ini, "audio", "driver", state.audioDriverType);
    WritePrivateProfileString("audio", "indev", state.audioInDev.c_str(), ini.c_str());
    WritePrivateProfileString("audio", "outdev", state.audioOutDev.c_str(), ini.c_str());
    writeUnsigned(ini, "audio", "in1", state.audioInChanL);
    writeUnsigned(ini, "audio", "in2", state.audioInChanR);
    writeUnsigned(ini, "audio", "out1", state.audioOutChanL);
    writeUnsigned(ini, "audio", "out2", state.audioOutChanR);
    writeInt(ini, "audio", "buffer", state.bufferSize);
    writeInt(ini, "audio", "sr", state.audioSampleRate);
    WritePrivateProfileString("midi", "indev", state.midiInDev.c_str(), ini.c_str());
    WritePrivateProfileString("midi", "outdev", state.midiOutDev.c_str(), ini.c_str());
    writeUnsigned(ini, "midi", "inchan", state.midiInChannel);
    writeUnsigned(ini, "midi", "outchan", state.midiOutChannel);
}

}  // namespace iplug
