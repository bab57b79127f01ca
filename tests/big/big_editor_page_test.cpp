/*
 * Tests the BIG archive editor page by driving it like a user: opening archives, adding, deleting,
 * saving and extracting entries, then checking the tree, the button states, the dialogs shown and
 * the bytes on disk. The tests use the fixture's helpers: `writeArchive` builds input files,
 * `page->openArchive` loads them, and `press`, `click` and `add` act on the page. The `dialogs`
 * fake answers every prompt in advance and records every call. `shape()` flattens the tree into
 * one line per node: a dot per depth level, the node's text, a space, then its key. Keys are
 * `BIG:n` for the n-th archive entry, the folder path with a trailing backslash for folders, and
 * the source path for added files. Later tests cover very large archives, whose folders fill only
 * when expanded, the name filter, and saving under a file size limit.
 */
#include "big/window_progress.h"
#include "core/general_operations.h"
#include "core/messages.h"
#include "core/progress_window.h"
#include "core/translation_keys.h"
#include "tests/big/big_page_test_support.h"
#include "tests/support/failing_writes.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

using namespace marvok;
using namespace marvok::test;

namespace {

// Three entries spread over the root, `d\` and `d\e\`, with data of different lengths (3, 5 and 2
// bytes), so a wrong offset or size in a slice gives different bytes.
const Entries kThree = {{"a.ini", "aaa"}, {"d\\b.ini", "bbbbb"}, {"d\\e\\c.ini", "cc"}};

class BigEditorPageTest : public PageTest {
protected:
    // Writes the file under a `sources/` subfolder, which keeps added files out of the folder's
    // top level, so listings such as the one in the cancelled-save test see only archives.
    QString source(const QString& name, const QByteArray& bytes) {
        const QString path = folder.file(u"sources/" + name);
        writeBytes(path, bytes);
        return path;
    }

    // "Extraire" into `target`, once a click on an entry has enabled it.
    void extractInto(const QString& target) {
        // Clicks the first entry node in iteration order and stops there; clicking an entry
        // enables Extract whether or not it is ticked, so the ticks set by the caller alone decide
        // what is extracted.
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if (BigEditorPage::nodeKind(*it) == BigEditorPage::NodeKind::Entry) {
                click(*it);
                break;
            }
        }
        ASSERT_TRUE(button("cmdBExtract")->isEnabled());
        dialogs.answerFolder(target);
        press("cmdBExtract");
    }

    // Reads the whole archive and slices out the entry's data by its stored offset and size; `mid`
    // clips at the end of the file rather than failing.
    static QByteArray dataOf(const QString& archive, const ArchiveEntry& entry) {
        return readBytes(archive).mid(entry.Offset, entry.Size);
    }
};

} // namespace

TEST_F(BigEditorPageTest, ControlsCarryTheirNamesCaptionsAndKeys) {
    const std::pair<const char*, const char*> expected[] = {
        {"cmdBNew", "NewBig"},      {"cmdBSave", "Save"}, {"cmdBCancel", "Cancel"},
        {"cmdBExtract", "Extract"}, {"cmdBAdd", "Add"},   {"cmdBDelete", "Delete"},
    };
    // Each button's translation key is compared on its own, and the button name is streamed into
    // any failure message.
    for (const auto& [name, key] : expected)
        EXPECT_EQ(translationKey(button(name)), QString::fromLatin1(key)) << name;
    EXPECT_EQ(button("cmdBNew")->caption(), QStringLiteral("Nouveau fichier BIG"));
    EXPECT_EQ(button("cmdBAdd")->caption(), QStringLiteral("Ajouter"));
    // The file box and the tree are looked up by object name only, so renaming either widget
    // breaks this check.
    EXPECT_NE(panel.findChild<QWidget*>(QStringLiteral("CoolFileBox1")), nullptr);
    EXPECT_NE(panel.findChild<QTreeWidget*>(QStringLiteral("TreeView1")), nullptr);
    // Start: only "Nouveau fichier BIG" can be used.
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, false, false, false}));
}

TEST_F(BigEditorPageTest, OpeningShowsFoldersAndEntriesWithTheirKeys) {
    const QString path = writeArchive(QStringLiteral("three.big"), kThree);
    page->openArchive(path);
    // From these lines, `d` holds `b.ini` and the folder `e`, and `e` holds `c.ini`; folders keep
    // the position of their first entry in the index.
    EXPECT_EQ(shape(), QStringList({QStringLiteral("a.ini BIG:0"), QStringLiteral("d d\\"),
                                    QStringLiteral(".b.ini BIG:1"), QStringLiteral(".e d\\e\\"),
                                    QStringLiteral("..c.ini BIG:2")}));
    EXPECT_TRUE(node(QStringLiteral("d\\"))->isExpanded());
    EXPECT_TRUE(node(QStringLiteral("d\\e\\"))->isExpanded());
    // `KnownFolders` gives no order this test relies on, so the list is sorted before it is
    // compared.
    QStringList known = page->KnownFolders();
    known.sort();
    EXPECT_EQ(known, QStringList({QStringLiteral("d\\"), QStringLiteral("d\\e\\")}));
    EXPECT_EQ(CurrentArchivePath(), path);
    // Entries start unticked after opening.
    EXPECT_EQ(node(QStringLiteral("BIG:2"))->checkState(0), Qt::Unchecked);
    // Opened: Add and Delete, the rest as it was.
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, false, true, true}));
}

