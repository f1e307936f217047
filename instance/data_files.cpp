#include "instance/data_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace corvalune {
namespace {

namespace fs = std::filesystem;

// Appends the whole stream to `out` in chunks: a directory or a device opens
// fine and then fails on the first read, which simply ends the loop.
template <typename Buffer>
bool readAll(const std::string& path, Buffer& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const auto* begin = reinterpret_cast<const typename Buffer::value_type*>(chunk);
        out.insert(out.end(), begin, begin + in.gcount());
    }
    return in.eof() && !in.bad();
}

}  // namespace

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readAll(path, bytes)) bytes.clear();
    return bytes;
}

std::string readTextFile(const std::string& path) {
    std::string text;
    if (!readAll(path, text)) text.clear();
    return text;
}

bool writeFileReplacing(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    // Beside the target, so the rename stays on one volume and is atomic; the
    // leading dot keeps it out of the user's sight and its last extension out
    // of every listing.
    const fs::path temporary = target.parent_path() / ("." + name + ".tmp");

    std::error_code ec;
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.flush();
            out.close();
            written = !out.fail();
        }
    }
    if (written) {
        fs::rename(temporary, target, ec);
        if (!ec) return true;
    }
    fs::remove(temporary, ec);
    return false;
}

}  // namespace corvalune
