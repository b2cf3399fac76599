#include "ui/Application.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

namespace {
// QApplication keeps references to argc and argv for its whole life, so they live here.
int appArgc = 1;
char appName[] = "Corvane";
char platformOption[] = "-platform";
std::string platform;
char* appArgv[] = {appName, nullptr, nullptr, nullptr};
}  // namespace

namespace {

// A platform that draws on a device (a framebuffer, a DRM or EGL display) aborts the process when
// that device is missing or is not one, so a window is first started on it in a child process
// that ends at once. Those that draw on nothing cannot fail so, and cost nothing.
bool windowStarts(const std::string& candidate, const QString& name) {
    for (const char* drawsNowhere : {"offscreen", "minimal"})
        if (name.compare(QLatin1String(drawsNowhere), Qt::CaseInsensitive) == 0) return true;
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) return true;  // no trial to be had: taken at its word, as before
    if (child == 0) {
        // Never outlives the run, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        // Qt's complaints are the child's own; the run names the platform it could not use.
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
        usePlatform(candidate);
        ensureApplication();
        QWidget window;
        window.show();
        QCoreApplication::processEvents();
        ::_exit(0);
    }
    // A start that neither works nor aborts within a few seconds would not serve either.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if ((ended < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

}  // namespace

bool platformInstalled(const std::string& candidate) {
    // Where Qt looks for it: the folder QT_QPA_PLATFORM_PLUGIN_PATH names, and "platforms" in each
    // plugin folder. The metadata is read without loading a plugin; the one that matches is
    // loaded, as Qt would load it right after, so that a plugin missing a library of its own
    // counts as missing.
    QStringList folders;
    const QString ownFolder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!ownFolder.isEmpty()) folders << ownFolder;
    for (const QString& folder : QCoreApplication::libraryPaths()) folders << folder + QStringLiteral("/platforms");
    const QString wanted = QString::fromStdString(candidate.substr(0, candidate.find(':')));
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            QPluginLoader plugin(dir.filePath(file));
            const QJsonObject data = plugin.metaData().value(QStringLiteral("MetaData")).toObject();
            const QJsonArray keys = data.value(QStringLiteral("Keys")).toArray();
            for (const auto& key : keys)
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0 && plugin.load())
                    return windowStarts(candidate, wanted);
        }
    }
    return false;
}

void usePlatform(const std::string& name) { platform = name; }

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    // Never destroyed: windows and icons may outlive any scope we could tie it to, and the
    // process ends right after the last of them anyway.
    if (!platform.empty()) {
        appArgv[appArgc++] = platformOption;
        appArgv[appArgc++] = platform.data();
    }
    new QApplication(appArgc, appArgv);
    // Every window is drawn in the dialog font, so it is the application's: a text box lays out
    // its first text in the application's font before it takes its window's, and a family no
    // window shows would cost every window the loading of one more font. The boxes, pickers,
    // menus and tips that Qt makes keep the system's font, as they always had.
    const QFont system = QApplication::font();
    QApplication::setFont(dialogFont());
    for (const char* kind : {"QMessageBox", "QFileDialog", "QMenu", "QTipLabel"}) QApplication::setFont(system, kind);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setWindowIcon(applicationIcon());
}

bool applicationExists() { return QCoreApplication::instance() != nullptr; }

}  // namespace ui
