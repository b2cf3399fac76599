#include <gtest/gtest.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/RuntimeFailure.h"
#include "platform/Shell.h"
#include "support/core/PeBuilder.h"
#include "support/core/Processes.h"
#include "support/core/StandIns.h"
#include "support/core/TempDir.h"

namespace fs = std::filesystem;

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "/usr/bin:/bin";
        savedCwd = fs::current_path();
        root = fs::canonical(tmp.path()).string();
        fs::create_directories(root + "/bin");
        // The empty folder exists so emptyPath names a real directory in which nothing can be
        // found.
        fs::create_directories(root + "/empty");
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        ::unsetenv("WINEPREFIX");
        fs::current_path(savedCwd);
    }

    // The stand-ins in bin/ come first; the system folders stay for the tools the stand-ins use.
    void standInsFirstOnPath() { ::setenv("PATH", (root + "/bin:" + savedPath).c_str(), 1); }
    // Nothing at all can be found on the search path.
    void emptyPath() { ::setenv("PATH", (root + "/empty").c_str(), 1); }

    // Writes a recording program at root/relative that logs each run to root/log and exits with
    // exitCode, and returns its absolute path so a test can also name it directly.
    std::string recorder(const std::string& relative, const std::string& log, int exitCode = 0) {
        writeRecordingProgram(root + "/" + relative, root + "/" + log, exitCode);
        return root + "/" + relative;
    }
    // Waits for the log to hold count runs, since a detached start returns before the program has
    // written anything, and returns the runs found.
    std::vector<RecordedRun> runsOf(const std::string& log, std::size_t count = 1) {
        return waitForRecordedRuns(root + "/" + log, count);
    }

    // tmp holds the temporary folder the tests write into; root is its canonical path and the base
    // of every path the tests build.
    TempDir tmp;
    std::string root;
    std::string savedPath;
    fs::path savedCwd;
    // gtest builds a new fixture for each test, so each test works on a shell of its own.
    SystemShell shell;
};

// The parameters are split like a Windows command line and handed over as literal arguments.
// Double quotes group words and \" gives a quote, while ;, $(...) and backquotes mean nothing. So
// `touch by-backquote` splits at its blank into two words, and a\\b keeps both backslashes.
TEST_F(ShellTest, DetachedStartHandsParametersOverAsLiteralArgumentsWithoutAShell) {
    recorder("game/run.sh", "game.log");
    fs::current_path(root);
    std::string parameters = R"x(one "two words" "say \"hi\"" ; "$(touch by-dollar)" `touch by-backquote` a\\b)x";

    // The working folder is root, so run.sh can only be found through the directory argument.
    EXPECT_EQ(shell.execute("open", "run.sh", parameters, root + "/game", 1), Shell::Started);

    auto runs = runsOf("game.log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cwd, root + "/game");
    std::vector<std::string> expected = {"one", "two words", "say \"hi\"", ";", "$(touch by-dollar)",
                                         "`touch", "by-backquote`", R"(a\\b)"};
    EXPECT_EQ(runs[0].args, expected);
    // Neither substitution may have run, in the program's folder or in the caller's.
    for (const char* made : {"by-dollar", "by-backquote"}) {
        EXPECT_FALSE(fs::exists(root + "/game/" + made)) << made;
        EXPECT_FALSE(fs::exists(root + "/" + made)) << made;
    }
}

