#pragma once
// The "Replays" page: the list panel with the replays of the current game and the details panel
// with one replay's players, which replace each other in the same place. The page fills the list
// panel below its title and the whole details panel. The list follows the replays folder while the
// program runs: a watcher re-reads it shortly after the game (or anyone) changes it.
#include "replays/replay_list.h"

#include <QCollator>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace marvok {

class ClickableLabel;
class ReplayListView;
class UserControl1;
struct PlayerTexts;

// A text of the page that is not the caption of a control (a group of the players tree,
// a prompt), with a translation key: language files set its caption as they set a label's.
class TranslatedText : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    TranslatedText(QObject* parent, const char* name, const QString& text, const char* key);
    QString caption() const { return m_text; }
    void setCaption(const QString& text) { m_text = text; }

private:
    QString m_text;
};

class ReplaysPage : public QWidget {
    Q_OBJECT
public:
    // Data kept in column 0 of each row of lstRep.
    static constexpr int FileNameRole = Qt::UserRole;     // the replay's name on disk
    static constexpr int SlotListRole = Qt::UserRole + 1; // QByteArray, for the players tree
    // Data of each node of lstPlayers.
    static constexpr int NodeKeyRole = Qt::UserRole;
    static constexpr int NodeImageRole = Qt::UserRole + 1; // its picture's number in ImageList1

    // How long the page waits after a change of the folder before it reads it again, so that a
    // game writing a replay in many pieces causes one re-read.
    static constexpr int RefreshDelayMs = 200;

    ReplaysPage(QWidget* listPanel, QWidget* detailsPanel);
    ~ReplaysPage() override;

    // Refills lstRep from the current game's replays folder, in the chosen order, keeping the
    // selected replay selected; starts following that folder.
    void ListReplays();

    // Fills the details panel from `row` of lstRep; showing the panel is the caller's business.
    void ShowReplayDetails(const QTreeWidgetItem* row);

    // The list panel in place of the details panel.
    void showList();
    // The details of the selected row in place of the list; nothing without a selected row.
    void showDetails();

    // "Installer" and the menu's "Installer" both emit installRequested.
    UserControl1* installButton() const { return m_install; }
    QAction* installAction() const { return m_installAction; }

    // Picture `number` (1 to 15) of ImageList1; a null icon for other numbers.
    static QIcon playerImage(int number);

signals:
    void installRequested();

private:
    void buildListPanel();
    void buildDetailsPanel();
    QTreeWidgetItem* selectedRow() const;
    void sortOn(ReplayColumn column);
    void sortRows();
    void applySearch();
    void openMenu(const QPoint& at);
    void renameSelected();
    void titleEditEnded();
    void deleteSelected();
    void openFolder();
    void copySelected();
    void folderChanged(const QString& path);
    void fileChanged(const QString& path);
    void refreshNow();
    bool rowIsCurrent(QTreeWidgetItem* row);
    void watch(const QString& folder, const QList<ReplayRow>& rows);
    PlayerTexts playerTexts() const;
    TranslatedText* addText(const char* name, const char* text, const char* key);

    QWidget* m_listPanel;        // Picture1(3)
    QWidget* m_detailsPanel;     // Picture4
    QPointer<QWidget> m_details; // what the page put into Picture4

    ReplayListView* m_rows = nullptr;      // lstRep
    QList<ClickableLabel*> m_columnLabels; // Label7, Label10, Label11, Label12, Label23
    QLabel* m_sortArrow = nullptr;
    QLineEdit* m_search = nullptr;
    UserControl1* m_install = nullptr; // cmdInstall
    QMenu* m_menu = nullptr;           // mnuRep
    QAction* m_installAction = nullptr;
    ReplayColumn m_sortColumn = ReplayColumn::Title;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QCollator m_collator;
    bool m_updatingRows = false;
    QTreeWidgetItem* m_editedRow = nullptr; // a row whose title the in-place edit changed

    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_refreshTimer = nullptr;
    bool m_refreshPending = false; // a change came during an in-place edit
    bool m_folderChanged = false;  // entries came, went or were renamed: the whole list is read
    QString m_watchedAbove;        // the folder above the replays folder, for its removal or making
    bool m_folderWasThere = false; // whether the replays folder existed at the last listing
    QSet<QString> m_changedFiles;  // names of replays rewritten in place

    // Texts that are not captions of a control: the tree's groups and computers, the folder prompt.
    TranslatedText* m_rootText = nullptr;
    TranslatedText* m_observersText = nullptr;
    TranslatedText* m_teamText = nullptr;
    TranslatedText* m_noTeamText = nullptr;
    TranslatedText* m_easyText = nullptr;
    TranslatedText* m_mediumText = nullptr;
    TranslatedText* m_hardText = nullptr;
    TranslatedText* m_copyPrompt = nullptr;

    QLabel* m_title = nullptr;        // Label38
    QLabel* m_date = nullptr;         // Label31
    QLabel* m_version = nullptr;      // Label30
    QLabel* m_map = nullptr;          // Label33
    QTreeWidget* m_players = nullptr; // lstPlayers
};

} // namespace marvok
