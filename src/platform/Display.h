#pragma once
#include <functional>
#include <string>
#include <vector>

namespace display {

// What the windowing system is to start on. Qt aborts the process when it starts on a display
// that does not answer or with a platform it lacks, and hangs on a server that accepts and never
// replies, so each candidate must answer first, within a few seconds.
struct Choice {
    std::string platform;                 // Qt's platform, with its options ("xcb"); empty: none answers
    std::vector<std::string> unanswered;  // the displays (or platforms) tried in vain, in order
};

// The candidates are QT_QPA_PLATFORM's list, else the X display and then the Wayland display.
// An X display must answer a connection, a Wayland one a first request, and any platform but X
// must be one that `installed` says the toolkit has and can start on (asked for no other; given
// with its options).
Choice choose(const std::function<bool(const std::string& platform)>& installed);

}  // namespace display
