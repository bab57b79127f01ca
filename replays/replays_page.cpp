/*
 * Builds and drives the replays page: a sortable, searchable list of the current game's replay
 * files in one panel and a details view with a players tree in a second panel passed in.
 * ListReplays reads the folder into ReplayItem rows and re-arms a file system watcher; watcher
 * signals only set flags and start a single-shot timer, and refreshNow then reads the whole list
 * again or just the changed rows. Commands act on the selected visible row after rowIsCurrent has
 * checked its file against disk. A title edit ends in titleEditEnded, which renames the file and
 * runs any refresh held back during the edit.
 */
#include "replays/replays_page.h"

#include "controls/control_factory.h"
#include "controls/page_layout.h"
#include "controls/user_control1.h"
#include "core/clickable_label.h"
#include "core/dialog_service.h"
#include "core/game_environment.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/translation_keys.h"
#include "replays/replay_files.h"
#include "replays/replay_list.h"
#include "replays/replay_players.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <array>
#include <functional>
#include <utility>

namespace marvok {

// lstRep: tells the page when an in-place edit has ended, once its editor is gone, so that a
// message about the new title never meets a half-closed editor.
class ReplayListView : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Called after every editor close, whether the title changed or not; the page tells the two
    // apart through m_editedRow.
    std::function<void()> editEnded;
    std::function<void()> openPressed;   // Enter
    std::function<void()> renamePressed; // F2
    std::function<void()> deletePressed; // Delete
    bool isEditing() const { return state() == EditingState; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Keys act as commands only outside an edit and with no modifier but the keypad's, so
        // keypad Enter opens too, while Ctrl+Enter or Shift+Delete keep the tree's own handling.
        if (state() != EditingState && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const std::function<void()>* command = nullptr;
            switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                command = &openPressed;
                break;
            case Qt::Key_F2:
                command = &renamePressed;
                break;
            case Qt::Key_Delete:
                command = &deletePressed;
                break;
            default:
                break;
            }
            // A key whose command is unset falls through to the tree.
            if (command && *command) {
                (*command)();
                event->accept();
                return;
            }
        }
        QTreeWidget::keyPressEvent(event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        // The base call runs first so the editor is already gone when the page reacts.
        QTreeWidget::closeEditor(editor, hint);
        if (editEnded)
            editEnded();
    }
};

namespace {

constexpr int kMargin = 16;

// Columns of lstRep: Titre, Date, Version, Joueurs; Carte takes the rest.
constexpr std::array<int, 4> kColumnWidths = {220, 84, 72, 66};
// Five columns; the last, Carte, has no fixed width and stretches.
constexpr int kColumnCount = 5;
// Height hint of column 0; with uniform row heights it sets every row.
constexpr int kRowHeight = 22;

const QColor kHeadingColour(0x1d, 0x2b, 0x4a);

// A row keeps what was read from its file; it sorts on the list's sort column as a person expects.
class ReplayItem : public QTreeWidgetItem {
public:
    // The collator is the page's, shared by all rows, so the page must outlive them and sorting
    // follows the locale the page last set.
    ReplayItem(ReplayRow row, const QCollator* collator)
        : m_collator(collator) {
        setRow(std::move(row));
    }
    const ReplayRow& row() const { return m_row; }
    // Column texts come from the row, and column 0 carries the file name and slot list as data, so
    // the same item can be refreshed in place after a re-read or rename.
    void setRow(ReplayRow row) {
        m_row = std::move(row);
        const QStringList columns = m_row.columns();
        for (int column = 0; column < columns.size(); ++column)
            setText(column, columns[column]);
        setData(0, ReplaysPage::FileNameRole, m_row.fileName);
        setData(0, ReplaysPage::SlotListRole, m_row.slotList);
        setToolTip(0, m_row.title);
        setToolTip(4, m_row.map);
    }
    // Compares the stored rows through compareReplayRows on the tree's current sort column, not
    // the shown text; the cast relies on every item in the list being a ReplayItem, as ListReplays
    // creates them.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return compareReplayRows(m_row, static_cast<const ReplayItem&>(other).m_row, ReplayColumn(column),
                                 *m_collator) < 0;
    }

private:
    ReplayRow m_row;
    const QCollator* m_collator;
};

// Only for items of the replay list, which are all created as ReplayItem.
ReplayItem* asReplay(QTreeWidgetItem* item) {
    return static_cast<ReplayItem*>(item);
}

