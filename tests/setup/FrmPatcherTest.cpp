/*
 * Drives the patcher window end to end against a temporary game folder, a local HTTP server and
 * either a working or a recording 7za program, then checks labels, colours, the button caption and
 * the files left behind. Each test builds a Patcher, whose constructor plants a 1.26 war3.exe and
 * points the shared settings at that game folder. The test lays out archives, the site and 7za.exe
 * before open(), because loading reads them and runs recovery of interrupted installations.
 * press() selects the archive's row and clicks the single button, which downloads when the archive
 * is missing and applies it when it is present. One test forks a second process to act as another
 * start of the program.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "common/Text.h"
#include "platform/RuntimeFailure.h"
#include "setup/FrmPatcher.h"
#include "setup/PatchInstallation.h"
#include "support/TestApp.h"
#include "support/core/ArchiveBuilder.h"
#include "support/core/HttpServer.h"
#include "support/core/PeBuilder.h"
#include "support/core/StandIns.h"
#include "support/core/XSession.h"
#include "ui/Guard.h"
#include "ui/Text.h"

namespace fs = std::filesystem;

namespace {

const PeVersion Installed = {1, 26, 0, 6401};
const PeVersion Patched = {1, 24, 4, 6387};
const std::string Archive = "TFTVersion1.24a.zip";
// ArchiveRow is the row whose archive is Archive: RowOfVersion maps minor version 24 to row 3.
constexpr int ArchiveRow = 3;
// Colours the status label must show: green when the archive is present, red when it is missing.
const QColor Green(0, 153, 51);
const QColor Red(255, 0, 0);

// A patcher over a game folder whose "war3.exe" is a 1.26 executable.
struct Patcher {
    // Supplies the temporary root, the program folder, the clock, the app and the shared settings
    // used throughout.
    TestApp t;
    std::string game;
    // Null until open(), so status(), button() and the expect helpers must not run before it.
    std::unique_ptr<FrmPatcher> w;

    Patcher() {
        // Any failure the UI layer reports through its handler becomes a test failure carrying its
        // number and description.
        ui::setFailureHandler([](const RuntimeFailure& f) { ADD_FAILURE() << f.number << " " << f.description; });
        game = t.root.mkdir("game");
        writePeExecutable(game + "/war3.exe", Installed);
        t.shared.WC3Path = game;
    }
    void open() {
        // Construction and load are kept out of the fixture's constructor so that each test can
        // first place files, the site and 7za.exe; load also undoes an interrupted installation.
        w = std::make_unique<FrmPatcher>(t.app, t.shared);
        w->load();
    }
    std::string patches() const { return t.programFolder + "/Patches"; }
    std::string status() const { return ss(w->LblErrStatus->text()); }
    std::string button() const { return ss(w->BtnApply->text()); }
    // Text, colour and caption switch together on whether the selected row's archive is in the
    // Patches folder.
    void expectArchiveStatus(bool present) const {
        EXPECT_EQ(ss(w->LblStatus->text()), present ? "Patch ready to apply." : "Patch not found. Please download it.");
        EXPECT_EQ(w->LblStatus->palette().color(QPalette::WindowText), present ? Green : Red);
        EXPECT_EQ(button(), present ? "&Apply Patch" : "&Download Patch");
    }
    // Whatever the outcome, the list and the button must be enabled again, so a failure never
    // leaves the window stuck.
    void expectUsable() const {
        EXPECT_TRUE(w->VersionList->isEnabled());
        EXPECT_TRUE(w->BtnApply->isEnabled());
    }
    // Selects the row by code and presses the button, as the user would.
    void press(int row = ArchiveRow) {
        // Changing the row refreshes the status and caption before the click acts on them.
        w->VersionList->setCurrentRow(row);
        w->BtnApply->click();
    }
};

TEST(FrmPatcher, DownloadsThenInstallsTheArchiveOverTheGameFolder) {
    Patcher p;
    // The stage is what the archive unpacks: a 1.24 war3.exe, two DLLs and a file in a subfolder.
    const std::string stage = p.t.root.mkdir("stage");
    writePeExecutable(stage + "/war3.exe", Patched);
    p.t.root.write("stage/Storm.dll", "new storm");
    p.t.root.write("stage/Game.dll", "new game");
    p.t.root.write("stage/sub/inner.txt", "only in a subfolder");
    // The zip lies under site/WC3Patches, which is where the patcher fetches from relative to
    // webSite; buildZip returns its path for later comparison.
    const std::string served = buildZip(p.t.root.mkdir("site/WC3Patches") + "/" + Archive, stage);
    HttpServer server(p.t.root.file("site"));
    p.t.app.webSite = server.base();

    // The game's storm.dll is lower case and read-only, while the archive has Storm.dll: the
    // install must still replace it and keep the game folder's spelling.
    const std::string storm = p.t.root.write("game/storm.dll", "old storm");
    fs::permissions(storm, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    p.t.root.write("game/keep.txt", "keep");
    // A leftover in the program folder's Temp must not reach the game folder; Temp must be gone
    // afterwards.
    p.t.root.write("pack/keldwyn/Temp/leftover.dll", "left by an earlier extraction");
    p.t.install7za();

    p.open();
    // Row 8 is the one for the installed 1.26 executable.
    EXPECT_EQ(p.w->VersionList->currentRow(), 8);
    EXPECT_EQ(ss(p.w->LblVersion->text()), "Current version installed: " + versionText(Installed));
    p.w->VersionList->setCurrentRow(ArchiveRow);
    p.expectArchiveStatus(false);

    // The first click downloads, because the archive is missing; the second click applies it.
    p.w->BtnApply->click();
    EXPECT_EQ(p.status(), Archive + " has been downloaded.");
    p.expectArchiveStatus(true);
    // Only the finished archive is left, with no partial download beside it.
    EXPECT_EQ(namesIn(p.patches()), std::set<std::string>{Archive});
    EXPECT_EQ(readFile(p.patches() + "/" + Archive), readFile(served));

    p.w->BtnApply->click();
    EXPECT_EQ(p.status(), "'Version 1.24a' has been successfully extracted and moved to '" + p.game + "'");
    EXPECT_EQ(ss(p.w->LblVersion->text()), "Current version installed: " + versionText(Patched));
    EXPECT_EQ(p.w->VersionList->currentRow(), ArchiveRow);
    p.expectUsable();
    EXPECT_FALSE(fs::exists(p.t.programFolder + "/Temp"));
    // The pauses the apply takes through the app's clock add up to 1000 ms.
    EXPECT_EQ(p.t.clock.slept, 1000);
    // The replaced file keeps the game folder's spelling; nothing from the subfolder, nothing set aside.
    EXPECT_EQ(namesIn(p.game), (std::set<std::string>{"Game.dll", "keep.txt", "storm.dll", "war3.exe"}));
    EXPECT_EQ(readFile(p.game + "/war3.exe"), readFile(stage + "/war3.exe"));
    EXPECT_EQ(readFile(storm), "new storm");
    EXPECT_EQ(readFile(p.game + "/Game.dll"), "new game");
    EXPECT_EQ(readFile(p.game + "/keep.txt"), "keep");
}

// Each case makes either the download or the extraction fail; the sign of exitCode chooses which.
struct FailCase {
    const char* what;
    const char* sitePrefix;  // where the web site is; only for downloads
    int exitCode;            // the stand-in 7-Zip's; negative for a download
    std::string text;
};

// "/nowhere" gives a 404 and "/cut" a truncated response; codes 1, 2, 7 and 8 each have their own
// message, while code 3 leaves the status empty.
const FailCase failCases[] = {
    {"not on the site", "/nowhere", -1, "Download of TFTVersion1.24a.zip failed: HTTP 404."},
    {"cut short", "/cut", -1, "Download of TFTVersion1.24a.zip failed: the connection was cut short."},
    {"locked files", "", 1,
     "Warning, one or more files were locked by some other application, so they were not processed."},
    {"fatal error", "", 2, "Fatal error"},
    {"command line error", "", 7, "Command line error"},
    {"out of memory", "", 8, "Not enough memory for operation"},
    {"unlisted code", "", 3, ""},
};

TEST(FrmPatcher, FailedDownloadOrExtractionInstallsNothing) {
    for (const FailCase& c : failCases) {
        SCOPED_TRACE(c.what);
        Patcher p;
        // Served only to the download cases, because in the extraction cases the archive is
        // already in Patches.
        p.t.root.write("site/WC3Patches/" + Archive, std::string(4096, 'z'));
        HttpServer server(p.t.root.file("site"));
        p.t.app.webSite = server.base() + c.sitePrefix;
        const std::string log = p.t.root.file("7za.log");
        // The recording program logs each run's working folder and arguments and exits with
        // exitCode; in the download cases it must never run.
        writeRecordingProgram(p.t.programFolder + "/7za.exe", log, c.exitCode);
        // With the archive already present, press() goes straight to extraction.
        if (c.exitCode >= 0) p.t.root.write("pack/keldwyn/Patches/" + Archive, "archive");
        const auto before = snapshot(p.game);

        p.open();
        p.press();
        EXPECT_EQ(p.status(), c.text);
        // After a failed extraction the archive is kept, so the row still reads ready; after a
        // failed download the archive is still missing.
        p.expectArchiveStatus(c.exitCode >= 0);
        p.expectUsable();
        EXPECT_EQ(snapshot(p.game), before);
        const auto runs = readRecordedRuns(log);
        if (c.exitCode < 0) {
            // A failed download leaves nothing in Patches, not even a partial file.
            EXPECT_TRUE(fs::is_empty(p.patches()));
            EXPECT_TRUE(runs.empty());
            continue;
        }
        ASSERT_EQ(runs.size(), 1u);
        // 7za runs from the program folder with relative paths: x extracts with full paths into
        // ./Temp/, and -aoa overwrites files without asking.
        EXPECT_EQ(runs[0].cwd, fs::canonical(p.t.programFolder).string());
        EXPECT_EQ(runs[0].args, (std::vector<std::string>{"x", "./Patches/" + Archive, "-o./Temp/", "-aoa"}));
    }
}

// Each case removes one precondition and calls ExtractAndInstallPatch directly; the returned
// message is checked, and 7za must not run.
TEST(FrmPatcher, NothingRunsWithoutArchive7ZipOrGameFolder) {
    struct Case {
        const char* what;
        bool archive;
        bool sevenZip;
        bool gameFolder;
        std::string text;
    };
    const Case cases[] = {
        {"no archive", false, true, true, "No Compressed file found..."},
        {"no 7za.exe", true, false, true, "No Compressed file found..."},
        {"no game folder", true, true, false, "No Warcraft III folder is known: nothing was installed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Patcher p;
        // Opened before anything is planted, so the checks happen when the call is made, not at
        // load.
        p.open();
        const std::string log = p.t.root.file("7za.log");
        if (c.sevenZip) writeRecordingProgram(p.t.programFolder + "/7za.exe", log, 0);
        if (c.archive) p.t.root.write("pack/keldwyn/Patches/" + Archive, "archive");
        // An empty game folder path means that no game folder is known.
        EXPECT_EQ(p.w->ExtractAndInstallPatch(p.patches() + "/" + Archive, c.gameFolder ? p.game : ""), c.text);
        EXPECT_TRUE(readRecordedRuns(log).empty());
    }
}

TEST(FrmPatcher, HostileArchiveWritesNothingOutsideTempAndTheGameFolder) {
    struct Case {
        const char* what;
        std::vector<RawZipEntry> entries;
    };
    // After extraction, files with these names may lie only under the game folder or Temp.
    const std::vector<std::string> hostileNames = {"escaped.txt", "abs.txt", "x.txt", "deep.txt", "evil.txt"};
    // The first archive has names that climb with "..", start at an absolute path, or mix the two;
    // the second has an entry marked as a link to the outside folder and a file written through
    // it.
    for (const Case& c : std::vector<Case>{
             {"climbing names", {{"../escaped.txt", "e"}, {"/ABS/abs.txt", "a"}, {"sub/../../x.txt", "x"},
                                 {"../../../../../../../../../../OUT/deep.txt", "d"}}},
             {"link out of Temp", {{"link", "/OUT", true}, {"link/evil.txt", "evil"}}},
         }) {
        SCOPED_TRACE(c.what);
        Patcher q;
        const std::string outside = q.t.root.mkdir("outside");
        std::vector<RawZipEntry> entries = c.entries;
        // Absolute names point into this test's own folder, so an escape would show there.
        for (RawZipEntry& e : entries) {
            // The placeholders become this test's own outside folder; for the link entry, the
            // content is its target.
            e.name = replaceAll(replaceAll(e.name, "/ABS", outside), "/OUT", outside);
            e.content = replaceAll(e.content, "/OUT", outside);
        }
        buildRawZip(q.t.root.mkdir("pack/keldwyn/Patches") + "/" + Archive, entries);
        // The real 7za runs, so its own handling of these names is part of what is checked.
        q.t.install7za();
        q.open();
        q.press();

        EXPECT_TRUE(fs::is_empty(outside));
        const std::string temp = q.t.programFolder + "/Temp/";
        // The trailing slashes keep a sibling whose name merely starts with the game folder's path
        // from passing the prefix check.
        for (const auto& e : fs::recursive_directory_iterator(q.t.root.path())) {
            const std::string path = e.path().string();
            const std::string name = e.path().filename().string();
            if (std::find(hostileNames.begin(), hostileNames.end(), name) == hostileNames.end()) continue;
            EXPECT_TRUE(path.rfind(q.game + "/", 0) == 0 || path.rfind(temp, 0) == 0) << path;
        }
        q.expectUsable();
    }
}

TEST(FrmPatcher, InstallationFailingPartWayLeavesTheGameFolderAsItWas) {
    Patcher p;
    p.t.root.write("stage/a.txt", "new a");
    p.t.root.write("stage/b.txt", "new b");
    buildZip(p.t.root.mkdir("pack/keldwyn/Patches") + "/" + Archive, p.t.root.file("stage"));
    p.t.install7za();
    // a.txt is read-only, and b.txt resolves onto the folder B.txt, so the install fails at b.txt
    // after a.txt may have been replaced, and the roll-back must restore a.txt too.
    const std::string a = p.t.root.write("game/a.txt", "old a");
    fs::permissions(a, fs::perms::owner_read | fs::perms::group_read);
    p.t.root.write("game/B.txt/inside.txt", "a folder where b.txt must go");
    const auto before = snapshot(p.game);

    p.open();
    p.press();
    EXPECT_EQ(p.status(),
              "Installation failed at b.txt: a folder stands where the file must go. Warcraft III was left as it was.");
    EXPECT_EQ(snapshot(p.game), before);
    // Temp is removed even when the installation fails.
    EXPECT_FALSE(fs::exists(p.t.programFolder + "/Temp"));
    EXPECT_EQ(ss(p.w->LblVersion->text()), "Current version installed: " + versionText(Installed));
    p.expectUsable();
}

TEST(FrmPatcher, ApplyReplacesOnlyTheResolvedFileAndNoSubfolderEntry) {
    Patcher p;
    const std::string stage = p.t.root.mkdir("stage");
    writePeExecutable(stage + "/war3.exe", Patched);
    // 7-Zip here stores a file so named as the entry "Maps\x.w3x", as archivers on Windows store
    // a file of a subfolder; it unpacks it as one file of that name at the top of Temp.
    p.t.root.write("stage/Maps\\x.w3x", "map");
    // war3.exe must go onto the exact name and leave WAR3.EXE alone, and the backslash entry
    // counts as a subfolder file, so the old x.w3x stays.
    buildZip(p.t.root.mkdir("pack/keldwyn/Patches") + "/" + Archive, stage);
    p.t.install7za();
    p.t.root.write("game/WAR3.EXE", "another file");
    p.t.root.write("game/x.w3x", "old map");

    p.open();
    p.press();
    EXPECT_EQ(p.status(), "'Version 1.24a' has been successfully extracted and moved to '" + p.game + "'");
    EXPECT_EQ(ss(p.w->LblVersion->text()), "Current version installed: " + versionText(Patched));
    EXPECT_EQ(namesIn(p.game), (std::set<std::string>{"WAR3.EXE", "war3.exe", "x.w3x"}));
    EXPECT_EQ(readFile(p.game + "/war3.exe"), readFile(stage + "/war3.exe"));
    EXPECT_EQ(readFile(p.game + "/WAR3.EXE"), "another file");
    EXPECT_EQ(readFile(p.game + "/x.w3x"), "old map");
}

// Only a folder was cleared at Temp: a file or a link to nothing there failed every extraction.
TEST(FrmPatcher, WhateverStandsAtTempIsClearedFirst) {
    // Two leftovers at Temp, a plain file and a link to a missing path; either must be cleared
    // before extraction.
    const std::function<void(const std::string&)> leftovers[] = {
        [](const std::string& temp) { writeFile(temp, "a file"); },
        [](const std::string& temp) { fs::create_symlink("/nowhere/at/all", temp); },
    };
    for (const auto& leave : leftovers) {
        Patcher p;
        const std::string stage = p.t.root.mkdir("stage");
        writePeExecutable(stage + "/war3.exe", Patched);
        buildZip(p.t.root.mkdir("pack/keldwyn/Patches") + "/" + Archive, stage);
        p.t.install7za();
        // Planted after the archive is built, so it is what stands at Temp when the button is
        // pressed.
        leave(p.t.programFolder + "/Temp");
        p.open();
        p.press();
        EXPECT_EQ(p.status(), "'Version 1.24a' has been successfully extracted and moved to '" + p.game + "'");
        EXPECT_TRUE(readFile(p.game + "/war3.exe") == readFile(stage + "/war3.exe"));
    }
}

TEST(FrmPatcher, LoadFirstUndoesAKilledInstallation) {
    Patcher p;
    // The old Storm.dll is in the game folder, while Temp holds the new storm.dll and a 1.24
    // war3.exe.
    p.t.root.write("game/Storm.dll", "old storm");
    const auto before = snapshot(p.game);
    const std::string temp = p.t.root.mkdir("pack/keldwyn/Temp");
    p.t.root.write("pack/keldwyn/Temp/storm.dll", "new storm");
    writePeExecutable(temp + "/war3.exe", Patched);
    {
        // Killed with "war3.exe" set aside: until it is put back, the version cannot be read.
        patch::Installation installation(temp, p.game);
        // Destination 0 is set aside and copied in, and destination 1 is only set aside; the block
        // ends with neither commit nor rollBack called.
        installation.begin();
        installation.setAside(0);
        installation.copyIn(0);
        installation.setAside(1);
    }
    // A folder with the set-aside prefix but no manifest: recovery must report it and leave it in
    // place.
    const std::string older = std::string(patch::SetAsideFolderPrefix) + "Old123";
    p.t.root.write("game/" + older + "/0", "set aside before there were manifests");

    // Load undoes the interrupted installation before reading the version, so the label shows
    // Installed again.
    p.open();
    EXPECT_EQ(p.status(), "An interrupted installation was undone: Warcraft III is as it was before it. '" + older +
                              "' in the Warcraft III folder holds set-aside files without a list of them: it was left "
                              "alone.");
    EXPECT_EQ(ss(p.w->LblVersion->text()), "Current version installed: " + versionText(Installed));
    auto after = snapshot(p.game);
    // erase returns 1 only if the entry was there; with the untouched folder and its file taken
    // out, the rest matches the state from before.
    EXPECT_EQ(after.erase(older), 1u);
    EXPECT_EQ(after.erase(older + "/0"), 1u);
    EXPECT_EQ(after, before);
}

// Loads the patcher in a process of its own, as another start of the program, and presses the
// button on the archive's row; its status line lands in the file.
pid_t pressElsewhere(Patcher& p, const std::string& said) {
    // The parent gets the child's pid back at once; the child works on its own copy of the
    // fixture, and _exit skips the destructors and test teardown that belong to the parent.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    p.open();
    p.press();
    writeFile(said, p.status());
    _exit(0);
}

TEST(FrmPatcher, ASecondPatcherChangesNothingWhileTheFirstIsAtWork) {
    struct Case {
        const char* what;
        bool download;          // the first is held in its download, else in its 7-Zip once Temp is full
        bool ownProgramFolder;  // the second runs from another program folder on the same game folder
    };
    for (const Case& c : {Case{"one program folder", false, false}, Case{"two program folders", false, true},
                          Case{"one archive downloaded twice", true, false}}) {
        SCOPED_TRACE(c.what);
        // The second patcher either shares the first's program folder or uses other's, which
        // points at the same game folder.
        Patcher first, other;
        Patcher& second = c.ownProgramFolder ? other : first;
        // Each process writes its final status line here.
        TempDir said;
        other.t.shared.WC3Path = first.game;
        for (const std::string name : {"a.mpq", "b.mpq"}) {
            first.t.root.write("stage/" + name, "new " + name);
            first.t.root.write("game/" + name, "old");
        }
        writePeExecutable(first.t.root.file("stage/war3.exe"), Patched);
        const std::string served =
            buildZip(first.t.root.mkdir("site/WC3Patches") + "/" + Archive, first.t.root.file("stage"));
        HttpServer server(first.t.root.file("site"));
        // Whichever wrapper run first renames hold marks .started and then waits until release
        // exists, so only one extraction is held, with Temp already full; later runs find hold
        // gone and return.
        const std::string hold = first.t.root.write("hold", ""), release = first.t.root.file("site/release");
        writeFile(first.t.programFolder + "/7za.exe",
                  "#!/bin/sh\n7za \"$@\" >/dev/null || exit $?\nif mv " + hold + " " + hold + ".taken; then : >" +
                      hold + ".started; until [ -e " + release + " ]; do sleep 0.05; done; fi\n",
                  true);
        other.t.install7za();
        for (Patcher* p : {&first, &other})
            if (!c.download) writeFile(p->patches() + "/" + Archive, readFile(served));

        // Only the first patcher downloads through "/held"; in the download case the test waits
        // until the .part file holds half the archive.
        first.t.app.webSite = server.base() + "/held";
        const pid_t one = pressElsewhere(first, said.file("first"));
        const std::string part = first.patches() + "/" + Archive + ".part";
        EXPECT_TRUE(eventually([&] {
            return c.download ? fs::exists(part) && fs::file_size(part) == fs::file_size(served) / 2
                              : fs::exists(hold + ".started");
        }));
        second.t.app.webSite = server.base();
        // Both whole roots are snapshotted, so any lock, partial file or Temp the second patcher
        // left would show.
        const auto before = std::make_pair(snapshot(first.t.root.path()), snapshot(other.t.root.path()));
        ::waitpid(pressElsewhere(second, said.file("second")), nullptr, 0);
        // The refusal names the kind of work the first patcher holds.
        EXPECT_EQ(readFile(said.file("second")),
                  std::string("A patch is being ") + (c.download ? "downloaded" : "applied") +
                      " in another patcher window; nothing was changed. Try again when it has finished.");
        EXPECT_EQ(std::make_pair(snapshot(first.t.root.path()), snapshot(other.t.root.path())), before);

        // Creating release lets the held work finish, and the test then waits for the first
        // process.
        writeFile(release, "");
        ::waitpid(one, nullptr, 0);
        EXPECT_EQ(readFile(said.file("first")),
                  c.download ? Archive + " has been downloaded."
                             : "'Version 1.24a' has been successfully extracted and moved to '" + first.game + "'");
        EXPECT_EQ(readFile(first.patches() + "/" + Archive), readFile(served));
        if (!c.download) {
            // Every staged file must be in the game folder, with nothing else there.
            EXPECT_EQ(snapshot(first.game), snapshot(first.t.root.file("stage")));
        }
        EXPECT_FALSE(fs::exists(part));
    }
}

// Rows 0 to 3 are minor versions 21 to 24, and 26 and 27 are rows 8 and 9; "25", a non-number or a
// leading zero all give 0.
TEST(FrmPatcher, InstalledVersionSelectsItsRow) {
    struct Case {
        std::string second;
        int row;
    };
    const Case cases[] = {{"21", 0}, {"22", 1}, {"23", 2}, {"24", 3}, {"25", 0},
                          {"26", 8}, {"27", 9}, {"x", 0},  {"026", 0}};
    Patcher p;
    p.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(FrmPatcher::RowOfVersion("1." + c.second + ".0.0"), c.row);
        // Only plain numbers without a leading zero can go into an executable's version, so the
        // other cases are checked through RowOfVersion alone.
        if (!std::all_of(c.second.begin(), c.second.end(), ::isdigit) || c.second[0] == '0') continue;
        // The last two parts are nonzero, to show that only the minor number picks the row.
        const PeVersion version = {1, std::uint16_t(std::stoi(c.second)), 2, 3};
        writePeExecutable(p.game + "/war3.exe", version);
        EXPECT_EQ(p.w->DetectInstalledVersion(), c.row);
        EXPECT_EQ(ss(p.w->LblVersion->text()), "Current version installed: " + versionText(version));
    }
    EXPECT_EQ(FrmPatcher::RowOfVersion("1.026"), 0);

    struct LoadCase {
        const char* what;
        bool exists;
        int number;
    };
    // An executable without a version resource, and a missing executable, each make load throw
    // with their own failure number.
    for (const LoadCase& c : {LoadCase{"no version resource", true, 9}, LoadCase{"no war3.exe", false, 53}}) {
        SCOPED_TRACE(c.what);
        Patcher q;
        if (c.exists) writePeExecutable(q.game + "/war3.exe", std::nullopt);
        else fs::remove(q.game + "/war3.exe");
        try {
            q.open();
            ADD_FAILURE() << "the load must fail";
        } catch (const RuntimeFailure& f) {
            EXPECT_EQ(f.number, c.number);
        }
    }
}

TEST(FrmPatcher, RowsShowTheirNotesWithRealLineBreaks) {
    Patcher p;
    p.open();
    std::vector<std::string> notes;
    for (int row = 0; row < 10; ++row) {
        p.w->VersionList->setCurrentRow(row);
        notes.push_back(ss(p.w->TxtInfo->toPlainText()));
        EXPECT_EQ(notes.back().find("\\n"), std::string::npos) << row;
        // The caption is "Version " plus five characters from index 10 of the archive name, e.g.
        // "TFTVersion1.24a.zip" gives "1.24a".
        EXPECT_EQ(ss(p.w->VersionList->item(row)->text()), "Version " + p.w->PatchArchives[row].substr(10, 5));
    }
    // Rows 4 to 7 share row 3's notes, while rows 2 and 8 have their own.
    for (int row = 4; row <= 7; ++row) EXPECT_EQ(notes[row], notes[3]) << row;
    EXPECT_NE(notes[3], notes[2]);
    EXPECT_NE(notes[3], notes[8]);
    // Real line breaks, a break right after a colon, and a curly apostrophe kept as UTF-8 must all
    // appear.
    EXPECT_NE(notes[3].find("Fixed several World Editor crashes.\n\nADDITIONAL\n"), std::string::npos);
    EXPECT_NE(notes[1].find(": \n  /showminimapsignals and /hideminimapsignals.\n"), std::string::npos);
    EXPECT_NE(notes[9].find("closet, we\u2019ve created"), std::string::npos);
}

TEST(FrmPatcher, PatchesFolderIsMadeOnlyWhenNoSpellingOfItExists) {
    // Whichever spelling already exists, exactly one folder of that name must remain after load,
    // and "Patches" is made only when none exists.
    for (const std::string existing : {"", "Patches", "patches"}) {
        SCOPED_TRACE(existing);
        Patcher p;
        if (!existing.empty()) p.t.root.write("pack/keldwyn/" + existing + "/" + Archive, "archive");
        const std::string log = p.t.root.file("7za.log");
        // Exit code 3 makes the extraction fail, so only the arguments 7za was given matter.
        writeRecordingProgram(p.t.programFolder + "/7za.exe", log, 3);
        p.open();
        const std::string expected = existing.empty() ? "Patches" : existing;
        std::set<std::string> spellings;
        for (const std::string& name : namesIn(p.t.programFolder))
            if (toLower(name) == "patches") spellings.insert(name);
        EXPECT_EQ(spellings, std::set<std::string>{expected});
        if (existing.empty()) continue;

        p.press();
        const auto runs = readRecordedRuns(log);
        ASSERT_EQ(runs.size(), 1u);
        // The archive path passed to 7za uses the folder's own spelling.
        EXPECT_EQ(runs[0].args.at(1), "./" + expected + "/" + Archive);
    }
}

}  // namespace
