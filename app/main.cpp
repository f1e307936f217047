#include "app/app_entry.h"
#include "app/command_line.h"
#include "app/dialog_resources.h"
#include "app/main_menu.h"
#include "app/wdl/app_main.h"
#include "app/wdl/menu.h"

int main(int argc, char** argv) {
    ReadCommandLine(argc, argv);
    // What the application bundle would hold: the dialog templates and the
    // main menu.
    registerDialogResources();
    wdl::setCurrentMenu(BuildMainInterfaceMenu());
    return wdl::runApplication(argc, argv, SWELLAppMain);
}
