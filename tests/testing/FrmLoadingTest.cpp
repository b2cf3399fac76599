/*
 * Tests the loading window that copies a chosen map into the game folder's Maps/Test folder,
 * starts the game on that copy and opens the folder, plus the Windows argument quoting used on the
 * way. Each window test builds a Launcher: a fresh TestApp with a game folder and a map file
 * outside it, the shared settings filled in, then an FrmLoading over them. Tests call load()
 * before anything else, then drive the countdown timer, the trigger button or the modal loop.
 * Launches are seen only through the run records read back with waitForRecordedRuns, and table
 * tests run each case under SCOPED_TRACE so a failure names its case.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/RuntimeFailure.h"
#include "setup/PatchInstallation.h"
#include "support/TestApp.h"
#include "support/core/StandIns.h"
#include "testing/FrmLoading.h"
#include "ui/Guard.h"
#include "ui/Text.h"

namespace fs = std::filesystem;

namespace {

// The second option's caption up to the proposed name; tests append the expected own name, so the
// whole caption is compared and not just its tail.
const std::string OwnNameCaption =
    "Load the map with the original name, changed the spaces by \"_\". (recommended for replay sharing). "
    "Remember: if the map name is too long (including path) this map could not start. New map name: ";
// The explicit length keeps the embedded zero bytes that the plain C-string constructor would stop
// at: four letters, four zero bytes and the eight characters of "map body" make 16, and 17 also
// takes in the literal's terminating zero. Every copy check compares against exactly these bytes,
// so a copy that stops at the first zero or truncates shows up.
const std::string MapBytes = std::string("HM3W\0\0\0\0map body", 17);

// A loaded launcher over a game folder and a map file outside it.
struct Launcher {
    TestApp t;
    std::string game;
    std::string map;
    // Built last in the constructor, after the settings it is handed are filled in.
    std::unique_ptr<FrmLoading> w;

    // Defaults give a map with a blank in its name and a second option of "arguments=-window",
    // which the window turns into the game argument "-window".
    explicit Launcher(const std::string& mapRelative = "src/My Map.w3x",
                      std::vector<std::string> cmdArgs = {"", "loadmap=x ", "arguments=-window"},
                      const std::string& gameRelative = "game") {
        // Any failure the window reports through the UI handler is turned into a test failure;
        // cases that expect a failure catch it as a thrown RuntimeFailure instead.
        ui::setFailureHandler([](const RuntimeFailure& f) { ADD_FAILURE() << f.number << " " << f.description; });
        game = t.makeGameFolder(gameRelative);
        map = t.root.write(mapRelative, MapBytes);
        t.shared.WC3Path = game;
        t.shared.CmdArgs = std::move(cmdArgs);
        t.shared.TargetFile = fso::GetFile(map);
        w = std::make_unique<FrmLoading>(t.app, t.shared);
    }
    // Finds a child widget by object name, trying a label first and then any button, so "LblTimer"
    // and "LoadOption(0)" are both read the same way.
    std::string text(const char* name) const {
        if (auto* label = w->findChild<QLabel*>(name)) return ss(label->text());
        return ss(w->findChild<QAbstractButton*>(name)->text());
    }
    // Waits until war3.log in the game folder holds n run records, one per start of the game, and
    // returns them.
    std::vector<RecordedRun> gameRuns(std::size_t n = 1) { return waitForRecordedRuns(game + "/war3.log", n); }
    // The same for the file opener, whose runs are logged at t.openLog.
    std::vector<RecordedRun> openRuns(std::size_t n = 1) { return waitForRecordedRuns(t.openLog, n); }
};

// The source file name, the test copy name and the own-name copy name expected for it.
struct NameCase {
    std::string file;
    std::string testName;
    std::string ownName;
};

// Only the part after the last dot changes the test name: "a.b.w3m" keeps ".w3m", "trail." keeps
// an empty extension, and "mymap", with no dot, is used whole as the extension. The own name only
// turns blanks into "_".
const NameCase nameCases[] = {
    {"My Map.w3x", "testmap_2.0.w3x", "My_Map.w3x"},
    {"mymap", "testmap_2.0.mymap", "mymap"},
    {"a.b.w3m", "testmap_2.0.w3m", "a.b.w3m"},
    {"trail.", "testmap_2.0.", "trail."},
};

TEST(FrmLoading, LoadNamesTheTestCopyFromTheVersionAndTheExtension) {
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.file);
        Launcher l("src/" + c.file);
        l.w->load();
        EXPECT_EQ(ss(l.w->windowTitle()), "Loading: " + c.file + " with -window...");
        EXPECT_EQ(l.w->TestMapName, c.testName);
        EXPECT_EQ(l.text("LoadOption(0)"), "Load the map with the name '" + c.testName + "'");
        EXPECT_EQ(l.text("LoadOption(1)"), OwnNameCaption + c.ownName);
        EXPECT_EQ(l.text("LblInfo"), "Note: By default, the map will be saved as: " + c.testName + "\r\n in: " +
                                         l.game + "/Maps/Test/.\r\nWe don't suggest to use this loading procedure to "
                                         "save a game replay, because the replay will use the temporary map name.");
        // Right after load the countdown reads 10, before any timer tick.
        EXPECT_EQ(l.text("LblTimer"), "The map will start in 10 seconds...");
        EXPECT_TRUE(l.w->LoadOption[0]->isChecked());
        EXPECT_TRUE(l.w->BtnTrigger->isDefault());
    }
}

// The shared command-line entries and the game arguments the window must take from them.
struct ArgsCase {
    std::vector<std::string> cmdArgs;
    std::string gameArgs;
};

// "arguments=-window -a=b" yields "-window -a": the value stops before the next "=". With a fourth
// entry the game gets no arguments at all, and with no second option they are empty too, so the
// title reads "with ...".
const ArgsCase argsCases[] = {
    {{"", "loadmap=x"}, ""},
    {{"", "loadmap=x ", "arguments=-window"}, "-window"},
    {{"", "loadmap=x ", "arguments=-window -a=b"}, "-window -a"},
    {{"", "loadmap=x ", "arguments=-window ", "other=-opengl"}, ""},
};

TEST(FrmLoading, GameArgumentsComeFromTheSecondOptionOnly) {
    for (const ArgsCase& c : argsCases) {
        SCOPED_TRACE(c.cmdArgs.size());
        Launcher l("src/My Map.w3x", c.cmdArgs);
        l.w->load();
        EXPECT_EQ(l.w->GameArgs, c.gameArgs);
        EXPECT_EQ(ss(l.w->windowTitle()), "Loading: My Map.w3x with " + c.gameArgs + "...");
    }
    // A second option that has no "=" cannot be split into name and value.
    Launcher l("src/My Map.w3x", {"", "loadmap=x ", "window"});
    try {
        l.w->load();
        ADD_FAILURE() << "a second option without \"=\" must fail the load";
    } catch (const RuntimeFailure& f) {
        // The load must fail with failure number 9.
        EXPECT_EQ(f.number, 9);
    }
}

// Drives the countdown by calling the tick handler directly instead of waiting on the timer, so
// each step is checked at once.
TEST(FrmLoading, CountsDownOncePerTickAndLaunchesOnTheTenth) {
    Launcher l;
    l.w->load();
    l.w->show();
    EXPECT_TRUE(l.w->Cleaner->isActive());
    // Ticks one to nine leave 9 down to 1, and only the last one uses the singular "second".
    for (int left = 9; left >= 1; --left) {
        l.w->Cleaner_Timer();
        EXPECT_EQ(l.text("LblTimer"),
                  "The map will start in " + std::to_string(left) + (left == 1 ? " second..." : " seconds..."));
    }
    // Read without waiting, so a launch made before the tenth tick would already show here.
    EXPECT_TRUE(readRecordedRuns(l.game + "/war3.log").empty());
    // The tenth tick shows 0, starts the game and the opener once each, stops the timer and hides
    // the window.
    l.w->Cleaner_Timer();
    EXPECT_EQ(l.text("LblTimer"), "The map will start in 0 seconds...");
    EXPECT_EQ(l.gameRuns().size(), 1u);
    EXPECT_EQ(l.openRuns().size(), 1u);
    EXPECT_FALSE(l.w->Cleaner->isActive());
    EXPECT_TRUE(l.w->isHidden());
}

// One launch: where the game and map lie, which load option is picked, the command line, and what
// the copy and the game arguments must come out as.
struct LaunchCase {
    const char* what;
    std::string gameFolder;
    std::string mapFile;
    int option;
    std::vector<std::string> cmdArgs;
    std::string mapsFolder;  // how the game folder spells "Maps"
    // When set, an older and longer copy under the same name and an unrelated file already sit in
    // the Test folder.
    bool testFolderExists;
    std::string copyName;
    std::vector<std::string> gameArgs;
};

// The default command line, giving the game argument "-window".
const std::vector<std::string> withWindow = {"", "loadmap=x ", "arguments=-window"};

// The game argument always spells "Maps\\Test" even when the folder on disk is "maps", and quotes,
// blanks and shell characters in names must reach the copy and the game unchanged.
const LaunchCase launchCases[] = {
    {"default name", "game", "My Map.w3x", 0, withWindow, "Maps", false, "testmap_2.0.w3x",
     {"-window", "-loadfile", "Maps\\Test\\testmap_2.0.w3x"}},
    {"own name", "game", "My Map.w3x", 1, withWindow, "Maps", false, "My_Map.w3x",
     {"-window", "-loadfile", "Maps\\Test\\My_Map.w3x"}},
    {"no game arguments", "game", "My Map.w3x", 0, {"", "loadmap=x"}, "Maps", false, "testmap_2.0.w3x",
     {"-loadfile", "Maps\\Test\\testmap_2.0.w3x"}},
    {"lower-case maps folder", "game", "My Map.w3x", 0, withWindow, "maps", false, "testmap_2.0.w3x",
     {"-window", "-loadfile", "Maps\\Test\\testmap_2.0.w3x"}},
    {"existing test folder and copy", "game", "My Map.w3x", 0, withWindow, "Maps", true, "testmap_2.0.w3x",
     {"-window", "-loadfile", "Maps\\Test\\testmap_2.0.w3x"}},
    {"quote in the extension", "game", "a.w\"x", 0, withWindow, "Maps", false, "testmap_2.0.w\"x",
     {"-window", "-loadfile", "Maps\\Test\\testmap_2.0.w\"x"}},
    {"hostile own name", "game", "it's \"q\" ;$(touch pwned) `touch pwned`.w3x", 1, withWindow, "Maps", false,
     "it's_\"q\"_;$(touch_pwned)_`touch_pwned`.w3x",
     {"-window", "-loadfile", "Maps\\Test\\it's_\"q\"_;$(touch_pwned)_`touch_pwned`.w3x"}},
    {"blanks in the game folder", "War  craft III", "My Map.w3x", 0, withWindow, "Maps", false, "testmap_2.0.w3x",
     {"-window", "-loadfile", "Maps\\Test\\testmap_2.0.w3x"}},
};

// True when a file whose name starts with "pwned" exists in the working directory or anywhere
// under root; the prefix test also catches "pwned2".
bool anyPwned(const std::string& root) {
    // A command run through a shell would create its file relative to its working directory, which
    // is not under root.
    if (fs::exists(fs::current_path() / "pwned")) return true;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().rfind("pwned", 0) == 0) return true;
    return false;
}

// Each case builds its own Launcher, so no file from one case is left in the next.
TEST(FrmLoading, LaunchCopiesTheMapAndStartsTheGameAndTheFileManagerOnIt) {
    for (const LaunchCase& c : launchCases) {
        SCOPED_TRACE(c.what);
        // The map lies in a folder whose name a shell would act on.
        Launcher l("src/we ird \"q\" ;$(touch pwned) `touch pwned2`/" + c.mapFile, c.cmdArgs, c.gameFolder);
        // Renames the folder so the window must find "maps" itself rather than create a new
        // "Maps".
        if (c.mapsFolder != "Maps") fs::rename(l.game + "/Maps", l.game + "/" + c.mapsFolder);
        const std::string testFolder = l.game + "/" + c.mapsFolder + "/Test";
        // The old copy is longer than the map, so an overwrite that keeps the old tail fails the
        // byte comparison below.
        if (c.testFolderExists) {
            writeFile(testFolder + "/" + c.copyName, "old copy, longer than the map is");
            writeFile(testFolder + "/keep.txt", "keep");
        }
        l.w->load();
        l.w->show();
        l.w->LoadOption[c.option]->setChecked(true);
        l.w->BtnTrigger_Click();

        // The copy holds exactly the map's bytes, and the source file is left as it was.
        EXPECT_EQ(readFile(testFolder + "/" + c.copyName), MapBytes);
        EXPECT_EQ(readFile(l.map), MapBytes);
        if (c.testFolderExists) {
            EXPECT_EQ(readFile(testFolder + "/keep.txt"), "keep");
        }
        auto runs = l.gameRuns();
        ASSERT_EQ(runs.size(), 1u);
        // The game runs from its own folder, compared in canonical form.
        EXPECT_EQ(runs[0].cwd, fs::canonical(l.game).string());
        EXPECT_EQ(runs[0].args, c.gameArgs);
        auto opened = l.openRuns();
        ASSERT_EQ(opened.size(), 1u);
        // The opener gets the Test folder under the maps folder as it is spelt on disk.
        EXPECT_EQ(opened[0].args, std::vector<std::string>{testFolder});
        EXPECT_FALSE(l.w->Cleaner->isActive());
        EXPECT_TRUE(l.w->isHidden());
        // No shell ran any of the names in the source folder, the map name or the own name.
        EXPECT_FALSE(anyPwned(l.t.root.path()));
    }
}

// A patch installation left half done must be rolled back before the game starts.
TEST(FrmLoading, TheGameStartsOnlyOnceAKilledPatcherIsUndone) {
    Launcher l;
    // The newer executable the installation would copy.
    l.t.root.write("Temp/War3.exe", "a newer game");
    {
        // Killed part-way through the copy of the new executable.
        patch::Installation killed(l.t.root.file("Temp"), l.game);
        // Sets aside the game executable, then writes only part of the new one; the Installation
        // object then goes out of scope without completing.
        killed.begin();
        killed.setAside(0);
        writeFile(l.game + "/War3.exe", "a new");
    }
    // The load and the launch both run with the half-written executable in place.
    l.w->load();
    l.w->BtnTrigger_Click();
    EXPECT_EQ(l.gameRuns().size(), 1u);
    EXPECT_EQ(l.t.dialogs.infos(),
              std::vector<std::string>{"An interrupted installation was undone: Warcraft III is as it was before it."});
}

// Source and copy are one file, either by the same path or through a hard link; opening the copy
// for writing first would also empty the source.
TEST(FrmLoading, CopyOntoItselfKeepsTheMapAndStillStartsTheGame) {
    struct Case {
        const char* what;
        bool hardLink;
    };
    for (const Case c : {Case{"same path", false}, Case{"second name", true}}) {
        SCOPED_TRACE(c.what);
        Launcher l;
        const std::string copy = l.t.root.write("game/Maps/Test/testmap_2.0.w3x", MapBytes);
        // Replaces the map with a second name of the existing copy, so the paths differ but the
        // file is the same.
        if (c.hardLink) {
            fs::remove(l.map);
            fs::create_hard_link(copy, l.map);
        } else {
            // Set after the window is built and before load.
            l.t.shared.TargetFile = fso::GetFile(copy);
        }
        l.w->load();
        l.w->BtnTrigger_Click();
        EXPECT_EQ(readFile(copy), MapBytes);
        auto runs = l.gameRuns();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args, (std::vector<std::string>{"-window", "-loadfile", "Maps\\Test\\testmap_2.0.w3x"}));
        EXPECT_EQ(l.openRuns().size(), 1u);
    }
}

TEST(FrmLoading, FailedLaunchStartsNothing) {
    struct Case {
        const char* what;
        bool removeMaps;
        bool readOnlyCopy;
        int number;
    };
    // The failure numbers each case must raise, as the window reports them.
    const Case cases[] = {
        {"no Maps folder", true, false, 76},
        {"read-only copy", false, true, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launcher l;
        if (c.removeMaps) fs::remove_all(l.game + "/Maps");
        if (c.readOnlyCopy) {
            std::string copy = l.t.root.write("game/Maps/Test/testmap_2.0.w3x", "old");
            fs::permissions(copy, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        l.w->load();
        try {
            l.w->BtnTrigger_Click();
            ADD_FAILURE() << "the launch must fail";
        } catch (const RuntimeFailure& f) {
            EXPECT_EQ(f.number, c.number);
        }
        // Checked with exists rather than waiting: nothing may start after a failed copy.
        EXPECT_FALSE(fs::exists(l.game + "/war3.log"));
        EXPECT_FALSE(fs::exists(l.t.openLog));
        EXPECT_FALSE(l.w->Cleaner->isActive());
    }
}

// showModal blocks until the window closes, so the click is queued with a zero-delay timer to run
// inside the modal loop.
TEST(FrmLoading, ModalShowEndsWithTheLaunch) {
    struct Case {
        const char* what;
        bool enter;
    };
    for (const Case c : {Case{"click", false}, Case{"Enter on an option", true}}) {
        SCOPED_TRACE(c.what);
        Launcher l;
        l.w->load();
        FrmLoading* w = l.w.get();
        QTimer::singleShot(0, w, [w, c] {
            if (c.enter) {
                w->LoadOption[1]->setFocus();
                // Focusing the second option does not select it, so Return acts on the default
                // button and the copy keeps the default name.
                QTest::keyClick(w->LoadOption[1], Qt::Key_Return);
            } else {
                QTest::mouseClick(w->BtnTrigger, Qt::LeftButton);
            }
        });
        // Returns only once the launch has closed the window.
        w->showModal();
        EXPECT_TRUE(fs::exists(l.game + "/Maps/Test/testmap_2.0.w3x"));
        EXPECT_EQ(l.gameRuns().size(), 1u);
        EXPECT_EQ(l.openRuns().size(), 1u);
    }
}

struct QuoteCase {
    std::string argument;
    bool unchanged;
};

// Arguments with no blank, tab or quote come back unchanged, backslashes included; the empty
// argument has to be quoted to survive the split.
const QuoteCase quoteCases[] = {
    {"Maps\\Test\\testmap_2.0.w3x", true},
    {"back\\slash\\", true},
    {"with blank", false},
    {"tab\there", false},
    {"w\"x", false},
    {"a\\\"b", false},
    {"ends in backslash \\", false},
    {"\\\\\"\"\\", false},
    {"", false},
};

// Quoting and splitting must be inverses: each argument placed between other words splits back
// into itself.
TEST(FrmLoading, QuotedArgumentsSplitBackIntoThemselves) {
    for (const QuoteCase& c : quoteCases) {
        SCOPED_TRACE(c.argument);
        const std::string quoted = quoteWindowsArgument(c.argument);
        if (c.unchanged) {
            EXPECT_EQ(quoted, c.argument);
        }
        EXPECT_EQ(splitWindowsCommandLine("-window -loadfile " + quoted + " tail"),
                  (std::vector<std::string>{"-window", "-loadfile", c.argument, "tail"}));
        // Quoted in any case, also behind an option's "=".
        const std::string always = quoteWindowsArgument(c.argument, true);
        // Forced quoting opens with a quote even for a plain argument, and glued behind "-result="
        // the pair still splits into one argument.
        EXPECT_EQ(always.front(), '"');
        EXPECT_EQ(splitWindowsCommandLine("-result=" + always + " tail"),
                  (std::vector<std::string>{"-result=" + c.argument, "tail"}));
    }
}

}  // namespace