TEST_F(BigEditorPageTest, NamesWithSlashesShareFoldersWithBackslashNames) {
    page->openArchive(writeArchive(
        QStringLiteral("slashes.big"),
        {{"/art/x.tga", "1"}, {"Data/INI\\a.ini", "2"}, {"Data\\INI/b.ini", "3"}, {"Data\\\\c.ini", "4"}}));
    // A leading slash leaves an empty first segment, so the folder key becomes `\art\`. Slashes
    // and backslashes both split names, which puts `a.ini` and `b.ini` under the same `Data\INI\`
    // folder. The doubled backslash in `Data\\c.ini` adds no level, so `c.ini` sits directly under
    // `Data\`.
    EXPECT_EQ(shape(), QStringList({QStringLiteral("art \\art\\"), QStringLiteral(".x.tga BIG:0"),
                                    QStringLiteral("Data Data\\"), QStringLiteral(".INI Data\\INI\\"),
                                    QStringLiteral("..a.ini BIG:1"), QStringLiteral("..b.ini BIG:2"),
                                    QStringLiteral(".c.ini BIG:3")}));
}

TEST_F(BigEditorPageTest, WhatIsNotAnArchiveLeavesAnEmptyTree) {
    const QString good = writeArchive(QStringLiteral("good.big"), kThree);
    page->openArchive(good);

    // Not ending in "big": nothing happens at all.
    page->openArchive(writeArchive(QStringLiteral("other.dat"), kThree));
    // The tree still shows the two top-level nodes of `good.big` (`a.ini` and `d`), so a name not
    // ending in "big" is ignored before anything is cleared.
    EXPECT_EQ(tree()->topLevelItemCount(), 2);

    // Not starting with "BIG": an empty tree, no message.
    const QString text = folder.file(QStringLiteral("x.BIG"));
    writeBytes(text, "plain text");
    // `x.BIG` gets past the extension check despite its upper case, and only the header check
    // rejects it. Unlike `other.dat`, this clears the tree and disables the editing buttons.
    page->openArchive(text);
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(button("cmdBAdd")->isEnabled());
    EXPECT_FALSE(button("cmdBDelete")->isEnabled());
    EXPECT_FALSE(button("cmdBExtract")->isEnabled());
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(CurrentArchivePath(), good);
}

TEST_F(BigEditorPageTest, ABrokenIndexIsReportedAndThePageGoesOn) {
    dialogs.expectMessage(Msg::Failure);
    const QString good = writeArchive(QStringLiteral("good.big"), kThree);
    page->openArchive(good);
    // An index that announces more entries than the file holds.
    QByteArray bytes = archiveBytes(kThree);
    // From the header layout built in `millionStyleArchive`, bytes 8 to 11 hold the entry count as
    // a big-endian number; 5000 is far more than three records can fill.
    bytes.replace(8, 4, bigEndian(5000));
    const QString broken = folder.file(QStringLiteral("broken.big"));
    writeBytes(broken, bytes);
    page->openArchive(broken);

    ASSERT_EQ(dialogs.messages().size(), 1u);
    const DialogCall shown = dialogs.messages()[0];
    EXPECT_EQ(shown.number, Msg::Failure);
    EXPECT_EQ(shown.style, MsgStyle::Critical);
    // The file and the reason, in the details of message 2.
    EXPECT_TRUE(shown.text.contains(broken)) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("the index claims 5000 entries")))
        << shown.text.toStdString();
    // The tree is emptied on failure, but the open archive's path and index stay those of
    // `good.big`, which is why reopening it below shows the two top-level nodes again.
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(button("cmdBAdd")->isEnabled());
    // The last good archive is still the open one.
    EXPECT_EQ(CurrentArchivePath(), good);
    EXPECT_EQ(ArchiveIndex().size(), 3);
    page->openArchive(good);
    EXPECT_EQ(tree()->topLevelItemCount(), 2);
}

TEST_F(BigEditorPageTest, ButtonsFollowTheStateTable) {
    const QString path = writeArchive(QStringLiteral("three.big"), kThree);
    // Each `Buttons` value is a row of seven flags compared as a whole; `newRow` is what a new
    // archive shows and `changed` what any edit shows.
    const Buttons newRow{false, true, false, true, false, true, true};
    const Buttons changed{false, true, true, true, false, true, true};

    press("cmdBNew");
    EXPECT_EQ(buttons(), newRow);
    // Opening after New leaves the row unchanged because Add and Delete were already on.
    page->openArchive(path); // opened changes Add and Delete only
    EXPECT_EQ(buttons(), newRow);
    // A file chooser answered with an empty path still counts as an edit: the row moves to
    // `changed` even though nothing was added.
    dialogs.answerOpenFile(QString()); // "Ajouter" changes the state even when cancelled
    press("cmdBAdd");
    EXPECT_EQ(buttons(), changed);
    // Cancel drops the edits, empties the tree and returns to a row that allows New again.
    press("cmdBCancel");
    EXPECT_EQ(buttons(), (Buttons{true, false, true, false, true, false, false}));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);

    page->openArchive(path);
    click(node(QStringLiteral("BIG:0")));
    press("cmdBDelete");
    EXPECT_EQ(buttons(), changed);
    // A successful save also empties the tree and forgets the known folders, leaving a row close
    // to the one after Cancel.
    saveAs(folder.file(QStringLiteral("saved.big")));
    EXPECT_EQ(buttons(), (Buttons{true, false, true, false, false, false, false}));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(page->KnownFolders().isEmpty());
}