// The shown details of a failure: the file as the user knows it and the system's reason. Plain
// punctuation: the message around it may be in any language.
QString failureDetails(const Failure& failure) {
    // The shown name, then ": " and the reason; an empty reason leaves the name alone.
    QString text = displayFileName(failure.path);
    if (!failure.reason.isEmpty())
        text += u": " + failure.reason;
    return text;
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The page's labels keep their text in their top left corner.
QLabel* makeTopLabel(QWidget* parent, const char* name, const char* text, const char* key, QRect at) {
    QLabel* label = makeLabel(parent, name, text, key, at);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* makeValue(QWidget* parent, const char* name, QRect at) {
    // Shows "-" until details are shown; bold and selectable so a value can be copied.
    QLabel* label = makeTopLabel(parent, name, "-", nullptr, at);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QAction* makeAction(QMenu* menu, const char* name, const char* text) {
    QAction* action = menu->addAction(utf8(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void styleHeading(QLabel* label, int pointSize) {
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kHeadingColour);
    label->setPalette(palette);
}

// Renamed shows nothing; each refusal shows its own message, with the typed title, the clashing
// file name or the failure details as argument.
void notifyRenameRefused(const ReplayRename& rename, const QString& title) {
    switch (rename.outcome) {
    case ReplayRename::Renamed:
        break;
    case ReplayRename::EmptyTitle:
        ShowTableMessage(Msg::ReplayTitleEmpty);
        break;
    case ReplayRename::InvalidTitle:
        ShowTableMessage(Msg::ReplayTitleInvalid, title);
        break;
    case ReplayRename::NameTaken:
        ShowTableMessage(Msg::ReplayNameTaken, rename.fileName);
        break;
    case ReplayRename::Failed:
        ShowTableMessage(Msg::ReplayRenameFailed, failureDetails(rename.failure));
        break;
    }
}

} // namespace

// A translation key is set on the object so that language files can reach the text it holds.
TranslatedText::TranslatedText(QObject* parent, const char* name, const QString& text, const char* key)
    : QObject(parent)
    , m_text(text) {
    setObjectName(QString::fromLatin1(name));
    setTranslationKey(this, key);
}

// The page sits below PageTop in the list panel, while the details widget is made a child of the
// other panel.
ReplaysPage::ReplaysPage(QWidget* listPanel, QWidget* detailsPanel)
    : QWidget(listPanel)
    , m_listPanel(listPanel)
    , m_detailsPanel(detailsPanel)
    , m_details(new QWidget(detailsPanel)) {
    setObjectName(QStringLiteral("ReplaysPage"));
    setGeometry(0, PageTop, listPanel->width(), listPanel->height() - PageTop);
    m_details->setObjectName(QStringLiteral("ReplayDetails"));
    m_details->setGeometry(detailsPanel->rect());
    // Case-insensitive numeric comparison, reached by every ReplayItem through a pointer.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true); // "Match 2" before "Match 10"
    // These texts feed playerTexts and the copy prompt; the French strings stand until a language
    // file changes them.
    m_rootText = addText("txtPlayersRoot", "Joueurs", "PlayersRoot");
    m_observersText = addText("txtObservers", "Observateurs", "Observers");
    m_teamText = addText("txtTeam", "Equipe %1", "Team");
    m_noTeamText = addText("txtNoTeam", "Sans Equipe", "NoTeam");
    m_easyText = addText("txtEasyAI", "IA Facile", "EasyAI");
    m_mediumText = addText("txtMediumAI", "IA Moyen", "MediumAI");
    m_hardText = addText("txtHardAI", "IA Difficile", "HardAI");
    m_copyPrompt = addText("txtCopyPrompt", "Choisissez le dossier où copier le replay :", "CopyReplayTo");
    buildListPanel();
    buildDetailsPanel();

    // The timer is single-shot: change signals only start it, and refreshNow does the work once
    // the delay passes.
    m_watcher = new QFileSystemWatcher(this);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(RefreshDelayMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ReplaysPage::folderChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ReplaysPage::fileChanged);
    connect(m_refreshTimer, &QTimer::timeout, this, &ReplaysPage::refreshNow);
}

TranslatedText* ReplaysPage::addText(const char* name, const char* text, const char* key) {
    return new TranslatedText(this, name, utf8(text), key);
}

// Read each time details are shown, so the players tree follows the current language.
PlayerTexts ReplaysPage::playerTexts() const {
    PlayerTexts texts;
    texts.root = m_rootText->caption();
    texts.observers = m_observersText->caption();
    texts.team = m_teamText->caption();
    texts.noTeam = m_noTeamText->caption();
    texts.easy = m_easyText->caption();
    texts.medium = m_mediumText->caption();
    texts.hard = m_hardText->caption();
    return texts;
}

ReplaysPage::~ReplaysPage() {
    // The details live in the other panel, which may outlive the page.
    delete m_details.data();
}

void ReplaysPage::buildListPanel() {
    const int listWidth = width() - 2 * kMargin;
    // The search box stands above the column names, on the right.
    constexpr int searchWidth = 220;
    // The label starts 96 pixels before the search box and is 92 wide, leaving a 4-pixel gap.
    auto* searchLabel = makeLabel(this, "lblRepSearch", "Rechercher :", "Search",
                                  {kMargin + listWidth - searchWidth - 96, 2, 92, 20});
    searchLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txtRepSearch"));
    m_search->setGeometry(kMargin + listWidth - searchWidth, 0, searchWidth, 22);
    m_search->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_search);

    constexpr int labelsTop = 28;
    m_rows = new ReplayListView(this);
    m_rows->setObjectName(QStringLiteral("lstRep"));
    // Top at 48: the column labels take the 20 pixels above.
    m_rows->setGeometry(kMargin, labelsTop + 20, listWidth, 328);
    m_rows->setColumnCount(kColumnCount);
    // The tree's own header is hidden; clickable labels above the list stand in for it.
    m_rows->setHeaderHidden(true);
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setAlternatingRowColors(true);
    m_rows->setAllColumnsShowFocus(true);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers); // the menu and F2 start the edit
    m_rows->setTextElideMode(Qt::ElideRight);
    m_rows->setContextMenuPolicy(Qt::CustomContextMenu);
    m_rows->header()->setStretchLastSection(true);
    // Only the first four columns get widths; the fifth stretches.
    for (int column = 0; column < int(kColumnWidths.size()); ++column)
        m_rows->setColumnWidth(column, kColumnWidths[column]);

    // The column names stand above the columns they name; a click sorts on the column.
    struct ColumnLabel {
        const char* name;
        const char* caption;
        const char* key;
    };
    const ColumnLabel labels[kColumnCount] = {{"Label7", "Titre", "Title"},
                                              {"Label10", "Date", "Date2"},
                                              {"Label11", "Version", "Version2"},
                                              {"Label12", "Joueurs", "Players2"},
                                              {"Label23", "Carte", "Map2"}};
    // Labels start past the list's frame plus a 4-pixel inset so their text lines up with the
    // cells.
    int left = kMargin + m_rows->frameWidth() + 4;
    for (int column = 0; column < kColumnCount; ++column) {
        // The fifth label has no column width of its own and takes 120 for its box.
        const int columnWidth = column < int(kColumnWidths.size()) ? kColumnWidths[column] : 120;
        auto* label = new ClickableLabel(this);
        label->setText(utf8(labels[column].caption));
        label->setObjectName(QString::fromLatin1(labels[column].name));
        setTranslationKey(label, labels[column].key);
        label->setCursor(Qt::PointingHandCursor);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        styleHeading(label, font().pointSize());
        // 8 pixels narrower than its column; sortRows later fits each label to its caption.
        label->setGeometry(left, labelsTop, columnWidth - 8, 18);
        left += columnWidth;
        // The column is captured by value; clicking the current sort column reverses the order.
        connect(label, &ClickableLabel::clicked, this, [this, column] { sortOn(ReplayColumn(column)); });
        m_columnLabels.append(label);
    }
    m_sortArrow = new QLabel(this);
    m_sortArrow->setObjectName(QStringLiteral("sortArrow"));
    // Two points below the page font, but never under 6.
    styleHeading(m_sortArrow, qMax(6, font().pointSize() - 2));
    m_sortArrow->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_install = makeButton(this, "cmdInstall", "Installer", "Install", {kMargin, 388, 100, 21});
    auto* details =
        makeButton(this, "cmdDetails", "Details >>", "Details", {width() - kMargin - 100, 388, 100, 21});

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuRep"));
    // Its items carry their keys: language files reach a page's menus.
    const auto item = [this](const char* name, const char* text, const char* key) {
        // Built on makeAction, which sets the object name; the key is then attached to the action.
        QAction* action = makeAction(m_menu, name, text);
        setTranslationKey(action, key);
        return action;
    };
    QAction* detailsAction = item("mnuDetails", "Détails", "mnuDetails");
    QAction* deleteAction = item("mnuDelete", "Supprimer", "mnuDelete");
    QAction* renameAction = item("mnuRename", "Renommer", "mnuRename");
    m_installAction = item("mnuInstall", "Installer", "mnuInstall");
    m_menu->addSeparator();
    QAction* openFolderAction = item("mnuOpenFolder", "Ouvrir le dossier", "mnuOpenFolder");
    QAction* copyAction = item("mnuCopyTo", "Copier vers...", "mnuCopyTo");
    // Qt shows the default action in bold.
    m_menu->setDefaultAction(detailsAction);

    connect(details, &UserControl1::Click, this, &ReplaysPage::showDetails);
    connect(m_rows, &QTreeWidget::itemDoubleClicked, this, &ReplaysPage::showDetails);
    connect(m_rows, &QWidget::customContextMenuRequested, this, &ReplaysPage::openMenu);
    connect(detailsAction, &QAction::triggered, this, &ReplaysPage::showDetails);
    connect(deleteAction, &QAction::triggered, this, &ReplaysPage::deleteSelected);
    connect(renameAction, &QAction::triggered, this, &ReplaysPage::renameSelected);
    connect(openFolderAction, &QAction::triggered, this, &ReplaysPage::openFolder);
    connect(copyAction, &QAction::triggered, this, &ReplaysPage::copySelected);
    connect(m_install, &UserControl1::Click, this, &ReplaysPage::installRequested);
    connect(m_installAction, &QAction::triggered, this, &ReplaysPage::installRequested);
    connect(m_search, &QLineEdit::textChanged, this, &ReplaysPage::applySearch);
    // Programmatic text changes happen with m_updatingRows set, so only a user's edit of column 0,
    // the title, is remembered for titleEditEnded.
    connect(m_rows, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        if (!m_updatingRows && column == 0)
            m_editedRow = row;
    });
    // Enter, F2 and Delete reach the same slots as the menu.
    m_rows->editEnded = [this] { titleEditEnded(); };
    m_rows->openPressed = [this] { showDetails(); };
    m_rows->renamePressed = [this] { renameSelected(); };
    m_rows->deletePressed = [this] { deleteSelected(); };
    // Places the sort arrow by the starting sort column before any row exists.
    sortRows();
}

void ReplaysPage::buildDetailsPanel() {
    // Placeholder until ShowReplayDetails writes "Replay " and the title.
    m_title = makeTopLabel(m_details, "Label38", "Replay %RepName%", nullptr, {kMargin, 10, 628, 30});
    styleHeading(m_title, 14);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); // as the pages' titles stand

    const int captionWidth = 64;
    const int valueLeft = kMargin + captionWidth;
    // Value labels are 146 wide, so caption and value span 210 pixels.
    const int valueWidth = 210 - captionWidth;
    makeTopLabel(m_details, "Label27", "Date :", "Date", {kMargin, 60, captionWidth, 20});
    m_date = makeValue(m_details, "Label31", {valueLeft, 60, valueWidth, 20});
    makeTopLabel(m_details, "Label28", "Version :", "Version", {kMargin, 84, captionWidth, 20});
    m_version = makeValue(m_details, "Label30", {valueLeft, 84, valueWidth, 20});
    makeTopLabel(m_details, "Label32", "Carte :", "Map", {kMargin, 108, captionWidth, 20});
    // Twice the height and wrapped, so a long map name takes two lines.
    m_map = makeValue(m_details, "Label33", {valueLeft, 108, valueWidth, 40});
    m_map->setWordWrap(true);

    // Through an icon, so that the sharper copy is taken at 200% scaling.
    const QIcon mapPicture(QStringLiteral(":/replays/map.png"));
    // The first size the icon lists; an icon with none gives an empty size.
    const QSize mapSize = mapPicture.availableSizes().value(0);
    auto* picture = new QLabel(m_details);
    picture->setObjectName(QStringLiteral("Image6"));
    picture->setPixmap(mapPicture.pixmap(mapSize, m_details->devicePixelRatioF()));
    picture->setGeometry(QRect(QPoint(kMargin + 15, 160), mapSize));

    const int treeLeft = 250;
    makeTopLabel(m_details, "Label29", "Joueurs :", "Players", {treeLeft, 60, 200, 20});
    m_players = new QTreeWidget(m_details);
    m_players->setObjectName(QStringLiteral("lstPlayers"));
    // The tree reaches from its left edge to the panel's right margin.
    m_players->setGeometry(treeLeft, 82, m_details->width() - kMargin - treeLeft, 340);
    m_players->setHeaderHidden(true);
    m_players->setColumnCount(1);
    m_players->setIconSize(QSize(16, 16));
    m_players->setUniformRowHeights(true);
    m_players->setSelectionMode(QAbstractItemView::SingleSelection);
    m_players->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* previous =
        makeButton(m_details, "CommandButton3", "<< Précédent", "Previous", {kMargin, 436, 110, 21});
    auto* remove = makeButton(m_details, "CommandButton5", "Supprimer", "Delete",
                              {m_details->width() - kMargin - 110, 436, 110, 21});
    connect(previous, &UserControl1::Click, this, &ReplaysPage::showList);
    connect(remove, &UserControl1::Click, this, &ReplaysPage::deleteSelected);
    // These shortcuts fire only while focus is inside the details widget, which is why showDetails
    // moves focus to the players tree.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Backspace)}) {
        auto* back = new QShortcut(key, m_details, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(back, &QShortcut::activated, this, &ReplaysPage::showList);
    }
    // Delete here acts on the list's selected row, the replay being shown.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), m_details, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, &ReplaysPage::deleteSelected);
}

