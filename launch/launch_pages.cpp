/*
 * Three pages of the launch panel: startup options, mods and installed maps. Each constructor
 * builds named controls at fixed places below PageTop. A public method fills each page:
 * LoadStartupOptions, ListMods or ListInstalledMaps. The pages read and write the settings store,
 * ini files and the maps folder for environment().CurrentGame. The mods and maps pages show the
 * details of the current row through a currentItemChanged handler, and a failed write or delete is
 * reported with ShowTableMessage.
 */
#include "launch/launch_pages.h"

#include "controls/control_factory.h"
#include "controls/page_layout.h"
#include "controls/user_control1.h"
#include "core/game_environment.h"
#include "core/message_box.h"
#include "launch/installed_maps.h"
#include "launch/map_picture.h"
#include "launch/mods.h"
#include "launch/startup_options.h"

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>

namespace marvok {
namespace {

void fillPanel(QWidget* page, QWidget* panel) {
    // The page covers the panel below PageTop, using the panel's size at the moment the page is
    // built.
    page->setGeometry(0, PageTop, panel->width(), panel->height() - PageTop);
}

// A failed write of the settings store or a file: the file and the system's reason.
void showWriteFailure(const Failure& failure) {
    ShowTableMessage(Msg::WriteFailed, failure.path + u": " + failure.reason);
}

// The archive file a row stands for.
QString archiveOf(const QListWidgetItem* row) {
    // The row's text is the name shown, while the full archive file name is kept under
    // Qt::UserRole.
    return row->data(Qt::UserRole).toString();
}

} // namespace

StartupOptionsPage::StartupOptionsPage(QWidget* panel)
    : QWidget(panel)
    , m_options(new QListWidget(this))
    , m_description(makeLabel(this, "Label57", "-", nullptr, {260, 0, 380, 200})) {
    setObjectName(QStringLiteral("StartupOptionsPage"));
    fillPanel(this, panel);
    m_options->setObjectName(QStringLiteral("ListView2"));
    m_options->setGeometry(16, 0, 230, 340);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    connect(m_options, &QListWidget::itemClicked, this, &StartupOptionsPage::showDescription);
    UserControl1* save = makeButton(this, "UserControl12", "Enregistrer", "Save", {540, 380, 100, 21});
    // Options are stored only when Save is pressed; ticking a row alone writes nothing.
    connect(save, &UserControl1::Click, this, &StartupOptionsPage::save);
    // The page's former fixed choices, now listed from soptions.ini: kept, hidden, so that language
    // files and the generator's template keep their keys.
    const struct {
        const char* name;
        const char* caption;
        const char* key;
    } formerChoices[] = {{"Label13(0)", "Pas de logo", "NoLogo"},
                         {"Label13(1)", "Pas de ShellMap", "NoShellMap"},
                         {"Label13(2)", "Pas de shaders", "NoShaders"},
                         {"Label51", "Pas de son", "NoAudio"}};
    // Created only for their names and keys, then hidden at once.
    for (const auto& choice : formerChoices)
        makeLabel(this, choice.name, choice.caption, choice.key, {})->hide();
}

void StartupOptionsPage::LoadStartupOptions() {
    const GameKind game = environment().CurrentGame;
    const QStringList names = offeredOptions(ini(), optionsFilePath(), game);
    // Cleared first, so calling again, for instance after a game change, does not add duplicate
    // rows.
    m_options->clear();
    const QString stored = registry().GetString(HKEY_LOCAL_MACHINE, SettingsKey, optionsValueName(game));
    for (const QString& name : names) {
        auto* row = new QListWidgetItem(name, m_options);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        // The tick comes from the stored value for this game, checked name by name by
        // isOptionTicked.
        row->setCheckState(isOptionTicked(name, stored) ? Qt::Checked : Qt::Unchecked);
    }
}

void StartupOptionsPage::showDescription(QListWidgetItem* item) {
    const QString& languageFile = environment().TradFileName;
    // The description is the language file's "LNG" entry keyed by the option's name. Without a
    // language file the description is empty.
    m_description->setText(languageFile.isEmpty()
                               ? QString()
                               : ini().ReadINI(QStringLiteral("LNG"), item->text(), languageFile));
}

void StartupOptionsPage::save() {
    QStringList names;
    std::vector<bool> ticked;
    for (int row = 0; row < m_options->count(); ++row) {
        names << m_options->item(row)->text();
        // Names and ticks are collected in row order as two parallel lists for storedOptionsValue.
        ticked.push_back(m_options->item(row)->checkState() == Qt::Checked);
    }
    const Status saved =
        registry().SaveString(HKEY_LOCAL_MACHINE, SettingsKey, optionsValueName(environment().CurrentGame),
                              storedOptionsValue(names, ticked));
    if (!saved) {
        showWriteFailure(saved.failure());
        // The confirmation is shown only after a successful write.
        return;
    }
    ShowTableMessage(Msg::StartupOptionsSaved);
}

ModsPage::ModsPage(QWidget* panel)
    : QWidget(panel)
    , m_mods(new QListWidget(this))
    , m_fileName(makeLabel(this, "Label58", "-", nullptr, {350, 20, 290, 20}))
    , m_description(new QLineEdit(this))
    , m_add(makeButton(this, "UserControl19", "Ajouter", "Add", {16, 380, 90, 21})) {
    setObjectName(QStringLiteral("ModsPage"));
    fillPanel(this, panel);
    makeLabel(this, "Label62", "Mods installés :", "InstalledMods", {16, 0, 300, 18});
    m_mods->setObjectName(QStringLiteral("ListView3"));
    m_mods->setGeometry(16, 20, 300, 350);
    makeLabel(this, "Label60", "Fichier :", "File", {350, 0, 290, 18});
    QFont bold = m_fileName->font();
    bold.setBold(true);
    m_fileName->setFont(bold);
    makeLabel(this, "Label59", "Description :", "Description", {350, 52, 290, 18});
    m_description->setObjectName(QStringLiteral("Text7"));
    m_description->setGeometry(350, 72, 290, 22);
    UserControl1* remove = makeButton(this, "UserControl110", "Supprimer", "Delete", {114, 380, 90, 21});

    // itemChanged also fires when ticks are set in code; tickChanged ignores those calls while
    // m_filling is set.
    connect(m_mods, &QListWidget::itemChanged, this, &ModsPage::tickChanged);
    // The row shown in "Fichier" follows the current row however it changes: mouse, keys or a tick.
    connect(m_mods, &QListWidget::currentItemChanged, this, &ModsPage::showMod);
    connect(m_description, &QLineEdit::textEdited, this, &ModsPage::writeDescription);
    connect(remove, &UserControl1::Click, this, &ModsPage::deleteMod);
}

void ModsPage::ListMods() {
    const GameEnvironment& env = environment();
    const QString stored =
        registry().GetString(HKEY_LOCAL_MACHINE, SettingsKey, modValueName(env.CurrentGame));
    // Guards the setCheckState calls below, so filling the list never writes the store.
    m_filling = true;
    m_mods->clear();
    for (const QString& archive : listModArchives(env.InstallFolder[env.CurrentGame], env.CurrentGame)) {
        // The last four characters are dropped for display, e.g. "MyMod.big" shows as "MyMod".
        auto* row = new QListWidgetItem(archive.chopped(4), m_mods);
        row->setData(Qt::UserRole, archive);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(isSameArchive(stored, archive) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // Resets the detail fields after the rebuild.
    showMod(nullptr);
}

void ModsPage::tickChanged(QListWidgetItem* item) {
    if (m_filling)
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    // Unticking stores an empty value, i.e. no mod. Example: with A ticked, ticking B stores B and
    // unticks A, and unticking B then stores nothing and leaves every row unticked.
    const QString chosen = ticked ? archiveOf(item) : QString();
    const Status saved = registry().SaveString(HKEY_LOCAL_MACHINE, SettingsKey,
                                               modValueName(environment().CurrentGame), chosen);
    if (!saved) {
        showWriteFailure(saved.failure());
        // The ticks show what the store really holds.
        ListMods();
        return;
    }
    m_filling = true;
    // At most one row stays ticked, matching the single value in the store.
    for (int row = 0; row < m_mods->count(); ++row) {
        QListWidgetItem* other = m_mods->item(row);
        other->setCheckState(ticked && other == item ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // The ticked row is the one shown and described.
    m_mods->setCurrentItem(item);
}

void ModsPage::showMod(QListWidgetItem* item) {
    // Remembered so that typed text goes to this mod's description file even if the current row
    // later changes.
    m_shownMod = item ? item->text() : QString();
    if (!item) {
        m_fileName->setText(QStringLiteral("-"));
        m_description->clear();
        return;
    }
    const QString& folder = environment().InstallFolder[environment().CurrentGame];
    m_fileName->setText(archiveOf(item));
    // Read from the "Comments" key of the "Mod" section of the mod's description file. setText
    // does not emit textEdited, so showing a mod writes nothing back.
    m_description->setText(ini().ReadINI(QStringLiteral("Mod"), QStringLiteral("Comments"),
                                         modDescriptionPath(folder, item->text())));
}

void ModsPage::writeDescription(const QString& text) {
    // What is typed belongs to the row named in "Fichier", and to no other.
    if (m_shownMod.isEmpty())
        return;
    const QString& folder = environment().InstallFolder[environment().CurrentGame];
    const QString file = modDescriptionPath(folder, m_shownMod);
    // Each edit rewrites the file; any result other than "1" counts as a failure.
    if (ini().WriteINI(QStringLiteral("Mod"), QStringLiteral("Comments"), text, file) != u"1")
        ShowTableMessage(Msg::WriteFailed, file);
}

void ModsPage::deleteMod() {
    const QListWidgetItem* item = m_mods->currentItem();
    // Deleting needs a current row that is also selected, with a non-empty name.
    if (!item || !item->isSelected() || item->text().isEmpty())
        return;
    if (ShowTableMessage(Msg::DeleteModQuestion) == MsgResult::Yes) {
        QString error;
        // The name without its extension is passed, not the archive under Qt::UserRole.
        if (!deleteModArchive(environment().InstallFolder[environment().CurrentGame], item->text(), &error))
            ShowTableMessage(Msg::DeleteFailed, error);
    }
    // The list is rebuilt whatever the answer, so it shows what is left.
    ListMods();
}

MapsPage::MapsPage(QWidget* panel)
    : QWidget(panel)
    , m_maps(new QListWidget(this))
    , m_add(makeButton(this, "UserControl13", "Ajouter", "Add", {16, 380, 90, 21}))
    , m_delete(makeButton(this, "UserControl14", "Supprimer", "Delete", {114, 380, 90, 21}))
    , m_picture(new QLabel(this))
    , m_size(makeLabel(this, "LabelMapSizeValue", "-", nullptr, {500, 200, 150, 18}))
    , m_date(makeLabel(this, "LabelMapDateValue", "-", nullptr, {500, 220, 150, 18})) {
    setObjectName(QStringLiteral("MapsPage"));
    fillPanel(this, panel);
    m_maps->setObjectName(QStringLiteral("List2"));
    m_maps->setGeometry(16, 0, 400, 370);
    m_picture->setObjectName(QStringLiteral("ImageMapPicture"));
    m_picture->setGeometry(430, 0, 220, 190);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setWordWrap(true);
    makeLabel(this, "LabelMapSize", "Taille :", "MapSize", {430, 200, 70, 18});
    makeLabel(this, "LabelMapDate", "Date :", "MapDate", {430, 220, 70, 18});
    // Delete stays disabled until a row is clicked or reached with the keys.
    m_delete->setEnabled(false);
    connect(m_maps, &QListWidget::itemClicked, m_delete, [this] { m_delete->setEnabled(true); });
    // A row reached with the keys can be deleted too.
    connect(m_maps, &QListWidget::currentItemChanged, m_delete, [this](QListWidgetItem* current) {
        if (current)
            m_delete->setEnabled(true);
    });
    connect(m_maps, &QListWidget::currentItemChanged, this, &MapsPage::showMap);
    connect(m_delete, &UserControl1::Click, this, &MapsPage::deleteMap);
}

void MapsPage::ListInstalledMaps() {
    m_maps->clear();
    m_maps->addItems(listInstalledMaps(environment().MapsFolder[environment().CurrentGame]));
    // Resets the picture, size and date fields after the rebuild.
    showMap(nullptr);
}

void MapsPage::showMap(QListWidgetItem* item) {
    // Cleared first, so a previous map's details never stay beside another map.
    m_picture->clear();
    m_size->setText(QStringLiteral("-"));
    m_date->setText(QStringLiteral("-"));
    if (!item)
        return;
    const MapDetails details = mapDetails(environment().MapsFolder[environment().CurrentGame], item->text());
    const QLocale locale;
    if (details.size >= 0)
        m_size->setText(locale.formattedDataSize(details.size));
    if (details.modified.isValid())
        m_date->setText(locale.toString(details.modified, QLocale::ShortFormat));
    // Only a folder map can have a picture; a map that is a single file stops here.
    if (details.picture.isEmpty())
        return;
    const QImage image = readMapPicture(details.picture);
    if (image.isNull()) {
        // Without Qt's image formats plugins only the common TGA kinds are read.
        if (!QImageReader::supportedImageFormats().contains("tga")) {
            const QString translated = MsgStrings()[Msg::MapPictureUnreadable];
            // The translated text is used when there is one, else the built-in text.
            m_picture->setText(translated.isEmpty() ? messageText(Msg::MapPictureUnreadable) : translated);
        }
        // When a TGA reader is present but fails, the area simply stays blank.
        return;
    }
    m_picture->setPixmap(
        QPixmap::fromImage(image.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void MapsPage::deleteMap() {
    const QListWidgetItem* item = m_maps->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString name = item->text();
    // Answering anything but Yes leaves the list as it is, with no refresh.
    if (ShowTableMessage(Msg::DeleteMapQuestion, name) != MsgResult::Yes)
        return;
    QString error;
    if (!deleteInstalledMap(environment().MapsFolder[environment().CurrentGame], name, &error))
        ShowTableMessage(Msg::DeleteFailed, error);
    // The list shows what is really left, also after a failure.
    ListInstalledMaps();
}

} // namespace marvok
