// Changing a text entry in the preview window and saving it with the BIG page.
#include "big/form6.h"
#include "big/text_entry_view.h"
#include "core/messages.h"
#include "core/safe_write.h"
#include "tests/big/big_page_test_support.h"
#include "tests/support/failing_writes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QScopeGuard>

using namespace marvok;
using namespace marvok::test;

namespace {

constexpr Buttons kChanged{false, true, true, true, false, true, true};

const QByteArray kWindows1252Ini = "; chars\r\nObject Char\xe9\r\n  Speed = 30\r\nEnd\r\n";
const QByteArray kPicture = QByteArray("\0\1\2\3 not text", 14);

class TextEditPageTest : public PageTest {
protected:
    TextEditPageTest() {
        page->loadPreviewWindow(&panel);
        page->setPreviewShown(true);
    }

    TextEntryView* view() const { return page->previewWindow()->textView(); }

    // An archive of a Windows-1252 INI entry, a picture and a UTF-8 one, opened on the page.
    QString openThree(const QByteArray& utf8Text = "Object A\nEnd\n") {
        const QString path =
            writeArchive(QStringLiteral("three.big"), {{"Data\\INI\\char.ini", kWindows1252Ini},
                                                       {"Art\\pic.dat", kPicture},
                                                       {"lang/notes.txt", utf8Text}});
        page->openArchive(path);
        return path;
    }

    // Types `typed` at the end of line `line` (from 1) of the text shown.
    void typeAtEndOf(int line, const QString& typed) {
        view()->showLine(line);
        QTest::keyClick(view(), Qt::Key_End);
        // Through the input method: it carries any character, as a keyboard layout would.
        QInputMethodEvent input;
        input.setCommitString(typed);
        QCoreApplication::sendEvent(view(), &input);
    }

    bool italic(const char* key) const { return node(QString::fromLatin1(key))->font(0).italic(); }

    static QByteArray dataOf(const QString& archive, const ArchiveEntry& entry) {
        return readBytes(archive).mid(entry.Offset, entry.Size);
    }
};

} // namespace

// Each text is written back in the encoding it was read in, line ends and byte-order mark kept; the
// other entries keep their bytes, the order and the names stay.
TEST_F(TextEditPageTest, AChangedTextIsSavedInItsOwnEncodingAndTheRestIsKept) {
    struct Case {
        const char* name;
        QByteArray before;
        int line;
        QString typed;
        QByteArray after;
    };
    const Case cases[] = {
        {"UTF-8 with LF", "Object A\nEnd\n", 1, QStringLiteral(" \u03a9"), "Object A \xce\xa9\nEnd\n"},
        {"UTF-8 with a byte-order mark and CR LF", "\xef\xbb\xbfObject \xc3\xa9\r\nEnd\r\n", 2,
         QStringLiteral("\nX"), "\xef\xbb\xbfObject \xc3\xa9\r\nEnd\r\nX\r\n"},
        {"an empty text", "", 1, QStringLiteral("a\nb"), "a\r\nb"},
    };
    // The changed texts pass through files of ours, which no save leaves behind.
    const QString ours = folder.file(QStringLiteral("temporary"));
    ASSERT_TRUE(QDir().mkpath(ours));
    const QByteArray temporaryBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(ours));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", temporaryBefore); });
    const auto leftBehind = [&] {
        return QDir(ours).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    for (const Case& c : cases) {
        const QString path = openThree(c.before);
        // The Windows-1252 entry is changed too.
        click(node(QStringLiteral("BIG:0")));
        typeAtEndOf(2, QStringLiteral(" \u20ac\u00e8"));
        click(node(QStringLiteral("BIG:2")));
        // An empty entry is text by its name.
        ASSERT_TRUE(view()->isVisible()) << c.name;
        typeAtEndOf(c.line, c.typed);

        const QString saved = folder.file(QStringLiteral("saved.big"));
        dialogs.answerSaveFile(saved);
        press("cmdBSave");
        ArchiveEntries written;
        ASSERT_EQ(ReadArchiveIndex(saved, written), IndexReadResult::Read) << c.name;
        EXPECT_EQ(names(written),
                  QStringList({QStringLiteral("Data\\INI\\char.ini"), QStringLiteral("Art\\pic.dat"),
                               QStringLiteral("lang/notes.txt")}))
            << c.name;
        EXPECT_EQ(dataOf(saved, written[0]), "; chars\r\nObject Char\xe9 \x80\xe8\r\n  Speed = 30\r\nEnd\r\n")
            << c.name;
        EXPECT_EQ(dataOf(saved, written[1]), kPicture) << c.name;
        EXPECT_EQ(dataOf(saved, written[2]), c.after) << c.name;
        // The open archive itself is untouched.
        ArchiveEntries original;
        ASSERT_EQ(ReadArchiveIndex(path, original), IndexReadResult::Read);
        EXPECT_EQ(dataOf(path, original[0]), kWindows1252Ini) << c.name;
        EXPECT_TRUE(dialogs.messages().empty()) << c.name;
        EXPECT_EQ(leftBehind(), QStringList()) << c.name;
    }
    // Nor does a save without any changed text.
    openThree();
    saveAs(folder.file(QStringLiteral("unchanged.big")));
    EXPECT_EQ(leftBehind(), QStringList());
}