QIcon ReplaysPage::playerImage(int number) {
    // Indexed by number - 1, in PlayerImage order: 1 is faction_unknown, 15 is root.
    static const char* const names[PlayerImage::Count] = {
        "faction_unknown", "faction_blue", "faction_red", "faction_green", "observers",
        "team1",           "team2",        "team3",       "team4",         "team5",
        "team6",           "team7",        "team8",       "no_team",       "root"};
    // Numbers outside 1 to 15 give a null icon, leaving the node without a picture.
    if (number < 1 || number > PlayerImage::Count)
        return {};
    const QString file = u":/replays/" + QString::fromLatin1(names[number - 1]) + u".png";
    QIcon icon;
    // The same picture when selected, rather than the style's tinted one.
    icon.addFile(file, QSize(), QIcon::Normal);
    icon.addFile(file, QSize(), QIcon::Selected);
    return icon;
}

void ReplaysPage::ListReplays() {
    const GameEnvironment& env = environment();
    // An empty folder setting gives an empty list and nothing watched.
    const QString& folder = env.ReplaysFolder[env.CurrentGame];
    // The selection is saved by file name and the scroll by offset, since clear deletes the items
    // they belong to.
    const QTreeWidgetItem* selected = selectedRow();
    const QString selectedFile = selected ? selected->data(0, FileNameRole).toString() : QString();
    const int scrolled = m_rows->verticalScrollBar() ? m_rows->verticalScrollBar()->value() : 0;

    // A full read supersedes every waiting refresh, so the timer and the flags that led here are
    // reset.
    m_refreshTimer->stop();
    m_refreshPending = false;
    m_folderChanged = false;
    m_changedFiles.clear();
    // Guards itemChanged while items are made and filled; m_editedRow is dropped because clear
    // deletes the item it points to.
    m_updatingRows = true;
    m_editedRow = nullptr;
    m_rows->clear();
    const QList<ReplayRow> rows = folder.isEmpty() ? QList<ReplayRow>() : listReplays(folder);
    QList<QTreeWidgetItem*> items;
    for (const ReplayRow& row : rows) {
        auto* item = new ReplayItem(row, &m_collator);
        // Editable so that editItem can open the title editor; NoEditTriggers keeps clicks from
        // doing so.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setSizeHint(0, QSize(0, kRowHeight));
        items.append(item);
    }
    m_rows->addTopLevelItems(items);
    // Sorting and the search run before reselection, so the row is found in its new place.
    sortRows();
    applySearch();
    for (QTreeWidgetItem* item : std::as_const(items)) {
        // The first row whose file had been selected becomes current; a file now gone leaves
        // nothing selected.
        if (!selectedFile.isEmpty() && item->data(0, FileNameRole).toString() == selectedFile) {
            m_rows->setCurrentItem(item);
            break;
        }
    }
    m_rows->verticalScrollBar()->setValue(scrolled);
    m_updatingRows = false;
    // Watching is re-armed after every full read, with the rows just read.
    watch(folder, rows);
}

