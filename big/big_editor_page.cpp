#include "big/big_editor_page.h"

#include "big/big_archive.h"
#include "big/search_window.h"
#include "big/window_progress.h"
#include "controls/control_factory.h"
#include "controls/cool_file_box.h"
#include "controls/page_layout.h"
#include "controls/user_control1.h"
#include "core/dialog_service.h"
#include "core/game_environment.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/safe_write.h"
#include "core/text_codec.h"
#include "core/translation_keys.h"
#include "i18n/translate_form.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace marvok {
namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
constexpr int SerialRole = Qt::UserRole + 2;

const QString kEntryPrefix = QStringLiteral("BIG:");
// "*" rather than "*.*": a file without a dot in its name is a file too.
const QString kAddFilter = QStringLiteral("Tous les fichiers|*");
const QString kSaveFilter = QStringLiteral("Fichiers BIG|*.big|Tous les fichiers|*");
const QString kNamePrompt =
    QStringLiteral("Veuillez entrer le nom qui servira à identifier ce fichier dans le fichier BIG.");
const QString kExtractPrompt = QStringLiteral("Extract files in :");
// Lines of message 50 before the rest is only counted.
constexpr int kListedFailures = 15;
// Up to this many entries every folder is made and expanded at once, as the page always did; a
// larger archive makes a folder's nodes when it is expanded.
constexpr qsizetype kExpandAllLimit = 20000;

using enum Flag;

struct StateFlags {
    Flag newShown, saveShown, saveEnabled, cancelShown, extractEnabled, addEnabled, deleteEnabled;
};

// Indexed by BigEditorPage::State; columns as in StateFlags.
constexpr StateFlags kStates[] = {
    {On, Off, Off, Off, Off, Off, Off},     // start
    {Same, Same, Same, Same, Same, On, On}, // opened
    {Off, On, Off, On, Off, On, On},        // new
    {Off, On, On, On, Off, On, On},         // changed
    {On, Off, Same, Off, Off, Off, Off},    // saved
    {On, Off, Same, Off, On, Off, Off},     // cancelled
};

bool isSeparator(QChar c) {
    return c == u'\\' || c == u'/';
}

// The user's documents folder as the settings store gives it (the demo environment sets one), else
// the system's.
QString documentsFolder() {
    const QString personal =
        registry().GetString(HKEY_CURRENT_USER, ShellFoldersKey, QStringLiteral("Personal"));
    return !personal.isEmpty() && QFileInfo(personal).isDir() ? personal : QString();
}

// The name "Ajouter" proposes for a file: its path without the root, with the archive's separator.
QString proposedName(const QString& path) {
    QString name = QDir::fromNativeSeparators(path);
    const QString root = QFileInfo(name).absoluteDir().rootPath();
    if (name.startsWith(root))
        name.remove(0, root.size());
    return name.replace(u'/', u'\\');
}

// The text a folder's node shows: the last part of its key ("d\\e\\" shows "e").
QString folderText(const QString& key) {
    const QString path = key.chopped(1);
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

qsizetype entryNumberOf(const QString& key) {
    bool ok = false;
    const qsizetype number = key.mid(kEntryPrefix.size()).toLongLong(&ok);
    return ok ? number : -1;
}

// Whether two paths name one file (its device and inode), whatever links or letters lead there.
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

BigEditorPage::BigEditorPage(QWidget* panel)
    : QWidget(panel)
    , m_files(nullptr)
    , m_filter(new QLineEdit(this))
    , m_tree(new QTreeWidget(this))
    , m_newArchive(makeButton(this, "cmdBNew", "Nouveau fichier BIG", "NewBig", {16, 372, 250, 21}))
    , m_saveButton(makeButton(this, "cmdBSave", "Enregistrer", "Save", {16, 372, 121, 21}))
    , m_cancelButton(makeButton(this, "cmdBCancel", "Annuler", "Cancel", {145, 372, 121, 21}))
    , m_extract(makeButton(this, "cmdBExtract", "Extraire", "Extract", {528, 372, 116, 21}))
    , m_add(makeButton(this, "cmdBAdd", "Ajouter", "Add", {276, 372, 116, 21}))
    , m_delete(makeButton(this, "cmdBDelete", "Supprimer", "Delete", {402, 372, 116, 21}))
    , m_search(new BigSearchWindow(this)) {
    setObjectName(QStringLiteral("BigEditorPage"));
    setGeometry(0, PageTop, panel->width(), panel->height() - PageTop);

    CoolFileBox::Properties properties;
    properties.ShowFiles = true;
    properties.Filter = QStringLiteral("*.big");
    properties.DocumentsFolder = documentsFolder();
    m_files = new CoolFileBox(this, properties);
    m_files->setObjectName(QStringLiteral("CoolFileBox1"));
    m_files->setGeometry(16, 0, 250, 362);

    m_filter->setObjectName(QStringLiteral("txtFilter"));
    m_filter->setGeometry(276, 0, 368, 21);
    m_filter->setClearButtonEnabled(true);
    m_filter->setPlaceholderText(QStringLiteral("Filtrer les entrées (* et ? permis)"));
    setTranslationKey(m_filter, "FilterEntries");
    connect(m_filter, &QLineEdit::textChanged, this, &BigEditorPage::applyFilter);

    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setGeometry(276, 25, 368, 337);
    m_tree->setHeaderHidden(true);
    // Every row is one line of text: the tree lays out an archive of 100,000 entries at once.
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setIconSize(QSize(16, 16));
    m_fileImage =
        QIcon::fromTheme(QStringLiteral("text-x-generic"), style()->standardIcon(QStyle::SP_FileIcon));
    m_folderImage = QIcon::fromTheme(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirIcon));

    connect(m_files, &CoolFileBox::NodeClick, this,
            [this](QTreeWidgetItem* node) { openArchive(CoolFileBox::Key(node)); });
    connect(m_tree, &QTreeWidget::itemClicked, this, &BigEditorPage::nodeClicked);
    connect(m_tree, &QTreeWidget::itemChanged, this, &BigEditorPage::nodeChanged);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &BigEditorPage::makeChildren);
    // The keyboard moves the selection as a click does; a click itself is handled when released.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && QGuiApplication::mouseButtons() == Qt::NoButton)
            nodeClicked(current);
    });
    m_tree->installEventFilter(this);
    // Files dropped from a file manager; entries dragged out to one.
    m_tree->setAcceptDrops(true);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->viewport()->installEventFilter(this);
    connect(m_newArchive, &UserControl1::Click, this, &BigEditorPage::newArchive);
    connect(m_add, &UserControl1::Click, this, &BigEditorPage::addFile);
    connect(m_delete, &UserControl1::Click, this, &BigEditorPage::deleteNode);
    connect(m_saveButton, &UserControl1::Click, this, &BigEditorPage::save);
    connect(m_cancelButton, &UserControl1::Click, this, &BigEditorPage::cancel);
    connect(m_extract, &UserControl1::Click, this, &BigEditorPage::extract);

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setObjectName(QStringLiteral("findShortcut"));
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, m_search, &BigSearchWindow::open);
    connect(m_search, &BigSearchWindow::hitChosen, this, &BigEditorPage::showHit);

    applyState(Start);
}

