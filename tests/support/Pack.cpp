/*
 * Sets up a complete pack under a temporary folder and runs the built program as a child process.
 * The constructor copies the program and its shared libraries into <packName>/keldwyn, creates a
 * game folder with an archive, a Maps folder and a recording War3.exe, and puts a recording
 * xdg-open in root/bin. run() builds the child's environment from the test's own, applies the
 * display, platform, PATH and config-home fields, spawns the program, polls until it exits or the
 * time limit passes, and keeps its standard error.
 */
#include "support/Pack.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/ProfileFile.h"
#include "support/core/StandIns.h"

extern char** environ;

Pack::Pack(const std::string& packName)
    : programFolder(root.mkdir(packName + "/keldwyn")),
      exe(programFolder + "/Corvane"),
      game(root.mkdir("Warcraft III")),
      openLog(root.file("xdg-open.log")) {
    std::filesystem::copy_file(CORVANE_EXE, exe);
    // Each library is copied beside the program under its own file name.
    for (const char* library : {CORVANE_WINDOWING_SO, CORVANE_DOWNLOAD_SO, CORVANE_PCI_NAMES_SO})
        std::filesystem::copy_file(library, programFolder + "/" + std::filesystem::path(library).filename().string());
    root.write("Warcraft III/war3.mpq", "mpq");
    root.mkdir("Warcraft III/Maps");
    writeRecordingProgram(game + "/War3.exe", root.file("war3.log"));
    writeRecordingProgram(root.file("bin/xdg-open"), openLog);
}

void Pack::forceGame() { profile::write(programFolder + "/config.cfg", "FORCED_PATH", "PATH", game); }

std::string Pack::addDevelopmentProgram() {
    const std::string dev = programFolder + "/Corvane-dev";
    std::filesystem::copy_file(CORVANE_DEV_EXE, dev);
    return dev;
}

int Pack::run(const std::vector<std::string>& args, bool withDisplay, int timeoutMs) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        // An entry without '=' maps to itself: find gives npos, substr(0, npos) is the whole
        // entry, and npos + 1 wraps to 0.
        env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // The runner's display settings are dropped so the child sees only what this Pack sets.
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    env.erase("QT_QPA_PLATFORM");
    if (withDisplay) env["QT_QPA_PLATFORM"] = "offscreen";
    if (!display.empty()) env["DISPLAY"] = display;
    if (!waylandDisplay.empty()) env["WAYLAND_DISPLAY"] = waylandDisplay;
    // Explicit fields come after withDisplay, so platform replaces the offscreen choice.
    if (!platform.empty()) env["QT_QPA_PLATFORM"] = platform;
    env["XDG_CONFIG_HOME"] = root.file("config");
    // The default puts root/bin first, so the recording xdg-open is found before any other.
    env["PATH"] = path.empty() ? root.file("bin") + ":" + env["PATH"] : path;

    std::vector<std::string> envText;
    for (auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    // envp and argv point into envText and argText, which stay alive through the spawn.
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    // With a prefix, posix_spawnp starts that program found on PATH, and the program path becomes
    // one of its arguments.
    std::vector<std::string> argText = prefix;
    argText.push_back(exe);
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argText) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string errors = root.file("stderr.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order: stderr.log is opened and truncated, then, when output is set,
    // both streams are redirected there, leaving the log empty.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    }
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;

    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    int result;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) != 0) {
            // A signal gives 128 plus its number; SIGKILL, 9, gives 137.
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // Reaping after the kill leaves no zombie behind.
            waitpid(pid, &status, 0);
            result = -2;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    lastStderr = readFile(errors);
    return result;
}