void ReplaysPage::watch(const QString& folder, const QList<ReplayRow>& rows) {
    // Every earlier path is dropped, so a change of game or folder leaves no old watch behind.
    if (const QStringList watched = m_watcher->files() + m_watcher->directories(); !watched.isEmpty())
        m_watcher->removePaths(watched);
    m_watchedAbove.clear();
    m_folderWasThere = false;
    if (folder.isEmpty())
        return;
    // The game makes its replays folder with its first recording, and a user may move it away or
    // delete it: the nearest folder above tells of both.
    QString above = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    // Climbs until an existing folder or the filesystem root, whose absolutePath is itself; for a
    // missing ".../Data/Replays" under an existing ".../Data", above ends at ".../Data".
    while (!QFileInfo(above).isDir() && above != QFileInfo(above).absolutePath())
        above = QFileInfo(above).absolutePath();
    // Only a path the watcher accepted is remembered, so folderChanged compares against a real
    // watch.
    if (QFileInfo(above).isDir() && m_watcher->addPath(above))
        m_watchedAbove = above;
    if (!QFileInfo(folder).isDir())
        return;
    // folderChanged compares against this to tell the folder appearing or vanishing from other
    // changes in the parent.
    m_folderWasThere = true;
    m_watcher->addPath(folder);
    // The folder tells of files added, removed and renamed; a replay rewritten in place ("Last
    // Replay" after every match) only tells its own watcher.
    QStringList files;
    files.reserve(rows.size());
    for (const ReplayRow& row : rows) {
        // Qt cannot spell a name that is not UTF-8; the folder's watcher still sees it come and go.
        const QString path = joinPath(folder, row.fileName);
        // A per-file watch is added only where Qt's encoding and encodeFileName give the same
        // bytes.
        if (QFile::encodeName(path) == encodeFileName(path))
            files.append(path);
    }
    if (!files.isEmpty())
        m_watcher->addPaths(files);
}