BigEditorPage::~BigEditorPage() {
    unloadPreviewWindow();
    removeDragFolder();
}

namespace {

// "*" and "?" as wildcards, anything else as itself, anywhere in the path, without regard to case.
QRegularExpression filterPattern(const QString& text) {
    QString pattern;
    for (const QChar c : text) {
        if (c == u'*')
            pattern += QStringLiteral(".*");
        else if (c == u'?')
            pattern += u'.';
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// The key of the folder an entry's node sits in: its last named folder ("" for the root).
QString folderKeyOf(const QString& name) {
    qsizetype lastSeparator = name.size() - 1;
    while (lastSeparator >= 0 && name[lastSeparator] != u'\\' && name[lastSeparator] != u'/')
        --lastSeparator;
    QString keys = name.left(lastSeparator + 1);
    keys.replace(u'/', u'\\');
    while (keys.endsWith(QStringLiteral("\\\\")))
        keys.chop(1);
    return keys == u"\\" ? QString() : keys;
}

// The key of the folder holding the folder `key`.
QString parentFolderKey(const QString& key) {
    return folderKeyOf(key.chopped(1));
}

} // namespace

void BigEditorPage::showFolder(const QString& key) {
    if (key.isEmpty())
        return;
    QTreeWidgetItem* folder = m_knownFolders.value(key);
    if (!folder) {
        showFolder(parentFolderKey(key));
        if (QTreeWidgetItem* parent = m_knownFolders.value(parentFolderKey(key)))
            makeChildren(parent);
        folder = m_knownFolders.value(key);
    }
    if (folder)
        makeChildren(folder);
}

QTreeWidgetItem* BigEditorPage::entryNode(qsizetype entryNumber) {
    const ArchiveEntries& index = ArchiveIndex();
    if (entryNumber < 0 || entryNumber >= index.size())
        return nullptr;
    const QString folderKey = folderKeyOf(index[entryNumber].Name);
    showFolder(folderKey);
    QTreeWidgetItem* folder = nullptr;
    if (!folderKey.isEmpty()) {
        folder = m_knownFolders.value(folderKey);
        // Its folder was deleted, and the entry with it.
        if (!folder)
            return nullptr;
    }
    const QString key = kEntryPrefix + QString::number(entryNumber);
    const int count = folder ? folder->childCount() : m_tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* node = folder ? folder->child(i) : m_tree->topLevelItem(i);
        if (nodeKind(node) == NodeKind::Entry && nodeKey(node) == key)
            return node;
    }
    return nullptr;
}

void BigEditorPage::showHit(qsizetype entryNumber, int line) {
    if (entryNumber < 0 || entryNumber >= ArchiveIndex().size())
        return;
    QTreeWidgetItem* node = entryNode(entryNumber);
    if (node) {
        bool hidden = false;
        for (const QTreeWidgetItem* at = node; at; at = at->parent())
            hidden = hidden || at->isHidden();
        // The filter gives the whole tree back rather than keep the hit out of sight.
        if (hidden)
            m_filter->clear();
        for (QTreeWidgetItem* at = node->parent(); at; at = at->parent())
            at->setExpanded(true);
        {
            // One preview, below, whatever the mouse does.
            const QSignalBlocker quiet(m_tree);
            m_tree->setCurrentItem(node);
        }
        m_tree->scrollToItem(node);
        nodeClicked(node);
    } else {
        // Deleted from the tree, the entry is still in the archive on disk; no node stays selected
        // as if it were the hit.
        {
            const QSignalBlocker quiet(m_tree);
            m_tree->setCurrentItem(nullptr);
            m_tree->clearSelection();
        }
        if (m_preview) {
            const QString& name = ArchiveIndex()[entryNumber].Name;
            qsizetype lastSeparator = name.size() - 1;
            while (lastSeparator >= 0 && !isSeparator(name[lastSeparator]))
                --lastSeparator;
            PreviewNode preview;
            preview.kind = PreviewNode::Entry;
            preview.text = name.mid(lastSeparator + 1);
            preview.entryNumber = entryNumber;
            m_preview->ShowPreview(preview);
        }
    }
    if (m_preview)
        m_preview->showLine(line);
}

bool BigEditorPage::filterNode(QTreeWidgetItem* node, const QRegularExpression& pattern) {
    bool shown = false;
    switch (nodeKind(node)) {
    case NodeKind::Folder:
        for (int i = 0; i < node->childCount(); ++i)
            shown = filterNode(node->child(i), pattern) || shown;
        node->setExpanded(shown);
        break;
    case NodeKind::Entry: {
        const qsizetype number = entryNumberOf(nodeKey(node));
        const ArchiveEntries& index = ArchiveIndex();
        shown = pattern.match(number >= 0 && number < index.size() ? index[number].Name : treePath(node))
                    .hasMatch();
        break;
    }
    case NodeKind::NewFile:
        shown = pattern.match(treePath(node)).hasMatch();
        break;
    }
    node->setHidden(!shown);
    return shown;
}

void BigEditorPage::applyFilter(const QString& text) {
    m_tree->setUpdatesEnabled(false);
    if (text.isEmpty()) {
        // The tree as it was: every node shown, each folder open or closed as before.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            (*it)->setHidden(false);
            if (nodeKind(*it) == NodeKind::Folder)
                (*it)->setExpanded(m_expandedBeforeFilter.contains(*it));
        }
        m_expandedBeforeFilter.clear();
        m_filtering = false;
        m_tree->setUpdatesEnabled(true);
        return;
    }
    if (!m_filtering) {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            if ((*it)->isExpanded())
                m_expandedBeforeFilter.insert(*it);
        }
        m_filtering = true;
    }
    const QRegularExpression pattern = filterPattern(text);
    // The folders of matching entries not shown yet get their nodes.
    if (!m_pending.isEmpty()) {
        const ArchiveEntries& index = ArchiveIndex();
        QSet<QString> folders;
        for (auto pending = m_pending.cbegin(); pending != m_pending.cend(); ++pending) {
            for (const qint64 child : pending->children) {
                if (child >= 0 && pattern.match(index[child].Name).hasMatch()) {
                    folders.insert(pending.key());
                    break;
                }
            }
        }
        for (const QString& key : std::as_const(folders))
            showFolder(key);
        if (folders.contains(QString()))
            m_tree->addTopLevelItems(takeChildren(QString()));
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        filterNode(m_tree->topLevelItem(i), pattern);
    m_tree->setUpdatesEnabled(true);
}

