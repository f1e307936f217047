/*
 * Shows a modal alert through the backend inside a dispatch scope, passing empty strings for null
 * text or caption.
 */
#include "app/wdl/message_box.h"

#include "app/wdl/backend.h"
#include "app/wdl/window_model.h"

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    wdl::detail::DispatchScope scope;
    return wdl::detail::backend().messageBox(wdl::detail::asDialog(owner), text ? text : "", caption ? caption : "",
                                             type);
}
