#include <string>

#include "instance/instance.h"

// The two kinds of line the page receives: an answer hands a call number and a
// JSON text to __corvReply, an event a fixed name and a JSON text to
// __corvEvent. A page that is not live would drop them anyway, so they are not
// queued.

namespace corvalune {

void Instance::reply(int32_t id, const std::string& json) {
    if (!pageLive) return;
    host.runInPage("__corvReply(" + std::to_string(id) + "," + json + ")");
}

void Instance::event(const char* name, const std::string& json) {
    if (!pageLive) return;
    host.runInPage(std::string("__corvEvent('") + name + "'," + json + ")");
}

}  // namespace corvalune
