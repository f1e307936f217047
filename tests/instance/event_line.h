#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace corvalune::test {

// The event name and the parsed payload of an event line; an empty name when
// the line is not one.
struct Event {
    std::string name;
    nlohmann::json payload;
};

inline Event parseEvent(const std::string& line) {
    const std::string head = "__corvEvent('";
    const size_t quote = line.find("',", head.size());
    if (line.compare(0, head.size(), head) != 0 || quote == std::string::npos || line.back() != ')') return {};
    return {line.substr(head.size(), quote - head.size()),
            nlohmann::json::parse(line.substr(quote + 2, line.size() - quote - 3), nullptr, false)};
}

}  // namespace corvalune::test
