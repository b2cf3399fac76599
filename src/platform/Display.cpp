#include "platform/Display.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace display {

namespace {

// A live server answers in milliseconds, a remote one within a second.
constexpr std::chrono::milliseconds AnswerLimit{3000};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The connection that answered stays open for the run, and the library mapped: an X server whose
// last client leaves resets itself, and would refuse Qt's own connection that comes right after.
std::atomic<void*> keptConnection{nullptr};

// A real connection through the library Qt's X platform connects with; loaded only now, so a run
// that shows nothing never maps it. Without the library Qt could not start on X either.
// xcb_connect blocks for as long as a server that accepted stays mute (a stopped server, a
// forwarding to a frozen client), so it runs on a thread of its own. One still blocked at the
// limit is left so: it touches only the library and the heap, and ends with the process.
bool xServerAnswers() {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using GetSetup = const void* (*)(void*);
    using RootsLength = int (*)(const void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto getSetup = reinterpret_cast<GetSetup>(dlsym(xcb, "xcb_get_setup"));
    auto rootsLength = reinterpret_cast<RootsLength>(dlsym(xcb, "xcb_setup_roots_length"));
    if (!connect || !hasError || !getSetup || !rootsLength) return false;

    struct Attempt {
        std::mutex lock;
        std::condition_variable ended;
        std::optional<bool> answered;
    };
    auto attempt = std::make_shared<Attempt>();
    auto run = [attempt, connect, hasError, getSetup, rootsLength] {
        int screen = 0;
        void* connection = connect(nullptr, &screen);  // the display DISPLAY names
        // The server connects whatever screen the name asks for (":0.7"); Qt aborts on one the
        // server does not have.
        const bool answered = connection && hasError(connection) == 0 && screen >= 0 &&
                              screen < rootsLength(getSetup(connection));
        if (answered) keptConnection = connection;
        std::lock_guard<std::mutex> hold(attempt->lock);
        attempt->answered = answered;
        attempt->ended.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        run();  // no thread to be had: the question is still worth asking
    }
    std::unique_lock<std::mutex> hold(attempt->lock);
    return attempt->ended.wait_for(hold, AnswerLimit, [&] { return attempt->answered.has_value(); }) &&
           *attempt->answered;
}

// A Wayland client speaks first; a compositor answers wl_display.sync (object 1, request 0, new
// callback 2) with that callback's "done" event. Qt's Wayland platform waits for such answers
// without a limit, so this one is waited for within the limit.
bool compositorAnswers(const std::string& name) {
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    if (name[0] != '/' && runtime.empty()) return false;
    const std::string path = name[0] == '/' ? name : runtime + "/" + name;
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const std::uint32_t sync[3] = {1, 12u << 16, 2};
    char reply[64];
    pollfd wait{fd, POLLIN, 0};
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                          ::send(fd, sync, sizeof sync, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof sync) &&
                          ::poll(&wait, 1, static_cast<int>(AnswerLimit.count())) == 1 &&
                          ::recv(fd, reply, sizeof reply, 0) >= 8;
    ::close(fd);
    return answered;
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

Choice choose(const std::function<bool(const std::string& platform)>& installed) {
    const std::string x = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
    // Qt tries the platforms of a ";" list in turn, each with its options after ":". Without one,
    // the X display comes first when it answers, also in a Wayland session.
    std::vector<std::string> candidates = splitList(variable("QT_QPA_PLATFORM"));
    if (candidates.empty()) {
        candidates.push_back("xcb");
        if (!wayland.empty()) candidates.push_back("wayland");
    }
    Choice choice;
    for (const std::string& candidate : candidates) {
        std::string name = candidate.substr(0, candidate.find(':'));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // as Qt matches
        std::string tried = name;
        bool answers;
        if (name == "xcb") {
            // Qt's own X platform is part of its base: only the server is in question.
            if (x.empty()) continue;
            tried = x;
            answers = xServerAnswers();
        } else if (name.rfind("wayland", 0) == 0) {
            tried = wayland.empty() ? "wayland-0" : wayland;  // the Wayland library's default
            answers = compositorAnswers(tried) && installed(name);
        } else {
            answers = installed(candidate);  // with its options, which name the device it draws on
        }
        if (answers) {
            choice.platform = candidate;
            return choice;
        }
        choice.unanswered.push_back(tried);
    }
    return choice;
}

}  // namespace display