// The timer is not restarted by later changes: a game that keeps writing its recording still sees
// the list follow within the delay.
void ReplaysPage::folderChanged(const QString& path) {
    // The game writes other files beside its replays folder: only the folder's coming or going counts.
    if (path == m_watchedAbove) {
        // A signal from the parent counts only if the folder's existence now differs from what
        // watch last found.
        const GameEnvironment& env = environment();
        if (QFileInfo(env.ReplaysFolder[env.CurrentGame]).isDir() == m_folderWasThere)
            return;
    }
    // Any change in the folder itself, files added, removed or renamed, asks for a full read.
    m_folderChanged = true;
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void ReplaysPage::fileChanged(const QString& path) {
    // Only the file name is kept, as rows identify their files by it; repeated changes to one file
    // merge into one entry.
    m_changedFiles.insert(QFileInfo(path).fileName());
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void ReplaysPage::refreshNow() {
    // An edit in progress keeps its row; the list is read once the edit has ended.
    if (m_rows->isEditing()) {
        // titleEditEnded picks this flag up and reads the list then.
        m_refreshPending = true;
        return;
    }
    // A full read also covers any changed files, which ListReplays forgets.
    if (m_folderChanged) {
        ListReplays();
        return;
    }
    // A replay rewritten in place: only its row is read again.
    const QSet<QString> changed = std::exchange(m_changedFiles, {});
    // The changed names were moved out above, so changes arriving during these checks start a new
    // round. rowIsCurrent returns false only after ListReplays has deleted these items, so the
    // loop must stop at once.
    for (int index = 0; index < m_rows->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = m_rows->topLevelItem(index);
        if (changed.contains(asReplay(row)->row().fileName) && !rowIsCurrent(row))
            return; // the whole list was read again
    }
    // Updated rows may now sort or match the search differently.
    sortRows();
    applySearch();
}

// Compares the file's stamp with the row's and, on a difference, reads the row again in place. If
// the file is gone or no longer reads as a replay, the whole list is read again and false comes
// back; the row is then deleted and must not be used.
bool ReplaysPage::rowIsCurrent(QTreeWidgetItem* row) {
    const GameEnvironment& env = environment();
    const QString folder = env.ReplaysFolder[env.CurrentGame];
    ReplayItem* replay = asReplay(row);
    // Without a stamp no read is tried and the list is read again.
    const std::optional<FileStamp> stamp = fileStamp(joinPath(folder, replay->row().fileName));
    if (stamp && *stamp == replay->row().stamp)
        return true;
    std::optional<ReplayRow> fresh = stamp ? readReplayRow(folder, replay->row().fileName) : std::nullopt;
    if (!fresh) { // gone, or no longer a replay: the list shows the folder as it is now
        ListReplays();
        return false;
    }
    // Keeps itemChanged from taking the new texts for a user's edit.
    m_updatingRows = true;
    replay->setRow(std::move(*fresh));
    m_updatingRows = false;
    return true;
}

void ReplaysPage::ShowReplayDetails(const QTreeWidgetItem* row) {
    if (!row)
        return;
    // Values come from the row's shown columns: 0 title, 1 date, 2 version, 4 map.
    m_title->setText(u"Replay " + row->text(0));
    m_version->setText(row->text(2));
    m_date->setText(row->text(1));
    m_map->setText(row->text(4));

    m_players->clear();
    const PlayersTree tree =
        buildPlayersTree(row->data(0, SlotListRole).toByteArray(), environment().CurrentGame, playerTexts());
    // Parents precede children in tree.nodes, so each parent is already in byKey; the root's empty
    // parent key finds nothing and the root goes to the top level.
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const PlayerNode& node : tree.nodes) {
        QTreeWidgetItem* parent = byKey.value(node.parentKey);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_players);
        item->setText(0, node.text);
        item->setIcon(0, playerImage(node.image));
        // Each item also carries its node's key and picture number as data.
        item->setData(0, NodeKeyRole, node.key);
        item->setData(0, NodeImageRole, node.image);
        byKey.insert(node.key, item);
    }
    m_players->expandAll();
}

