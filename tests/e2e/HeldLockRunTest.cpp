#include <gtest/gtest.h>

#include "platform/ProfileFile.h"
#include "support/Pack.h"
#include "support/core/Processes.h"
#include "support/core/StandIns.h"

namespace {

// Another program holds a store's lock for as long as it likes: each run waits a while, then
// reads without the lock, writes nothing and ends. The cases run at once, each in a child
// process that holds the lock while the program runs.
TEST(HeldLockRun, EndsReadingWithoutTheLockAndWritingNothing) {
    const struct Case {
        const char* guarded;  // under the pack's root
        bool shared;
        const char* option;
    } cases[] = {{"pack/keldwyn/config.cfg", false, "--command=0"},
                 {"pack/keldwyn/config.cfg", true, "--forcewc3path=/elsewhere"},
                 {"config/corvane/registry.reg", false, "--sfa=ON"}};
    auto runWithTheLockHeld = [&](int i) {
        Pack pack;
        pack.forceGame();
        writeRecordingProgram(pack.root.file("tools/Tool"), pack.root.file("tool.log"));
        profile::write(pack.programFolder + "/config.cfg", "CSTMENU", {{"MNU_PATH_0", pack.root.file("tools/Tool")}});
        pack.root.mkdir("config/corvane");
        holdLock(pack.root.file(cases[i].guarded) + ".lock", cases[i].shared);
        auto stores = [&] { return std::make_pair(snapshot(pack.programFolder), snapshot(pack.root.file("config"))); };
        const auto before = stores();
        EXPECT_EQ(pack.run({cases[i].option}, false), 0) << cases[i].option << pack.lastStderr;
        EXPECT_EQ(stores(), before) << cases[i].option;
        EXPECT_EQ(waitForRecordedRuns(pack.root.file("tool.log"), i == 0).size(), i == 0 ? 1u : 0u);
        return !::testing::Test::HasFailure();
    };
    EXPECT_EQ(failingChildren(3, runWithTheLockHeld), 0);
}

}  // namespace