namespace {

// The local files of a drag; none when it carries anything else.
QList<QUrl> droppedFiles(const QMimeData* data) {
    QList<QUrl> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

} // namespace

bool BigEditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Files go where "Ajouter" can put them; our own drag out is not dropped back in.
            if (m_add->isEnabled() && drag->source() != m_tree && !droppedFiles(drag->mimeData()).isEmpty()) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QList<QUrl> files = droppedFiles(drop->mimeData());
            if (!m_add->isEnabled() || drop->source() == m_tree || files.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            dropFiles(files, m_tree->itemAt(drop->position().toPoint()));
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            m_pressed = press->button() == Qt::LeftButton;
            m_pressedAt = press->position().toPoint();
            break;
        }
        case QEvent::MouseButtonRelease:
            m_pressed = false;
            break;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (m_pressed && (move->buttons() & Qt::LeftButton) &&
                (move->position().toPoint() - m_pressedAt).manhattanLength() >=
                    QApplication::startDragDistance()) {
                m_pressed = false;
                startDragOut(m_tree->itemAt(m_pressedAt));
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Delete on the tree removes the selected node, as "Supprimer" does while it is enabled.
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && m_delete->isEnabled()) {
        deleteNode();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BigEditorPage::applyState(State state) {
    const StateFlags& flags = kStates[state];
    applyFlag(flags.newShown, &QWidget::setVisible, m_newArchive);
    applyFlag(flags.saveShown, &QWidget::setVisible, m_saveButton);
    applyFlag(flags.saveEnabled, &QWidget::setEnabled, m_saveButton);
    applyFlag(flags.cancelShown, &QWidget::setVisible, m_cancelButton);
    applyFlag(flags.extractEnabled, &QWidget::setEnabled, m_extract);
    applyFlag(flags.addEnabled, &QWidget::setEnabled, m_add);
    applyFlag(flags.deleteEnabled, &QWidget::setEnabled, m_delete);
}

QString BigEditorPage::nodeKey(const QTreeWidgetItem* node) {
    return node->data(0, KeyRole).toString();
}

BigEditorPage::NodeKind BigEditorPage::nodeKind(const QTreeWidgetItem* node) {
    return NodeKind(node->data(0, KindRole).toInt());
}

QString BigEditorPage::treePath(const QTreeWidgetItem* node) {
    QStringList parts;
    for (const QTreeWidgetItem* at = node; at; at = at->parent())
        parts.prepend(at->text(0));
    return parts.join(u'\\');
}

QTreeWidgetItem* BigEditorPage::makeNode(const QString& text, const QString& key, NodeKind kind,
                                         qint64 serial, Qt::CheckState state) {
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    node->setData(0, KindRole, int(kind));
    node->setData(0, SerialRole, serial >= 0 ? serial : m_nextSerial++);
    node->setCheckState(0, state);
    node->setIcon(0, kind == NodeKind::Folder ? m_folderImage : m_fileImage);
    return node;
}

QTreeWidgetItem* BigEditorPage::placeName(const QString& name, const QString& leafKey,
                                          QList<QTreeWidgetItem*>* createdFolders) {
    qsizetype lastSeparator = -1;
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (isSeparator(name[i])) {
            lastSeparator = i;
            break;
        }
    }
    QTreeWidgetItem* parent = nullptr;
    if (lastSeparator >= 0) {
        QString keys = name.left(lastSeparator + 1);
        keys.replace(u'/', u'\\');
        for (qsizetype start = 0, i = 0; i <= lastSeparator; ++i) {
            if (!isSeparator(name[i]))
                continue;
            const QString folderName = name.mid(start, i - start);
            start = i + 1;
            // A leading separator or a doubled one names no folder.
            if (folderName.isEmpty())
                continue;
            const QString key = keys.left(i + 1);
            // The folder's own nodes come first, so that the new file follows them as it would have.
            if (parent)
                makeChildren(parent);
            QTreeWidgetItem* folder = m_knownFolders.value(key);
            if (!folder) {
                folder = makeNode(folderName, key, NodeKind::Folder);
                if (parent)
                    parent->addChild(folder);
                else
                    m_tree->addTopLevelItem(folder);
                m_knownFolders.insert(key, folder);
                if (createdFolders)
                    createdFolders->append(folder);
            }
            parent = folder;
        }
    }
    if (m_addedFiles.contains(leafKey))
        return nullptr;
    if (parent)
        makeChildren(parent);
    QTreeWidgetItem* leaf = makeNode(name.mid(lastSeparator + 1), leafKey, NodeKind::NewFile);
    if (parent)
        parent->addChild(leaf);
    else
        m_tree->addTopLevelItem(leaf);
    m_addedFiles.insert(leafKey, leaf);
    return leaf;
}

void BigEditorPage::planFolders(const ArchiveEntries& index) {
    m_pending.clear();
    m_pending.insert(QString(), {});
    QString lastKeys;
    QString folderKey;
    for (qsizetype number = 0; number < index.size(); ++number) {
        const QString& name = index[number].Name;
        qsizetype lastSeparator = -1;
        for (qsizetype i = name.size() - 1; i >= 0; --i) {
            if (isSeparator(name[i])) {
                lastSeparator = i;
                break;
            }
        }
        QString keys;
        if (lastSeparator >= 0) {
            keys = name.left(lastSeparator + 1);
            keys.replace(u'/', u'\\');
        }
        // Entries of one folder usually follow each other: their folder is found once for them all.
        // An entry's folder is its last named one: a leading or doubled separator names none.
        if (keys != lastKeys) {
            folderKey.clear();
            for (qsizetype start = 0, i = 0; i <= lastSeparator; ++i) {
                if (!isSeparator(name[i]))
                    continue;
                const bool named = i > start;
                start = i + 1;
                if (!named)
                    continue;
                const QString key = keys.left(i + 1);
                if (!m_pending.contains(key)) {
                    PendingFolder& parent = m_pending[folderKey];
                    parent.children.append(-qint64(parent.folders.size()) - 1);
                    parent.folders.append(key);
                    m_pending.insert(key, {});
                }
                folderKey = key;
            }
            lastKeys = keys;
        }
        m_pending[folderKey].children.append(number);
    }
}

QList<QTreeWidgetItem*> BigEditorPage::takeChildren(const QString& key) {
    QList<QTreeWidgetItem*> nodes;
    const auto found = m_pending.find(key);
    if (found == m_pending.end())
        return nodes;
    const PendingFolder folder = std::move(found.value());
    m_pending.erase(found);
    const ArchiveEntries& index = ArchiveIndex();
    nodes.reserve(folder.children.size());
    for (const qint64 child : folder.children) {
        QTreeWidgetItem* node = nullptr;
        if (child >= 0) {
            const QString& name = index[child].Name;
            qsizetype lastSeparator = name.size() - 1;
            while (lastSeparator >= 0 && !isSeparator(name[lastSeparator]))
                --lastSeparator;
            node = makeNode(name.mid(lastSeparator + 1), kEntryPrefix + QString::number(child),
                            NodeKind::Entry, child, folder.childState);
        } else {
            const QString& childKey = folder.folders[-child - 1];
            node = makeNode(folderText(childKey), childKey, NodeKind::Folder, -1, folder.childState);
            m_knownFolders.insert(childKey, node);
            if (m_pending.contains(childKey))
                node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        nodes.append(node);
    }
    return nodes;
}

void BigEditorPage::makeChildren(QTreeWidgetItem* folder) {
    if (nodeKind(folder) != NodeKind::Folder || !m_pending.contains(nodeKey(folder)))
        return;
    const QList<QTreeWidgetItem*> children = takeChildren(nodeKey(folder));
    folder->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    folder->addChildren(children);
}

void BigEditorPage::dropPending(const QString& key) {
    const auto found = m_pending.find(key);
    if (found == m_pending.end())
        return;
    const QStringList folders = found->folders;
    m_pending.erase(found);
    for (const QString& child : folders)
        dropPending(child);
}

void BigEditorPage::pendingEntries(const QString& key, bool below, QList<qsizetype>& entries) const {
    const auto found = m_pending.constFind(key);
    if (found == m_pending.cend())
        return;
    for (const qint64 child : found->children) {
        if (child >= 0)
            entries.append(child);
        else if (below)
            pendingEntries(found->folders[-child - 1], true, entries);
    }
}

void BigEditorPage::clearTree() {
    m_expandedBeforeFilter.clear();
    m_filtering = false;
    if (m_filter && !m_filter->text().isEmpty()) {
        const QSignalBlocker quiet(m_filter);
        m_filter->clear();
    }
    m_pending.clear();
    m_knownFolders.clear();
    m_addedFiles.clear();
    m_tree->clear();
    // Hits name nodes of a tree that is gone.
    m_search->setSearchable(false);
    // Changed texts go with the tree, and the text shown with them: it belonged to a node.
    m_editedTexts.clear();
    if (m_preview && m_preview->isShowingText())
        m_preview->clearPreview();
}

void BigEditorPage::reportFailure(const Failure& failure) {
    switch (failure.action) {
    case FailedAction::Encode:
        ShowTableMessage(Msg::CannotEncodeName, failure.path);
        break;
    case FailedAction::TooLarge:
        ShowTableMessage(Msg::ArchiveTooLarge, failure.path);
        break;
    default:
        ShowFailure(failure);
        break;
    }
}

void BigEditorPage::openArchive(const QString& path) {
    if (path.right(3).toLower() != u"big" || !mayDropTexts())
        return;
    clearTree();
    // What the window showed belongs to the archive that was open.
    if (m_preview)
        m_preview->clearPreview();
    Failure failure;
    const IndexReadResult read = ReadArchiveIndex(path, &failure);
    if (read != IndexReadResult::Read) {
        m_add->setEnabled(false);
        m_delete->setEnabled(false);
        m_extract->setEnabled(false);
        if (read == IndexReadResult::Failed) {
            // A count too large for the memory is said as such; other failures as the system said them.
            if (failure.action == FailedAction::TooLarge)
                ShowTableMessage(Msg::BigIndexTooLarge, path);
            else
                ShowFailure(failure);
        }
        return;
    }
    CurrentArchivePath() = path;
    showArchive();
    applyState(Opened);
}

void BigEditorPage::showArchive() {
    clearTree();
    const ArchiveEntries& index = ArchiveIndex();
    // Entries keep their number as their place in the save order; nodes made later follow them.
    m_nextSerial = index.size();
    planFolders(index);
    m_tree->setUpdatesEnabled(false);
    m_tree->addTopLevelItems(takeChildren(QString()));
    if (index.size() <= kExpandAllLimit) {
        // Every folder is expanded as it is made.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            makeChildren(*it);
        m_tree->expandAll();
    }
    m_tree->setUpdatesEnabled(true);
    m_search->setSearchable(true);
}

bool BigEditorPage::mayDropTexts() {
    return !hasUnsavedTexts() || MayDropUnsaved(Msg::BigUnsavedTexts, [this] { return save(); });
}

void BigEditorPage::newArchive() {
    if (!mayDropTexts())
        return;
    applyState(New);
    clearTree();
}

void BigEditorPage::addFile() {
    applyState(Changed);
    const QString source = dialogs().openFile(QString(), kAddFilter, QString());
    if (source.isEmpty())
        return;
    // A cancelled prompt adds nothing.
    const std::optional<QString> answer = dialogs().inputBox(kNamePrompt, ProgramTitle, proposedName(source));
    if (!answer)
        return;
    const QString& name = *answer;
    if (!fitsWindows1252(name)) {
        ShowTableMessage(Msg::CannotEncodeName, name);
        return;
    }
    QList<QTreeWidgetItem*> createdFolders;
    placeName(name, source, &createdFolders);
    for (QTreeWidgetItem* folder : createdFolders)
        folder->setExpanded(true);
}

void BigEditorPage::forgetSubtree(QTreeWidgetItem* node) {
    const QString key = nodeKey(node);
    switch (nodeKind(node)) {
    case NodeKind::Folder:
        if (m_knownFolders.value(key) == node) {
            m_knownFolders.remove(key);
            // Its entries not shown yet go with it.
            dropPending(key);
        }
        break;
    case NodeKind::NewFile:
        if (m_addedFiles.value(key) == node)
            m_addedFiles.remove(key);
        break;
    case NodeKind::Entry:
        m_editedTexts.remove(entryNumberOf(key));
        break;
    }
    for (int i = 0; i < node->childCount(); ++i)
        forgetSubtree(node->child(i));
}

namespace {

// Message 50 with the entries an extraction left out, and why.
void reportSkippedEntries(const ExtractionReport& report) {
    QStringList failures;
    for (const SkippedEntry& skipped : report.skipped) {
        if (failures.size() == kListedFailures)
            break;
        failures << skipped.name + u" : " + skipped.failure.reason;
    }
    const qsizetype count = report.skipped.size();
    if (count > kListedFailures)
        failures << u"... et " + QString::number(count - kListedFailures) + u" autres.";
    ShowTableMessage(Msg::BigExtractionIncomplete, failures.join(QStringLiteral("\r\n")));
}

struct DroppedFile {
    QString path;
    QString name; // in the archive, "\\" between folders
};

// Collects what a drop adds: regular files, and the files below folders. A symbolic link is
// followed only when it was dropped itself and leads to a file, as the file dialog of "Ajouter"
// would give it; links inside a folder, special files and folders that cannot be listed are skipped.
void collectDropped(const QString& path, const QString& name, bool dropped, QList<DroppedFile>& files,
                    QStringList& skipped) {
    const QByteArray native = encodeFileName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) {
        skipped << path;
        return;
    }
    if (S_ISLNK(status.st_mode)) {
        if (!dropped || ::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
            skipped << path;
            return;
        }
    }
    if (S_ISREG(status.st_mode)) {
        if (fitsWindows1252(name))
            files.append({path, name});
        else
            skipped << path;
        return;
    }
    if (!S_ISDIR(status.st_mode)) {
        skipped << path;
        return;
    }
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isExecutable()) {
        skipped << path;
        return;
    }
    // Hidden entries (".git", editors' backups) are not part of a mod.
    for (const QString& child : listFolder(path, QStringLiteral("*"), EntryKind::FilesAndFolders))
        collectDropped(joinPath(path, child), name + u'\\' + child, false, files, skipped);
}

} // namespace

