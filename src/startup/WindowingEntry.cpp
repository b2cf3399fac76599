/*
 * Exports the windowing library's single entry: function-local statics build the Qt boxes, the
 * mode windows and the two platform hooks on the first call, and every call returns that same
 * bundle.
 */
#include "startup/ModeWindows.h"
#include "startup/Windowing.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

extern "C" __attribute__((visibility("default"))) Windowing* corvane_windowing() {
    static QtDialogs dialogs;
    static ModeWindows windows;
    static Windowing windowing{&dialogs, &windows, [](const char* name) { return ui::platformInstalled(name); },
                                [](const char* name) { ui::usePlatform(name); }};
    return &windowing;
}
