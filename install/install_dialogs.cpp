/*
 * Builds the install dialogs. InstallDialog takes its files from the command line or a file
 * dialog, unpacks an archive into the temporary folder or takes ".rep" files as they are, lists
 * the entries found, and copies the selected rows into the chosen game's folder before calling its
 * refresh callback. frmInstallHome shows a command-line file with four option buttons. On Install
 * it opens the ShellMap installer, the replays dialog for several files, or the install dialog of
 * the first set option. Each dialog's load must run after construction and before the dialog is
 * shown, because it translates the captions and fills the list.
 */
#include "install/install_dialogs.h"

#include "controls/control_factory.h"
#include "controls/user_control1.h"
#include "controls/vorn_controls.h"
#include "core/dialog_service.h"
#include "core/game_environment.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/translation_keys.h"
#include "i18n/translate_form.h"
#include "shellmaps/shellmap_install.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

namespace marvok {
namespace {

const QString kArchiveFilter = QStringLiteral("Fichiers compressés ZIP|*.zip");
// A replay a friend sends comes alone as often as in an archive.
const QString kReplayFilter = QStringLiteral("Fichiers compressés ZIP ou replays|*.zip;*.rep");

// The match ignores case, so "Game.REP" counts as a replay while "game.rep.zip" does not.
bool isReplayFile(const QString& path) {
    return path.endsWith(QStringLiteral(".rep"), Qt::CaseInsensitive);
}

// A path label shows "-" until load puts the file in it.
QLabel* makeBoldPathLabel(QWidget* parent, const char* name, QRect at) {
    QLabel* label = makePathLabel(parent, name, "-", at);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// The tooltip repeats the text, so a path cut off by the label's width can still be read in full.
void showPath(QLabel* label, const QString& path) {
    label->setText(path);
    label->setToolTip(path);
}

// Per-kind names and texts of an InstallDialog. emptyMessage and successMessage are message
// numbers for ShowTableMessage, used when an archive holds nothing of the kind or after an install
// without failures.
struct DialogTexts {
    const char* name;
    const char* titleKey;
    const char* instruction;
    const char* instructionKey;
    const char* listName;
    int emptyMessage;
    int successMessage;
};

// Maps breaks out of the switch to share the final return, which also covers any value outside the
// three cases.
DialogTexts textsOf(PackageKind kind) {
    switch (kind) {
    case PackageKind::Maps:
        break;
    case PackageKind::Replays:
        return {"frmInstallRep",
                "TitleInstallReplays",
                "Sélectionnez les replays à installer :",
                "SelectReplay",
                "File1",
                23,
                22};
    case PackageKind::Mods:
        return {"frmInstallMod",
                "TitleInstallMods",
                "Sélectionnez les mods à installer :",
                "SelectMods",
                "List1",
                26,
                27};
    }
    return {"frmInstallMap",
            "TitleInstallMaps",
            "Sélectionnez les cartes à installer :",
            "SelectMaps",
            "List1",
            21,
            20};
}

// Keys of the game names in the texts table, by GameKind.
const QStringList& gameNameKeys() {
    // The order must match GameKind, because gameName indexes this list by game and targetGame
    // turns the combo box's row back into a GameKind.
    static const QStringList keys = {QStringLiteral("GameGenerals"), QStringLiteral("GameZeroHour"),
                                     QStringLiteral("GameBFME")};
    return keys;
}

QString gameName(GameKind game) {
    // captionText takes a char pointer, so the key is converted to Latin-1; that temporary lives
    // until the call returns.
    return captionText(gameNameKeys()[game].toLatin1().constData());
}

// Where `kind` goes for `game`.
QString targetFolder(PackageKind kind, GameKind game) {
    const GameEnvironment& env = environment();
    switch (kind) {
    case PackageKind::Maps:
        return env.MapsFolder[game];
    case PackageKind::Replays:
        return env.ReplaysFolder[game];
    case PackageKind::Mods:
        break;
    }
    // Mods go into the game's install folder itself, while maps and replays have folders of their
    // own.
    return env.InstallFolder[game];
}

// Layout in pixels: every InstallDialog is 420 wide with a margin of 14, so a full-width control
// is 420 - 28 = 392 wide. frmInstallHome is fixed at 196 high.
constexpr int kWidth = 420;
constexpr int kMargin = 14;
constexpr int kHomeHeight = 196;

// The colour of the main window's headings.
void showAsHeading(QLabel* label) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: #1d2b4a;"));
}

} // namespace

// For example, `  "C:\Jeux\a b.zip"  ` is trimmed to the quoted path and then loses both quotes. A
// lone `"` is one character, so the size test keeps it as it is. A path quoted at one end only
// keeps its quote.
QString commandLineFilePath(const QString& commandLine) {
    QString path = commandLine.trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    return path;
}

namespace {

// An empty path gives an empty list. That keeps the dialog out of command-line mode, and it lets
// load treat an empty answer from the file dialog as a cancelled choice.
QStringList commandLineFiles(const QString& commandLine) {
    const QString path = commandLineFilePath(commandLine);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

// The ".rep" files among `paths`, as entries named by their file names.
QList<PackageEntry> replayEntries(const QStringList& paths) {
    QList<PackageEntry> entries;
    for (const QString& path : paths) {
        // Files that are not ".rep", or that do not exist as files, are dropped; each entry keeps
        // its full path as the source.
        if (isReplayFile(path) && QFileInfo(path).isFile())
            entries.append({QFileInfo(path).fileName(), path});
    }
    return entries;
}

} // namespace

// A single file goes through commandLineFiles, so an empty string means no command-line file
// rather than a list holding an empty path.
InstallDialog::InstallDialog(PackageKind kind, const QString& commandLineFile, RefreshList refresh,
                             QWidget* parent)
    : InstallDialog(kind, commandLineFiles(commandLineFile), std::move(refresh), parent) {}

InstallDialog::InstallDialog(PackageKind kind, const QStringList& commandLineFiles, RefreshList refresh,
                             QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_commandLineFiles(commandLineFiles)
    , m_refresh(std::move(refresh)) {
    // The object names and keys set from these texts are what translateAtLoading later matches
    // against the language file.
    const DialogTexts texts = textsOf(kind);
    setObjectName(QString::fromLatin1(texts.name));
    setTitleKey(this, texts.titleKey);

    showAsHeading(makeLabel(this, "Label1", texts.instruction, texts.instructionKey,
                            {kMargin, 12, kWidth - 2 * kMargin, 18}));
    m_list = named(new QListWidget(this), texts.listName);
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 2px 4px; }"));
    m_list->setGeometry(kMargin, 34, kWidth - 2 * kMargin, 190);
    // A click picks or drops an entry, so several are chosen without a modifier key.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    makeLabel(this, "Label2", "Fichier : ", "File", {kMargin, 236, 60, 18});
    m_archive = makeBoldPathLabel(this, "Label3", {74, 236, kWidth - 74 - kMargin, 18});
    m_gameCaption = makeLabel(this, "Label4", "Jeu :", "Game", {kMargin, 266, 60, 18});
    m_game = named(new QComboBox(this), "Combo1");
    m_game->setGeometry(74, 263, kWidth - 74 - kMargin, 24);
    setItemKeys(m_game, gameNameKeys());
    // No game is preselected. In command-line mode the player must pick one, and targetGame
    // refuses the index -1.
    m_game->setCurrentIndex(-1);
    m_install = makeButton(this, "CommandButton2", "Installer", "Install", {0, 0, 88, 21});
    // selectionChanged enables this once a row is selected.
    m_install->setEnabled(false);
    m_cancel = makeButton(this, "CommandButton3", "Annuler", "Cancel", {0, 0, 88, 21});
    // This must come after every control exists, since it shows or hides m_gameCaption and m_game
    // and moves both buttons.
    placeControls();

    connect(m_list, &QListWidget::itemSelectionChanged, this, &InstallDialog::selectionChanged);
    connect(m_install, &UserControl1::Click, this, &InstallDialog::install);
    connect(m_cancel, &UserControl1::Click, this, &QDialog::reject);
}

// The game row is there only in command-line mode; without it the buttons move up.
void InstallDialog::placeControls() {
    // Example with a command-line file: the buttons sit at y 302, Install at x 420 - 14 - 176 - 8
    // = 222 and Cancel at 318, and the dialog is 302 + 21 + 14 = 337 high. Without one they sit at
    // 270 and the dialog is 305 high.
    const bool withGame = commandLineMode();
    m_gameCaption->setVisible(withGame);
    m_game->setVisible(withGame);
    const int buttonsTop = withGame ? 302 : 270;
    m_install->move(kWidth - kMargin - 2 * 88 - 8, buttonsTop);
    m_cancel->move(kWidth - kMargin - 88, buttonsTop);
    setFixedSize(kWidth, buttonsTop + 21 + kMargin);
}

bool InstallDialog::load() {
    // Captions and message texts are translated first, so the file dialog's answers and messages
    // use the chosen language. In generator mode the dialog stays empty but counts as loaded.
    translateAtLoading(this);
    if (inGeneratorMode())
        return true;
    // Command-line files come first. Otherwise replays ask with openFiles for several files, and
    // the other kinds ask with openFile for one archive, wrapped by commandLineFiles so an empty
    // answer leaves files empty.
    QStringList files = m_commandLineFiles;
    if (files.isEmpty()) {
        // Replays come several at once as often as in an archive.
        if (m_kind == PackageKind::Replays)
            files = dialogs().openFiles(QString(), kReplayFilter, QString());
        else
            files = commandLineFiles(dialogs().openFile(QString(), kArchiveFilter, QString()));
    }
    // With no file at all the dialog closes silently, and the caller never runs it.
    if (files.isEmpty()) {
        reject();
        return false;
    }
    // Only the first file is ever unpacked; several files reach this point only through
    // frmInstallRep.
    const QString archive = files.front();
    if (files.size() == 1) {
        showPath(m_archive, archive);
    } else {
        QStringList names;
        for (const QString& file : files)
            names << QFileInfo(file).fileName();
        // Several files show as their names, such as "a.rep, b.rep", with the full paths one per
        // line in the tooltip.
        m_archive->setText(names.join(QStringLiteral(", ")));
        m_archive->setToolTip(files.join(u'\n'));
    }
    // Several files are replays given as such; one is a replay or an archive.
    m_givenReplays = m_kind == PackageKind::Replays &&
                     (files.size() > 1 || (isReplayFile(archive) && QFileInfo(archive).isFile()));
    // Example: one "x.rep" that exists as a file is taken as it is, while one "x.zip", or a ".rep"
    // path that is not a file, is unpacked as an archive.
    if (m_givenReplays) {
        m_entries = replayEntries(files);
    } else {
        // Unpacking empties this folder first, so entries from an earlier run do not mix in.
        const QString unpacked = temporaryFolder();
        // The callback asks for an archive's password through an input box and returns the typed
        // answer.
        const UnpackResult unpacking = unpackPackage(archive, m_kind, unpacked, [](const QString& prompt) {
            return dialogs().inputBox(prompt, QString(), QString());
        });
        // reportUnpacking is given the outcome and the archive; on a false return the dialog only
        // closes.
        if (!reportUnpacking(unpacking, archive)) {
            reject();
            return false;
        }
        m_entries = findPackageEntries(m_kind, unpacked);
    }
    // Rows are added in entry order, so row n of the list is m_entries[n], which install relies
    // on.
    for (const PackageEntry& entry : m_entries)
        m_list->addItem(entry.name);
    // When nothing of the kind was found, the kind's own message is shown, the dialog closes and
    // load returns false.
    if (m_entries.isEmpty()) {
        ShowTableMessage(textsOf(m_kind).emptyMessage);
        reject();
        return false;
    }
    return true;
}

void InstallDialog::selectionChanged() {
    // Install stays enabled exactly while at least one row is selected.
    m_install->setEnabled(!m_list->selectedItems().isEmpty());
}

// The game chosen for the install, or nothing after saying why there is none.
std::optional<GameKind> InstallDialog::targetGame() {
    // Outside command-line mode the game is the current one, which this dialog does not let the
    // player change.
    GameKind game = environment().CurrentGame;
    if (commandLineMode()) {
        if (m_game->currentIndex() < 0) {
            ShowTableMessage(Msg::InstallGameNotChosen);
            return std::nullopt;
        }
        // The combo box's rows follow gameNameKeys, so row 1 becomes GameKind(1).
        game = GameKind(m_game->currentIndex());
    }
    // A game that is not installed has no folder for mods, and only makeshift player folders.
    if (!environment().isInstalled(game)) {
        ShowTableMessage(Msg::InstallGameNotInstalled, gameName(game));
        return std::nullopt;
    }
    return game;
}

void InstallDialog::install() {
    const std::optional<GameKind> game = targetGame();
    if (!game)
        return;
    // The chosen game becomes the current game before copying, even if some copies then fail.
    environment().CurrentGame = *game;
    const QString folder = targetFolder(m_kind, *game);
    QList<PackageEntry> selected;
    // Walking the rows rather than selectedItems keeps list order, and it keeps the row as the
    // index into m_entries.
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->item(row)->isSelected())
            continue;
        const PackageEntry& entry = m_entries[row];
        // A replay given as such replaces one of its name only when the player says so.
        if (m_givenReplays && !findEntryIgnoringCase(folder, entry.name).isEmpty() &&
            ShowTableMessage(Msg::ReplayReplaceQuestion, entry.name) != MsgResult::Yes)
            continue;
        selected.append(entry);
    }
    const QList<Failure> failures = installPackageEntries(m_kind, selected, folder);
    if (failures.isEmpty())
        ShowTableMessage(textsOf(m_kind).successMessage);
    else
        ShowTableMessage(Msg::InstallCopyFailed, describeFailures(failures));
    // The list is refreshed and the dialog accepted whether or not some copies failed, so
    // openInstallDialog then returns true.
    if (m_refresh)
        m_refresh();
    accept();
}

