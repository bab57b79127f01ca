#pragma once
// The "BIG Editor" page of the main window: an archive picked in the folder tree is shown as a tree
// of folders and entries, entries are ticked and extracted, files are added and removed, and the
// tree is saved as a new archive. The tree is the edit model: nothing reaches disk before
// "Enregistrer", which writes the nodes in the order they were added.
//
// Node keys: "BIG:" and the entry's number for an entry of the open archive, the file's path for a
// file added from disk, the name prefix up to its last separator ("d\e\") for a folder. Names may
// separate folders with "\" or "/"; folder keys always use "\".
#include "big/form6.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QMimeData;
class QRegularExpression;
class QUrl;
class QTreeWidget;
class QTreeWidgetItem;

namespace marvok {

class BigSearchWindow;
class CoolFileBox;
class UserControl1;
struct Failure;
struct ArchiveEntry;

class BigEditorPage : public QWidget {
    Q_OBJECT
public:
    enum class NodeKind { Folder, Entry, NewFile };

    // The page fills `panel` below the panel's title.
    explicit BigEditorPage(QWidget* panel);
    ~BigEditorPage() override;

    // What a click on a file of CoolFileBox1 does: opens `path` when it ends in "big".
    void openArchive(const QString& path);

    // The preview window. Loading of the main window: creates Form6 as a tool window of
    // `mainWindow`, shows it against the main window's right edge and hides it again.
    void loadPreviewWindow(QWidget* mainWindow);
    // Page switching: shown exactly while this page is the current one.
    void setPreviewShown(bool shown);
    // Closing of the main window.
    void unloadPreviewWindow();
    Form6* previewWindow() const { return m_preview; }

    // Whether texts changed in the preview window are not saved yet.
    bool hasUnsavedTexts() const { return !m_editedTexts.isEmpty(); }
    // Before the tree is dropped (another archive, a new one, the program closing): texts the user
    // changed are saved or dropped as they say; false when they cancel, or the save failed.
    bool mayDropTexts();
    // The search through the open archive's text entries, opened by Ctrl+F.
    BigSearchWindow* searchWindow() const { return m_search; }
    // A hit of the search: selects the entry's node (made if its folder was never expanded, shown if
    // the filter hid it), previews it and brings `line` into view.
    void showHit(qsizetype entryNumber, int line);

    QTreeWidget* archiveTree() const { return m_tree; } // TreeView1
    CoolFileBox* folderTree() const { return m_files; } // CoolFileBox1

    static QString nodeKey(const QTreeWidgetItem* node);
    static NodeKind nodeKind(const QTreeWidgetItem* node);
    // The texts of the node's folders and its own, joined with "\".
    static QString treePath(const QTreeWidgetItem* node);
    // The keys of the folder nodes in the tree.
    QStringList KnownFolders() const { return m_knownFolders.keys(); }

