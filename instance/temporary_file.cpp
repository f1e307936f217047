#include "instance/temporary_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace corvalune {
namespace {

// Enough tries that only a folder that refuses every new file fails.
constexpr int kNameTries = 64;

}  // namespace

// The dot hides it, the extension keeps it out of every listing of presets,
// wavetables and samples.
std::string freshTemporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = ".";
    for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name + ".tmp";
}

TemporaryFile::TemporaryFile(const std::string& folder, const TemporaryNames& names) {
    if (folder.find('\0') != std::string::npos) return;
    for (int i = 0; i < kNameTries && fd < 0; ++i) {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + names();
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            path = candidate;
        else if (errno != EEXIST)
            return;
    }
}

TemporaryFile::~TemporaryFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty() && !placed) ::unlink(path.c_str());
}

bool TemporaryFile::write(const void* data, size_t count) {
    if (fd < 0 || failed) return false;
    const char* from = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd, from, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = true;
            return false;
        }
        from += n;
        count -= size_t(n);
    }
    return true;
}

// On disk before the rename, or a crash could leave an empty file under the
// final name.
bool TemporaryFile::finish() {
    if (fd < 0 || failed) return false;
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return synced && closed;
}

bool TemporaryFile::replace(const std::string& target) {
    if (fd < 0 || target.find('\0') != std::string::npos) return false;
    // The file replaced is the user's; its reading and writing rights stay.
    struct stat old;
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 0777);
    if (!finish() || ::rename(path.c_str(), target.c_str()) != 0) return false;
    placed = true;
    return true;
}

bool TemporaryFile::placeAsNew(const std::string& target) {
    if (fd < 0 || target.find('\0') != std::string::npos || !finish()) return false;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        placed = true;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that kind of rename: ask first, as closely before
    // as can be.
    struct stat existing;
    if (::lstat(target.c_str(), &existing) == 0 || errno != ENOENT) return false;
    if (::rename(path.c_str(), target.c_str()) != 0) return false;
    placed = true;
    return true;
}

}  // namespace corvalune