frmInstallMap::frmInstallMap(RefreshList listInstalledMaps, const QString& commandLineFile, QWidget* parent)
    : InstallDialog(PackageKind::Maps, commandLineFile, std::move(listInstalledMaps), parent) {}

frmInstallRep::frmInstallRep(RefreshList listReplays, const QString& commandLineFile, QWidget* parent)
    : InstallDialog(PackageKind::Replays, commandLineFile, std::move(listReplays), parent) {}

frmInstallRep::frmInstallRep(RefreshList listReplays, const QStringList& commandLineFiles, QWidget* parent)
    : InstallDialog(PackageKind::Replays, commandLineFiles, std::move(listReplays), parent) {}

frmInstallMod::frmInstallMod(RefreshList listMods, const QString& commandLineFile, QWidget* parent)
    : InstallDialog(PackageKind::Mods, commandLineFile, std::move(listMods), parent) {}

bool openInstallDialog(PackageKind kind, const RefreshList& refresh, QWidget* parent,
                       const QString& commandLineFile) {
    // The unique_ptr deletes the dialog when this function returns, after runModal has ended.
    std::unique_ptr<InstallDialog> dialog;
    switch (kind) {
    case PackageKind::Maps:
        dialog = std::make_unique<frmInstallMap>(refresh, commandLineFile, parent);
        break;
    case PackageKind::Replays:
        dialog = std::make_unique<frmInstallRep>(refresh, commandLineFile, parent);
        break;
    case PackageKind::Mods:
        dialog = std::make_unique<frmInstallMod>(refresh, commandLineFile, parent);
        break;
    }
    // When load fails it has already closed the dialog, so the dialog is never run.
    if (!dialog->load())
        return false;
    // Only install() accepts the dialog, so true means an install ran.
    return dialogs().runModal(*dialog) == QDialog::Accepted;
}

