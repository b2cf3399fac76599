/*
 * Runs the multisession window. Its load first puts back a game that an interrupted patcher left,
 * then fills the controls and reads War3.exe's version. Each time that version is not 1.26, it
 * offers the patcher and reads the version again, until the user declines or the version fits. The
 * scroll bar copies its value into the session box. The Close button spells the game path and the
 * typed arguments in the locale's code page, writes them to Config.txt in the program folder and
 * starts the loader that many times. Every way out of that click ends the process with code 0.
 */
#include "testing/FrmMulti.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <optional>

#include "common/App.h"
#include "common/Shared.h"
#include "common/Standard.h"
#include "common/Text.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "setup/FrmPatcher.h"
#include "setup/PatchInstallation.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/Text.h"

namespace {

// The two names are joined onto app_.programFolder, and BtnClose_Click starts nothing unless both
// files are there.
const std::string Caption = "Multisession Tool.";
const std::string Loader = "\\Tandrel.exe";
const std::string LoaderLibrary = "\\Quenlit.dll";

}  // namespace

// For example, "1.26.0.6401" gives major "1" and minor "26", so it is compatible; "1.27.1.7085"
// gives minor "27", so it is not.
GameVersion readGameVersion(const std::string& versionText) {
    const std::vector<std::string> parts = splitAll(versionText, ".");
    GameVersion version;
    version.major = partAt(parts, 0);
    version.minor = partAt(parts, 1);
    // The texts are compared as strings, so the version text must carry exactly "26" in its second
    // part.
    version.compatible = version.minor == "26";
    return version;
}

FrmMulti::FrmMulti(App& app, Shared& shared) : app_(app), shared_(shared) {
    setupWindow(Caption, 7095, 5310);

    Image1 = new QLabel(this);
    ui::setupImage(Image1, "Image1", 100, 120, 480, 1500, 1500);
    Image1->setCursor(Qt::WhatsThisCursor);
    Image1->setToolTip(qs("Click over the image in order to send feedback about this plugin."));
    // A click on the picture opens the forum topic (see Image1_Click).
    ui::onClick(Image1, [this] { Image1_Click(); });

    // Made in tab order.
    Label1 = ui::makeLabel(this, "Label1", "Number of Warcraft III sessions to open simultaneously:", 1920, 120,
                           3915, 195);
    Label1->adjustSize();

    // "Text1" lasts only until load sets the scroll bar, whose change handler replaces it with the
    // count.
    TxtSession = ui::makeTextBox(this, "TxtSession", "Text1", 6000, 120, 375, 285, true);
    TxtSession->setAlignment(Qt::AlignCenter);
    TxtSession->setToolTip(qs("Maximum number of simultaneous sessions: 12"));
    // The active-border colour of the classic desktop scheme; Qt has no role for it.
    ui::setBoxBackground(TxtSession, QColor(212, 208, 200));

    // The range 1 to 12 is set in load. Until then the bar keeps its design-time range.
    SesCount = ui::makeScrollBar(this, "SesCount", Qt::Horizontal, 6480, 120, 495, 255);

    Frame1 = ui::makeFrame(this, "Frame1", "Warning:", 1920, 840, 5055, 735);
    Label2 = ui::makeLabel(Frame1, "Label2",
                           "The more windows you set, more RAM memory will be consumed by the game. Please manage "
                           "this tool wisely.",
                           120, 240, 4770, 495);
    ui::makeBold(Label2);

    BtnClose = ui::makeButton(this, "BtnClose", "&Close and RUN", 5400, 4800, 1575, 375);
    setDefaultButton(BtnClose);

    Label3 = ui::makeBorderedLabel(this, "Label3",
                               "This tool will allow you to define how many instances of Warcraft III you want to "
                               "run at the same time. It's very useful to test map desyncs and other multiplayer "
                               "features in your map. Loader by its own author.",
                               1920, 1680, 5055, 855);

    // Filled in load from shared_.ArgValue. Whatever the box holds at the click goes to the loader
    // as the game's arguments.
    TxtArg = ui::makeTextBox(this, "TxtArg", "", 1920, 480, 5055, 285, true);
    TxtArg->setToolTip(qs("The arguments set by default..."));
    ui::setBoxBackground(TxtArg, palette().color(QPalette::Button));

    Label4 = ui::makeBorderedLabel(this, "Label4", "Label4", 120, 2640, 6855, 2055);

    // Placeholder only: load replaces the text and colour with the version it actually reads.
    LblWarn = ui::makeLabel(this, "LblWarn", "Warning: Current patch is 1.27. This tool only works with patch 1.26.",
                            120, 4800, 5175, 495);
    ui::makeBold(LblWarn);

    connect(SesCount, &QScrollBar::valueChanged, this, ui::guarded([this] { SesCount_Change(); }));
    connect(BtnClose, &QPushButton::clicked, this, ui::guarded([this] { BtnClose_Click(); }));
}

