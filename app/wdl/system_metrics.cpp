/*
 * Answers the two screen-size metrics and the work-area query from the back end; any other index
 * reads as 0, and any other action fails.
 */
#include "app/wdl/system_metrics.h"

#include "app/wdl/backend.h"

int GetSystemMetrics(int index) {
    int width = 0;
    int height = 0;
    wdl::detail::backend().screenSize(width, height);
    if (index == SM_CXSCREEN) return width;
    if (index == SM_CYSCREEN) return height;
    return 0;
}

BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT) {
    if (action != SPI_GETWORKAREA || param == nullptr) return 0;
    *static_cast<RECT*>(param) = wdl::detail::backend().workArea();
    return 1;
}