bool openReplaysInstallDialog(const QStringList& commandLineFiles, const RefreshList& refresh,
                              QWidget* parent) {
    // The dialog lives on the stack until runModal returns and the function ends.
    frmInstallRep dialog(refresh, commandLineFiles, parent);
    if (!dialog.load())
        return false;
    return dialogs().runModal(dialog) == QDialog::Accepted;
}

// files.value(0) is empty for an empty list, so the delegated constructor then has no file.
frmInstallHome::frmInstallHome(const QStringList& files, InstallRefresh refresh, QWidget* parent)
    : frmInstallHome(files.value(0), std::move(refresh), parent) {
    // One file or none behaves exactly like the single-file constructor.
    if (files.size() < 2)
        return;
    m_files = files;
    // With several files, options 0, 1 and 3 (shell map, maps, mods) are disabled and option 2,
    // replays, is set.
    for (int i : {0, 1, 3})
        m_options[i]->setEnabled(false);
    m_options[2]->setValue(1);
}

frmInstallHome::frmInstallHome(const QString& file, InstallRefresh refresh, QWidget* parent)
    : QDialog(parent)
    , m_file(commandLineFilePath(file))
    , m_refresh(std::move(refresh)) {
    setObjectName(QStringLiteral("frmInstallHome"));
    setTitleKey(this, "TitleInstallFile");
    setFixedSize(kWidth, kHomeHeight);

    showAsHeading(makeLabel(this, "Label1", "Fichier :", "File", {kMargin, 14, 70, 18}));
    m_path = makeBoldPathLabel(this, "Label3", {88, 14, kWidth - 88 - kMargin, 18});
    showAsHeading(makeLabel(this, "Label2", "Options :", "Options", {kMargin, 46, 70, 18}));
    // Each row gives an object name, a built-in French caption and a translation key. m_options
    // keeps this order, which install and the replay cases depend on.
    const struct {
        const char* name;
        const char* caption;
        const char* key;
    } options[] = {{"Option1", "Installer une shellmap", "InstallShellmap"},
                   {"Option2", "Installer une/des carte(s)", "InstallMap"},
                   {"Option3", "Installer un/des replay(s)", "InstallReplay"},
                   {"Option4", "Installer un/des mod(s)", "InstallMod"}};
    for (int i = 0; i < 4; ++i) {
        auto* option = named(new VornOptionButton(this), options[i].name, options[i].key);
        option->setCaption(QString::fromUtf8(options[i].caption));
        // Each option sits 26 pixels below the one before, starting at y 46: 46, 72, 98, 124.
        option->setGeometry(88, 46 + 26 * i, kWidth - 88 - kMargin, 18);
        m_options[i] = option;
    }
    // The shell map option starts set.
    m_options[0]->setValue(1);

    // Both buttons sit a margin above the bottom, at y 196 - 14 - 21 = 161.
    UserControl1* install = makeButton(this, "CommandButton2", "Installer", "Install",
                                       {kWidth - kMargin - 2 * 88 - 8, kHomeHeight - kMargin - 21, 88, 21});
    UserControl1* cancel = makeButton(this, "CommandButton3", "Annuler", "Cancel",
                                      {kWidth - kMargin - 88, kHomeHeight - kMargin - 21, 88, 21});
    connect(install, &UserControl1::Click, this, &frmInstallHome::install);
    connect(cancel, &UserControl1::Click, this, &QDialog::reject);
}

