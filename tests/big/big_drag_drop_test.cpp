#include "core/messages.h"
#include "tests/big/big_page_test_support.h"
#include "tests/support/failing_writes.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace marvok;
using namespace marvok::test;

namespace {

const Entries kThree = {{"a.ini", "aaa"}, {"d\\b.ini", "bbbbb"}, {"d\\e\\c.ini", "cc"}};

class DragDropTest : public PageTest {
protected:
    QString source(const QString& relative, const QByteArray& bytes = "x") {
        const QString path = folder.file(u"sources/" + relative);
        writeBytes(path, bytes);
        return path;
    }

    static QList<QUrl> urls(const QStringList& paths) {
        QList<QUrl> list;
        for (const QString& path : paths)
            list << QUrl::fromLocalFile(path);
        return list;
    }

    // Drags `data` over the tree and drops it on `target` (null: the empty part below the nodes) as a
    // file manager does; whether the tree took it.
    bool drop(const QMimeData& data, QTreeWidgetItem* target) {
        QWidget* viewport = tree()->viewport();
        const QPoint at =
            target ? tree()->visualItemRect(target).center() : QPoint(8, viewport->height() - 4);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        EXPECT_EQ(enter.isAccepted(), dropped.isAccepted());
        EXPECT_EQ(move.isAccepted(), dropped.isAccepted());
        if (dropped.isAccepted()) {
            EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
        }
        return dropped.isAccepted();
    }

    bool drop(const QStringList& paths, QTreeWidgetItem* target) {
        QMimeData data;
        data.setUrls(urls(paths));
        return drop(data, target);
    }

    // The names of the files added from disk, in tree order.
    QStringList addedNames() const {
        QStringList names;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if (BigEditorPage::nodeKind(*it) == BigEditorPage::NodeKind::NewFile)
                names << BigEditorPage::treePath(*it);
        }
        return names;
    }

    static QStringList givenPaths(const QMimeData* data) {
        QStringList paths;
        for (const QUrl& url : data->urls()) {
            EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
            paths << url.toLocalFile();
        }
        return paths;
    }

    // Every file below `root`, relative, with its bytes.
    static QStringList filesBelow(const QString& root) {
        QStringList files;
        const QDir top(root);
        QList<QString> folders{root};
        while (!folders.isEmpty()) {
            const QDir at(folders.takeFirst());
            for (const QFileInfo& info :
                 at.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (info.isDir())
                    folders << info.filePath();
                else
                    files << top.relativeFilePath(info.filePath()) + u'=' +
                                 QString::fromLatin1(readBytes(info.filePath()));
            }
        }
        files.sort();
        return files;
    }
};

} // namespace

// Files and folders go below the folder dropped on with their relative names, as "Ajouter" would
// name them; what cannot be added safely is left out and listed.
TEST_F(DragDropTest, DroppedFilesAndFoldersAreAddedUnderTheFolderDroppedOn) {
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    const QString one = source(QStringLiteral("one.ini"), "ONE");
    const QString mod = folder.file(QStringLiteral("sources/Mod"));
    source(QStringLiteral("Mod/INI/x.ini"), "X");
    source(QStringLiteral("Mod/INI/Object/y.ini"), "Y");
    source(QStringLiteral("Mod/readme.txt"), "R");
    source(QStringLiteral("Mod/café.ini"), "C");
    source(QStringLiteral("Mod/.git/config"), "hidden");
    source(QStringLiteral("Mod/日本.ini"), "J");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(one).constData(), QFile::encodeName(mod + u"/link.ini").constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(mod + u"/pipe").constData(), 0600), 0);

    dialogs.expectMessage(Msg::BigDropSkipped);
    ASSERT_TRUE(drop({one, mod}, node(QStringLiteral("d\\e\\"))));
    EXPECT_EQ(
        addedNames(),
        QStringList({QStringLiteral("d\\e\\one.ini"), QStringLiteral("d\\e\\Mod\\café.ini"),
                     QStringLiteral("d\\e\\Mod\\INI\\Object\\y.ini"), QStringLiteral("d\\e\\Mod\\INI\\x.ini"),
                     QStringLiteral("d\\e\\Mod\\readme.txt")}));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const QString told = dialogs.messages().front().text;
    for (const char* left : {"link.ini", "pipe", "日本.ini"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(left))) << left << ": " << told.toStdString();
    EXPECT_FALSE(told.contains(u"config"));
    // Changed, as after "Ajouter".
    EXPECT_TRUE(button("cmdBSave")->isVisible());
    EXPECT_TRUE(button("cmdBSave")->isEnabled());

    // On an entry: into its folder; below the nodes: the root. A dropped link to a file is taken,
    // as the file dialog of "Ajouter" would give it; the same file twice keeps one node.
    const QString two = source(QStringLiteral("two.ini"), "TWO");
    const QString linked = folder.file(QStringLiteral("sources/linked.ini"));
    ASSERT_EQ(::symlink(QFile::encodeName(two).constData(), QFile::encodeName(linked).constData()), 0);
    ASSERT_TRUE(drop({two}, node(QStringLiteral("BIG:1"))));
    ASSERT_TRUE(drop({linked, one}, nullptr));
    EXPECT_EQ(addedNames().mid(5), QStringList({QStringLiteral("d\\two.ini"), QStringLiteral("linked.ini")}));

    const QString saved = folder.file(QStringLiteral("saved.big"));
    const ArchiveEntries written = saveAs(saved);
    EXPECT_EQ(names(written),
              QStringList({QStringLiteral("a.ini"), QStringLiteral("d\\b.ini"), QStringLiteral("d\\e\\c.ini"),
                           QStringLiteral("d\\e\\one.ini"), QStringLiteral("d\\e\\Mod\\café.ini"),
                           QStringLiteral("d\\e\\Mod\\INI\\Object\\y.ini"),
                           QStringLiteral("d\\e\\Mod\\INI\\x.ini"), QStringLiteral("d\\e\\Mod\\readme.txt"),
                           QStringLiteral("d\\two.ini"), QStringLiteral("linked.ini")}));
    const QByteArray bytes = readBytes(saved);
    EXPECT_EQ(bytes.mid(written[5].Offset, written[5].Size), "Y");
    EXPECT_EQ(bytes.mid(written[9].Offset, written[9].Size), "TWO");
}

