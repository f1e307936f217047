#include "instance/data_files.h"

#include <filesystem>

#include "instance/temporary_file.h"
#include "instance/user_file.h"

namespace corvalune {
namespace {

// The file in one read of its size, plus one byte to see whether it grew past
// the bound since it was opened.
template <typename Buffer>
Buffer readAll(const std::string& path, uint64_t maxBytes) {
    const UserFile file(path);
    if (!file.isOpen() || file.size() > maxBytes) return {};
    Buffer out(size_t(file.size()) + 1, 0);
    const size_t read = file.readAt(0, out.data(), out.size());
    if (read > maxBytes || read != file.size()) return {};
    out.resize(read);
    return out;
}

}  // namespace

std::vector<uint8_t> readFileBytes(const std::string& path, uint64_t maxBytes) {
    return readAll<std::vector<uint8_t>>(path, maxBytes);
}

std::string readTextFile(const std::string& path, uint64_t maxBytes) { return readAll<std::string>(path, maxBytes); }

bool writeFileReplacing(const std::string& path, std::string_view bytes, uint64_t maxBytes) {
    if (bytes.size() > maxBytes) return false;
    const std::filesystem::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    // Beside the target, so the rename stays on one volume and is atomic.
    TemporaryFile temporary(target.parent_path().string());
    return temporary.write(bytes.data(), bytes.size()) && temporary.replace(path);
}

}  // namespace corvalune