void BigEditorPage::dropFiles(const QList<QUrl>& urls, QTreeWidgetItem* target) {
    if (!m_add->isEnabled())
        return;
    // Below the folder dropped on, or the folder of the entry dropped on.
    QString prefix;
    for (QTreeWidgetItem* at = target; at; at = at->parent()) {
        if (nodeKind(at) == NodeKind::Folder) {
            prefix = nodeKey(at);
            break;
        }
    }
    QList<DroppedFile> files;
    QStringList skipped;
    for (const QUrl& url : urls) {
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QString name = QFileInfo(path).fileName();
        if (name.isEmpty())
            skipped << path; // the file system's root
        else
            collectDropped(path, prefix + name, true, files, skipped);
    }
    if (!files.isEmpty()) {
        applyState(Changed);
        QList<QTreeWidgetItem*> createdFolders;
        m_tree->setUpdatesEnabled(false);
        for (const DroppedFile& file : std::as_const(files))
            placeName(file.name, file.path, &createdFolders);
        for (QTreeWidgetItem* folder : std::as_const(createdFolders))
            folder->setExpanded(true);
        m_tree->setUpdatesEnabled(true);
    }
    if (skipped.isEmpty())
        return;
    const qsizetype count = skipped.size();
    QStringList listed;
    for (const QString& path : skipped.first(qMin<qsizetype>(count, kListedFailures)))
        listed << displayFileName(path);
    if (count > kListedFailures)
        listed << u"... et " + QString::number(count - kListedFailures) + u" autres.";
    ShowTableMessage(Msg::BigDropSkipped, listed.join(QStringLiteral("\r\n")));
}

