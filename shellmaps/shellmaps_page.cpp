/*
 * Builds the ShellMaps page and keeps its list and the catalogue entries behind it in step. The
 * constructor places every widget at a fixed rectangle and wires row clicks and the two buttons.
 * ListShellMaps reads the catalogue once and caches each entry in m_entries in row order, so
 * showEntry looks an entry up by its list row instead of rereading the file. Adding runs the
 * installation dialogs and then relists; deleting asks first, calls RemoveShellMap with a row
 * counted from 1 and relists. RemoveShellMap turns each RemovalStop into the detail text that
 * message ShellMapNotDeleted shows.
 */
#include "shellmaps/shellmaps_page.h"

#include "controls/control_factory.h"
#include "controls/page_layout.h"
#include "controls/user_control1.h"
#include "core/ini_runtime.h"
#include "core/message_box.h"
#include "shellmaps/shellmap_catalogue.h"
#include "shellmaps/shellmap_dialogs.h"
#include "shellmaps/shellmap_removal.h"
#include "shellmaps/shellmaps_artwork.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>

namespace marvok {
namespace {

// Screenshots are scaled to this size less 2 pixels each way so they fit inside the label's box
// frame: 336 × 210 gives at most 334 × 208.
const QRect kScreenshotArea(304, 20, 336, 210);

} // namespace

ShellMapsPage::ShellMapsPage(QWidget* panel)
    : QWidget(panel)
    , m_list(new QListWidget(this))
    , m_name(makeLabel(this, "SMName", "", nullptr, {304, 238, 336, 22}))
    , m_date(makeLabel(this, "SMDate", "", nullptr, {398, 266, 242, 18}))
    , m_description(makeLabel(this, "SMDescription", "", nullptr, {398, 288, 242, 62}))
    , m_url(makeLabel(this, "SMURL", "", nullptr, {304, 354, 336, 18}))
    , m_screenshot(makeLabel(this, "Image4", "", nullptr, kScreenshotArea))
    , m_add(makeButton(this, "CommandButton1", "Ajouter", "Add", {16, 380, 90, 21})) {
    setObjectName(QStringLiteral("ShellMapsPage"));
    // The page begins PageTop below the panel's top and takes all the height left below it.
    setGeometry(0, PageTop, panel->width(), panel->height() - PageTop);

    makeLabel(this, "Label21", "ShellMaps installées :", "InstShellMaps", {16, 0, 260, 18});
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setGeometry(16, 20, 268, 350);

    m_screenshot->setAlignment(Qt::AlignCenter);
    m_screenshot->setFrameShape(QFrame::Box);
    m_screenshot->setStyleSheet(QStringLiteral("QLabel { background: #151d2b; color: #8b9bb4; }"));
    // The placeholder stays until a clicked entry brings its own screenshot or has none.
    m_screenshot->setPixmap(noScreenshotPicture().scaled(kScreenshotArea.size() - QSize(2, 2),
                                                         Qt::KeepAspectRatio, Qt::SmoothTransformation));

    QFont title = m_name->font();
    title.setBold(true);
    // The title is 15% larger than the label font: 10 points become 11.5.
    title.setPointSizeF(title.pointSizeF() * 1.15);
    m_name->setFont(title);
    makeLabel(this, "Label24", "Date :", "Date", {304, 266, 92, 18});
    makeLabel(this, "Label25", "Description :", "Description", {304, 288, 92, 18});
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QPalette link = m_url->palette();
    link.setColor(QPalette::WindowText, QColor(0, 34, 128));
    m_url->setPalette(link);
    m_url->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The delete button is kept in no member, as only its Click connection needs it.
    UserControl1* remove = makeButton(this, "CommandButton2", "Supprimer", "Delete", {114, 380, 90, 21});
    // Only a mouse click on a row fills the details; a row reached with the keyboard leaves them
    // as they are.
    connect(m_list, &QListWidget::itemClicked, this, &ShellMapsPage::showEntry);
    connect(m_add, &UserControl1::Click, this, &ShellMapsPage::addShellMap);
    connect(remove, &UserControl1::Click, this, &ShellMapsPage::deleteShellMap);
}

void ShellMapsPage::ListShellMaps(GameKind game) {
    m_game = game;
    // The shared current catalogue is pointed at this game before it is read, so code reading
    // currentCatalogue() afterwards sees the listed game's file.
    currentCatalogue() = cataloguePath(game);
    // One read of the file for every row.
    const CatalogueFile catalogue = CatalogueFile::read(currentCatalogue());
    const int count = catalogue.listedCount();
    m_list->clear();
    // Both are emptied before refilling so row i of the list always matches m_entries[i].
    m_entries.clear();
    m_entries.reserve(count);
    QStringList names;
    names.reserve(count);
    for (int index = 0; index < count; ++index) {
        m_entries.append(catalogue.entry(index));
        names.append(m_entries.last().name);
    }
    m_list->addItems(names);
}

void ShellMapsPage::showEntry(QListWidgetItem* item) {
    const int row = m_list->row(item);
    // A row of -1 (item not in the list) or past the cached entries shows nothing.
    if (row < 0 || row >= m_entries.size())
        return;
    const CatalogueEntry& entry = m_entries[row];
    m_name->setText(item->text());
    m_date->setText(entry.date);
    m_description->setText(entry.description);
    m_url->setText(entry.url);
    // No screenshot clears the label, taking away the placeholder as well.
    if (entry.screenShot.isEmpty()) {
        m_screenshot->clear();
        return;
    }
    // A picture that cannot be read leaves the one shown.
    const QPixmap picture(entry.screenShot);
    if (!picture.isNull())
        m_screenshot->setPixmap(picture.scaled(kScreenshotArea.size() - QSize(2, 2), Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation));
}

void ShellMapsPage::addShellMap() {
    // The callback relists whichever game the installation reports; the relisting after it then
    // brings the page back to its own game m_game.
    openShellMapInstallation(
        QString(), [this](GameKind game) { ListShellMaps(game); }, window());
    // Installed, or cancelled, for another game: the page still shows its own.
    ListShellMaps(m_game);
}

void ShellMapsPage::deleteShellMap() {
    const QListWidgetItem* item = m_list->currentItem();
    // A current item that is no longer selected counts as no choice.
    if (!item || !item->isSelected())
        return;
    // Any answer other than Yes stops before anything on disk is touched.
    if (ShowTableMessage(Msg::DeleteShellMapQuestion, item->text()) != MsgResult::Yes)
        return;
    const GameKind game = m_game;
    // The list row counts from 0 and RemoveShellMap counts from 1: the third row (row 2) is passed
    // as 3. RemoveShellMap shows its own message on refusal, so the page relists whatever the
    // result.
    RemoveShellMap(qint16(m_list->row(item) + 1), game);
    m_list->clear();
    ListShellMaps(game);
}

bool RemoveShellMap(qint16 row, GameKind game) {
    const RemovalResult result = removeCatalogueEntry(row, game, environment().InstallFolder[game]);
    QString detail;
    // Every stop other than None leaves a detail text for the single message below.
    switch (result.stop) {
    case RemovalStop::None:
        return true;
    case RemovalStop::NotFound:
        detail = RemovalDetail::NotFound;
        break;
    case RemovalStop::SortFailed:
        detail = RemovalDetail::SortFailed;
        break;
    case RemovalStop::ActiveEntry:
        detail = RemovalDetail::ActiveEntry;
        break;
    case RemovalStop::CatalogueNotWritten:
        detail = RemovalDetail::CatalogueNotWritten;
        break;
    case RemovalStop::Left:
        // The path is shown with the platform's separators: on Windows "C:/Games/Maps" reads
        // "C:\Games\Maps".
        detail = RemovalDetail::FolderLeft.arg(QDir::toNativeSeparators(result.path));
        break;
    }
    ShowTableMessage(Msg::ShellMapNotDeleted, detail);
    return false;
}

} // namespace marvok