TEST_F(TextEditPageTest, AChangedEntryIsMarkedAndKeepsItsTextWhenClickedAgain) {
    openThree();
    click(node(QStringLiteral("BIG:0")));
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, true, true}));
    // Looking and moving around changes nothing.
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_End);
    EXPECT_FALSE(italic("BIG:0"));
    EXPECT_TRUE(button("cmdBNew")->isVisible());

    typeAtEndOf(4, QStringLiteral(" ; done"));
    EXPECT_TRUE(italic("BIG:0"));
    EXPECT_FALSE(italic("BIG:2"));
    EXPECT_EQ(buttons(), kChanged);

    // Another text, a picture, a folder, and back: the changed text, not the archive's.
    click(node(QStringLiteral("BIG:2")));
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("Object A\nEnd\n"));
    click(node(QStringLiteral("BIG:1")));
    EXPECT_FALSE(view()->isVisible());
    click(node(QStringLiteral("Data\\")));
    click(node(QStringLiteral("BIG:0")));
    EXPECT_EQ(view()->text(),
              QStringLiteral("; chars\r\nObject Char\u00e9\r\n  Speed = 30\r\nEnd ; done\r\n"));
    EXPECT_TRUE(italic("BIG:0"));
    // Changing it further keeps the mark and the state (the clicks enabled "Extraire", as they do).
    typeAtEndOf(1, QStringLiteral("!"));
    EXPECT_EQ(buttons(), (Buttons{false, true, true, true, true, true, true}));
    EXPECT_TRUE(italic("BIG:0"));
}

// "Annuler" drops a changed text as it drops every other change of the tree. "Nouveau fichier BIG"
// and opening an archive ask first: Cancel (or Escape) keeps the text, No drops it, Yes saves it.
TEST_F(TextEditPageTest, ATypedTextIsDroppedOnlyByAnnulerOrWhenTheUserSaysSo) {
    struct Case {
        const char* action; // a button, or "open" for a click on an archive of the folder tree
        int answer;         // MsgResult::None: no question expected
        bool kept;
    };
    const Case cases[] = {
        {"cmdBCancel", MsgResult::None, false}, {"cmdBNew", MsgResult::No, false},
        {"cmdBNew", MsgResult::Cancel, true},   {"open", MsgResult::No, false},
        {"open", MsgResult::Cancel, true},      {"open", MsgResult::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " answered " << c.answer);
        const QString path = openThree();
        click(node(QStringLiteral("BIG:2")));
        typeAtEndOf(1, QStringLiteral(" changed"));
        ASSERT_TRUE(italic("BIG:2"));
        const QString saved = folder.file(QStringLiteral("saved.big"));
        if (c.answer != MsgResult::None)
            dialogs.answerMessage(c.answer);
        if (c.answer == MsgResult::Yes)
            dialogs.answerSaveFile(saved);
        dialogs.clear();
        if (QByteArray(c.action) == "open")
            page->openArchive(path);
        else
            press(c.action);
        const std::vector<DialogCall> asked = dialogs.messages();
        ASSERT_EQ(asked.size(), c.answer == MsgResult::None ? 0u : 1u);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].number, Msg::BigUnsavedTexts);
        }
        EXPECT_EQ(page->hasUnsavedTexts(), c.kept);
        if (c.kept) {
            // Nothing of the page moved: the text, its mark and the buttons of a changed tree.
            EXPECT_TRUE(view()->isVisible());
            EXPECT_EQ(view()->text(), QStringLiteral("Object A changed\nEnd\n"));
            EXPECT_TRUE(italic("BIG:2"));
            EXPECT_EQ(buttons(), kChanged);
            press("cmdBCancel");
            continue;
        }
        if (c.answer == MsgResult::Yes) {
            ASSERT_EQ(ReadArchiveIndex(saved), IndexReadResult::Read);
            EXPECT_EQ(dataOf(saved, ArchiveIndex()[2]), QByteArray("Object A changed\nEnd\n"));
        }
        // The archive's own text shows again, unmarked.
        page->openArchive(path);
        click(node(QStringLiteral("BIG:2")));
        EXPECT_EQ(view()->text(), QStringLiteral("Object A\nEnd\n"));
        EXPECT_FALSE(italic("BIG:2"));
        // Typing into a text the page dropped changes nothing.
        press("cmdBCancel");
        QTest::keyClicks(view(), QStringLiteral("x"));
        EXPECT_FALSE(page->hasUnsavedTexts());
    }
}