void BigEditorPage::entriesBelow(const QTreeWidgetItem* folder, QList<qsizetype>& entries) const {
    pendingEntries(nodeKey(folder), true, entries);
    for (int i = 0; i < folder->childCount(); ++i) {
        const QTreeWidgetItem* child = folder->child(i);
        switch (nodeKind(child)) {
        case NodeKind::Folder:
            entriesBelow(child, entries);
            break;
        case NodeKind::Entry:
            entries.append(entryNumberOf(nodeKey(child)));
            break;
        case NodeKind::NewFile:
            break;
        }
    }
}

void BigEditorPage::removeDragFolder() {
    if (m_dragFolder.isEmpty())
        return;
    // Never through a link someone put there since.
    static_cast<void>(removeTree(m_dragFolder));
    m_dragFolder.clear();
}

QMimeData* BigEditorPage::dragOutData(QTreeWidgetItem* node) {
    removeDragFolder();
    if (!node)
        return nullptr;
    QList<QUrl> urls;
    const NodeKind kind = nodeKind(node);
    if (kind == NodeKind::NewFile) {
        urls << QUrl::fromLocalFile(nodeKey(node));
    } else {
        QList<qsizetype> chosen;
        if (kind == NodeKind::Entry)
            chosen << entryNumberOf(nodeKey(node));
        else
            entriesBelow(node, chosen);
        if (chosen.isEmpty())
            return nullptr;
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/marvok-drag-XXXXXX"));
        if (!folder.isValid())
            return nullptr;
        folder.setAutoRemove(false);
        m_dragFolder = folder.path();
        // A folder keeps its entries' folders, so that entries of one name in two folders are both
        // given; an entry goes alone.
        const ExtractionLayout layout =
            kind == NodeKind::Entry ? ExtractionLayout::Flat : ExtractionLayout::Folders;
        WindowProgress progress;
        const ExtractionReport report =
            ExtractEntries(ArchiveIndex(), chosen, CurrentArchivePath(), m_dragFolder, layout, &progress);
        progress.hide();
        // What is left out is said before the drag, which gives the rest.
        if (!report.skipped.isEmpty())
            reportSkippedEntries(report);
        if (report.extracted == 0) {
            removeDragFolder();
            return nullptr;
        }
        QString given;
        if (kind == NodeKind::Entry) {
            given = extractionTargetPath(m_dragFolder, ArchiveIndex()[chosen.front()].Name);
        } else {
            QString relative = nodeKey(node);
            relative.replace(u'\\', u'/');
            given =
                existingPathIgnoringCase(m_dragFolder, relative.split(u'/', Qt::SkipEmptyParts).join(u'/'));
        }
        if (given.isEmpty()) {
            removeDragFolder();
            return nullptr;
        }
        urls << QUrl::fromLocalFile(given);
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void BigEditorPage::startDragOut(QTreeWidgetItem* node) {
    // A drag from below the nodes carries nothing, and leaves the last drag's files alone.
    if (!node)
        return;
    QMimeData* data = dragOutData(node);
    if (!data)
        return;
    auto* drag = new QDrag(m_tree);
    drag->setMimeData(data);
    drag->setPixmap(node->icon(0).pixmap(16, 16));
    drag->exec(Qt::CopyAction);
}

void BigEditorPage::deleteNode() {
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || !node->isSelected())
        return;
    applyState(Changed);
    forgetSubtree(node);
    delete node;
}

bool BigEditorPage::save() {
    std::vector<std::pair<qint64, SaveItem>> items;
    // Changed texts: the place of their item in `items` and their bytes.
    std::vector<std::pair<size_t, QByteArray>> changedData;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QTreeWidgetItem* node = *it;
        const QString key = nodeKey(node);
        switch (nodeKind(node)) {
        case NodeKind::Folder: {
            // A folder never expanded holds its entries still.
            QList<qsizetype> entries;
            pendingEntries(key, true, entries);
            for (const qsizetype number : entries)
                items.emplace_back(number, SaveItem::kept(number));
            break;
        }
        case NodeKind::Entry: {
            const qsizetype number = entryNumberOf(key);
            const auto edited = m_editedTexts.constFind(number);
            if (edited == m_editedTexts.cend()) {
                items.emplace_back(node->data(0, SerialRole).toLongLong(), SaveItem::kept(number));
                break;
            }
            // Written back as it was read; a character the file's code page lacks is refused, never
            // turned into "?".
            std::optional<QByteArray> bytes = encodeEntryText(edited->text, edited->encoding);
            const QString& name = ArchiveIndex()[number].Name;
            if (!bytes) {
                ShowTableMessage(Msg::BigTextNotEncodable, name);
                return false;
            }
            // Its data come from a file of ours, filled once the target is chosen; name and place stay.
            changedData.emplace_back(items.size(), std::move(*bytes));
            items.emplace_back(node->data(0, SerialRole).toLongLong(), SaveItem::fromFile(QString(), name));
            break;
        }
        case NodeKind::NewFile:
            items.emplace_back(node->data(0, SerialRole).toLongLong(),
                               SaveItem::fromFile(key, treePath(node)));
            break;
        }
    }
    const QString path = dialogs().saveFile(QString(), kSaveFilter, QString());
    // Nothing is written, and the tree stays as it is to go on editing.
    if (path.isEmpty())
        return false;
    // The changed texts' files, made only when there are some, go once the archive is written or
    // refused (removed as every folder of ours is, never through a link).
    std::optional<QTemporaryDir> changedFolder;
    const auto removeChanged = qScopeGuard([&] {
        if (changedFolder && changedFolder->isValid())
            static_cast<void>(removeTree(changedFolder->path()));
    });
    if (!changedData.empty()) {
        changedFolder.emplace(QDir::tempPath() + QStringLiteral("/marvok-textes-XXXXXX"));
        changedFolder->setAutoRemove(false);
        if (!changedFolder->isValid()) {
            ShowWriteFailure(
                Failure::because(FailedAction::Write, changedFolder->path(), changedFolder->errorString()));
            return false;
        }
        for (const auto& [place, bytes] : changedData) {
            const QString file = changedFolder->filePath(QStringLiteral("entree-%1").arg(place));
            if (const Status written = writeFile(file, bytes); !written) {
                ShowWriteFailure(written.failure());
                return false;
            }
            items[place].second.SourcePath = file;
        }
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    SaveList list;
    list.reserve(qsizetype(items.size()));
    for (auto& item : items)
        list.append(std::move(item.second));

    WindowProgress progress;
    if (const Status written = WriteArchive(path, list, &progress); !written) {
        // The archive on disk is as it was; the tree keeps the changes so that nothing is lost.
        if (const Failure& failure = written.failure(); failure.action == FailedAction::Write)
            ShowWriteFailure(failure);
        else
            reportFailure(failure);
        return false;
    }
    // Saved over the open archive: its index must describe the new file, or be dropped.
    if (!CurrentArchivePath().isEmpty() && sameFile(path, CurrentArchivePath())) {
        Failure failure;
        if (ReadArchiveIndex(path, &failure) != IndexReadResult::Read) {
            ArchiveIndex().clear();
            CurrentArchivePath().clear();
            applyState(Saved);
            clearTree();
            if (m_preview)
                m_preview->clearPreview();
            ShowFailure(failure.path.isEmpty() ? Failure::because(FailedAction::Read, path,
                                                                  QStringLiteral("it is not a BIG archive"))
                                               : failure);
            return true;
        }
    }
    applyState(Saved);
    clearTree();
    return true;
}

void BigEditorPage::cancel() {
    applyState(Cancelled);
    clearTree();
}

void BigEditorPage::nodeChanged(QTreeWidgetItem* node) {
    // Only the user's ticks spread, and only to the direct children.
    if (m_ticking)
        return;
    m_ticking = true;
    const Qt::CheckState state = node->checkState(0);
    // Children not made yet take the tick when they are.
    if (nodeKind(node) == NodeKind::Folder) {
        const auto pending = m_pending.find(nodeKey(node));
        if (pending != m_pending.end())
            pending->childState = state;
    }
    for (int i = 0; i < node->childCount(); ++i)
        node->child(i)->setCheckState(0, state);
    m_ticking = false;
}

void BigEditorPage::nodeClicked(QTreeWidgetItem* node) {
    const NodeKind kind = nodeKind(node);
    m_extract->setEnabled(kind == NodeKind::Entry ||
                          (kind == NodeKind::Folder && node->checkState(0) == Qt::Checked));
    if (!m_preview)
        return;
    PreviewNode preview;
    preview.text = node->text(0);
    switch (kind) {
    case NodeKind::Folder:
        preview.kind = PreviewNode::Folder;
        break;
    case NodeKind::Entry: {
        preview.kind = PreviewNode::Entry;
        preview.entryNumber = entryNumberOf(nodeKey(node));
        // A changed text shows as the user left it.
        const auto edited = m_editedTexts.constFind(preview.entryNumber);
        if (edited != m_editedTexts.cend())
            preview.edited = *edited;
        break;
    }
    case NodeKind::NewFile:
        preview.kind = PreviewNode::NewFile;
        preview.sourcePath = nodeKey(node);
        break;
    }
    m_preview->ShowPreview(preview);
}

QTreeWidgetItem* BigEditorPage::entryNode(qsizetype entryNumber) const {
    const QString key = kEntryPrefix + QString::number(entryNumber);
    // The node being edited is the current one, unless the tree changed since.
    if (QTreeWidgetItem* current = m_tree->currentItem(); current && nodeKey(current) == key)
        return current;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (nodeKind(*it) == NodeKind::Entry && nodeKey(*it) == key)
            return *it;
    }
    return nullptr;
}