// File names match regardless of case and a backslash separates folders, so mixed.sh finds
// Mixed.SH and sub\\INNER finds Sub/inner. The directory wins over PATH for tool, while onpath
// comes from PATH. A missing name gives ErrorFileNotFound, and a missing folder, in the name or as
// the directory, gives ErrorPathNotFound.
TEST_F(ShellTest, DetachedStartLooksInTheDirectoryBeforeThePath) {
    recorder("dir/tool", "dir.log");
    recorder("dir/Mixed.SH", "dir.log");
    recorder("dir/Sub/inner", "dir.log");
    recorder("bin/tool", "path.log");
    recorder("bin/onpath", "path.log");
    standInsFirstOnPath();
    struct Case {
        const char* file;
        const char* directory;  // under the temporary folder
        int result;
        const char* log;  // where the run is recorded
    } cases[] = {
        {"tool", "dir", Shell::Started, "dir.log"},
        {"mixed.sh", "dir", Shell::Started, "dir.log"},
        {"sub\\INNER", "dir", Shell::Started, "dir.log"},
        {"onpath", "dir", Shell::Started, "path.log"},
        {"nothing-here", "dir", Shell::ErrorFileNotFound, nullptr},
        {"nosuch\\tool", "dir", Shell::ErrorPathNotFound, nullptr},
        {"tool", "missing", Shell::ErrorPathNotFound, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Both logs are cleared for each case because tool and onpath reuse them, and runsOf must
        // see only this case's run.
        fs::remove(root + "/dir.log");
        fs::remove(root + "/path.log");
        EXPECT_EQ(shell.execute("open", c.file, "x", root + "/" + c.directory, 1), c.result);
        // Failing cases must start nothing, so there is no run to wait for.
        if (!c.log) continue;
        auto runs = runsOf(c.log);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args, std::vector<std::string>{"x"});
    }
}

// Addresses go to xdg-open unchanged whatever the case of their scheme, and documents go as
// absolute paths resolved against the directory. For explorer.exe, a /select, parameter in any
// case, quoted or not, opens the folder holding the named file, with backslashes read as
// separators: .../My Maps\Test\map.w3x opens .../My Maps/Test. A plain quoted folder opens that
// folder.
TEST_F(ShellTest, WebAddressesDocumentsAndFoldersOpenThroughTheDesktopOpener) {
    recorder("bin/xdg-open", "open.log");
    tmp.write("dir/readme.txt", "plain text");
    tmp.write("My Maps/Test/map.w3x", "map");
    standInsFirstOnPath();
    struct Case {
        std::string file, parameters, opened;
    } cases[] = {
        {"http://example.invalid/page", "", "http://example.invalid/page"},
        {"HTTPS://Example.invalid/", "", "HTTPS://Example.invalid/"},
        {"mailto:someone@example.invalid", "", "mailto:someone@example.invalid"},
        {"ftp://example.invalid/file", "", "ftp://example.invalid/file"},
        {"readme.txt", "", root + "/dir/readme.txt"},
        {"explorer.exe", "/select," + root + "/My Maps\\Test\\map.w3x", root + "/My Maps/Test"},
        {"Explorer.EXE", "/SELECT,\"" + root + "/My Maps\\Test\\map.w3x\"", root + "/My Maps/Test"},
        {"explorer.exe", "\"" + root + "/My Maps\"", root + "/My Maps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.parameters);
        // The log is cleared so each case's single run is the only one read.
        fs::remove(root + "/open.log");
        EXPECT_EQ(shell.execute("open", c.file, c.parameters, root + "/dir", 1), Shell::Started);
        auto runs = runsOf("open.log");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args, std::vector<std::string>{c.opened});
    }
}