TEST_F(BigEditorPageTest, AddedFilesGoUnderTheirFoldersAndAreSavedInTheOrderAdded) {
    const QString path = writeArchive(QStringLiteral("three.big"), kThree);
    page->openArchive(path);
    const QString added = source(QStringLiteral("new.ini"), "new data");
    // The fixture's `add` answers the file chooser with `added` and the name prompt with
    // `d\new.ini`; the checks below read the recorded calls.
    add(added, QStringLiteral("d\\new.ini"));

    // The proposed name is the file's path without its root, with the archive's separator.
    const DialogCall& input = dialogs.calls().back();
    ASSERT_EQ(input.kind, DialogCall::Kind::Input);
    EXPECT_EQ(
        input.text,
        QStringLiteral("Veuillez entrer le nom qui servira à identifier ce fichier dans le fichier BIG."));
    // The proposed name drops the first character of the absolute path and turns slashes into
    // backslashes; for example, `/tmp/t/sources/new.ini` becomes `tmp\t\sources\new.ini`.
    EXPECT_EQ(input.initialPath, added.mid(1).replace(u'/', u'\\'));
    EXPECT_EQ(dialogs.calls()[0].filter, QStringLiteral("Tous les fichiers|*"));

    // An added file's node is keyed by its source path, not by a `BIG:` index, and it is placed
    // under the existing `d\` folder node.
    QTreeWidgetItem* leaf = node(added);
    EXPECT_EQ(leaf->text(0), QStringLiteral("new.ini"));
    EXPECT_EQ(leaf->parent(), node(QStringLiteral("d\\")));

    const QString saved = folder.file(QStringLiteral("saved.big"));
    const ArchiveEntries written = saveAs(saved);
    EXPECT_EQ(dialogs.calls().back().filter, QStringLiteral("Fichiers BIG|*.big|Tous les fichiers|*"));
    // The saved index keeps the opened entries in their original order and appends the added file
    // last; `written[1]` and `written[3]` are then sliced from the new file to check the copied
    // and the added data.
    EXPECT_EQ(names(written), QStringList({QStringLiteral("a.ini"), QStringLiteral("d\\b.ini"),
                                           QStringLiteral("d\\e\\c.ini"), QStringLiteral("d\\new.ini")}));
    EXPECT_EQ(dataOf(saved, written[1]), "bbbbb");
    EXPECT_EQ(dataOf(saved, written[3]), "new data");
}

TEST_F(BigEditorPageTest, SavingFollowsTheOrderOfAddingNotTheTree) {
    press("cmdBNew");
    const QString one = source(QStringLiteral("1.ini"), "1");
    const QString two = source(QStringLiteral("2.ini"), "22");
    const QString three = source(QStringLiteral("3.ini"), "333");
    add(one, QStringLiteral("x\\1.ini"));
    add(two, QStringLiteral("2.ini"));
    add(three, QStringLiteral("x\\3.ini"));
    // In the tree, `x\1.ini` and `x\3.ini` share the folder `x` ahead of `2.ini`, but the saved
    // index below follows the order of the `add` calls.
    EXPECT_EQ(shape(),
              QStringList({QStringLiteral("x x\\"), u".1.ini " + one, u".3.ini " + three, u"2.ini " + two}));
    const QString saved = folder.file(QStringLiteral("saved.big"));
    EXPECT_EQ(names(saveAs(saved)),
              QStringList({QStringLiteral("x\\1.ini"), QStringLiteral("2.ini"), QStringLiteral("x\\3.ini")}));
}

TEST_F(BigEditorPageTest, AddingTheSameFileTwiceKeepsOneNode) {
    press("cmdBNew");
    const QString file = source(QStringLiteral("f.ini"), "f");
    add(file, QStringLiteral("d\\f.ini"));
    // The second time the folders are placed, then the file is refused without a word.
    add(file, QStringLiteral("z\\f.ini"));
    EXPECT_EQ(shape(), QStringList({QStringLiteral("d d\\"), u".f.ini " + file, QStringLiteral("z z\\")}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BigEditorPageTest, ACancelledNamePromptAddsNothing) {
    press("cmdBNew");
    const QString file = source(QStringLiteral("f.ini"), "f");
    dialogs.answerOpenFile(file);
    // Cancelling the name prompt adds nothing. Answering it with an empty string, as below, adds a
    // top-level node with empty text, which `shape()` shows as a single space before the key.
    dialogs.cancelInput();
    press("cmdBAdd");
    EXPECT_TRUE(shape().isEmpty());
    // An empty name typed on purpose is still the user's choice.
    dialogs.answerOpenFile(file);
    dialogs.answerInput(QString());
    press("cmdBAdd");
    EXPECT_EQ(shape(), QStringList({u' ' + file}));
}

TEST_F(BigEditorPageTest, ANewArchiveMakesItsOwnFolders) {
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    press("cmdBNew");
    // New clears the opened archive's tree and its known folders, so the next add must build `d\`
    // itself and expand it.
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    const QString file = source(QStringLiteral("f.ini"), "f");
    add(file, QStringLiteral("d\\f.ini"));
    EXPECT_EQ(shape(), QStringList({QStringLiteral("d d\\"), u".f.ini " + file}));
    EXPECT_TRUE(node(QStringLiteral("d\\"))->isExpanded());
}

TEST_F(BigEditorPageTest, ANameTheArchiveCannotHoldIsRefused) {
    // The page is expected to show this message number once during the test.
    dialogs.expectMessage(28);
    press("cmdBNew");
    add(source(QStringLiteral("f.ini"), "f"), QStringLiteral("Карта\\f.ini"));
    // The refused name creates neither the file node nor its folder, so the tree stays empty; the
    // message text quotes the refused name.
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    ASSERT_EQ(messageNumbers(), std::vector<int>{Msg::CannotEncodeName});
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("Карта\\f.ini")));
    // A name Windows-1252 holds is taken as typed.
    add(source(QStringLiteral("g.ini"), "g"), QStringLiteral("Décor\\g.ini"));
    // The folder node shows the accented name exactly as typed.
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("Décor"));
}