    // Files and folders dropped on `target` (null: the tree's root) are added as "Ajouter" adds
    // them, without asking for names: a file under its own name, a folder with its files under their
    // names relative to the folder's parent ("Mod\INI\a.ini"), below `target`'s folder. Links and
    // special files inside a dropped folder, hidden entries aside, are left out and listed.
    void dropFiles(const QList<QUrl>& urls, QTreeWidgetItem* target);
    // What a drag of `node` out of the tree gives a file manager: the entry, or the folder with the
    // entries below it, extracted into a private temporary folder, as urls (text/uri-list); a file
    // added from disk is given as itself. Null when there is nothing to give. The folder of the
    // previous drag goes first; the last one goes with the page.
    QMimeData* dragOutData(QTreeWidgetItem* node);
    QString dragFolder() const { return m_dragFolder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum State { Start, Opened, New, Changed, Saved, Cancelled };
    void applyState(State state);

    void newArchive();
    void addFile();
    void deleteNode();
    // True when the archive was written.
    bool save();
    void cancel();
    void extract();
    void nodeClicked(QTreeWidgetItem* node);
    void nodeChanged(QTreeWidgetItem* node);
    // The preview's text of an entry was changed: the entry is changed in the tree.
    void entryTextEdited(qsizetype entryNumber, const EditedText& edited);
    // The node of entry `entryNumber` of the open archive; null when it is not in the tree.
    QTreeWidgetItem* entryNode(qsizetype entryNumber) const;

    // The open archive's index as a tree: the root's nodes at once, a folder's when it is expanded
    // (all of them for an archive of ordinary size).
    void showArchive();
    void clearTree();
    // `serial` -1: the next one.
    QTreeWidgetItem* makeNode(const QString& text, const QString& key, NodeKind kind, qint64 serial = -1,
                              Qt::CheckState state = Qt::Unchecked);
    // Places the file added as `name` in the tree below its folders, creating the missing ones; not
    // when the same file is in the tree already.
    QTreeWidgetItem* placeName(const QString& name, const QString& leafKey,
                               QList<QTreeWidgetItem*>* createdFolders);
    void forgetSubtree(QTreeWidgetItem* node);
    // The entries a folder node holds, made or not, in tree order.
    void entriesBelow(const QTreeWidgetItem* folder, QList<qsizetype>& entries) const;
    void removeDragFolder();
    void startDragOut(QTreeWidgetItem* node);
    static void reportFailure(const Failure& failure);

    // The filter box: entries whose path holds the text ("*" and "?" as wildcards), with their
    // folders, open; an empty text gives the tree back as it was.
    void applyFilter(const QString& text);
    // Shows and returns whether `node` or anything below it matches.
    bool filterNode(QTreeWidgetItem* node, const QRegularExpression& pattern);
    // Makes the nodes of the folder `key` and of the folders above it.
    void showFolder(const QString& key);
    // The node of entry `entryNumber` of the open archive, made if needed; null when it was deleted.
    QTreeWidgetItem* entryNode(qsizetype entryNumber);

    // Folders of the open archive whose nodes are not made yet, by key ("" for the root).
    struct PendingFolder {
        QList<qint64> children; // in index order: an entry's number, or -(k + 1) for folders[k]
        QStringList folders;    // keys of the subfolders
        Qt::CheckState childState = Qt::Unchecked; // a tick given to the folder before
    };
    void planFolders(const QList<ArchiveEntry>& index);
    // The nodes of a pending folder's children, which stops being pending.
    QList<QTreeWidgetItem*> takeChildren(const QString& key);
    void makeChildren(QTreeWidgetItem* folder);
    void dropPending(const QString& key);
    // The entries of a pending folder; with `below`, those of its pending subfolders too.
    void pendingEntries(const QString& key, bool below, QList<qsizetype>& entries) const;

    CoolFileBox* m_files;                            // CoolFileBox1
    QLineEdit* m_filter;                             // txtFilter
    QTreeWidget* m_tree;                             // TreeView1
    UserControl1* m_newArchive;                      // cmdBNew
    UserControl1* m_saveButton;                      // cmdBSave
    UserControl1* m_cancelButton;                    // cmdBCancel
    UserControl1* m_extract;                         // cmdBExtract
    UserControl1* m_add;                             // cmdBAdd
    UserControl1* m_delete;                          // cmdBDelete
    QIcon m_fileImage;                               // image 1
    QIcon m_folderImage;                             // image 2
    QHash<QString, QTreeWidgetItem*> m_knownFolders; // KnownFolders
    QHash<QString, QTreeWidgetItem*> m_addedFiles;   // nodes of files added from disk, by path
    QHash<qsizetype, EditedText> m_editedTexts;      // entries whose text was changed, by number
    QHash<QString, PendingFolder> m_pending;
    QSet<QTreeWidgetItem*> m_expandedBeforeFilter; // folders open when filtering began
    bool m_filtering = false;
    qint64 m_nextSerial = 0; // the order nodes were added in
    bool m_ticking = false;
    QPointer<Form6> m_preview;
    BigSearchWindow* m_search;
    QString m_dragFolder; // extracted for the last drag out of the tree
    QPoint m_pressedAt;
    bool m_pressed = false;
};

} // namespace marvok
