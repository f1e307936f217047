#include "instance/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace corvalune {

FolderLock::FolderLock(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos) return;
    // A folder of its own opening: the lock belongs to this open, so two
    // holders in one process exclude each other as two processes do.
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) return;
    int locked;
    do {
        locked = ::flock(opened, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(opened);
        return;
    }
    fd = opened;
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);
}

}  // namespace corvalune