// war3.exe matches War3.exe regardless of case. wine gets the program's absolute path first, then
// the parameters split Windows-style with quotes removed and backslashes kept, and it runs in the
// program's directory.
TEST_F(ShellTest, WindowsExecutableRunsThroughWineInItsDirectory) {
    tmp.write("game/War3.exe", "MZ\x90\x00 not really a program");
    recorder("bin/wine", "wine.log");
    standInsFirstOnPath();

    EXPECT_EQ(shell.execute("open", "war3.exe", R"(-window -loadfile "Maps\Test\a b.w3x")", root + "/game", 1),
              Shell::Started);

    auto runs = runsOf("wine.log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cwd, root + "/game");
    std::vector<std::string> expected = {root + "/game/War3.exe", "-window", "-loadfile", R"(Maps\Test\a b.w3x)"};
    EXPECT_EQ(runs[0].args, expected);
}

// As the system's shell does, the stand-in says what it cannot start and why, once a run for
// each reason; the caller only gets the result.
TEST_F(ShellTest, WhatCannotBeStartedIsSaidOnce) {
    tmp.write("dir/War3.exe", "MZ");
    tmp.write("dir/readme.txt", "plain text");
    recorder("dir/run.sh", "run.log");
    // With nothing on PATH, neither wine nor xdg-open can be found.
    emptyPath();
    std::vector<std::pair<std::string, std::string>> said;
    // The handler collects what would be shown, so the test can count it.
    shell.sayCannotStart = [&](const std::string& title, const std::string& message) { said.push_back({title, message}); };
    struct Case {
        const char* file;
        int result;
        std::string title, message;  // nothing said when empty
    } cases[] = {
        {"War3.exe", Shell::ErrorNoAssociation, "War3.exe", "War3.exe is a Windows program; install wine to start it."},
        {"readme.txt", Shell::ErrorNoAssociation, "readme.txt", "readme.txt is not a program, and there is no xdg-open to open it with."},
        {"http://example.invalid/", Shell::ErrorNoAssociation, "http://example.invalid/",
         "http://example.invalid/ cannot be opened: there is no xdg-open to open it with."},
        {"ghost.exe", Shell::ErrorFileNotFound, "ghost.exe", "ghost.exe was not found in " + root + "/dir."},
        {"war3.exe", Shell::ErrorNoAssociation, "", ""},
        {"run.sh", Shell::Started, "", ""},
    };
    // The cases share one shell and run in order. war3.exe says nothing because the first case
    // already gave that reason, and run.sh, a plain program, starts even with nothing on PATH.
    for (const Case& c : cases) {
        said.clear();
        EXPECT_EQ(shell.execute("open", c.file, "", root + "/dir", 1), c.result) << c.file;
        // Expects nothing said for an empty message, else exactly one title and message pair.
        EXPECT_EQ(said, (c.message.empty() ? decltype(said){} : decltype(said){{c.title, c.message}})) << c.file;
    }
}

// What wine would refuse is said before the start, and nothing starts: the side of wine the
// program needs (told by the Windows libraries below wine's installation, found through its
// link), the prefix wine would use, and wine itself. A layout that tells nothing starts.
TEST_F(ShellTest, WhatWineCannotRunIsSaidAndNotStarted) {
    // A folder of another user's: made so when we may, else the root folder.
    const std::string foreign = ::getuid() == 0 ? tmp.mkdir("foreign") : "/";
    // As root, the folder is handed to another user id; otherwise / serves, as it belongs to root
    // and so to another user.
    ASSERT_TRUE(::getuid() != 0 || ::chown(foreign.c_str(), 65534, 65534) == 0);
    // Each case builds its own layout in root/<i>, so no wine installation or prefix carries over
    // to the next case.
    auto at = [&](int i) { return root + "/" + std::to_string(i); };
    // Debian's 64-bit wine: an empty folder for the 32-bit side; its package wine32 puts that elsewhere.
    const std::string sides[] = {"lib/x86_64-linux-gnu/wine/x86_64-windows/ntdll.dll",
                                 "lib/x86_64-linux-gnu/wine/i386-windows/", "lib/i386-linux-gnu/wine/i386-windows/ntdll.dll"};
    const std::string cannot = "War3.exe cannot be started: ";
    const std::string recorder = "#!/bin/sh\nexec \"" + root + "/rec\" \"$@\"\n";
    writeRecordingProgram(root + "/rec", root + "/wine.log");
    std::vector<std::string> said;
    shell.sayCannotStart = [&](const std::string&, const std::string& message) { said.push_back(message); };
    // A well-formed 32-bit program whose machine field, the two bytes after the PE signature, is
    // rewritten little-endian, so the message reports machine 0xAA64.
    std::string arm64 = buildPeExecutable(false, {});
    arm64.replace(arm64.find(std::string("PE\0\0", 4)) + 4, 2, "\x64\xAA");
    struct Case {
        bool pe32plus;
        std::vector<std::string> libraries;  // files, or folders when ending in "/", below the installation
        std::string wine, prefix, message;   // when no message, wine runs
        bool runnable = true;
        std::string image = {};  // the program's bytes, when not a well-formed one
    } cases[] = {
        {false, {sides[0], sides[1]}, recorder, "", "War3.exe is a 32-bit Windows program; install wine32 to start it."},
        {false, {sides[0], sides[1], sides[2]}, recorder, "", ""},
        {true, {"lib/wine/i386-windows/ntdll.dll"}, recorder, "",
         "War3.exe is a 64-bit Windows program; install wine64 to start it."},
        {true, {"lib/wine/x86_64-windows/"}, recorder, "", ""},
        {false, {sides[0], sides[2]}, recorder, foreign, cannot + "the wine prefix " + foreign + " belongs to another user."},
        {false, {}, recorder, root + "/rec", cannot + "the wine prefix " + root + "/rec is not a folder."},
        {false, {}, "#!/no/such/interpreter\n", "",
         cannot + "wine (" + at(6) + "/bin/wine) cannot be run: its interpreter was not found."},
        {false, {}, recorder, "", cannot + "wine (" + at(7) + "/bin/wine) cannot be run: permission denied.", false},
        {false, {}, recorder, "", "War3.exe is a Windows program for another processor (machine 0xAA64); wine cannot start it here.", true, arm64},
        {false, {}, recorder, "relative/prefix", cannot + "the wine prefix relative/prefix is not an absolute path."},
    };
    // Cases 0 and 1 differ only by the 32-bit ntdll.dll under lib/i386-linux-gnu, since an empty
    // i386-windows folder is not enough. Case 3's empty x86_64-windows folder tells nothing, so
    // the 64-bit program starts.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        writeFile(at(i) + "/opt/bin/wine", c.wine, c.runnable);
        // bin is a relative link to opt/bin, and library paths are built below opt, the
        // installation reached through that link. Messages name the wine found on PATH,
        // at(i)/bin/wine.
        fs::create_directory_symlink("opt/bin", at(i) + "/bin");
        for (const std::string& entry : c.libraries)
            entry.ends_with('/') ? (void)fs::create_directories(at(i) + "/opt/" + entry)
                                 : writeFile(at(i) + "/opt/" + entry, "");
        // Without an image of its own, the case gets a well-formed PE program of the chosen width.
        c.image.empty() ? (void)writePeExecutable(at(i) + "/War3.exe", {}, c.pe32plus) : writeFile(at(i) + "/War3.exe", c.image);
        ::setenv("PATH", (at(i) + "/bin:" + savedPath).c_str(), 1);
        ::setenv("WINEPREFIX", (c.prefix.empty() ? at(i) + "/prefix" : c.prefix).c_str(), 1);
        // The log is shared by all cases, so it is cleared before each.
        fs::remove(root + "/wine.log");
        said.clear();

        // No directory is given, so the program is named by its absolute path; a result above 32
        // counts as a start.
        EXPECT_EQ(shell.execute("open", at(i) + "/War3.exe", "", "", 1) > 32, c.message.empty());
        EXPECT_EQ(said, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        // A refused start must log no run, a permitted one exactly one.
        EXPECT_EQ(runsOf("wine.log", c.message.empty() ? 1 : 0).size(), c.message.empty() ? 1u : 0u);
    }
}

// The slow script sleeps before calling the recorder. So an empty log right after execute shows
// the call did not wait, and waitpid failing with ECHILD shows this process has no child at all,
// the started program included.
TEST_F(ShellTest, DetachedProgramOutlivesTheCallAndIsNoChildOfOurs) {
    std::string late = recorder("bin/late-recorder", "late.log");
    tmp.write("slow", "#!/bin/sh\nsleep 1\nexec \"" + late + "\" \"$@\"\n", true);

    EXPECT_EQ(shell.execute("open", root + "/slow", "done", "", 1), Shell::Started);
    EXPECT_TRUE(readRecordedRuns(root + "/late.log").empty());
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    auto runs = runsOf("late.log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, std::vector<std::string>{"done"});
}

TEST_F(ShellTest, StartedProgramsGetNoneOfOurDescriptors) {
    // The checker notes whether descriptor 57 reached it and what its input, output and error are.
    tmp.write("check", "#!/bin/sh\n"
                       "if [ -e /proc/self/fd/57 ]; then r=leaked; else r=clean; fi\n"
                       "printf '%s %s %s %s\\n' \"$r\" $(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2) > \"$1.part\"\n"
                       "mv \"$1.part\" \"$1\"\n"
                       "[ \"$r\" = clean ]\n",
              true);
    // Descriptor 57 stays open in the test process while both starts happen.
    int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_EQ(::dup2(fd, 57), 57);  // dup2 gives a descriptor without close-on-exec
    ::close(fd);

    // The checker exits non-zero when it sees descriptor 57, so runAndWait returning 0 is a first
    // check and the written line a second.
    EXPECT_EQ(shell.runAndWait("\"" + root + "/check\" \"" + root + "/waited\""), 0);
    EXPECT_EQ(shell.execute("open", root + "/check", "\"" + root + "/detached\"", "", 1), Shell::Started);
    // The checker writes to a .part file and renames it, so this poll, at most 500 times 20 ms,
    // only ever finds a finished line.
    for (int i = 0; i < 500 && !tmp.exists("detached"); ++i) ::usleep(20000);
    ::close(57);

    // Input, output and error of both started programs are /dev/null, not this process's streams.
    EXPECT_EQ(tmp.read("waited"), "clean /dev/null /dev/null /dev/null\n");
    ASSERT_TRUE(tmp.exists("detached"));
    EXPECT_EQ(tmp.read("detached"), "clean /dev/null /dev/null /dev/null\n");
}

// Each exit code from 0 to 255 comes back unchanged. The program sits in a folder with a blank, so
// the command line must quote it, and "b c" arrives as one argument.
TEST_F(ShellTest, RunAndWaitReturnsTheExitCode) {
    for (int code : {0, 1, 2, 7, 255}) {
        SCOPED_TRACE(code);
        fs::remove(root + "/codes.log");
        std::string program = recorder("with blank/exit" + std::to_string(code), "codes.log", code);
        EXPECT_EQ(shell.runAndWait("\"" + program + "\" a \"b c\""), code);
        auto runs = readRecordedRuns(root + "/codes.log");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args, (std::vector<std::string>{"a", "b c"}));
    }
}

// The working folder is given as WORK, resolved to work regardless of case, and stays set after
// each command. Names resolve against it before PATH, so tool finds work/Tool, not bin/tool. A
// backslash separates folders unless a file has the name exactly as written (a\b). A .exe found
// there runs through wine with its absolute path and the rest of the line as arguments.
TEST_F(ShellTest, RunAndWaitFindsProgramsFromTheWorkingFolderItLeavesSet) {
    recorder("work/Tool", "work.log");
    recorder("work/Sub/inner", "work.log");
    recorder("work/a\\b", "exact.log");
    recorder("work/a/b", "work.log");
    recorder("bin/tool", "path.log");
    recorder("bin/onpath", "path.log");
    tmp.write("work/7za.exe", "MZ windows program");
    recorder("bin/wine", "wine.log");
    standInsFirstOnPath();
    shell.setCurrentDirectory(root + "/WORK");
    struct Case {
        const char* command;
        const char* log;
        std::vector<std::string> args;
    } cases[] = {
        {"tool x", "work.log", {"x"}},
        {"sub\\inner x", "work.log", {"x"}},
        {"./Sub/inner x", "work.log", {"x"}},
        {"a\\b x", "exact.log", {"x"}},  // the name as written, though a/b exists too
        {"onpath x", "path.log", {"x"}},
        {R"(7za.exe x ./Patches\a.7z -aoa)", "wine.log", {root + "/work/7za.exe", "x", R"(./Patches\a.7z)", "-aoa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Only this case's log is cleared; the others are not read.
        fs::remove(root + "/" + c.log);
        EXPECT_EQ(shell.runAndWait(c.command), 0);
        auto runs = readRecordedRuns(root + "/" + c.log);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].cwd, root + "/work");
        EXPECT_EQ(runs[0].args, c.args);
        EXPECT_EQ(fs::current_path().string(), root + "/work");
    }
}

// Failures to start raise RuntimeFailure instead of returning a code. An unknown name, a missing
// folder in the name, or an empty command gives FileNotFound, and a file that is not a program
// gives PermissionDenied.
TEST_F(ShellTest, FailuresToStartAreRaised) {
    tmp.write("work/notes.txt", "not a program");
    emptyPath();
    shell.setCurrentDirectory(root + "/work");
    struct Case {
        const char* command;
        int number;
    } cases[] = {
        {"no-such-program", failure::FileNotFound},
        {"missing\\program x", failure::FileNotFound},
        {"", failure::FileNotFound},
        {"notes.txt", failure::PermissionDenied},
    };
    for (const auto& c : cases) {
        try {
            shell.runAndWait(c.command);
            ADD_FAILURE() << "no failure for [" << c.command << "]";
        } catch (const RuntimeFailure& f) {
            EXPECT_EQ(f.number, c.number) << c.command;
        }
    }
    // A missing folder also raises, and the working folder set earlier stays in place.
    try {
        shell.setCurrentDirectory(root + "/no-such-folder");
        ADD_FAILURE() << "no failure for a missing folder";
    } catch (const RuntimeFailure& f) {
        EXPECT_EQ(f.number, failure::PathNotFound);
    }
    EXPECT_EQ(fs::current_path().string(), root + "/work");
}

// capture takes the program and its arguments apart, with no command line, so $(touch x) arrives
// literally and no x is made. Error follows output in the one text, and exit code 3 still leaves
// finished true.
TEST_F(ShellTest, CaptureCollectsOutputAndErrorWithoutAShell) {
    tmp.write("tools/talk", "#!/bin/sh\nprintf 'out %s|' \"$@\"; echo ' err' >&2; cat; exit 3\n", true);
    tmp.write("tools/endless", "#!/bin/sh\nexec yes banner\n", true);
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::size_t maxBytes;
        std::string text;
        bool finished;
    } cases[] = {
        // Arguments arrive literally, the input is empty (cat ends at once), the exit code does not matter.
        {"tools/talk", {"a b", "$(touch x)", "\"q\""}, 1000, "out a b|out $(touch x)|out \"q\"| err\n", true},
        {"tools/talk", {}, 1000, "out | err\n", true},
        {"tools/endless", {}, 20, "banner\nbanner\nbanner", false},
    };
    fs::current_path(root);
    // For endless, the text stops at maxBytes: banner and its newline are 7 bytes, so 20 bytes
    // hold two lines and banner without its newline, and finished is false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Shell::Output output = shell.capture(c.program, c.args, 20000, c.maxBytes);
        EXPECT_EQ(output.text, c.text);
        EXPECT_EQ(output.finished, c.finished);
    }
    EXPECT_FALSE(fs::exists(root + "/x"));
    EXPECT_FALSE(fs::exists(root + "/tools/x"));
}

// A program that outlasts its time is ended with everything it started; what it wrote stays.
TEST_F(ShellTest, CaptureEndsAProgramThatRunsTooLongWithItsChildren) {
    // The script starts a background sleep, writes its process id to the file named by its
    // argument and waits, so it only ends when killed.
    std::string program =
        tmp.write("tools/hang", "#!/bin/sh\necho banner\nsleep 600 &\necho $! > \"$1\"\nwait\n", true);
    Shell::Output output = shell.capture(program, {root + "/sleeper"}, 2000, 1000);
    EXPECT_EQ(output.text, "banner\n");
    EXPECT_FALSE(output.finished);
    // Only the first line of the id file is used; an empty one would mean the background sleep
    // never started.
    const std::string sleeper = tmp.read("sleeper").substr(0, tmp.read("sleeper").find('\n'));
    ASSERT_FALSE(sleeper.empty());
    // The background sleep must be gone too, not only the script that capture started.
    EXPECT_TRUE(waitUntilGone(sleeper));
}

}  // namespace
