#pragma once

#include <functional>

#include "app/platform/file_panel_request.h"
#include "instance/platform.h"

// The panels of chooseFile and chooseSaveFile are shown by a presenter: GTK's
// file chooser in the application, a scripted one in tests.
namespace platform {

// Shows request and later calls finish with the chosen absolute path, or with
// "" when the user cancels. finish may be called from any thread and more than
// once: the first call counts, and the caller's completion then runs on a later
// turn of the main loop. A presenter that drops every copy of finish unanswered
// has cancelled.
using PanelPresenter = std::function<void(const FilePanelRequest& request, Completion finish)>;

// The application's presenter: a modeless GTK file chooser over the active
// window. Without a display it cancels at once.
void presentWithGtk(const FilePanelRequest& request, Completion finish);

// Puts presenter in place and returns the previous one; an empty presenter
// puts GTK back. Main thread only.
PanelPresenter setPanelPresenter(PanelPresenter presenter);

}  // namespace platform
