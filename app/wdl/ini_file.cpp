/*
 * Reads and rewrites INI files as a list of parsed lines that keeps each line's raw text, so
 * comments and layout survive a write. load splits the file into Lines, findSection and findKey
 * locate the first matching section range and the key inside it, and the three public calls then
 * either copy a value or a name list out through copyOut and copyList, or edit the line list and
 * hand it to save. Nothing is cached between calls: each one starts from load, and each edit that
 * changes a line rewrites the whole file.
 */
#include "app/wdl/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the file: kind says whether name and value were filled; raw is what save writes
// back, so lines that are not edited keep their text (minus a trailing carriage return).
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string raw;
    std::string name;   // section or key name, trimmed
    std::string value;  // trimmed
};

// The blanks trimmed around names and values; line breaks are not among them, since load has
// already split the file at them.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string trim(const std::string& s) {
    size_t a = 0;
    size_t b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Compares byte by byte and folds case only when both bytes are ASCII, so "Key" matches "KEY"
// while bytes of 128 and above must be equal.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 128 && y < 128 && std::tolower(x) == std::tolower(y))) return false;
    }
    return true;
}

// Keeps the text up to its first carriage return or line feed, so "a\nb" becomes "a"; a null
// pointer gives an empty string.
std::string oneLine(const char* text) {
    std::string s = text ? text : "";
    const size_t cut = s.find_first_of("\r\n");
    return cut == std::string::npos ? s : s.substr(0, cut);
}

// A trimmed line starting with '[' is a header named by the text up to its last ']', so "[ ab ]x"
// names "ab"; without a ']' it is neither header nor key, even if it holds '='. Blank and ';'
// lines are Other; otherwise the first '=' splits name from value, so "a=b=c" gives key "a" and
// value "b=c".
Line parse(const std::string& raw) {
    Line line;
    line.raw = raw;
    const std::string t = trim(raw);
    if (!t.empty() && t[0] == '[') {
        const size_t close = t.rfind(']');
        if (close != std::string::npos && close > 0) {
            line.kind = Line::Section;
            line.name = trim(t.substr(1, close - 1));
        }
        return line;
    }
    if (t.empty() || t[0] == ';') return line;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return line;
    line.kind = Line::Key;
    line.name = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

// Reads in binary mode and drops a trailing carriage return from each line, so CRLF and LF files
// parse alike; exists only reports whether the file could be opened, and an unopened file gives no
// lines.
std::vector<Line> load(const char* file, bool& exists) {
    std::vector<Line> lines;
    std::ifstream in(file, std::ios::binary);
    exists = static_cast<bool>(in);
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        lines.push_back(parse(raw));
    }
    return lines;
}

// The lines of a section: [begin, end). Lines before the first header form
// the section without a name.
struct Range {
    size_t header = 0;  // index of the header line, or npos for the unnamed part
    size_t begin = 0;
    size_t end = 0;
    // Callers check found before using begin and end, which otherwise span the whole file.
    bool found = false;
};

Range findSection(const std::vector<Line>& lines, const std::string& name) {
    Range r;
    bool inside = name.empty();
    if (inside) {
        r.found = true;
        r.header = std::string::npos;
        r.begin = 0;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section) continue;
        if (inside) {
            r.end = i;
            return r;
        }
        if (sameName(lines[i].name, name)) {
            inside = true;
            r.found = true;
            r.header = i;
            r.begin = i + 1;
        }
    }
    r.end = lines.size();
    return r;
}

// Answers the first key line in the range whose name matches, or npos; header, comment and blank
// lines are skipped.
size_t findKey(const std::vector<Line>& lines, const Range& r, const std::string& key) {
    for (size_t i = r.begin; i < r.end; ++i)
        if (lines[i].kind == Line::Key && sameName(lines[i].name, key)) return i;
    return std::string::npos;
}

