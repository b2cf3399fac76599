#include "ui/Application.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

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

bool platformInstalled(const std::string& name) {
    // Where Qt looks for it: the folder QT_QPA_PLATFORM_PLUGIN_PATH names, and "platforms" in each
    // plugin folder. The metadata is read without loading a plugin; the one that matches is
    // loaded, as Qt would load it right after, so that a plugin missing a library of its own
    // counts as missing.
    QStringList folders;
    const QString ownFolder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!ownFolder.isEmpty()) folders << ownFolder;
    for (const QString& folder : QCoreApplication::libraryPaths()) folders << folder + QStringLiteral("/platforms");
    const QString wanted = QString::fromStdString(name);
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            QPluginLoader plugin(dir.filePath(file));
            const QJsonObject data = plugin.metaData().value(QStringLiteral("MetaData")).toObject();
            const QJsonArray keys = data.value(QStringLiteral("Keys")).toArray();
            for (const auto& key : keys)
                if (key.toString().compare(wanted, Qt::CaseInsensitive) == 0 && plugin.load()) return true;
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
