#include "instance/json_text.h"

namespace corvalune {
namespace {

// The deepest nesting of a text, counted on its brackets outside strings; a
// scan of the bytes alone, with no recursion whatever the text holds. Stops
// counting once the limit is passed.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

nlohmann::json parseJson(std::string_view text) {
    if (nestsTooDeep(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

nlohmann::json parseOuterMembers(std::string_view text) {
    using Event = nlohmann::json::parse_event_t;
    // A container that starts below the top level is dropped whole; the
    // parser walks it without building it and without recursing.
    const auto outerOnly = [](int depth, Event event, nlohmann::json&) {
        return depth == 0 || (event != Event::object_start && event != Event::array_start);
    };
    return nlohmann::json::parse(text.begin(), text.end(), outerOnly, false);
}

std::string dumpJson(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace corvalune