// Needs a size of at least 1, which GetPrivateProfileString checks first. "hello" into size 4
// gives "hel" and answers 3.
DWORD copyOut(const std::string& text, char* buffer, DWORD size) {
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Zero-separated names ended by one more zero; a list that does not fit is
// cut, its last name followed by two zeros.
DWORD copyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t pos = 0;
    for (const std::string& name : names) {
        // Each name takes its length plus its zero, and one byte is held back for the closing
        // zero. Example: "a" and "bc" into size 5: "a" fills bytes 0 and 1, "bc" would need 3
        // bytes from position 2, so only "b" is copied, two zeros end it, and 3 is answered.
        if (pos + name.size() + 1 > size - 1) {
            const size_t room = size - 2 - pos;
            std::memcpy(buffer + pos, name.data(), room);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    return static_cast<DWORD>(pos);
}

// Writes the text to a new file beside the target and renames it over the target, so the target is
// replaced in one rename and never left half written.
bool save(const char* file, const std::vector<Line>& lines) {
    // A path that cannot be resolved, such as a file not yet created, is used as given.
    std::string path = file;
    if (char* real = realpath(file, nullptr)) {  // write through a symbolic link
        path = real;
        std::free(real);
    }
    std::string text;
    size_t last = lines.size();
    while (last > 0 && trim(lines[last - 1].raw).empty()) --last;  // no blank tail
    // Every kept line ends in a line feed, so a file read with CRLF endings is written back with
    // LF.
    for (size_t i = 0; i < last; ++i) text += lines[i].raw + "\n";

    struct stat old {};
    const bool hadFile = stat(path.c_str(), &old) == 0;
    // The process id and a per-process counter make each temporary name distinct, and O_EXCL makes
    // the open fail rather than reuse a file that already exists.
    static unsigned counter = 0;
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        // A write interrupted by a signal is retried; a write that makes no progress counts as
        // failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<size_t>(n);
    }
    // A replaced file keeps its permission bits; a new file gets 0666 as limited by the umask.
    if (ok && hadFile) ok = fchmod(fd, old.st_mode & 07777) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* file) {
    if (buffer == nullptr || size == 0) return 0;
    bool exists = false;
    // A null file reads as an empty file, so the default or an empty list is answered.
    const std::vector<Line> lines = file ? load(file, exists) : std::vector<Line>();
    if (section == nullptr) {
        std::vector<std::string> names;
        for (const Line& l : lines)
            if (l.kind == Line::Section) names.push_back(l.name);
        return copyList(names, buffer, size);
    }
    const Range r = findSection(lines, trim(section));
    if (key == nullptr) {
        std::vector<std::string> names;
        if (r.found)
            for (size_t i = r.begin; i < r.end; ++i)
                if (lines[i].kind == Line::Key) names.push_back(lines[i].name);
        return copyList(names, buffer, size);
    }
    // Keys are looked up only in a found section, with the same trimming parse applied to stored
    // names.
    const size_t at = r.found ? findKey(lines, r, trim(key)) : std::string::npos;
    if (at == std::string::npos) {
        std::string fallback = defaultValue ? defaultValue : "";
        while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
        return copyOut(fallback, buffer, size);
    }
    std::string value = lines[at].value;
    // One pair of matching quotes is removed, so a value wrapped in double quotes loses them;
    // mismatched quotes and a lone quote character stay.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return copyOut(value, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
    // A missing key and an empty value both copy 0 characters and so answer the default; longer
    // values are read up to 63 characters.
    char buffer[64];
    if (section == nullptr || key == nullptr ||
        GetPrivateProfileString(section, key, "", buffer, sizeof buffer, file) == 0)
        return static_cast<UINT>(defaultValue);
    const char* p = buffer;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    return negative ? 0u - value : value;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    if (file == nullptr || section == nullptr) return 0;
    bool exists = false;
    std::vector<Line> lines = load(file, exists);
    // Names and values are cut at their first line break before trimming, so none of them can span
    // lines of the file.
    const std::string sectionName = trim(oneLine(section));
    const Range r = findSection(lines, sectionName);

    if (key == nullptr) {  // delete the section
        // Deleting something absent succeeds without a write when the file exists, and fails when
        // it does not.
        if (!r.found) return exists ? 1 : 0;
        const size_t from = r.header == std::string::npos ? 0 : r.header;
        lines.erase(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(r.end));
        return save(file, lines) ? 1 : 0;
    }
    const std::string keyName = trim(oneLine(key));
    const size_t at = r.found ? findKey(lines, r, keyName) : std::string::npos;
    if (value == nullptr) {  // delete the key
        if (at == std::string::npos) return exists ? 1 : 0;
        lines.erase(lines.begin() + static_cast<long>(at));
        return save(file, lines) ? 1 : 0;
    }
    // Built through parse so the new line's name and value are trimmed exactly as if read from the
    // file.
    const Line entry = parse(keyName + "=" + oneLine(value));
    if (at != std::string::npos) {
        // An existing key keeps its stored spelling of the name; the line is rebuilt as
        // name=value, so its former spacing is lost.
        lines[at] = parse(lines[at].name + "=" + oneLine(value));
    } else if (r.found) {
        // After the section's last line that is not blank, so that the blank
        // line separating it from the next section stays in place.
        size_t insertAt = r.header == std::string::npos ? 0 : r.header + 1;
        for (size_t i = r.begin; i < r.end; ++i)
            if (!trim(lines[i].raw).empty()) insertAt = i + 1;
        lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
    } else {
        while (!lines.empty() && trim(lines.back().raw).empty()) lines.pop_back();
        if (!lines.empty()) lines.push_back(parse(""));
        lines.push_back(parse("[" + sectionName + "]"));
        lines.push_back(entry);
    }
    return save(file, lines) ? 1 : 0;
}
