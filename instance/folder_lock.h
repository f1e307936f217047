#pragma once

#include <string>

// Instances of this program on one machine, each with its own window, share
// the user's folders. What changes several entries of a folder at once (a
// preset saved in one place and removed from another) takes this lock, so
// that one instance never acts on a listing another is changing. The lock is
// advisory and only this program asks for it.

namespace corvalune {

class FolderLock {
public:
    // Waits until no other holder has `folder` locked. Where it cannot be
    // locked (it cannot be opened, or its file system keeps no locks), the
    // work goes on unlocked, as it would without the lock.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd = -1;
};

}  // namespace corvalune
