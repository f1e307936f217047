/*
 * Keeps the registered templates in a map keyed by id, built on first use. Each one is held by
 * unique_ptr, so adding other ids never moves it.
 */
#include "app/wdl/dialog_resource.h"

#include <map>
#include <memory>

namespace wdl {

namespace {
std::map<int, std::unique_ptr<DialogResource>>& registry() {
    static std::map<int, std::unique_ptr<DialogResource>> templates;
    return templates;
}
}  // namespace

void registerDialogResource(DialogResource resource) {
    const int id = resource.id;
    // Re-registering an id frees the template it held, so pointers from findDialogResource to the
    // old one stop being valid.
    registry()[id] = std::make_unique<DialogResource>(std::move(resource));
}

const DialogResource* findDialogResource(int id) {
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second.get();
}

}  // namespace wdl
