#pragma once

#include <cstddef>
#include <functional>
#include <string>

// A file is written in full under a temporary name beside its final place and
// only then renamed there, so nobody ever sees half of it and a failed write
// leaves what stood there before. The temporary name is made fresh and created
// exclusively: two programs saving the same file at once each write their own,
// and a link lying in wait is never followed. It is short, so any name that
// fits the folder fits beside it.

namespace corvalune {

// A fresh hidden name, ".XXXXXXXX.tmp" with eight random letters or digits.
std::string freshTemporaryName();

// Where a temporary file's names come from: fresh ones, unless a test must
// know the next one to lay something in its way.
using TemporaryNames = std::function<std::string()>;

class TemporaryFile {
public:
    // Creates a new, empty hidden file in `folder`, trying names from `names`
    // until one is free; isOpen() says whether that worked.
    explicit TemporaryFile(const std::string& folder, const TemporaryNames& names = freshTemporaryName);
    // Removes the file unless it was put in place.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return fd >= 0; }

    // Appends bytes; false (and stays false) on any failure.
    bool write(const void* data, size_t count);

    // Flushes the file to disk and renames it over `target`, replacing what
    // is there. A regular file replaced keeps its permission bits.
    bool replace(const std::string& target);

    // The same, but only when no entry of that name exists.
    bool placeAsNew(const std::string& target);

private:
    bool finish();

    std::string path;
    int fd = -1;
    bool failed = false;
    bool placed = false;
};

}  // namespace corvalune
