#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/App.h"
#include "platform/ProfileFile.h"
#include "setup/CustomMenu.h"
#include "support/Pack.h"
#include "support/core/ArchiveBuilder.h"
#include "support/core/MenuHarness.h"
#include "support/core/StandIns.h"
#include "support/core/XSession.h"

namespace {

const std::string Editor = "Vesk Application Quick Starter...";
const std::string InfoTitle = "Corvane - By Dunmarrow";

// A pack whose menu offers Alpha, then Beta; each program records its runs in a log of its own.
struct MenuPack {
    Pack pack;
    App app;
    std::map<std::string, std::string> logs;  // caption -> log

    MenuPack() {
        pack.forceGame();
        app.programFolder = pack.programFolder;
        std::vector<MenuItem> menu;
        for (const std::string name : {"Alpha", "Beta"}) {
            logs[name + "..."] = pack.root.file(name + ".log");
            writeRecordingProgram(pack.root.file("tools/" + name), logs[name + "..."]);
            menu.push_back({name, pack.root.file("tools/" + name), ""});
        }
        SaveCustomMenu(app, menu);
    }

    std::string config() const { return pack.programFolder + "/config.cfg"; }
    std::map<std::string, std::string> env() const {
        return {{"XDG_CONFIG_HOME", pack.root.file("config")}, {"PATH", pack.root.file("bin") + ":" + getenv("PATH")}};
    }

    // What the user would see and get: the script's captions are the stored names of positions 0
    // to ITEMS-1, and --command=0 starts the program of the script's first entry. The record has
    // gone, or stands aside when it could not be used.
    void expectTheFilesAgree(bool recordSetAside = false) {
        EXPECT_EQ(pack.run({"--command=0"}, false), 0) << pack.lastStderr;
        const MenuHarnessRun run = runMenuHarness(pack.programFolder + "/CST_Menu.lua");
        ASSERT_TRUE(run.ok) << run.failure;
        const int items = std::stoi(profile::read(config(), "CSTMENU", "ITEMS").value_or("-1"));
        ASSERT_EQ(int(run.entries.size()), items);
        for (int i = 0; i < items; ++i)
            EXPECT_EQ(run.entries[i].caption, profile::read(config(), "CSTMENU", "MNU_NAME_" + std::to_string(i)).value() + "...");
        ASSERT_GE(items, 1);
        EXPECT_EQ(waitForRecordedRuns(logs[run.entries[0].caption], 1).size(), 1u) << run.entries[0].caption;
        EXPECT_FALSE(std::filesystem::exists(CustomMenuSaveRecordPath(app)));
        std::size_t aside = 0;
        for (const std::string& name : namesIn(pack.programFolder)) aside += name.starts_with("config.cfg.menu-save.broken-");
        EXPECT_EQ(aside, recordSetAside ? 1u : 0u);
    }

    // Runs the editor under strace, which kills it at the given rename once Alpha has been moved
    // down and Save pressed (the new menu: Beta, Alpha).
    void killSaveAtRename(XSession& x, int rename) {
        const std::string kill = "rename,renameat,renameat2:signal=KILL:when=" + std::to_string(rename);
        XSession::Program corvane = x.start({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2",
                                             "-e", "inject=" + kill, pack.exe, "--cstmenu"},
                                            env());
        ASSERT_TRUE(x.waitForWindow(Editor));
        x.key("alt+o");
        x.key("alt+s");
        EXPECT_EQ(corvane.wait(20000), 128 + SIGKILL);
    }
};

// A Save killed at each of its renames: in a fresh pack the version file's comes first, then
// the record's, the settings' and the script's. The next run that reads the menu mends whatever half is in place.
TEST(CustomMenuSaveRace, KilledSaveIsMendedByTheNextRun) {
    struct Case {
        int rename;
        bool recordLeft, settingsNew;
    } cases[] = {{2, false, false}, {3, true, false}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rename);
        XSession x;
        MenuPack m;
        const std::string oldScript = readFile(m.pack.programFolder + "/CST_Menu.lua");
        m.killSaveAtRename(x, c.rename);

        struct stat st;
        EXPECT_EQ(::lstat(CustomMenuSaveRecordPath(m.app).c_str(), &st) == 0, c.recordLeft);
        EXPECT_EQ(profile::read(m.config(), "CSTMENU", "MNU_NAME_0"), c.settingsNew ? "Beta" : "Alpha");
        EXPECT_EQ(readFile(m.pack.programFolder + "/CST_Menu.lua"), oldScript);
        // Another run writes its key before the menu is read again; the mending keeps it.
        ASSERT_EQ(m.pack.run({"--forcewc3path=/elsewhere"}, false), 0);
        m.expectTheFilesAgree();
        EXPECT_EQ(profile::read(m.config(), "FORCED_PATH", "PATH"), "/elsewhere");
    }
}

