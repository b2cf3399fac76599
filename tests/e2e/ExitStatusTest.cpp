#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <arpa/inet.h>
#include <cstddef>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "platform/ProfileFile.h"
#include "support/Pack.h"
#include "support/core/StandIns.h"
#include "support/core/XSession.h"

// Runs without any display, as a script would call the program.
namespace {

const char* const ReportHead = "Vesk 2.0.10 Error";

std::size_t linesOf(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// A script can tell a failure from everything else: 1 after the failure report, 0 after a
// message or a mode that did its work.
TEST(CorvaneExitStatus, OneAfterAFailureReportAndZeroOtherwise) {
    const struct Case {
        std::vector<std::string> args;
        int status;
        const char* stderrHolds;  // also tells whether the forum page opens: only after the report
    } cases[] = {
        {{"text", "without", "options"}, 1, "Description: Subscript out of range"},
        {{"--loadmap"}, 1, "Description: Subscript out of range"},
        {{"--command=4"}, 1, "Description: File not found"},  // entry 4 has no stored path
        {{"--setwc3path"}, 1, "Description: No display to show a window on"},
        {{}, 0, "Missing arguments..."},
        {{"--checkupdates"}, 0, "Missing arguments..."},
        {{"--loadmap="}, 0, "Missing path."},
        {{"--sfa=ON"}, 0, ""},
        {{"--forcewc3path=/elsewhere"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(empty)" : c.args[0]);
        Pack pack;
        pack.forceGame();

        EXPECT_EQ(pack.run(c.args, false), c.status);

        EXPECT_NE(pack.lastStderr.find(c.stderrHolds), std::string::npos) << pack.lastStderr;
        const bool reported = pack.lastStderr.find(ReportHead) != std::string::npos;
        EXPECT_EQ(reported, c.status == 1) << pack.lastStderr;
        EXPECT_EQ(waitForRecordedRuns(pack.openLog, reported ? 1 : 0, reported ? 10000 : 0).size(), reported ? 1u : 0u);
    }
}

// A stored game folder that has gone wrong is mended from a script: without a display the
// search does without its manual window, says so in one line, and the mode runs.
TEST(CorvaneExitStatus, WrongStoredGameFolderIsMendedWithoutADisplay) {
    Pack pack;
    const std::string config = pack.programFolder + "/config.cfg";

    EXPECT_EQ(pack.run({"--forcewc3path=/nonexistent"}, false), 0);
    EXPECT_EQ(profile::read(config, "FORCED_PATH", "PATH"), "/nonexistent");

    EXPECT_EQ(pack.run({"--forcewc3path=" + pack.game}, false), 0);
    EXPECT_EQ(profile::read(config, "FORCED_PATH", "PATH"), pack.game);
    EXPECT_EQ(linesOf(pack.lastStderr), 1u) << pack.lastStderr;
    EXPECT_NE(pack.lastStderr.find("no game folder found"), std::string::npos) << pack.lastStderr;

    // Found now: nothing more to say.
    EXPECT_EQ(pack.run({"--sfa=ON"}, false), 0);
    EXPECT_EQ(pack.lastStderr, "");
    EXPECT_TRUE(readRecordedRuns(pack.openLog).empty());
}

// A DISPLAY gone stale (ssh, sudo, cron) counts as none: with no stored game folder each run
// names the display once, none aborts, and the stored folder is mended all the same.
TEST(CorvaneExitStatus, ADisplayThatDoesNotAnswerCountsAsNone) {
    const std::string display = XSession::unheldDisplay(), named = "cannot open display \"" + display + "\"";
    const std::tuple<std::string, int, const char*> cases[] = {
        {"--forcewc3path=/mended", 0, "no game folder found"},
        {"--sfa=ON", 0, "no game folder found"},
        {"--bogus", 0, "Missing arguments..."},
        {"--about", 1, "Description: No display to show a window on"},
    };
    for (const auto& [option, status, stderrHolds] : cases) {
        SCOPED_TRACE(option);
        Pack pack;
        pack.display = display;
        EXPECT_EQ(pack.run({option}, false), status);
        const std::string& errors = pack.lastStderr;
        EXPECT_TRUE(errors.find(named) != std::string::npos && errors.find(named) == errors.rfind(named)) << errors;
        EXPECT_NE(errors.find(stderrHolds), std::string::npos) << errors;
        EXPECT_EQ(profile::read(pack.programFolder + "/config.cfg", "FORCED_PATH", "PATH").value_or(""),
                  option == "--forcewc3path=/mended" ? "/mended" : "");
    }
}

// A display server that accepts every connection and never answers (a stopped server, a
// forwarding to a frozen client): a listening socket that nobody reads, on the abstract X socket
// of a free display number or on its TCP port.
int listenMute(bool tcp, std::string& display) {
    for (int n = 1000 + ::getpid() % 1000;; ++n) {
        const int fd = ::socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in in{AF_INET, htons(static_cast<uint16_t>(6000 + n)), {htonl(INADDR_LOOPBACK)}, {}};
        sockaddr_un un{AF_UNIX, {}};
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        name.copy(un.sun_path + 1, name.size());
        const socklen_t unLength = offsetof(sockaddr_un, sun_path) + 1 + name.size();
        const bool bound = tcp ? ::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0
                               : ::bind(fd, reinterpret_cast<sockaddr*>(&un), unLength) == 0;
        if (bound && ::listen(fd, 64) == 0) {
            display = (tcp ? "127.0.0.1:" : ":") + std::to_string(n);
            return fd;
        }
        ::close(fd);
    }
}

// A display that never answers, a Wayland display that the toolkit cannot show windows on, a
// live X server asked for a screen it does not have and a platform whose device is not one all
// count as none: each mode ends as it does without any display, after a line that names what was
// tried. The runs of each display go side by side, each with a deadline, so a hang fails.
TEST(CorvaneExitStatus, ADisplayThatCannotShowWindowsCountsAsNone) {
    const XSession session;
    constexpr int Displays = 6;
    Pack packs[Displays];  // packs[0] has no display at all: the others must end as it does
    const int servers[] = {listenMute(false, packs[1].display), listenMute(true, packs[2].display)};
    packs[3].waylandDisplay = packs[3].root.file("no-compositor");
    packs[4].display = session.display() + ".7";
    packs[5].platform = "linuxfb:fb=/dev/null";
    const std::string modes[] = {"--status", "--cstmenu", "--sfa=ON", "--forcewc3path=/stored"};
    std::vector<std::pair<int, std::string>> ended[Displays];
    std::vector<std::thread> runs;
    for (int p = 0; p < Displays; ++p)
        runs.emplace_back([&, p] {
            for (const std::string& mode : modes)
                ended[p].emplace_back(packs[p].run({mode}, false, 20000), packs[p].lastStderr);
        });
    for (std::thread& run : runs) run.join();
    for (int p = 1; p < Displays; ++p) {
        // One of them is set; a platform is named without its options.
        const std::string& platform = packs[p].platform;
        const std::string shown = packs[p].display + packs[p].waylandDisplay + platform.substr(0, platform.find(':'));
        const std::string named = "Corvane: cannot open display \"" + shown + "\"\n";
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(ended[p][m], std::make_pair(ended[0][m].first, named + ended[0][m].second))
                << shown << " " << modes[m];
        EXPECT_EQ(profile::read(packs[p].programFolder + "/config.cfg", "FORCED_PATH", "PATH").value_or(""), "/stored");
    }
    for (int fd : servers) ::close(fd);
}

// A full disk (or quota) at the first file a run writes, the pack's version file, is named in the
// report as what it is.
TEST(CorvaneExitStatus, AFullDiskIsReportedAsOne) {
    for (const char* injected : {"fsync:error=ENOSPC:when=1", "rename,renameat,renameat2:error=EDQUOT:when=1"}) {
        SCOPED_TRACE(injected);
        Pack pack;
        pack.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=fsync,rename,renameat,renameat2",
                       "-e", std::string("inject=") + injected};
        EXPECT_EQ(pack.run({"--sfa=ON"}, false), 1);
        EXPECT_NE(pack.lastStderr.find("Description: Disk full"), std::string::npos) << pack.lastStderr;
        EXPECT_FALSE(std::filesystem::exists(pack.programFolder + "/../Version.lua"));
    }
}

}  // namespace