TEST_F(DragDropTest, OnlyLocalFilesAreTakenAndOnlyWhereAjouterCouldAdd) {
    const QString file = source(QStringLiteral("one.ini"));
    // No archive open or new: "Ajouter" cannot be used, the tree takes nothing.
    EXPECT_FALSE(drop({file}, nullptr));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);

    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/one.ini"))});
    QMimeData text;
    text.setText(file);
    EXPECT_FALSE(drop(web, nullptr));
    EXPECT_FALSE(drop(text, nullptr));
    EXPECT_TRUE(addedNames().isEmpty());
    EXPECT_FALSE(button("cmdBSave")->isVisible());

    // A new archive takes them.
    press("cmdBNew");
    EXPECT_TRUE(drop({file}, nullptr));
    EXPECT_EQ(addedNames(), QStringList{QStringLiteral("one.ini")});
}

TEST_F(DragDropTest, AFolderOfThousandsOfFilesIsAddedWhole) {
    press("cmdBNew");
    const QString root = folder.file(QStringLiteral("sources/Big"));
    for (int k = 0; k < 3000; ++k)
        source(u"Big/F" + QString::number(k % 30) + u"/n" + QString::number(k) + u".ini");
    // Links among them are left out, listed up to fifteen and then counted.
    for (int k = 0; k < 20; ++k) {
        const QString link = root + u"/F0/link" + QString::number(k) + u".ini";
        ASSERT_EQ(::symlink("n0.ini", QFile::encodeName(link).constData()), 0);
    }
    dialogs.expectMessage(Msg::BigDropSkipped);
    ASSERT_TRUE(drop({root}, nullptr));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const QString told = dialogs.messages().front().text;
    EXPECT_EQ(told.count(u"link"), 15) << told.toStdString();
    EXPECT_TRUE(told.endsWith(u"... et 5 autres.")) << told.toStdString();
    const QStringList added = addedNames();
    EXPECT_EQ(added.size(), 3000);
    EXPECT_TRUE(added.contains(QStringLiteral("Big\\F29\\n2999.ini")));
    EXPECT_EQ(node(QStringLiteral("Big\\"))->childCount(), 30);
}

