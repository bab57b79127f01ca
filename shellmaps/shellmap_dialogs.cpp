/*
 * Two modal dialogs add a ShellMap archive to a game's catalogue. Form2 unpacks the chosen archive
 * into the temporary folder and reports what the unpacking refused or skipped. It offers a
 * screenshot taken from the archive's images or from another file, and on "Suivant >>" makes the
 * catalogue entry through installCatalogueEntry. Form3 then writes the name, comment and web site
 * into that same entry, and only then calls the list callback. openShellMapInstallation runs them
 * in this order, handing Form2's installed catalogue and index to Form3 before Form3 loads.
 */
#include "shellmaps/shellmap_dialogs.h"

#include "controls/control_factory.h"
#include "controls/user_control1.h"
#include "controls/vorn_controls.h"
#include "core/dialog_service.h"
#include "core/ini_runtime.h"
#include "core/message_box.h"
#include "core/translation_keys.h"
#include "i18n/translate_form.h"
#include "shellmaps/shellmap_catalogue.h"
#include "shellmaps/shellmap_install.h"
#include "shellmaps/shellmaps_artwork.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <utility>

namespace marvok {
namespace {

const QString kArchiveFilter = QStringLiteral("Fichiers ZIP (*.zip)|*.zip");
const QString kImageFilter = QStringLiteral("Images|*.jpeg;*.jpg;*.bmp;*.gif");

template <typename T>
T* makeToggle(QWidget* parent, const char* name, const char* caption, const char* key, QRect at) {
    // The toggle gets its object name and translation key here, so translation at loading can
    // replace the French caption set below.
    auto* toggle = named(new T(parent), name, key);
    toggle->setCaption(QString::fromUtf8(caption));
    // See-through, so that the frame's background shows around the caption.
    toggle->setBackStyle(0);
    toggle->setGeometry(at);
    return toggle;
}

// A path given on a command line may come with its quotes.
QString withoutQuotes(QString path) {
    // For example `  "C:\a b.zip" ` becomes C:\a b.zip. A single `"` is left as it is, because
    // both ends must be quotes and the text must have at least two characters.
    path = path.trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    return path;
}

void showPicture(QLabel* label, const QPixmap& picture) {
    // Scales to the label's inner rectangle, keeping the aspect ratio, so a tall image shows with
    // bands instead of being stretched.
    label->setPixmap(
        picture.scaled(label->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The entries of an unpacking that the player expects and would miss: names that lead out of the
// folder and links are the archive's traps, left out on purpose; an entry that could not be read or
// written is not.
QStringList missedEntries(const UnpackResult& result) {
    QStringList names;
    for (const ZipSkippedEntry& entry : result.skipped) {
        if (entry.reason != ZipSkipReason::UnsafeName && entry.reason != ZipSkipReason::SymbolicLink &&
            entry.reason != ZipSkipReason::ThroughLink)
            names.append(entry.name);
    }
    return names;
}

} // namespace

// The checks run in a fixed order. A temporary folder that could not be made and a refused archive
// each stop with false after one message. Skipped entries only add a warning listing their names
// one per line, and folderReady then decides the result.
bool reportUnpacking(const UnpackResult& result, const QString& archive) {
    if (result.folderFailure) {
        ShowTableMessage(Msg::InstallCopyFailed, describeFailures({*result.folderFailure}));
        return false;
    }
    switch (result.refusal) {
    case ZipRefusal::None:
        break;
    case ZipRefusal::OverlappingEntries:
        ShowTableMessage(Msg::ArchiveEntriesOverlap, QDir::toNativeSeparators(archive));
        return false;
    case ZipRefusal::NotEnoughSpace:
        ShowTableMessage(Msg::ArchiveTooLargeForDisk, QDir::toNativeSeparators(archive));
        return false;
    case ZipRefusal::RatioTooHigh:
        ShowTableMessage(Msg::ArchiveRatioTooHigh, QDir::toNativeSeparators(archive));
        return false;
    }
    if (const QStringList names = missedEntries(result); !names.isEmpty())
        ShowTableMessage(Msg::ArchiveEntriesSkipped, names.join(QStringLiteral("\r\n")));
    return result.folderReady;
}

Form2::Form2(const QString& commandLineArchive, QWidget* parent)
    : QDialog(parent)
    , m_pendingArchive(withoutQuotes(commandLineArchive))
    , m_forCommandLineFile(!m_pendingArchive.isEmpty()) {
    setObjectName(QStringLiteral("Form2"));
    setTitleKey(this, "TitleAddShellMap");
    setFixedSize(440, 332);

    makeLabel(this, "Label1", "Fichier :", "File", {14, 15, 60, 18});
    m_archive = makePathLabel(this, "Label4", "-", {74, 15, 258, 18});
    UserControl1* chooseArchive = makeButton(this, "CommandButton4", "Choisir", "Choose", {340, 13, 86, 21});

    m_addScreenshot = makeToggle<VornCheckBox>(this, "Check1", "Ajouter une capture d'écran", "AddCapture",
                                               {14, 48, 300, 17});
    // Stays disabled until an archive has been unpacked in chooseArchive.
    m_addScreenshot->setEnabled(false);

    m_screenshotFrame = named(new QGroupBox(QStringLiteral("Capture d'écran"), this), "Frame1", "Capture");
    m_screenshotFrame->setGeometry(14, 72, 412, 178);
    m_fromZip = makeToggle<VornOptionButton>(m_screenshotFrame, "Option1", "Capture d'écran du fichier ZIP",
                                             "CaptureZIP", {12, 24, 300, 17});
    m_images = named(new QListWidget(m_screenshotFrame), "File1");
    m_images->setGeometry(30, 44, 370, 64);
    m_images->setEnabled(false);
    m_fromFile =
        makeToggle<VornOptionButton>(m_screenshotFrame, "Option2", "Capture d'écran d'un autre fichier",
                                     "CaptureFile", {12, 118, 300, 17});
    m_chooseImage = makeButton(m_screenshotFrame, "CommandButton1", "Choisir", "Choose", {30, 142, 86, 21});
    m_imagePath = makePathLabel(m_screenshotFrame, "Label2", "", {124, 144, 254, 18});
    m_ellipsis = makeLabel(m_screenshotFrame, "Label3", "...", nullptr, {380, 144, 24, 18});
    // Shown only once another screenshot file has been chosen.
    m_ellipsis->hide();

    makeLabel(this, "Label5", "Jeu :", "Game", {14, 266, 60, 18});
    m_game = named(new QComboBox(this), "Combo1");
    m_game->setGeometry(74, 263, 258, 24);
    setItemKeys(m_game,
                {QStringLiteral("GameGenerals"), QStringLiteral("GameZeroHour"), QStringLiteral("GameBFME")});

    m_next = makeButton(this, "CommandButton2", "Suivant >>", "Next", {244, 300, 88, 21});
    UserControl1* cancel = makeButton(this, "CommandButton3", "Annuler", "Cancel", {340, 300, 86, 21});

    connect(chooseArchive, &UserControl1::Click, this, &Form2::chooseArchive);
    connect(m_addScreenshot, &VornCheckBox::Changed, this, &Form2::checkChanged);
    connect(m_fromZip, &VornOptionButton::Changed, this, &Form2::zipScreenshotSelected);
    connect(m_fromFile, &VornOptionButton::Changed, this, &Form2::otherScreenshotSelected);
    // Clicking an image of the archive is what selects it, so it enables "Suivant >>".
    connect(m_images, &QListWidget::itemClicked, m_next, [this] { m_next->setEnabled(true); });
    connect(m_chooseImage, &UserControl1::Click, this, &Form2::chooseOtherScreenshot);
    connect(m_next, &UserControl1::Click, this, &Form2::next);
    connect(cancel, &UserControl1::Click, this, &QDialog::reject);
}

bool Form2::load() {
    translateAtLoading(this);
    // In generator mode the dialog is only built and translated; no archive is asked for.
    if (inGeneratorMode())
        return true;
    // The tick box is still disabled here, so this only brings the frame into line with the tick
    // box's initial value.
    showScreenshotControls(m_addScreenshot->value() == 1);
    m_game->setCurrentIndex(environment().CurrentGame);
    return chooseArchive();
}

bool Form2::chooseArchive() {
    // The command-line archive is taken once and cleared, so a later click on "Choisir" opens the
    // file dialog instead of reusing it.
    QString archive = std::exchange(m_pendingArchive, QString());
    if (archive.isEmpty())
        archive = dialogs().openFile(QString(), kArchiveFilter, QString());
    // A cancelled file dialog closes Form2, whether it came from the loading or from a later
    // "Choisir".
    if (archive.isEmpty()) {
        reject();
        return false;
    }
    m_archive->setText(archive);
    m_archive->setToolTip(archive);
    const UnpackResult unpacked = unpackIntoTemporaryFolder(
        archive, [](const QString& prompt) { return dialogs().inputBox(prompt, QString(), QString()); });
    m_images->clear();
    // A ShellMap with a file missing, or a folder that may hold another archive's files, is no entry.
    m_unpackedWhole = reportUnpacking(unpacked, archive) && missedEntries(unpacked).isEmpty();
    if (unpacked)
        m_images->addItems(listImages(temporaryFolder()));
    m_images->setEnabled(true);
    // With no image in the archive, only another file can give the screenshot, so that option is
    // chosen for the player.
    if (m_images->count() == 0) {
        m_fromZip->setEnabled(false);
        m_fromFile->setValue(1);
    }
    m_addScreenshot->setEnabled(true);
    showScreenshotControls(m_addScreenshot->value() == 1);
    return true;
}

void Form2::showScreenshotControls(bool ticked) {
    m_screenshotFrame->setEnabled(ticked);
    // Without images in the archive only the other file is left to choose.
    m_fromZip->setEnabled(ticked && m_images->count() > 0);
    m_fromFile->setEnabled(ticked);
    m_chooseImage->setEnabled(ticked);
}

void Form2::checkChanged(bool& Cancel, int Value) {
    Q_UNUSED(Cancel);
    // The tick box reports 1 for ticked; any other value is treated as unticked.
    const bool ticked = Value == 1;
    showScreenshotControls(ticked);
    // Without a screenshot, nothing holds "Suivant >>" back.
    if (!ticked)
        m_next->setEnabled(true);
}

bool Form2::zipImageSelected() const {
    const QListWidgetItem* item = m_images->currentItem();
    // The current item alone is not enough; it must also still be selected.
    return item && item->isSelected();
}

// The choice of a screenshot holds "Suivant >>" back only while a screenshot is asked for.
void Form2::zipScreenshotSelected(int Value) {
    if (Value == 1 && m_addScreenshot->value() == 1)
        m_next->setEnabled(zipImageSelected());
}

void Form2::otherScreenshotSelected(int Value) {
    // This stays disabled until chooseOtherScreenshot has filled the path.
    if (Value == 1 && m_addScreenshot->value() == 1)
        m_next->setEnabled(!m_imagePath->text().isEmpty());
}

void Form2::chooseOtherScreenshot() {
    const QString image = dialogs().openFile(QString(), kImageFilter, QString());
    // A cancelled choice keeps any path chosen before.
    if (image.isEmpty())
        return;
    m_imagePath->setText(image);
    m_imagePath->setToolTip(image);
    m_ellipsis->show();
    m_next->setEnabled(true);
}

void Form2::next() {
    if (!m_unpackedWhole) {
        ShowTableMessage(Msg::NoShellMapFound);
        return;
    }
    const QString unpacked = temporaryFolder();
    // A Zero Hour ShellMap from a command-line file can go to Zero Hour even when another game is
    // chosen; each refusal message receives the chosen game's name.
    const TargetChoice target = chooseTargetGame(shellMapKindOf(unpacked), GameKind(m_game->currentIndex()),
                                                 m_forCommandLineFile, environment());
    if (!target.game) {
        ShowTableMessage(target.refusal, m_game->currentText());
        return;
    }
    ScreenshotChoice screenshot;
    if (m_addScreenshot->value() == 1) {
        // Choosing the archive without a selected image gives FromArchive with an empty image, and
        // installCatalogueEntry then writes an empty ScreenShot.
        if (m_fromZip->value() == 1) {
            screenshot.source = ScreenshotChoice::FromArchive;
            if (zipImageSelected())
                screenshot.image = m_images->currentItem()->text();
        } else if (!m_imagePath->text().isEmpty()) {
            screenshot.source = ScreenshotChoice::OtherFile;
            screenshot.image = m_imagePath->text();
        }
    }
    // m_installed is kept even when the checks below fail, but the dialog is accepted only when
    // the entry fully succeeded.
    m_installed = installCatalogueEntry(unpacked, *target.game, environment(), screenshot);
    const InstalledEntry& entry = m_installed;
    if (entry.catalogueUnusable) {
        ShowTableMessage(Msg::ShellMapCatalogueUnusable, QDir::toNativeSeparators(entry.catalogue));
        return;
    }
    if (entry.failure) {
        ShowTableMessage(Msg::InstallCopyFailed, describeFailures({*entry.failure}));
        return;
    }
    if (!entry.succeeded()) {
        ShowTableMessage(Msg::ShellMapInstallFailed, entry.writeResults);
        return;
    }
    accept();
}

Form3::Form3(ListShellMapsFunction listShellMaps, QWidget* parent)
    : QDialog(parent)
    , m_listShellMaps(std::move(listShellMaps)) {
    setObjectName(QStringLiteral("Form3"));
    setTitleKey(this, "TitleAddShellMap");
    setFixedSize(540, 288);

    auto* frame =
        named(new QGroupBox(QStringLiteral("Informations générales"), this), "Frame1", "GeneralInfo");
    frame->setGeometry(12, 10, 516, 234);
    makeLabel(frame, "Label1", "Nom :", "Name", {12, 30, 90, 18});
    m_name = named(new QLineEdit(QStringLiteral("ShellMap"), frame), "Text1");
    m_name->setGeometry(112, 28, 192, 22);
    makeLabel(frame, "Label3", "Date :", "Date", {12, 60, 90, 18});
    m_date = makeLabel(frame, "Label6", "...", nullptr, {112, 60, 192, 18});
    makeLabel(frame, "Label4", "Commentaire :", "Comment", {12, 88, 90, 18});
    m_description = named(new QPlainTextEdit(frame), "Text2");
    m_description->setGeometry(112, 88, 192, 96);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    makeLabel(frame, "Label7", "Site web :", "WebSite", {12, 198, 90, 18});
    m_webSite = named(new QLineEdit(QStringLiteral("http://"), frame), "Text3");
    m_webSite->setGeometry(112, 196, 192, 22);
    m_screenshot = makeLabel(frame, "Image1", "", nullptr, {316, 28, 188, 118});
    m_screenshot->setAlignment(Qt::AlignCenter);
    m_screenshot->setFrameShape(QFrame::Box);
    m_screenshot->setStyleSheet(QStringLiteral("QLabel { background: #151d2b; }"));
    showPicture(m_screenshot, noScreenshotPicture());

    UserControl1* install = makeButton(this, "CommandButton2", "Installer", "Install", {344, 256, 88, 21});
    UserControl1* cancel = makeButton(this, "CommandButton3", "Annuler", "Cancel", {440, 256, 88, 21});
    // Editing the name enables the install button.
    connect(m_name, &QLineEdit::textEdited, install, [install] { install->setEnabled(true); });
    connect(install, &UserControl1::Click, this, &Form3::install);
    connect(cancel, &UserControl1::Click, this, &QDialog::reject);
}

// Runs only when setEntry gave no catalogue. It then takes the last entry of the current
// catalogue: a catalogue counting 7 entries gives entry 6.
void Form3::chooseDefaultEntry() {
    if (!m_catalogue.isEmpty())
        return;
    m_catalogue = currentCatalogue();
    m_entry = catalogueCount(m_catalogue) - 1;
}

void Form3::setEntry(const QString& catalogue, int index) {
    m_catalogue = catalogue;
    m_entry = index;
}

void Form3::load() {
    translateAtLoading(this);
    // In generator mode no entry is read, so the date keeps "..." and the screenshot keeps the
    // placeholder picture.
    if (inGeneratorMode())
        return;
    chooseDefaultEntry();
    const CatalogueEntry entry = readCatalogueEntry(m_catalogue, m_entry);
    m_date->setText(entry.date);
    if (entry.screenShot.isEmpty())
        return;
    // A screenshot path that does not load leaves the "no screenshot" picture in place.
    const QPixmap picture(entry.screenShot);
    if (!picture.isNull())
        showPicture(m_screenshot, picture);
}

void Form3::install() {
    if (m_name->text().isEmpty()) {
        ShowTableMessage(Msg::ShellMapNameMissing);
        return;
    }
    chooseDefaultEntry();
    const INIRuntime ini;
    const QString& catalogue = m_catalogue;
    const QString section = entrySection(m_entry);
    QString results = ini.WriteINI(section, QStringLiteral("Name"), m_name->text(), catalogue);
    results += ini.WriteINI(section, QStringLiteral("Description"), m_description->toPlainText(), catalogue);
    results += ini.WriteINI(section, QStringLiteral("URL"), m_webSite->text(), catalogue);
    // Each write adds "1" or "0", in the order Name, Description, URL. For example "110" means
    // only the URL was not stored; the dialog then stays open so the player can try again.
    if (results.contains(u'0')) {
        ShowTableMessage(Msg::ShellMapInfoNotSaved, results);
        return;
    }
    // Relists the current game's catalogue, which installCatalogueEntry pointed at the target
    // game.
    if (m_listShellMaps)
        m_listShellMaps(environment().CurrentGame);
    accept();
}

bool openShellMapInstallation(const QString& commandLineArchive, const ListShellMapsFunction& listShellMaps,
                              QWidget* parent) {
    Form2 archiveDialog(commandLineArchive, parent);
    // A cancelled archive choice or a Form2 closed without "Suivant >>" means no entry was made.
    if (!archiveDialog.load() || dialogs().runModal(archiveDialog) != QDialog::Accepted)
        return false;
    Form3 informationDialog(listShellMaps, parent);
    informationDialog.setEntry(archiveDialog.installed().catalogue, archiveDialog.installed().index);
    informationDialog.load();
    // Form3's outcome does not change the result: the entry already exists once Form2 was
    // accepted.
    dialogs().runModal(informationDialog);
    return true;
}

} // namespace marvok