void frmInstallHome::load() {
    // Translation comes first. In generator mode the path label keeps "-".
    translateAtLoading(this);
    if (inGeneratorMode())
        return;
    // Several files show as their names with the full paths in the tooltip, and the options stay
    // as the constructor left them.
    if (m_files.size() > 1) {
        QStringList names;
        for (const QString& file : m_files)
            names << QFileInfo(file).fileName();
        m_path->setText(names.join(QStringLiteral(", ")));
        m_path->setToolTip(m_files.join(u'\n'));
        return;
    }
    showPath(m_path, m_file);
    // A replay given as such can only go one way.
    if (isReplayFile(m_file))
        m_options[2]->setValue(1);
}

void frmInstallHome::install() {
    // The options are checked in order, and the shell map option wins. The ShellMap installer gets
    // m_file, which is the first file when several were given.
    if (m_options[0]->value() == 1) {
        openShellMapInstallation(m_file, m_refresh.listShellMaps, this);
        return;
    }
    // Several files always go to the replays dialog, whatever option is set.
    if (m_files.size() > 1) {
        openReplaysInstallDialog(m_files, m_refresh.listReplays, this);
        return;
    }
    // Only the first set option among maps, replays and mods is opened; with none set, nothing
    // happens.
    if (m_options[1]->value() == 1)
        openInstallDialog(PackageKind::Maps, m_refresh.listInstalledMaps, this, m_file);
    else if (m_options[2]->value() == 1)
        openInstallDialog(PackageKind::Replays, m_refresh.listReplays, this, m_file);
    else if (m_options[3]->value() == 1)
        openInstallDialog(PackageKind::Mods, m_refresh.listMods, this, m_file);
}

frmInstallHome* openInstallHome(const QString& commandLineAsTyped) {
    // The window has no parent, and WA_DeleteOnClose frees it when closed. load runs before show,
    // so the window appears translated and showing its file.
    auto* window = new frmInstallHome(commandLineAsTyped);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->load();
    window->show();
    return window;
}

frmInstallHome* openInstallHome(const QStringList& files) {
    // Fewer than two files take the single-file path; value(0) gives an empty file for an empty
    // list.
    if (files.size() < 2)
        return openInstallHome(files.value(0));
    auto* window = new frmInstallHome(files);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->load();
    window->show();
    return window;
}

} // namespace marvok