// Out of the tree: the entry, or the folder with what is below it, extracted into a folder of ours
// that the next drag and the page's end remove, never through a link.
TEST_F(DragDropTest, EntriesDraggedOutAreExtractedIntoAFolderOfOursAndGivenAsUrls) {
    Entries entries{{"a.ini", "A"}, {"d\\b.ini", "B"}, {"d\\e\\b.ini", "B2"}, {"d/x.ini", "X"}};
    page->openArchive(writeArchive(QStringLiteral("out.big"), entries));

    std::unique_ptr<QMimeData> data(page->dragOutData(node(QStringLiteral("BIG:0"))));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
    const QString first = page->dragFolder();
    EXPECT_TRUE(first.startsWith(QDir::tempPath() + u'/'));
    EXPECT_EQ(givenPaths(data.get()), QStringList{first + u"/a.ini"});
    EXPECT_EQ(filesBelow(first), QStringList{QStringLiteral("a.ini=A")});

    // A folder with its entries' folders, so that the two "b.ini" are both given; not a deleted one.
    const QString outside = folder.file(QStringLiteral("outside"));
    writeBytes(outside + u"/keep.txt", "keep");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(first + u"/trap").constData()),
        0);
    data.reset(page->dragOutData(node(QStringLiteral("d\\"))));
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(readBytes(outside + u"/keep.txt"), "keep");
    const QString second = page->dragFolder();
    EXPECT_EQ(givenPaths(data.get()), QStringList{second + u"/d"});
    EXPECT_EQ(
        filesBelow(second + u"/d"),
        QStringList({QStringLiteral("b.ini=B"), QStringLiteral("e/b.ini=B2"), QStringLiteral("x.ini=X")}));

    click(node(QStringLiteral("d\\e\\")));
    press("cmdBDelete");
    data.reset(page->dragOutData(node(QStringLiteral("d\\"))));
    EXPECT_EQ(filesBelow(page->dragFolder() + u"/d"),
              QStringList({QStringLiteral("b.ini=B"), QStringLiteral("x.ini=X")}));

    // A file added from disk is given as itself.
    const QString file = source(QStringLiteral("new.ini"), "NEW");
    add(file, QStringLiteral("new.ini"));
    data.reset(page->dragOutData(node(file)));
    EXPECT_EQ(givenPaths(data.get()), QStringList{file});
    EXPECT_TRUE(page->dragFolder().isEmpty());

    data.reset(page->dragOutData(node(QStringLiteral("BIG:0"))));
    const QString last = page->dragFolder();
    ASSERT_TRUE(QFileInfo::exists(last));
    page.reset();
    EXPECT_FALSE(QFileInfo::exists(last));
}

TEST_F(DragDropTest, AFolderNeverExpandedGivesItsEntries) {
    Entries entries{{"f\\one.ini", "1"}, {"f\\g\\two.ini", "2"}};
    for (int k = 0; k < 20000; ++k)
        entries.append(std::pair{"h\\n" + QByteArray::number(k), QByteArray("x")});
    page->openArchive(writeArchive(QStringLiteral("large.big"), entries));
    QTreeWidgetItem* f = node(QStringLiteral("f\\"));
    ASSERT_EQ(f->childCount(), 0);
    std::unique_ptr<QMimeData> data(page->dragOutData(f));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(filesBelow(page->dragFolder()),
              QStringList({QStringLiteral("f/g/two.ini=2"), QStringLiteral("f/one.ini=1")}));
}

// As the page's save test does: the limit lowered in the test process itself, SIGXFSZ ignored as
// the program does.
TEST_F(DragDropTest, ADragOutUnderAFileSizeLimitSaysWhatWasLeftOut) {
    page->openArchive(writeArchive(QStringLiteral("limit.big"),
                                   {{"d\\small.ini", "s"}, {"d\\large.bin", QByteArray(256 * 1024, 'L')}}));
    dialogs.expectMessage(Msg::BigExtractionIncomplete, 2);
    std::unique_ptr<QMimeData> folderData, entryData;
    QString folderDrag, entryDrag;
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.set());
        folderData.reset(page->dragOutData(node(QStringLiteral("d\\"))));
        folderDrag = page->dragFolder();
        entryData.reset(page->dragOutData(node(QStringLiteral("BIG:1"))));
        entryDrag = page->dragFolder();
    }

    // The folder is given with what could be extracted; the entry alone gives nothing, and leaves
    // no folder behind.
    ASSERT_NE(folderData, nullptr);
    EXPECT_EQ(givenPaths(folderData.get()), QStringList{folderDrag + u"/d"});
    EXPECT_EQ(entryData, nullptr);
    EXPECT_TRUE(entryDrag.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folderDrag));
    ASSERT_EQ(dialogs.messages().size(), 2u);
    for (const DialogCall& call : dialogs.messages()) {
        EXPECT_TRUE(call.text.contains(QStringLiteral("large.bin"))) << call.text.toStdString();
        EXPECT_TRUE(call.text.contains(QStringLiteral("File too large"))) << call.text.toStdString();
    }
}
