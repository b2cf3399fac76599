#include <gtest/gtest.h>

#include "support/Pack.h"
#include "support/core/PeBuilder.h"
#include "support/core/StandIns.h"
#include "support/core/XSession.h"

namespace {

// The game is a 32-bit Windows program and wine has only its 64-bit side, as Debian's wine alone
// installs it: after the countdown the box says so over the countdown window, which then hides
// as it always does, and the run ends; wine never runs.
TEST(LoadMapWindow, AGameThatCannotStartIsSaidAfterTheCountdown) {
    XSession x{XSession::Options{.windowManager = true}};
    Pack pack;
    pack.forceGame();
    writePeExecutable(pack.game + "/War3.exe", {});
    writeRecordingProgram(pack.root.file("bin/wine"), pack.root.file("wine.log"));
    pack.root.write("lib/x86_64-linux-gnu/wine/x86_64-windows/ntdll.dll", "");
    const std::string map = pack.root.write("maps/Arena.w3x", "map bytes");
    XSession::Program corvane = x.start({pack.exe, "--loadmap=" + map, "--arguments=-window"},
                                        {{"XDG_CONFIG_HOME", pack.root.file("config")}, {"PATH", pack.root.file("bin")}});
    const auto loading = x.waitForWindow("Loading: Arena.w3x with -window...");
    ASSERT_TRUE(loading);
    const auto box = x.waitForWindow("War3.exe");
    ASSERT_TRUE(box);
    EXPECT_EQ(x.transientFor(*box), loading);
    EXPECT_EQ(readFile(pack.game + "/Maps/Test/testmap_2.0.w3x"), "map bytes");
    if (const char* shots = getenv("CORVANE_SCREENSHOTS")) x.screenshot(std::string(shots) + "/loadmap-no-wine32.png");
    ASSERT_TRUE(x.activate(*box));
    x.key("Return");
    EXPECT_TRUE(x.waitForWindowGone(*loading));
    EXPECT_EQ(corvane.wait(20000), 0);
    EXPECT_EQ(waitForRecordedRuns(pack.openLog, 1).size(), 1u);
    EXPECT_TRUE(readRecordedRuns(pack.root.file("wine.log")).empty());
}

// Two launches at once on a game folder without "Maps/Test": the one whose creation finds the
// folder that the other made meanwhile goes on with it. strace tells the launch's look (the third
// at that path) that the folder is missing, although it stands there.
TEST(LoadMapWindow, ATestFolderMadeMeanwhileByAnotherLaunchIsUsed) {
    XSession x;
    Pack pack;
    pack.forceGame();
    const std::string testFolder = pack.root.mkdir("Warcraft III/Maps/Test");
    const std::string map = pack.root.write("maps/Arena.w3x", "map bytes");
    XSession::Program corvane =
        x.start({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-P", testFolder, "-e",
                 "inject=newfstatat:error=ENOENT:when=3", pack.exe, "--loadmap=" + map},
                {{"XDG_CONFIG_HOME", pack.root.file("config")}, {"PATH", pack.root.file("bin") + ":/usr/bin:/bin"}});
    const auto loading = x.waitForWindow("Loading: Arena.w3x with ...");
    ASSERT_TRUE(loading);
    EXPECT_TRUE(x.waitForWindowGone(*loading));
    EXPECT_EQ(corvane.wait(20000), 0);
    EXPECT_EQ(readFile(testFolder + "/testmap_2.0.w3x"), "map bytes");
    EXPECT_EQ(waitForRecordedRuns(pack.root.file("war3.log"), 1).size(), 1u);
}

}  // namespace