void FrmMulti::load() {
    // A patcher killed part-way leaves the game's executable set aside or half copied: the game is
    // put back before its version is judged, as the patcher's own load would.
    const std::string recovered = patch::recoverInterrupted(shared_.WC3Path);
    if (!recovered.empty()) ShowInfo(app_, recovered);

    // The value first: leaving the design-time range 0 to 99 fires the change, so TxtSession shows "1".
    SesCount->setValue(1);
    // With the value already 1, neither bound moves it, so no second change fires.
    SesCount->setMaximum(12);
    SesCount->setMinimum(1);

    TxtArg->setText(qs(shared_.ArgValue));

    Label4->setText(qs(joinLines({
        "How to use multiplayer testing:",
        "  1. Select 2 or more windows to open in the selection",
        "  2. Press 'CLOSE and RUN' Button.",
        "  3. In one of the Warcraft III opened sessions, select 'Local Area Network'",
        "  4. Select 'Create Game'",
        "  5. Select the game you want to play, set the Advanced options if needed, and click in 'Create game'",
        "  6. For each WC3 session remaining, select 'Local Area Network' and you will see the game created in the "
        "games list. Join to it.",
        "  7. In the initial session, start the game and have fun!!",
    })));

    SetTopMost(this, true);

    // The patcher may change the game's version, so after each of its runs the check starts over.
    for (;;) {
        const std::string game = paths::join(shared_.WC3Path, "\\War3.exe");
        // This also catches a patcher run that leaves no executable behind. The controls stay
        // filled, but the window unloads.
        if (!fso::FileExists(game)) {
            unload();
            return;
        }
        const GameVersion version = readGameVersion(fso::GetFileVersion(game));
        const std::string named = "The current version of WC3 is " + version.major + "." + version.minor + ".";
        // Only a compatible version ends the loop with the button enabled.
        if (version.compatible) {
            BtnClose->setEnabled(true);
            LblWarn->setText(qs(named + " This version is compatible with the multiplayer emulation plugin."));
            ui::setTextColour(LblWarn, 0, 153, 51);
            return;
        }
        BtnClose->setEnabled(false);
        LblWarn->setText(qs(named + " This version is not compatible with the multiplayer emulation plugin."));
        ui::setTextColour(LblWarn, 255, 0, 0);

        // The question repeats the label's version sentence, so the user sees which version was
        // found.
        const std::string question = ss(LblWarn->text()) + " Do you wish to download 1.26 patch?" + CRLF +
                                     "[REMEMBER: this will close World Editor for the patching process.]";
        // Declining leaves the button disabled and the red warning shown.
        if (!app_.dialogs->askYesNo(this, ss(windowTitle()), question)) return;

        // The patcher is owned by this window and shown modally. Once it closes, the loop reads
        // the version again.
        FrmPatcher patcher(app_, shared_, this);
        patcher.load();
        patcher.showModal();
    }
}

// Reads the code page from the current locale and spells both texts in it. The line is the spelt
// game-executable path, a space, then the spelt arguments. Empty arguments therefore leave a
// trailing space. Only the first text that cannot be spelt is reported.
std::optional<std::string> FrmMulti::LoaderSetting(const std::string& folder, const std::string& arguments) {
    const std::string locale = codepage::currentLocale();
    const int codePage = codepage::forLocale(locale);
    const codepage::Spelling game = codepage::spell(paths::join(folder, "\\war3.exe"), codePage);
    const codepage::Spelling args = codepage::spell(arguments, codePage);
    // The folder is checked first. When both fail, only the folder's message is shown before
    // returning.
    for (const auto& [spelling, what] : {std::pair{&game, "game folder \"" + folder + "\""},
                                         std::pair{&args, "game arguments \"" + arguments + "\""}}) {
        if (spelling->spelt) continue;
        // Two reasons are told apart: valid UTF-8 with a character the code page lacks (that
        // character is named), or text that is not UTF-8 at all.
        ShowInfo(app_, "The multi-instance loader cannot be given the " + what + ": " +
                           (spelling->utf8 ? "it reads Config.txt in " + codepage::describe(codePage) + " (locale " +
                                                 locale + "), which has no \"" + spelling->missing + "\"."
                                           : std::string("this text is not UTF-8, so no code page can spell it.")));
        return std::nullopt;
    }
    return game.bytes + " " + args.bytes;
}

// The bar's range keeps this between 1 and 12, the number of loader starts a click makes.
void FrmMulti::SesCount_Change() { TxtSession->setText(QString::number(SesCount->value())); }

void FrmMulti::BtnClose_Click() {
    // Both are looked for, whichever is missing.
    const bool hasLoader = fso::FileExists(paths::join(app_.programFolder, Loader));
    const bool hasLibrary = fso::FileExists(paths::join(app_.programFolder, LoaderLibrary));
    if (hasLoader && hasLibrary) {
        // One line and no line end: the loader takes the whole file as the game's command, read
        // in the ANSI code page that wine gives it. What that code page cannot spell would reach
        // the loader as other characters, so it is refused instead.
        const std::optional<std::string> line = LoaderSetting(shared_.WC3Path, ss(TxtArg->text()));
        // A refused line ends the run before Config.txt is written or any loader is started.
        if (!line) {
            app_.endProcess(0);
            return;
        }
        // Each click overwrites the file, so the loader reads only this run's settings.
        fso::WriteTextFile(paths::join(app_.programFolder, "\\Config.txt"), *line);
        // The file may be spelt in another case than the name the loader goes by.
        const std::string loader = paths::resolve(paths::join(app_.programFolder, Loader));
        // One loader start per session, all from the program folder, where each start reads the
        // Config.txt written just above.
        for (int i = 0; i < SesCount->value(); ++i) ExecuteFile(app_, "open", loader, "", app_.programFolder, 1, false);
    } else {
        // Only the message is shown. The process then ends just as it does after a launch.
        ShowInfo(app_, "Quenlit.dll or Tandrel.exe is not in the app path...");
    }
    app_.endProcess(0);
}

// The address comes from WebAddress for the forum topic page and is opened with the "open" verb.
void FrmMulti::Image1_Click() { ExecuteFile(app_, "open", WebAddress(app_, ForumTopicPage), "", "", 1, false); }
