#pragma once

// The windowing system starts only when something is shown: modes that show nothing must run
// without a display. Every window and box calls this first. Qt aborts the process when it starts
// on no display, so the program asks App::displayAvailable before anything is shown.
#include <string>

namespace ui {
void ensureApplication();
bool applicationExists();
// Whether Qt has the platform plugin ("name:options") and a window starts on it, asked before the
// application exists: Qt aborts the process when the platform it starts on is missing or cannot
// start on its device.
bool platformInstalled(const std::string& platform);
// The platform the application starts on, as Qt's own "-platform" argument; none: Qt's choice.
void usePlatform(const std::string& name);
}  // namespace ui