void BigEditorPage::entryTextEdited(qsizetype entryNumber, const EditedText& edited) {
    QTreeWidgetItem* node = entryNode(entryNumber);
    // An entry removed from the tree, or a tree emptied since, has nothing to change.
    if (!node)
        return;
    const bool first = !m_editedTexts.contains(entryNumber);
    m_editedTexts.insert(entryNumber, edited);
    if (!first)
        return;
    // Marked as changed until it is saved or the change is dropped.
    QFont font = node->font(0);
    font.setItalic(true);
    node->setFont(0, font);
    applyState(Changed);
}

void BigEditorPage::extract() {
    const QString folder = dialogs().chooseFolder(kExtractPrompt);
    if (folder.isEmpty())
        return;
    QList<qsizetype> chosen;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QTreeWidgetItem* node = *it;
        if (nodeKind(node) == NodeKind::Folder) {
            // A ticked folder never expanded: its direct entries are ticked.
            const auto pending = m_pending.constFind(nodeKey(node));
            if (pending != m_pending.cend() && pending->childState == Qt::Checked)
                pendingEntries(nodeKey(node), false, chosen);
            continue;
        }
        if (nodeKind(node) == NodeKind::Entry && node->checkState(0) == Qt::Checked)
            chosen.append(entryNumberOf(nodeKey(node)));
    }
    WindowProgress progress;
    const ExtractionReport report =
        ExtractEntries(ArchiveIndex(), chosen, CurrentArchivePath(), folder, ExtractionLayout::Flat,
                       &progress, [](const QString& target) {
                           MessageFileName() = target;
                           ShowTableMessage(Msg::FileExists);
                       });
    progress.hide();
    if (report.skipped.isEmpty()) {
        ShowTableMessage(Msg::ExtractionDone);
        return;
    }
    // Telling of success when entries were left out would hide the loss.
    reportSkippedEntries(report);
}

void BigEditorPage::loadPreviewWindow(QWidget* mainWindow) {
    unloadPreviewWindow();
    m_preview = new Form6(mainWindow);
    connect(m_preview, &Form6::entryTextEdited, this, &BigEditorPage::entryTextEdited);
    connect(m_preview, &Form6::findRequested, m_search, &BigSearchWindow::open);
    m_preview->placeAtLoading();
    // Made after the main window took the chosen language: it takes it now.
    translateAtLoading(m_preview);
}

void BigEditorPage::setPreviewShown(bool shown) {
    // The search belongs to this page as the preview does; it opens again with Ctrl+F.
    if (!shown)
        m_search->hide();
    if (!m_preview)
        return;
    if (shown) {
        m_preview->dock();
        m_preview->show();
    } else {
        m_preview->hide();
    }
}

void BigEditorPage::unloadPreviewWindow() {
    delete m_preview.data();
}

} // namespace marvok