// A Save killed with the new settings in and the old script, and then its record damaged: which
// half is in place cannot be read from it, so the next run writes the script anew from the
// settings as they stand and keeps the record aside. No NUL reaches the settings. Settings
// changed since the Save stay, and the script follows them too.
TEST(CustomMenuSaveRace, DamagedRecordOfAKilledSave) {
    const struct Case {
        const char* what;
        std::function<void(const std::string& record, Pack&)> damage;
        bool setAside = true;
    } cases[] = {
        {"a link to nothing", [](auto& record, auto&) { ::unlink(record.c_str()); ::symlink("/nowhere", record.c_str()); }},
        {"a section added after the menu's", [](auto&, Pack& p) { const std::string f = p.programFolder + "/config.cfg"; writeFile(f, readFile(f) + "\r\n[MINE]\r\nA=1\r\n"); },
         false},
        {"cut short", [](auto& record, auto&) { ::truncate(record.c_str(), 40); }},
        {"a wrong length", [](auto& record, auto&) { writeFile(record, readFile(record).insert(22, "1")); }},
        {"a wrong header", [](auto& record, auto&) { writeFile(record, "X" + readFile(record).substr(1)); }},
        {"a NUL in the old section", [](auto& record, auto&) {
             std::string bytes = readFile(record);
             bytes[bytes.find("Alpha")] = '\0';
             writeFile(record, bytes);
         }},
        {"2 GiB", [](auto& record, auto&) { ::truncate(record.c_str(), 2L << 30); }},
        {"unreadable by this user", [](auto& record, Pack& pack) {
             ::chmod(pack.root.path().c_str(), 0755);
             if (::geteuid() == 0) {  // root reads anything: the pack goes to another user, who runs it
                 runProgramIn(pack.root.path(), {"chown", "-R", "65534:65534", "."});
                 pack.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
             }
             ::chmod(record.c_str(), 0);
         }},
    };
    XSession x;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuPack m;
        m.killSaveAtRename(x, 4);
        c.damage(CustomMenuSaveRecordPath(m.app), m.pack);
        m.expectTheFilesAgree(c.setAside);
        EXPECT_EQ(profile::read(m.config(), "CSTMENU", "MNU_NAME_0"), "Beta");
        EXPECT_EQ(readFile(m.config()).find('\0'), std::string::npos);
    }
}

// Two editors open on the same menu, each saving its own change: the later Save wins both files.
TEST(CustomMenuSaveRace, TwoEditorsSavingAtOnce) {
    XSession x{XSession::Options{.windowManager = true}};
    MenuPack m;
    XSession::Program first = x.start({m.pack.exe, "--cstmenu"}, m.env());
    const auto a = x.waitForWindow(Editor);
    ASSERT_TRUE(a);
    XSession::Program second = x.start({m.pack.exe, "--cstmenu"}, m.env());
    std::optional<unsigned long> b;
    ASSERT_TRUE(eventually([&] {
        for (unsigned long id : x.windows(Editor))
            if (id != *a) b = id;
        return b.has_value();
    }));
    // A moves Alpha down, B deletes Alpha; then each saves.
    ASSERT_TRUE(x.activate(*a));
    x.key("alt+o");
    ASSERT_TRUE(x.activate(*b));
    x.key("alt+d");
    ASSERT_TRUE(x.waitForWindow(Editor + " - Delete Item..."));
    x.key("Return");
    // Each box is waited for: one that comes up late would take the keys meant for the other editor.
    std::size_t saved = 0;
    for (unsigned long editor : {*a, *b}) {
        ASSERT_TRUE(x.activate(editor));
        x.key("alt+s");
        ++saved;
        ASSERT_TRUE(eventually([&] { return x.windows(InfoTitle).size() == saved; }));
    }
    for (int box = 0; box < 2; ++box) {
        const auto shown = x.waitForWindow(InfoTitle);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(x.activate(*shown));
        x.key("Return");
        ASSERT_TRUE(x.waitForWindowGone(*shown));
    }
    EXPECT_EQ(first.wait(20000), 0);
    EXPECT_EQ(second.wait(20000), 0);
    m.expectTheFilesAgree();
    EXPECT_EQ(profile::read(m.config(), "CSTMENU", "ITEMS"), "1");
}

}  // namespace