TEST_F(BigEditorPageTest, DeletingRemovesTheSelectedNodeWithWhatIsBelow) {
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    // Nothing selected: nothing happens, the state included.
    tree()->clearSelection();
    press("cmdBDelete");
    EXPECT_EQ(tree()->topLevelItemCount(), 2);
    EXPECT_FALSE(button("cmdBSave")->isVisible());

    click(node(QStringLiteral("d\\")));
    press("cmdBDelete");
    // Deleting `d\` takes `b.ini`, `e` and `c.ini` with it and clears both folders from
    // `KnownFolders`.
    EXPECT_EQ(shape(), QStringList({QStringLiteral("a.ini BIG:0")}));
    EXPECT_TRUE(page->KnownFolders().isEmpty());
    // The folder comes back fresh for a file added under it.
    const QString file = source(QStringLiteral("f.ini"), "f");
    add(file, QStringLiteral("d\\e\\f.ini"));
    EXPECT_EQ(shape(), QStringList({QStringLiteral("a.ini BIG:0"), QStringLiteral("d d\\"),
                                    QStringLiteral(".e d\\e\\"), u"..f.ini " + file}));
    const QString saved = folder.file(QStringLiteral("saved.big"));
    // Only the remaining opened entry and the new file are written; the deleted entries are gone
    // from the saved index.
    EXPECT_EQ(names(saveAs(saved)), QStringList({QStringLiteral("a.ini"), QStringLiteral("d\\e\\f.ini")}));
}

TEST_F(BigEditorPageTest, ACancelledSaveWritesNothingAndKeepsTheEdits) {
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    add(source(QStringLiteral("f.ini"), "f"), QStringLiteral("f.ini"));
    const QStringList before = shape();
    // An empty answer to the save chooser stands for a cancel: the tree is kept, Save stays
    // usable, and the folder still holds only `three.big`.
    dialogs.answerSaveFile(QString());
    press("cmdBSave");
    EXPECT_EQ(shape(), before);
    EXPECT_TRUE(button("cmdBSave")->isVisible());
    EXPECT_TRUE(button("cmdBSave")->isEnabled());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("three.big")}));
}

TEST_F(BigEditorPageTest, AnEmptyTreeIsSavedAsAnArchiveWithoutEntries) {
    press("cmdBNew");
    // A file chooser closed without a choice is enough to allow saving.
    dialogs.answerOpenFile(QString());
    press("cmdBAdd");
    const QString saved = folder.file(QStringLiteral("empty.big"));
    // The saved index is empty; the exact bytes of the written file are compared as a whole.
    EXPECT_TRUE(saveAs(saved).isEmpty());
    EXPECT_EQ(readBytes(saved), QByteArrayLiteral("BIGF\x18\0\0\0\0\0\0\0\0\0\0\x17L225\0\0\0\0"));
}

TEST_F(BigEditorPageTest, AFailedSaveLeavesTheTargetAndTheTreeAsTheyWere) {
    dialogs.expectMessage(Msg::Failure);
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    const QString file = source(QStringLiteral("gone.ini"), "soon gone");
    add(file, QStringLiteral("gone.ini"));
    // The source is deleted after it was added, so the save fails when it reads the file. The
    // message names the file and carries the system's reason.
    QFile::remove(file);
    const QString target = folder.file(QStringLiteral("target.big"));
    writeBytes(target, "the user's archive");
    const QStringList before = shape();

    dialogs.answerSaveFile(target);
    press("cmdBSave");
    ASSERT_EQ(messageNumbers(), std::vector<int>{Msg::Failure});
    EXPECT_TRUE(dialogs.messages()[0].text.contains(file));
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("No such file or directory")));
    // The existing target keeps its content and no other file is left in the folder, so a failed
    // save neither touches the target nor leaves a partial file behind.
    EXPECT_EQ(readBytes(target), "the user's archive");
    EXPECT_EQ(shape(), before);
    EXPECT_TRUE(button("cmdBSave")->isVisible());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("target.big"), QStringLiteral("three.big")}));
}

TEST_F(BigEditorPageTest, SavingOverTheOpenArchiveKeepsItsData) {
    const QString path = writeArchive(QStringLiteral("three.big"), kThree);
    page->openArchive(path);
    click(node(QStringLiteral("BIG:1")));
    press("cmdBDelete");
    // The save reads the data of the kept entries from the same file it replaces, yet `c.ini`
    // still holds "cc" afterwards, and the page's index now matches what was written.
    const ArchiveEntries written = saveAs(path);
    EXPECT_EQ(names(written), QStringList({QStringLiteral("a.ini"), QStringLiteral("d\\e\\c.ini")}));
    EXPECT_EQ(dataOf(path, written[1]), "cc");
    // The open archive's index describes the new file.
    EXPECT_EQ(ArchiveIndex(), written);
}