void ReplaysPage::showList() {
    // Focus returns to the list only when the details were showing, so a call with the list
    // already shown leaves focus alone.
    const bool wasShown = m_detailsPanel->isVisible();
    m_detailsPanel->hide();
    m_listPanel->show();
    if (wasShown)
        m_rows->setFocus();
}

void ReplaysPage::showDetails() {
    QTreeWidgetItem* row = selectedRow();
    // rowIsCurrent updates the row's values first, or reads the list again and stops here if the
    // file is gone.
    if (!row || !rowIsCurrent(row))
        return;
    ShowReplayDetails(row);
    m_detailsPanel->show();
    m_detailsPanel->raise();
    m_listPanel->hide();
    m_players->setFocus(); // so that Escape and Backspace go back
}

QTreeWidgetItem* ReplaysPage::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_rows->selectedItems();
    // A row hidden by the search counts as no selection, so the commands that start here ignore
    // it.
    return selected.isEmpty() || selected.first()->isHidden() ? nullptr : selected.first();
}

void ReplaysPage::sortOn(ReplayColumn column) {
    // Clicking the sorted column flips the order and a new column starts ascending: Date, Date,
    // Titre gives descending Date, then ascending Titre.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    sortRows();
}

void ReplaysPage::sortRows() {
    // The user's locale, as it is now. Without one ("C"), the common order of the letters rather than
    // character codes, which would put "Écrasement" after "Zone finale".
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    // The collator is reset only when the locale has changed since the last sort.
    if (m_collator.locale() != locale)
        m_collator.setLocale(locale);
    // Sorting goes through ReplayItem::operator<, which reads this column back from the tree.
    m_rows->sortItems(int(m_sortColumn), m_sortOrder);
    // The arrow follows the caption, which a language file may have changed.
    ClickableLabel* label = m_columnLabels.value(int(m_sortColumn));
    // Each label is fitted to its caption, so the arrow sits 4 pixels after the caption's end.
    for (ClickableLabel* column : std::as_const(m_columnLabels))
        column->resize(column->sizeHint().width(), column->height());
    m_sortArrow->setGeometry(label->geometry().right() + 4, label->y() + 1, 14, label->height());
    // An up triangle for ascending, a down triangle for descending.
    m_sortArrow->setText(QString(QChar(m_sortOrder == Qt::AscendingOrder ? 0x25B2 : 0x25BC)));
}

