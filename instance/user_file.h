#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every file the instance reads from the user's folders, or from a file the
// user picked, is opened here. The folders are the user's: anything can lie in
// them under any name, and a named pipe would block the main thread on open or
// read, a device such as /dev/zero would never end, and a folder never starts.
// Only a regular file is opened, and checked again once open, so nothing can be
// swapped in between.

namespace corvalune {

// The largest file of each kind that is read whole: far beyond any real one,
// so that only a damaged or foreign file is refused. Saves are held to the
// same bounds, so that what is saved can always be read back.
inline constexpr uint64_t kMaxPresetFileBytes = uint64_t(4) << 20;     // about 45 KiB each
inline constexpr uint64_t kMaxImportedFileBytes = uint64_t(256) << 20;  // a pack holds many presets
inline constexpr uint64_t kMaxSettingsFileBytes = uint64_t(4) << 20;   // a few members
inline constexpr uint64_t kMaxWavetableFileBytes = uint64_t(64) << 20;  // 256 frames of 2048 floats are 2 MiB

class UserFile {
public:
    // Opens `path` for reading when it is a regular file (a link to one is
    // followed); otherwise the object stays closed.
    explicit UserFile(const std::string& path);
    ~UserFile();
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;

    bool isOpen() const { return fd >= 0; }
    // The size when it was opened.
    uint64_t size() const { return bytes; }

    // Reads up to `count` bytes from `offset`; fewer at the end of the file or
    // after a read error. 0 when closed.
    size_t readAt(uint64_t offset, void* into, size_t count) const;

private:
    int fd = -1;
    uint64_t bytes = 0;
};

}  // namespace corvalune