TEST_F(BigEditorPageTest, TickingAFolderTicksItsDirectChildrenOnly) {
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    // Ticking `d\` ticks `b.ini` and the folder `e` but not `c.ini` inside `e`; the tick spreads
    // one level only.
    node(QStringLiteral("d\\"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(node(QStringLiteral("BIG:1"))->checkState(0), Qt::Checked);
    EXPECT_EQ(node(QStringLiteral("d\\e\\"))->checkState(0), Qt::Checked);
    EXPECT_EQ(node(QStringLiteral("BIG:2"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(node(QStringLiteral("BIG:0"))->checkState(0), Qt::Unchecked);
    // Unticking `d\` clears its direct child folder `e` in the same way.
    node(QStringLiteral("d\\"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(node(QStringLiteral("d\\e\\"))->checkState(0), Qt::Unchecked);
}

TEST_F(BigEditorPageTest, TheExtractButtonFollowsTheClickedNode) {
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    const QString file = source(QStringLiteral("f.ini"), "f");
    add(file, QStringLiteral("f.ini"));
    struct Case {
        QString key;
        bool ticked;
        bool enabled;
    };
    // The cases run in order on the same tree, so ticks set by earlier cases remain. An archive
    // entry enables Extract whether or not it is ticked, a folder only when ticked, and an added
    // file never, ticked or not.
    const Case cases[] = {
        {QStringLiteral("BIG:2"), false, true},
        {QStringLiteral("d\\"), false, false},
        {QStringLiteral("BIG:0"), true, true},
        {QStringLiteral("d\\e\\"), true, true},
        {file, false, false},
        {file, true, false},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* item = node(c.key);
        item->setCheckState(0, c.ticked ? Qt::Checked : Qt::Unchecked);
        click(item);
        EXPECT_EQ(button("cmdBExtract")->isEnabled(), c.enabled) << c.key.toStdString();
    }
}

TEST_F(BigEditorPageTest, ExtractionWritesTheTickedEntriesIntoTheChosenFolder) {
    // Two "file exists" messages and one "done" message are announced to the fake dialogs in
    // advance.
    dialogs.expectMessage(Msg::FileExists, 2);
    dialogs.expectMessage(Msg::ExtractionDone);
    const QString path =
        writeArchive(QStringLiteral("same.big"),
                     {{"d\\x.ini", "first"}, {"e\\x.ini", "second"}, {"y.ini", "y"}, {"z.ini", ""}});
    page->openArchive(path);
    const QString target = folder.file(QStringLiteral("out"));
    QDir().mkpath(target);
    writeBytes(target + QStringLiteral("/y.ini"), "an older and longer y");
    // All four entries are ticked through their keys, so the extraction writes each of them.
    for (const char* key : {"BIG:0", "BIG:1", "BIG:2", "BIG:3"})
        node(QString::fromLatin1(key))->setCheckState(0, Qt::Checked);

    extractInto(target);
    const DialogCall& chooser = dialogs.calls().front();
    EXPECT_EQ(chooser.kind, DialogCall::Kind::Folder);
    EXPECT_EQ(chooser.text, QStringLiteral("Extract files in :"));
    // The second x.ini replaces the first, and so does y.ini the older one: message 1 each time.
    ASSERT_EQ(messageNumbers(), (std::vector<int>{Msg::FileExists, Msg::FileExists, Msg::ExtractionDone}));
    const DialogCall exists = dialogs.messages()[0];
    // Both `d\x.ini` and `e\x.ini` land at `target/x.ini`, since entries are written without their
    // folders. The second one is reported and then overwrites the first, as the contents checked
    // below show.
    EXPECT_EQ(exists.text, u"Le fichier spécifé existe déjà.\r\n\r\nFile : " + target + u"/x.ini");
    EXPECT_EQ(exists.title, QStringLiteral("Extraction de BIG"));
    EXPECT_EQ(exists.style, MsgStyle::Critical);
    EXPECT_EQ(dialogs.messages()[2].text, QStringLiteral("Extraction terminée avec succès."));
    EXPECT_EQ(readBytes(target + QStringLiteral("/x.ini")), "second");
    // The older, longer `y.ini` is fully replaced rather than partly overwritten, and the
    // zero-length `z.ini` is still created as an empty file.
    EXPECT_EQ(readBytes(target + QStringLiteral("/y.ini")), "y");
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/z.ini")).isFile());
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/z.ini")).size(), 0);
    // The progress window is gone once the extraction ends.
    EXPECT_EQ(currentProgressWindow(), nullptr);
}

TEST_F(BigEditorPageTest, ExtractingWithNothingTickedOrNoFolderWritesNothing) {
    dialogs.expectMessage(Msg::ExtractionDone);
    page->openArchive(writeArchive(QStringLiteral("three.big"), kThree));
    const QString target = folder.file(QStringLiteral("out"));
    QDir().mkpath(target);
    // With nothing ticked, the extraction still ends with the "done" message but writes no file.
    extractInto(target);
    EXPECT_EQ(messageNumbers(), std::vector<int>{Msg::ExtractionDone});
    EXPECT_TRUE(QDir(target).isEmpty());

    dialogs.clear();
    node(QStringLiteral("BIG:0"))->setCheckState(0, Qt::Checked);
    // An empty folder answer stands for a cancelled chooser: no message at all and nothing
    // written, even with an entry ticked.
    extractInto(QString());
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(QDir(target).isEmpty());
}

TEST_F(BigEditorPageTest, HostileNamesNeverLeaveTheChosenFolder) {
    dialogs.expectMessage(50);
    // An entry whose data lies past the end of the file comes last.
    QByteArray bytes = archiveBytes({{"..\\..\\evil.ini", "1"},
                                     {"/etc/passwd", "2"},
                                     {"d/../up.ini", "3"},
                                     {"ok\\..", "4"},
                                     {"dir\\", "5"},
                                     {"d\\.", "6"},
                                     {"far.ini", "7"}});
    // Each index record is a 4-byte offset, a 4-byte size, then the name and a NUL, as
    // `millionStyleArchive` builds them. The record for `far.ini` therefore starts 8 bytes before
    // its name, and its offset is set to the file's size so its data lies past the end.
    const qsizetype lastRecord = bytes.indexOf("far.ini") - 8;
    bytes.replace(lastRecord, 4, bigEndian(quint32(bytes.size())));
    const QString path = folder.file(QStringLiteral("hostile.big"));
    writeBytes(path, bytes);
    page->openArchive(path);
    for (QTreeWidgetItemIterator it(tree()); *it; ++it)
        (*it)->setCheckState(0, Qt::Checked);

    // The target is nested two levels deep so that a name climbing out with `..` would land in
    // `a/b` or `a`; both are checked to hold no file.
    const QString target = folder.file(QStringLiteral("a/b/out"));
    QDir().mkpath(target);
    extractInto(target);
    QStringList written = QDir(target).entryList(QDir::Files);
    // The first three names are cut down to their last component and written inside the target.
    // `ok\..`, `dir\` and `d\.` have no usable file name, and `far.ini` has no data in the file.
    EXPECT_EQ(written,
              QStringList({QStringLiteral("evil.ini"), QStringLiteral("passwd"), QStringLiteral("up.ini")}));
    EXPECT_EQ(readBytes(target + QStringLiteral("/passwd")), "2");
    EXPECT_EQ(QDir(folder.file(QStringLiteral("a/b"))).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folder.file(QStringLiteral("a"))).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({QStringLiteral("hostile.big")}));

    // What was left out is told, not reported as a success.
    ASSERT_EQ(messageNumbers(), std::vector<int>{Msg::BigExtractionIncomplete});
    const QString told = dialogs.messages()[0].text;
    // The incomplete-extraction message lists each entry that was left out; `evil.ini` was written
    // under its last component, so it is not listed.
    for (const char* name : {"ok\\..", "dir\\", "d\\.", "far.ini"})
        EXPECT_TRUE(told.contains(QString::fromLatin1(name))) << name << "\n" << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("evil.ini")));
}

TEST_F(BigEditorPageTest, RealArchivesOpenExtractAndSaveAgain) {
    dialogs.expectMessage(Msg::ExtractionDone, 3);
    MARVOK_REQUIRE_REAL_FIXTURES();
    // Runs three real archives through the same cycle; `SCOPED_TRACE` tags any failure with the
    // file name.
    for (const char* file : {"bigf-small.big", "bigf-multiple-files.big", "big4-empty-entry.big"}) {
        SCOPED_TRACE(file);
        const QString path = realFixturesFolder() + u'/' + QString::fromLatin1(file);
        const QByteArray original = readBytes(path);
        page->openArchive(path);
        ASSERT_EQ(CurrentArchivePath(), path);
        const ArchiveEntries index = ArchiveIndex();
        ASSERT_FALSE(index.isEmpty());
        int leaves = 0;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            (*it)->setCheckState(0, Qt::Checked);
            if (BigEditorPage::nodeKind(*it) == BigEditorPage::NodeKind::Entry) {
                // In these archives the entry nodes appear in the tree in index order, so the n-th
                // entry met has the key `BIG:n`.
                EXPECT_EQ(BigEditorPage::nodeKey(*it), u"BIG:" + QString::number(leaves));
                ++leaves;
            }
        }
        EXPECT_EQ(leaves, index.size());

        TempFolder out;
        dialogs.clear();
        extractInto(out.path());
        EXPECT_EQ(messageNumbers(), std::vector<int>{Msg::ExtractionDone});
        // `extractionTargetPath` gives where each entry should land under `out`, and the file
        // there must equal the entry's slice of the original bytes.
        for (const ArchiveEntry& entry : index)
            EXPECT_EQ(readBytes(extractionTargetPath(out.path(), entry.Name)),
                      original.mid(entry.Offset, entry.Size));

        // Open and save: the same names, order and data.
        const QString saved = out.file(QStringLiteral("saved.big"));
        dialogs.answerOpenFile(QString());
        press("cmdBAdd"); // only to reach the editing state
        // Saving after a plain open must keep the names, their order and every entry's data the
        // same as the original.
        const ArchiveEntries written = saveAs(saved);
        EXPECT_EQ(names(written), names(index));
        for (qsizetype k = 0; k < index.size(); ++k)
            EXPECT_EQ(dataOf(saved, written[k]), original.mid(index[k].Offset, index[k].Size));
    }
}

TEST(WindowProgress, TheProgressWindowShowsWhatWritingAndExtractionReport) {
    WindowProgress progress;
    // `show` creates the progress window on first use; its title and label are read straight from
    // the widget.
    progress.show(QStringLiteral("Extraction"), QStringLiteral("/out/a.ini"));
    frmProgress* window = currentProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Extraction"));
    EXPECT_EQ(window->label()->text(), QStringLiteral("/out/a.ini"));
    progress.change(50);
    EXPECT_EQ(window->bar()->value(), 50);
    // The next entry reuses the window.
    progress.show(QStringLiteral("Extraction"), QStringLiteral("/out/b.ini"));
    EXPECT_EQ(currentProgressWindow(), window);
    EXPECT_EQ(window->label()->text(), QStringLiteral("/out/b.ini"));
    progress.show(QStringLiteral("Création de /out.big"), QStringLiteral("Ecriture du header"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Création de /out.big"));
    progress.text(QStringLiteral("Ecriture des fichiers"));
    EXPECT_EQ(window->label()->text(), QStringLiteral("Ecriture des fichiers"));
    // `hide` removes the window, so `currentProgressWindow` returns null again.
    progress.hide();
    EXPECT_EQ(currentProgressWindow(), nullptr);
}

namespace {

// An archive of `count` empty entries "Data\Set<k / 1000>\Unit<k>.ini" after one "readme.txt",
// written without going through the writer so that a million entries take a moment only.
QByteArray millionStyleArchive(int count) {
    QByteArray index;
    // Reserves about 36 bytes per record up front, so a million appends do not keep reallocating.
    index.reserve(qsizetype(count) * 36);
    QList<QByteArray> names{"readme.txt"};
    for (int k = 0; k < count; ++k)
        names << "Data\\Set" + QByteArray::number(k / 1000) + "\\Unit" + QByteArray::number(k) + ".ini";
    // The data start is 24 bytes for the 16-byte header and the 8 bytes after the index, plus each
    // record's name and 9 more bytes (two 4-byte fields and the NUL). With `readme.txt` alone it
    // would be 24 + 10 + 9 = 43.
    quint32 firstData = 24;
    for (const QByteArray& name : names)
        firstData += quint32(name.size()) + 9;
    for (const QByteArray& name : names)
        index += bigEndian(firstData) + bigEndian(0) + name + '\0';
    // The header holds the magic, four zero bytes, the record count including `readme.txt`, and
    // the data start minus one.
    return "BIGF" + QByteArray(4, '\0') + bigEndian(quint32(names.size())) + bigEndian(firstData - 1) +
           index + QByteArrayLiteral("L225\0\0\0\0");
}

} // namespace

TEST_F(BigEditorPageTest, AMillionEntriesAreShownFolderByFolder) {
    const QString path = folder.file(QStringLiteral("million.big"));
    writeBytes(path, millionStyleArchive(1000000));
    page->openArchive(path);
    // One million generated entries plus `readme.txt` give 1,000,001 index entries.
    ASSERT_EQ(ArchiveIndex().size(), 1000001);
    // Only the root's nodes exist: "readme.txt" and "Data", which shows it holds something.
    EXPECT_EQ(shape(), QStringList({QStringLiteral("readme.txt BIG:0"), QStringLiteral("Data Data\\")}));
    QTreeWidgetItem* data = node(QStringLiteral("Data\\"));
    // `Data` shows an expand indicator though it has no child nodes yet, so a user can still open
    // it.
    EXPECT_EQ(data->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Expanding makes the thousand folders, still empty.
    data->setExpanded(true);
    // Expanding `Data` creates only its thousand `Set` folders; each of them stays empty until it
    // is expanded in turn.
    ASSERT_EQ(data->childCount(), 1000);
    EXPECT_EQ(data->child(5)->text(0), QStringLiteral("Set5"));
    EXPECT_EQ(data->child(5)->childCount(), 0);

    // A folder ticked before it was ever expanded gives its entries to the extraction.
    data->child(5)->setCheckState(0, Qt::Checked);
    const QString target = folder.file(QStringLiteral("out"));
    QDir().mkpath(target);
    dialogs.expectMessage(Msg::ExtractionDone);
    extractInto(target);
    EXPECT_EQ(messageNumbers(), std::vector<int>{Msg::ExtractionDone});
    const QStringList extracted = QDir(target).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(extracted.size(), 1000);
    EXPECT_EQ(extracted.front(), QStringLiteral("Unit5000.ini"));
    EXPECT_EQ(extracted.back(), QStringLiteral("Unit5999.ini"));
    // Expanded now, its entries come ticked as the tick had spread to them.
    data->child(5)->setExpanded(true);
    ASSERT_EQ(data->child(5)->childCount(), 1000);
    EXPECT_EQ(data->child(5)->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(data->child(6)->checkState(0), Qt::Unchecked);
}

TEST_F(BigEditorPageTest, FoldersNeverExpandedAreSavedMovedAndDeletedWhole) {
    // Past the size up to which every folder is expanded at once.
    Entries entries{
        {"a.ini", "A"}, {"d\\x1.ini", "X1"}, {"b.ini", "B"}, {"d\\e\\y.ini", "Y"}, {"d/x2.ini", "X2"}};
    // The 25,000 entries under `f\` push the archive past the size up to which every folder is
    // expanded at once, so the folders here stay collapsed and unfilled.
    for (int k = 0; k < 25000; ++k)
        entries.append(std::pair{"f\\n" + QByteArray::number(k), QByteArray::number(k % 7)});
    entries.append(std::pair{QByteArray("g\\last.ini"), QByteArray("L")});
    const QString path = writeArchive(QStringLiteral("large.big"), entries);
    page->openArchive(path);
    EXPECT_EQ(shape(),
              QStringList({QStringLiteral("a.ini BIG:0"), QStringLiteral("d d\\"),
                           QStringLiteral("b.ini BIG:2"), QStringLiteral("f f\\"), QStringLiteral("g g\\")}));

    // A file added below a folder never expanded comes after the folder's own nodes.
    const QString file = source(QStringLiteral("new.ini"), "NEW");
    add(file, QStringLiteral("d\\new.ini"));
    // Adding under the unfilled `d\` first fills it from the index (`x1.ini`, `e`, `x2.ini`) and
    // then appends the new file. `d/x2.ini` sits in `d` because slashes split names as backslashes
    // do.
    EXPECT_EQ(shape().mid(1, 5), QStringList({QStringLiteral("d d\\"), QStringLiteral(".x1.ini BIG:1"),
                                              QStringLiteral(".e d\\e\\"), QStringLiteral(".x2.ini BIG:4"),
                                              u".new.ini " + file}));
    // Deleting a folder never expanded takes its 25,000 entries with it.
    click(node(QStringLiteral("f\\")));
    press("cmdBDelete");

    const ArchiveEntries written = saveAs(folder.file(QStringLiteral("saved.big")));
    // The save keeps the original names as stored, including `d/x2.ini` with its slash. It drops
    // the `f\` entries, keeps `g\last.ini`, and appends the new file last; `written[3]` and
    // `written[6]` hold `Y` and `NEW`.
    EXPECT_EQ(names(written),
              QStringList({QStringLiteral("a.ini"), QStringLiteral("d\\x1.ini"), QStringLiteral("b.ini"),
                           QStringLiteral("d\\e\\y.ini"), QStringLiteral("d/x2.ini"),
                           QStringLiteral("g\\last.ini"), QStringLiteral("d\\new.ini")}));
    EXPECT_EQ(dataOf(folder.file(QStringLiteral("saved.big")), written[3]), "Y");
    EXPECT_EQ(dataOf(folder.file(QStringLiteral("saved.big")), written[6]), "NEW");
}

TEST_F(BigEditorPageTest, TheFilterKeepsMatchingEntriesWithTheirFoldersAndGivesTheTreeBack) {
    page->openArchive(writeArchive(QStringLiteral("filter.big"), {{"readme.txt", "r"},
                                                                  {"Data\\INI\\Weapon.ini", "w"},
                                                                  {"Data\\INI\\Object\\Tank.ini", "t"},
                                                                  {"Art\\Tank.tga", "a"}}));
    // The collapsed folder and the tick on `BIG:3` are set before filtering, so the test can check
    // they come back once the filter is cleared.
    node(QStringLiteral("Data\\INI\\"))->setExpanded(false);
    node(QStringLiteral("BIG:3"))->setCheckState(0, Qt::Checked);
    const QStringList before = shape();
    const auto visible = [this] {
        QStringList keys;
        for (QTreeWidgetItemIterator it(tree(), QTreeWidgetItemIterator::NotHidden); *it; ++it)
            keys << BigEditorPage::nodeKey(*it);
        return keys;
    };
    auto* filter = page->findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    ASSERT_NE(filter, nullptr);

    // The match ignores case and runs on the full path, so "tank" keeps both `Tank` entries. Their
    // parent folders stay visible, and the collapsed `Data\INI\` is expanded to show `Object`.
    QTest::keyClicks(filter, QStringLiteral("tank"));
    EXPECT_EQ(visible(), QStringList({QStringLiteral("Data\\"), QStringLiteral("Data\\INI\\"),
                                      QStringLiteral("Data\\INI\\Object\\"), QStringLiteral("BIG:2"),
                                      QStringLiteral("Art\\"), QStringLiteral("BIG:3")}));
    EXPECT_TRUE(node(QStringLiteral("Data\\INI\\"))->isExpanded());
    // Wildcards, and the folders' names count too.
    filter->setText(QStringLiteral("ini\\w*.?ni"));
    EXPECT_EQ(visible(), QStringList({QStringLiteral("Data\\"), QStringLiteral("Data\\INI\\"),
                                      QStringLiteral("BIG:1")}));
    filter->setText(QStringLiteral("nothing"));
    EXPECT_TRUE(visible().isEmpty());

    // Clearing the filter restores the earlier shape, shows every node again, collapses
    // `Data\INI\` again and keeps the tick on `BIG:3`.
    filter->clear();
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(visible().size(), before.size());
    EXPECT_FALSE(node(QStringLiteral("Data\\INI\\"))->isExpanded());
    EXPECT_EQ(node(QStringLiteral("BIG:3"))->checkState(0), Qt::Checked);
}

TEST_F(BigEditorPageTest, TheFilterFindsEntriesOfFoldersNeverExpanded) {
    Entries entries{{"a.ini", "A"}};
    for (int k = 0; k < 25000; ++k)
        entries.append(
            std::pair{"f\\g" + QByteArray::number(k % 10) + "\\n" + QByteArray::number(k), QByteArray("x")});
    page->openArchive(writeArchive(QStringLiteral("large.big"), entries));
    auto* filter = page->findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    // 24999 % 10 = 9 puts the entry in `f\g9\`, and `a.ini` taking `BIG:0` shifts its key to
    // `BIG:25000`. The filter reaches it although `f\` was never expanded, and the search ignores
    // case (`N` against `n`).
    filter->setText(QStringLiteral("\\N24999"));
    QStringList visible;
    for (QTreeWidgetItemIterator it(tree(), QTreeWidgetItemIterator::NotHidden); *it; ++it)
        visible << BigEditorPage::nodeKey(*it);
    EXPECT_EQ(visible,
              QStringList({QStringLiteral("f\\"), QStringLiteral("f\\g9\\"), QStringLiteral("BIG:25000")}));
    // After the filter is cleared, only the two top-level nodes remain and `f\` is collapsed
    // again.
    filter->clear();
    EXPECT_EQ(tree()->topLevelItemCount(), 2);
    EXPECT_FALSE(node(QStringLiteral("f\\"))->isExpanded());
}

// The limit is lowered in the test process itself, with SIGXFSZ ignored as the program does: a
// child made by fork() would inherit the threads' locks of a process that ran the preview's decoder.
TEST_F(BigEditorPageTest, ASaveUnderAFileSizeLimitSaysWhyAndLeavesNothingHalfWritten) {
    // The 256 KiB entry is more than the 64 KiB limit set below, so writing it must fail.
    Entries entries{{"small.ini", "s"}, {"large.bin", QByteArray(256 * 1024, 'L')}};
    page->openArchive(writeArchive(QStringLiteral("open.big"), entries));
    // A file chooser closed without a choice is enough to allow saving.
    dialogs.answerOpenFile(QString());
    press("cmdBAdd");
    const QString target = folder.file(QStringLiteral("target.big"));
    writeBytes(target, "the user's archive");
    const QString fresh = folder.file(QStringLiteral("fresh.big"));
    {
        // The limit applies only inside these braces, which bound the limit object's lifetime;
        // both an existing target and a new path are tried under it.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.set());
        for (const QString& path : {target, fresh}) {
            dialogs.answerSaveFile(path);
            dialogs.expectMessage(Msg::WriteFailed);
            press("cmdBSave");
        }
    }

    // The failed save's own message with the system's reason, each time; the tree kept for another try.
    ASSERT_EQ(messageNumbers(), (std::vector<int>{Msg::WriteFailed, Msg::WriteFailed}));
    for (const DialogCall& call : dialogs.messages())
        EXPECT_TRUE(call.text.contains(QStringLiteral("File too large"))) << call.text.toStdString();
    EXPECT_TRUE(button("cmdBSave")->isVisible());
    EXPECT_EQ(readBytes(target), "the user's archive");
    // Hidden files are listed too, so a leftover temporary file would show up; only the opened
    // archive and the untouched target remain.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("open.big"), QStringLiteral("target.big")}));
}