void ReplaysPage::applySearch() {
    const QString text = m_search->text();
    for (int index = 0; index < m_rows->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = m_rows->topLevelItem(index);
        // Rows are only hidden, so clearing the search shows them again without a read.
        item->setHidden(!replayMatches(asReplay(item)->row(), text));
    }
}

void ReplaysPage::openMenu(const QPoint& at) {
    // The position comes in viewport coordinates from customContextMenuRequested.
    m_menu->popup(m_rows->viewport()->mapToGlobal(at));
}

void ReplaysPage::renameSelected() {
    // Opens the editor on the title column; its end reaches titleEditEnded through closeEditor.
    QTreeWidgetItem* row = selectedRow();
    if (row && rowIsCurrent(row))
        m_rows->editItem(row, 0);
}

void ReplaysPage::titleEditEnded() {
    // Taking and clearing the row means a later editor close with no new change does nothing.
    QTreeWidgetItem* row = std::exchange(m_editedRow, nullptr);
    if (!row) {
        // No title change: only a refresh held back during the edit, if any, runs now.
        if (std::exchange(m_refreshPending, false))
            ListReplays();
        return;
    }
    const GameEnvironment& env = environment();
    const QString folder = env.ReplaysFolder[env.CurrentGame];
    ReplayRow replay = asReplay(row)->row();
    const QString title = row->text(0);
    // The row still holds the old file name; only the shown text has changed.
    const ReplayRename rename = renameReplay(folder, replay.fileName, title);
    m_updatingRows = true;
    // On success both file name and title come from the new name, so the shown title is what
    // replayTitle derives, which may differ from the typed text.
    if (rename.outcome == ReplayRename::Renamed) {
        replay.fileName = rename.fileName;
        replay.title = replayTitle(rename.fileName);
    }
    // Every command finds the file through the row: a refused title gives way to the one on disk.
    asReplay(row)->setRow(replay);
    m_updatingRows = false;
    // Messages come only after the row holds its final values.
    notifyRenameRefused(rename, title);
    // The folder changed under the list (the file gone, a name taken): show it as it is now. A
    // rename also changed the folder, and the watcher's re-read keeps the renamed row selected.
    if (rename.outcome == ReplayRename::Failed || rename.outcome == ReplayRename::NameTaken ||
        std::exchange(m_refreshPending, false))
        ListReplays();
}

