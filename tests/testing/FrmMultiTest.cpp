/*
 * Tests the multiplayer window that checks the game executable's version, writes the loader's
 * Config.txt and starts one loader per session. A Multi fixture builds a game folder whose
 * War3.exe carries a chosen version resource, sets the argument value and builds an FrmMulti over
 * them. load() fills the controls and runs the version gate, which may ask to open the patcher
 * through a yes/no dialog whose answers come from t.dialogs. Clicking the close button writes the
 * setting and starts the loaders, observed through the loader's run records in the program folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>

#include "common/Text.h"
#include "diagnostics/StatusReport.h"
#include "platform/RuntimeFailure.h"
#include "setup/PatchInstallation.h"
#include "support/TestApp.h"
#include "support/WindowDriver.h"
#include "support/core/PeBuilder.h"
#include "support/core/StandIns.h"
#include "testing/FrmMulti.h"
#include "ui/Guard.h"
#include "ui/Text.h"

namespace fs = std::filesystem;

namespace {

// The version the gate accepts; its second part is 26.
const PeVersion V126{1, 26, 0, 6401};
// Appended to the download question shown for any version the gate rejects.
const std::string Remember = "\r\n[REMEMBER: this will close World Editor for the patching process.]";
const QColor Green(0, 153, 51);
const QColor Red(255, 0, 0);

// The full warning text for a version as shown in the window.
std::string verdict(const std::string& version, bool compatible) {
    return "The current version of WC3 is " + version + ". This version is " + (compatible ? "" : "not ") +
           "compatible with the multiplayer emulation plugin.";
}

// A window over a game folder whose "War3.exe" carries the given version (none: no version resource).
struct Multi {
    TestApp t;
    std::string game;
    std::unique_ptr<FrmMulti> w;

    // std::nullopt writes an executable with no version resource; argValue becomes the window's
    // argument text.
    explicit Multi(std::optional<PeVersion> version = V126, const std::string& argValue = "-window",
                   const std::string& folder = "game") {
        // Any failure the window reports through the UI handler fails the test; cases expecting
        // one catch the thrown RuntimeFailure.
        ui::setFailureHandler([](const RuntimeFailure& f) { ADD_FAILURE() << f.number << " " << f.description; });
        game = t.makeGameFolder(folder);
        writePeExecutable(game + "/War3.exe", version);
        t.shared.WC3Path = game;
        t.shared.ArgValue = argValue;
        w = std::make_unique<FrmMulti>(t.app, t.shared);
    }
    std::string warning() const { return ss(w->LblWarn->text()); }
    QColor warningColour() const { return w->LblWarn->palette().color(QPalette::WindowText); }
    // Where the recording loader logs its runs.
    std::string loaderLog() const { return t.programFolder + "/loader.log"; }
    std::string configFile() const { return t.programFolder + "/Config.txt"; }
    // Either file can be left out to test the check for both of them.
    void installLoader(bool loader = true, bool library = true) {
        if (loader) writeRecordingProgram(t.programFolder + "/Tandrel.exe", loaderLog());
        if (library) writeFile(t.programFolder + "/Quenlit.dll", "library");
    }
};

// The session text follows the count control, which runs from 1 to 12.
TEST(FrmMulti, LoadFillsTheControls) {
    Multi m;
    m.w->load();
    EXPECT_EQ(ss(m.w->TxtSession->text()), "1");
    EXPECT_EQ(m.w->SesCount->minimum(), 1);
    EXPECT_EQ(m.w->SesCount->maximum(), 12);
    m.w->SesCount->setValue(7);
    EXPECT_EQ(ss(m.w->TxtSession->text()), "7");
    EXPECT_EQ(ss(m.w->TxtArg->text()), "-window");
    EXPECT_EQ(ss(m.w->Label4->text()),
              "How to use multiplayer testing:\r\n"
              "  1. Select 2 or more windows to open in the selection\r\n"
              "  2. Press 'CLOSE and RUN' Button.\r\n"
              "  3. In one of the Warcraft III opened sessions, select 'Local Area Network'\r\n"
              "  4. Select 'Create Game'\r\n"
              "  5. Select the game you want to play, set the Advanced options if needed, and click in 'Create game'\r\n"
              "  6. For each WC3 session remaining, select 'Local Area Network' and you will see the game created in "
              "the games list. Join to it.\r\n"
              "  7. In the initial session, start the game and have fun!!");
    EXPECT_TRUE(m.w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(m.w->BtnClose->isDefault());
}

struct GateCase {
    PeVersion version;
    std::string shown;
    bool compatible;
};

// Only the second part counts, as text: 9.26 passes, while 1.27 and 1.260 fail and are shown as
// they read.
const GateCase gateCases[] = {
    {{1, 26, 0, 6401}, "1.26", true},
    {{9, 26, 0, 0}, "9.26", true},
    {{1, 27, 0, 52240}, "1.27", false},
    {{1, 260, 0, 0}, "1.260", false},
};

// A rejected version asks once about the patch; the answer here is no, so the window stays loaded
// with its run button disabled.
TEST(FrmMulti, VersionGateJudgesTheSecondPartAndAsksOnlyForOtherVersions) {
    for (const GateCase& c : gateCases) {
        SCOPED_TRACE(c.shown);
        Multi m(c.version);
        m.t.dialogs.yesNoAnswers = {false};
        m.w->load();
        EXPECT_FALSE(m.w->isUnloaded());
        EXPECT_EQ(m.warning(), verdict(c.shown, c.compatible));
        EXPECT_EQ(m.warningColour(), c.compatible ? Green : Red);
        EXPECT_EQ(m.w->BtnClose->isEnabled(), c.compatible);
        if (c.compatible) {
            EXPECT_TRUE(m.t.dialogs.shown.empty());
        } else {
            ASSERT_EQ(m.t.dialogs.shown.size(), 1u);
            EXPECT_EQ(m.t.dialogs.shown[0].kind, "yesno");
            EXPECT_EQ(m.t.dialogs.shown[0].title, "Multisession Tool.");
            EXPECT_EQ(m.t.dialogs.shown[0].text,
                      verdict(c.shown, false) + " Do you wish to download 1.26 patch?" + Remember);
        }
    }
}

// "0.26.x" passes because its part after the first dot is "26", while "1.026", "1.26 " and "1..26"
// fail since the text is not "26" exactly.
TEST(FrmMulti, VersionRuleIsOnTheTextOfTheSecondPart) {
    struct Case {
        std::string text;
        bool compatible;
    };
    const Case cases[] = {{"1.26", true}, {"0.26.x", true}, {"1.026", false}, {"1.26 ", false}, {"1..26", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readGameVersion(c.text).compatible, c.compatible);
    }
    // Without a dot there is no second part, and reading fails with number 9.
    for (const std::string text : {"", "126"}) {
        SCOPED_TRACE(text);
        try {
            readGameVersion(text);
            ADD_FAILURE() << "a version without a second part must fail";
        } catch (const RuntimeFailure& f) {
            EXPECT_EQ(f.number, 9);
        }
    }
}

// Both a missing file and an empty game path unload the window without a dialog.
TEST(FrmMulti, WithoutTheGameExecutableTheWindowUnloadsItselfAndTheModeSaysWhy) {
    for (const bool noFolder : {false, true}) {
        SCOPED_TRACE(noFolder);
        Multi m;
        fs::remove(m.game + "/War3.exe");
        if (noFolder) m.t.shared.WC3Path = "";
        m.w->load();
        EXPECT_TRUE(m.w->isUnloaded());
        EXPECT_TRUE(m.t.dialogs.shown.empty());
        // The window itself stays silent; the mode run over it names what is missing.
        m.t.windows.run(WindowId::Multi, m.t.app, m.t.shared);
        EXPECT_EQ(m.t.dialogs.infos(), std::vector<std::string>{noFolder ? "War3.exe was not found: no game folder is set."
                                                                         : "War3.exe was not found in " + m.game + "."});
    }
}

// The half-written executable has no readable version; rolling back first makes the gate see the
// original 1.26.
TEST(FrmMulti, APatcherKilledOverTheGameIsUndoneBeforeTheVersionIsJudged) {
    Multi m;
    const std::string temp = m.t.root.mkdir("Temp");
    // The patch's 1.27 executable, which the installation would copy over the game's.
    writePeExecutable(temp + "/War3.exe", PeVersion{1, 27, 0, 52240});
    {
        // Killed part-way through the copy of the new executable.
        patch::Installation killed(temp, m.game);
        killed.begin();
        killed.setAside(0);
        // Only the first 64 bytes of the new executable reach the game folder.
        writeFile(m.game + "/War3.exe", readFile(temp + "/War3.exe").substr(0, 64));
    }
    m.w->load();
    EXPECT_EQ(m.warning(), verdict("1.26", true));
    EXPECT_EQ(m.t.dialogs.infos(),
              std::vector<std::string>{"An interrupted installation was undone: Warcraft III is as it was before it."});
}

// An executable without a version resource fails the load with number 9.
TEST(FrmMulti, ExecutableWithoutVersionFailsTheLoad) {
    Multi m(std::nullopt);
    try {
        m.w->load();
        ADD_FAILURE() << "the load must fail";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.number, 9);
    }
}

// After the patcher closes, the version is read again, so a game patched meanwhile is accepted.
TEST(FrmMulti, GateRunsAgainAfterThePatcher) {
    Multi m(PeVersion{1, 27, 0, 52240});
    m.t.dialogs.yesNoAnswers = {true};
    // Stands in for a patch install: the game turns 1.26 while the patcher is open.
    const std::string exe = m.game + "/War3.exe";
    // Called for each window shown: the yes/no question is left to the dialog answers, and any
    // other window gets the 1.26 executable written and is closed.
    WindowDriver driver([&](QWidget* w) {
        if (ss(w->windowTitle()) == "Multisession Tool.") return;
        writePeExecutable(exe, V126);
        w->close();
    });
    m.w->load();
    EXPECT_TRUE(driver.seen().contains("Warcraft III Version Patcher"));
    // Only the first question was shown; the second judgment found nothing to ask.
    EXPECT_EQ(m.t.dialogs.shown.size(), 1u);
    EXPECT_EQ(m.warning(), verdict("1.26", true));
    EXPECT_EQ(m.warningColour(), Green);
    EXPECT_TRUE(m.w->BtnClose->isEnabled());
}

struct RunCase {
    std::string argValue;
    int sessions;
    const char* oldConfig;
};

const RunCase runCases[] = {
    {"-window", 3, nullptr},
    {"", 1, "an older, longer setting\r\n"},
    {"-window -opengl", 2, nullptr},
};

TEST(FrmMulti, RunWritesTheLoaderSettingAndStartsTheLoaderOncePerSession) {
    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.argValue);
        Multi m(V126, c.argValue);
        m.installLoader();
        if (c.oldConfig) writeFile(m.configFile(), c.oldConfig);
        m.w->load();
        m.w->SesCount->setValue(c.sessions);
        FrmMulti* w = m.w.get();
        // showModal blocks, so the click is queued to run inside its loop.
        QTimer::singleShot(0, w, [w] { QTest::mouseClick(w->BtnClose, Qt::LeftButton); });
        w->showModal();

        // The window ended with code 0.
        EXPECT_EQ(m.t.endedWith, 0);
        EXPECT_EQ(readFile(m.configFile()), m.game + "/war3.exe " + c.argValue);
        // One loader run per session, each from the program folder and without arguments.
        const auto runs = waitForRecordedRuns(m.loaderLog(), c.sessions);
        ASSERT_EQ(runs.size(), static_cast<std::size_t>(c.sessions));
        for (const RecordedRun& run : runs) {
            EXPECT_EQ(run.cwd, fs::canonical(m.t.programFolder).string());
            EXPECT_TRUE(run.args.empty());
        }
        EXPECT_TRUE(m.t.dialogs.shown.empty());
    }
}

// Either file missing stops the run before Config.txt is touched or any loader starts.
TEST(FrmMulti, MissingLoaderFileIsReportedAndLeavesTheSettingAlone) {
    struct Case {
        bool loader;
        bool library;
        const char* oldConfig;
    };
    const Case cases[] = {{true, false, nullptr}, {false, true, "C:/old/war3.exe -window"}, {false, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loader) + std::to_string(c.library));
        Multi m;
        m.installLoader(c.loader, c.library);
        if (c.oldConfig) writeFile(m.configFile(), c.oldConfig);
        m.w->load();
        m.w->BtnClose_Click();
        EXPECT_EQ(m.t.dialogs.infos(), std::vector<std::string>{"Quenlit.dll or Tandrel.exe is not in the app path..."});
        EXPECT_EQ(m.t.endedWith, 0);
        if (c.oldConfig) {
            EXPECT_EQ(readFile(m.configFile()), c.oldConfig);
        } else {
            EXPECT_FALSE(fs::exists(m.configFile()));
        }
        EXPECT_FALSE(fs::exists(m.loaderLog()));
    }
}

// The loader is a Windows program: it reads Config.txt in the ANSI code page that wine derives
// from the locale (LC_ALL, else LC_CTYPE, else LANG), and the status report shows what it reads.
TEST(FrmMulti, LoaderSettingIsSpeltInTheCodePageOfTheLocale) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        std::string folder, args;
        std::optional<std::string> spelt;  // the folder's bytes in Config.txt; none: refused, naming this
        // Text that the refusal message must contain.
        std::string refusal = "";
    };
    const std::string Fur = "Spiele f\xc3\xbcr W\xc3\xa4rcraft III";
    const Case cases[] = {
        {{{"LANG", "C"}}, Fur, "-window", "Spiele f\xfcr W\xe4rcraft III"},
        {{{"LANG", "de_DE.UTF-8"}}, Fur, "-window", "Spiele f\xfcr W\xe4rcraft III"},
        {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, Fur, "-window", "Spiele f\xfcr W\xe4rcraft III"},
        {{{"LANG", "ru_RU.UTF-8"}}, "\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b", "-window", "\xc8\xe3\xf0\xfb"},
        {{{"LC_CTYPE", "ja_JP.UTF-8"}}, "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0", "-window", "\x83\x51\x81\x5b\x83\x80"},
        {{{"LANG", "sr_RS.UTF-8@latin"}}, "Igre \xc4\x8d", "-window", "Igre \xe8"},
        {{{"LANG", "ru_RU.UTF-8"}}, Fur, "-window", std::nullopt, "code page 1251"},
        {{{"LANG", "en_GB.UTF-8"}}, "Spiele f\xfcr", "-window", std::nullopt, "not UTF-8"},
        {{{"LANG", "C"}}, "game", "-name \xd0\x98", std::nullopt, "code page 1252"},
        // The wave dash is written as the fullwidth tilde's bytes, and would be read as that.
        {{{"LANG", "ja_JP.UTF-8"}}, "\xe3\x82\xb2\xe3\x80\x9c", "-window", std::nullopt, "has no \"\xe3\x80\x9c\""},
    };
    // The run's own locale comes back however a case ends.
    struct Locale {
        // The three locale variables as they were before the test, none when unset.
        std::vector<std::pair<const char*, std::optional<std::string>>> saved;
        Locale() {
            for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
                saved.emplace_back(name, getenv(name) ? std::optional<std::string>(getenv(name)) : std::nullopt);
        }
        // Clears all three before setting the case's, so no earlier case or outer setting leaks
        // in.
        void set(const std::vector<std::pair<const char*, const char*>>& env) {
            for (const auto& [name, value] : saved) unsetenv(name);
            for (const auto& [name, value] : env) setenv(name, value, 1);
        }
        // Restores the saved values even when an ASSERT ends the test early.
        ~Locale() {
            for (const auto& [name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    } locale;
    // Each case starts from its own game folder named by the case, under the same parent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.front().second + (" " + c.folder));
        locale.set(c.env);
        Multi m(V126, c.args, c.folder);
        m.installLoader();
        m.w->load();
        m.w->BtnClose_Click();
        EXPECT_EQ(m.t.endedWith, 0);
        // The game path minus the folder name, so the expected file differs only in the folder's
        // bytes.
        const std::string parent = m.game.substr(0, m.game.size() - c.folder.size());
        if (c.spelt) {
            EXPECT_EQ(readFile(m.configFile()), parent + *c.spelt + "/war3.exe " + c.args);
            const std::string read = "   > Current Config Text: " + m.game + "/war3.exe " + c.args;
            // The status report reads Config.txt back and must show the game path in its original
            // spelling.
            EXPECT_NE(BuildStatusReport(m.t.app, m.t.shared).find(read), std::string::npos);
            EXPECT_EQ(waitForRecordedRuns(m.loaderLog(), 1).size(), 1u);
        } else {
            ASSERT_EQ(m.t.dialogs.infos().size(), 1u);
            // A refusal quotes the game folder, or the argument text when that is what cannot be
            // spelt.
            const std::string named = c.args == "-window" ? m.game : c.args;
            EXPECT_NE(m.t.dialogs.infos()[0].find("\"" + named + "\""), std::string::npos) << m.t.dialogs.infos()[0];
            EXPECT_NE(m.t.dialogs.infos()[0].find(c.refusal), std::string::npos) << m.t.dialogs.infos()[0];
            // A refusal writes no setting and starts no loader.
            EXPECT_FALSE(fs::exists(m.configFile()));
            EXPECT_FALSE(fs::exists(m.loaderLog()));
        }
    }
}

// The session count sits at tab index 2, right after its text box.
TEST(FrmMulti, SessionCountMovesWithTheArrowKeysOnceTabReachesIt) {
    // Keys only reach the control once the window is active, hence the wait before any key is
    // sent.
    Multi m;
    m.w->load();
    m.w->show();
    m.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.w.get()));
    m.w->TxtSession->setFocus(Qt::TabFocusReason);
    // Tab from the session text must land on the count.
    QTest::keyClick(m.w->TxtSession, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m.w->SesCount);
    // As on the classic desktop: left and up lower the count, right and down raise it.
    for (const auto& [key, shown] : {std::pair{Qt::Key_Right, "2"}, {Qt::Key_Down, "3"}, {Qt::Key_Left, "2"},
                                     {Qt::Key_Up, "1"}, {Qt::Key_Left, "1"}, {Qt::Key_End, "12"}, {Qt::Key_Right, "12"},
                                     {Qt::Key_Home, "1"}}) {
        // The count stays within 1 to 12: Left at 1 and Right at 12 change nothing, while Home and
        // End jump to the ends.
        QTest::keyClick(m.w->SesCount, key);
        EXPECT_EQ(ss(m.w->TxtSession->text()), shown);
    }
}

// Clicking the image opens a forum address through the same opener logged at t.openLog.
TEST(FrmMulti, ImageClickOpensTheForumTopic) {
    Multi m;
    m.w->load();
    m.w->show();
    QTest::mouseClick(m.w->Image1, Qt::LeftButton);
    const auto opened = waitForRecordedRuns(m.t.openLog, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].args, std::vector<std::string>{"http://127.0.0.1:9/index.php?topic=4263.0"});
}

}  // namespace
