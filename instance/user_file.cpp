#include "instance/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvalune {

UserFile::UserFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return;
    // Asked before opening, because opening a device can already do something
    // (a terminal, a tape); a link to a regular file is fine.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    // Not blocking, in case a pipe took the file's place since: opening a pipe
    // for reading would otherwise wait for a writer.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return;
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(opened);
        return;
    }
    fd = opened;
    bytes = uint64_t(status.st_size);
}

UserFile::~UserFile() {
    if (fd >= 0) ::close(fd);
}

size_t UserFile::readAt(uint64_t offset, void* into, size_t count) const {
    if (fd < 0 || offset > bytes) return 0;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, static_cast<char*>(into) + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

}  // namespace corvalune