void ReplaysPage::deleteSelected() {
    QTreeWidgetItem* row = selectedRow();
    if (!row || !rowIsCurrent(row))
        return;
    // The list may be read again while the question is open: keep the name, not the row.
    const GameEnvironment& env = environment();
    const QString folder = env.ReplaysFolder[env.CurrentGame];
    const QString fileName = asReplay(row)->row().fileName;
    // Anything but Yes, closing the box included, leaves the file.
    if (ShowTableMessage(Msg::DeleteReplayQuestion) != MsgResult::Yes)
        return;
    const Status deleted = deleteReplay(folder, fileName);
    // On failure the reason is shown; on success the details panel gives way to the list, since
    // the replay it showed is gone.
    if (!deleted)
        ShowTableMessage(Msg::ReplayDeleteFailed, failureDetails(deleted.failure()));
    else
        showList();
    // Read in either case, so the list shows the folder as it now is.
    ListReplays();
}

void ReplaysPage::openFolder() {
    const GameEnvironment& env = environment();
    const QString folder = env.ReplaysFolder[env.CurrentGame];
    // An unset folder and one the system cannot open give the same message, naming the folder.
    if (folder.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ShowTableMessage(Msg::ReplayFolderNotOpened, folder);
}

void ReplaysPage::copySelected() {
    QTreeWidgetItem* row = selectedRow();
    if (!row || !rowIsCurrent(row))
        return;
    // The list may be read again while the dialogs are open: keep the name, not the row.
    const GameEnvironment& env = environment();
    const QString folder = env.ReplaysFolder[env.CurrentGame];
    const QString fileName = asReplay(row)->row().fileName;
    // An empty result means the dialog was cancelled.
    const QString destination = dialogs().chooseFolder(m_copyPrompt->caption());
    if (destination.isEmpty())
        return;
    // A file there whose name differs only in letter case still counts as existing, and the
    // question names it as found on disk.
    const QString existing = findEntryIgnoringCase(destination, fileName);
    if (!existing.isEmpty() &&
        ShowTableMessage(Msg::ReplayReplaceCopy, displayFileName(existing)) != MsgResult::Yes)
        return;
    // A failed copy shows the file name and the system's reason.
    if (const Status copied = copyReplay(folder, fileName, destination); !copied)
        ShowTableMessage(Msg::ReplayCopyFailed, failureDetails(copied.failure()));
}

} // namespace marvok
