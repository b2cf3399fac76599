#pragma once

// The windowing system starts only when something is shown: modes that show nothing must run
// without a display. Every window and box calls this first. Qt aborts the process when it starts
// on no display, so the program asks App::displayAvailable before anything is shown.
#include <string>

namespace ui {
void ensureApplication();
bool applicationExists();
// Whether Qt has a platform plugin of that name, asked before the application exists: Qt aborts
// the process when the platform it starts on is missing.
bool platformInstalled(const std::string& name);
// The platform the application starts on, as Qt's own "-platform" argument; none: Qt's choice.
void usePlatform(const std::string& name);
}  // namespace ui