// A deleted entry takes its change with it.
TEST_F(TextEditPageTest, ADeletedEntryIsNotSaved) {
    openThree();
    click(node(QStringLiteral("BIG:2")));
    typeAtEndOf(1, QStringLiteral(" changed"));
    press("cmdBDelete");
    typeAtEndOf(1, QStringLiteral(" again"));
    const QString saved = folder.file(QStringLiteral("saved.big"));
    dialogs.answerSaveFile(saved);
    press("cmdBSave");
    ArchiveEntries written;
    ASSERT_EQ(ReadArchiveIndex(saved, written), IndexReadResult::Read);
    EXPECT_EQ(names(written),
              QStringList({QStringLiteral("Data\\INI\\char.ini"), QStringLiteral("Art\\pic.dat")}));
}

// A character Windows-1252 lacks, typed into a Windows-1252 text, is refused: no "?" in its place.
TEST_F(TextEditPageTest, ACharacterTheCodePageLacksIsRefusedAndTheChangeStays) {
    const QString path = openThree();
    const QByteArray before = readBytes(path);
    click(node(QStringLiteral("BIG:0")));
    typeAtEndOf(1, QStringLiteral(" \u03a9"));
    dialogs.expectMessage(Msg::BigTextNotEncodable);
    press("cmdBSave");
    ASSERT_EQ(messageNumbers(), std::vector<int>{Msg::BigTextNotEncodable});
    EXPECT_TRUE(dialogs.messages().front().text.contains(QStringLiteral("Data\\INI\\char.ini")));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(buttons(), kChanged);
    EXPECT_TRUE(italic("BIG:0"));

    // Taken out again, the text saves.
    QTest::keyClick(view(), Qt::Key_Backspace);
    dialogs.answerSaveFile(path);
    press("cmdBSave");
    ArchiveEntries written;
    ASSERT_EQ(ReadArchiveIndex(path, written), IndexReadResult::Read);
    EXPECT_EQ(dataOf(path, written[0]), "; chars \r\nObject Char\xe9\r\n  Speed = 30\r\nEnd\r\n");
}

// Saved over itself under a file-size limit: the archive stays byte-identical, the change pending.
TEST_F(TextEditPageTest, ASaveBeyondTheFileSizeLimitKeepsTheArchiveAndTheChange) {
    const QString path = writeArchive(QStringLiteral("large.big"), {{"a.ini", "Object A\r\nEnd\r\n"},
                                                                    {"big.dat", QByteArray(16384, '\x7f')}});
    const QByteArray before = readBytes(path);
    page->openArchive(path);
    click(node(QStringLiteral("BIG:0")));
    typeAtEndOf(1, QStringLiteral(" changed"));
    dialogs.answerSaveFile(path);
    dialogs.expectMessage(Msg::WriteFailed);
    {
        FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.set());
        press("cmdBSave");
    }
    ASSERT_EQ(messageNumbers(), std::vector<int>{Msg::WriteFailed});
    EXPECT_EQ(dialogs.messages().back().text, messageText(Msg::WriteFailed, path + u": File too large"));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(buttons(), kChanged);
    EXPECT_TRUE(italic("BIG:0"));
    // No file of ours is left beside the archive.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("large.big")});

    // Without the limit the same change saves.
    dialogs.answerSaveFile(path);
    press("cmdBSave");
    ArchiveEntries written;
    ASSERT_EQ(ReadArchiveIndex(path, written), IndexReadResult::Read);
    EXPECT_EQ(dataOf(path, written[0]), "Object A changed\r\nEnd\r\n");
    EXPECT_EQ(dataOf(path, written[1]), QByteArray(16384, '\x7f'));
}

// A community tool's archive: names with "/" and a leading "/" are written back as they were.
TEST_F(TextEditPageTest, ARealArchiveKeepsItsNamesAndOtherEntryWhenATextIsChanged) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    const QString path = realFixturesFolder() + QStringLiteral("/bigf-multiple-files.big");
    const QByteArray original = readBytes(path);
    page->openArchive(path);
    const ArchiveEntries index = ArchiveIndex();
    ASSERT_EQ(names(index),
              QStringList({QStringLiteral("/test/hello.txt"), QStringLiteral("/test/world.txt")}));
    click(node(QStringLiteral("BIG:1")));
    ASSERT_EQ(view()->toPlainText(), QStringLiteral("content of world\n"));
    typeAtEndOf(1, QStringLiteral(" changed"));

    const QString saved = folder.file(QStringLiteral("saved.big"));
    dialogs.answerSaveFile(saved);
    press("cmdBSave");
    ArchiveEntries written;
    ASSERT_EQ(ReadArchiveIndex(saved, written), IndexReadResult::Read);
    EXPECT_EQ(names(written), names(index));
    EXPECT_EQ(dataOf(saved, written[0]), original.mid(index[0].Offset, index[0].Size));
    EXPECT_EQ(dataOf(saved, written[1]), "content of world changed\n");
    EXPECT_EQ(readBytes(path), original);
}
