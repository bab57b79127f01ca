/*
 * Tests how archive entries are recognised as text, decoded and shown in the preview window. The
 * free functions are checked first: isTextEntryName works from the name, looksLikeText from the
 * leading bytes, and decodeEntryText picks the encoding. readEntryBytes is checked against an
 * index read back from a written archive. The TextPreviewTest fixture then opens written archives
 * in the page and clicks tree nodes. It checks that the preview's TextEntryView appears only for
 * text entries and gives each character the highlighter's colour. It also checks that the preview
 * window's size follows the main window's place on an 800-pixel-wide screen.
 */
#include "app/demo/big_demo.h"
#include "big/form6.h"
#include "big/ini_highlighter.h"
#include "big/text_entry.h"
#include "big/text_entry_view.h"
#include "tests/big/big_page_test_support.h"

#include <QLabel>
#include <QScreen>
#include <QTextLayout>

using namespace marvok;
using namespace marvok::test;

namespace {

// Loads the preview window into the base fixture's panel and shows it before any test body runs,
// so preview() and text() can be called at once.
class TextPreviewTest : public PageTest {
protected:
    TextPreviewTest() {
        page->loadPreviewWindow(&panel);
        page->setPreviewShown(true);
    }
    Form6* preview() const { return page->previewWindow(); }
    TextEntryView* text() const { return preview()->textView(); }
};

// The format the highlighter gave the character at `column` of line `line`.
QTextCharFormat formatAt(TextEntryView* view, int line, int column) {
    // Scans the line's ranges in order and returns the first whose half-open span contains column;
    // with start 5 and length 3, columns 5 to 7 match and 8 does not.
    for (const QTextLayout::FormatRange& range : view->lineFormats(line)) {
        if (column >= range.start && column < range.start + range.length)
            return range.format;
    }
    // A column no range covers gets a default format, whose foreground equals that of an
    // uncoloured character.
    return {};
}

} // namespace

TEST(TextEntries, TextIsKnownByItsExtensionOrItsFirstKilobytes) {
    const std::pair<const char*, bool> names[] = {{"Data\\INI\\Object\\AmericaVehicle.INI", true},
                                                  {"a.txt", true},
                                                  {"lang\\game.str", true},
                                                  {"Window\\Menus\\MainMenu.wnd", true},
                                                  {"x.csv", true},
                                                  {"x.xml", true},
                                                  {"s.lua", true},
                                                  {"defs.h", true},
                                                  {"a.inc", true},
                                                  {"a.tga", false},
                                                  {"a.w3d", false},
                                                  {"ini", false},
                                                  {"a.ini.bak", false}};
    // Each name is checked on its own so a failure names it; the last two show that a bare word or
    // an earlier suffix is not enough, since only the final extension counts.
    for (const auto& [name, text] : names)
        EXPECT_EQ(isTextEntryName(QString::fromLatin1(name)), text) << name;

    EXPECT_TRUE(looksLikeText("Object Tank\r\n  Armor = Heavy\r\nEnd\r\n"));
    EXPECT_TRUE(looksLikeText(QByteArray("caf\xe9 na\xefve\x1a"))); // an old end-of-file mark
    // The explicit length keeps the zero bytes instead of ending the array at the first one.
    EXPECT_FALSE(looksLikeText(QByteArray("BM\x00\x01", 4)));
    EXPECT_FALSE(looksLikeText(QByteArray(200, '\x01')));
    // An empty array is not text.
    EXPECT_FALSE(looksLikeText({}));
    // Only the start counts: a zero byte far into a text does not make it binary.
    EXPECT_TRUE(looksLikeText(QByteArray(5000, 'a') + QByteArray(1, '\0')));
}

TEST(TextEntries, TextIsUtf8WhenValidElseWindows1252) {
    // Valid UTF-8 is read as UTF-8.
    EXPECT_EQ(decodeEntryText("Caf\xc3\xa9"), QStringLiteral("Café"));
    // Bytes that are not valid UTF-8 fall back to Windows-1252 for every byte, as the expected
    // string shows.
    EXPECT_EQ(decodeEntryText("Caf\xe9 \x80"), QStringLiteral("Café €"));
    // One invalid sequence anywhere makes the whole text Windows-1252.
    EXPECT_EQ(decodeEntryText("\xc3\xa9 \xe9"), QStringLiteral("Ã© é"));
}

TEST(TextEntries, ADamagedIndexGivesAFailureNotBytes) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.big"));
    writeBytes(path, archiveBytes({{"a.ini", "Object A\nEnd\n"}}));
    ArchiveEntries index;
    ASSERT_EQ(ReadArchiveIndex(path, index), IndexReadResult::Read);
    EXPECT_EQ(readEntryBytes(index, 0, path), QByteArray("Object A\nEnd\n"));
    // A limit of 6 returns only the entry's first 6 bytes.
    EXPECT_EQ(readEntryBytes(index, 0, path, 6), QByteArray("Object"));
    index[0].Size += 1000; // past the end of the file
    Failure failure;
    // A limit of -1 reads the whole entry; on failure the Failure is filled in with the archive
    // path so a caller can report it.
    EXPECT_FALSE(readEntryBytes(index, 0, path, -1, &failure));
    EXPECT_EQ(failure.path, path);
    // An index past the single entry also gives no bytes.
    EXPECT_FALSE(readEntryBytes(index, 5, path));
}

TEST_F(TextPreviewTest, ATextEntryShowsItsHighlightedTextAndAPictureHidesIt) {
    const QByteArray ini = "; tanks\r\nObject Tank \xe9\r\n  Speed = 30.5 // fast\r\n"
                           "  Name = \"OBJECT:Tank\"\r\nEnd\r\n";
    // Entries 0 to 3 are an INI named by its extension, a text with no extension, a TGA picture
    // and binary bytes, clicked below as BIG:0 to BIG:3.
    page->openArchive(writeArchive(QStringLiteral("ini.big"), {{"Data\\INI\\tank.ini", ini},
                                                               {"noext", "plain words\n"},
                                                               {"tex.tga", demoTgaPicture(8, 8)},
                                                               {"blob", QByteArray("\0\1\2\3", 4)}}));
    // Before any entry is selected the text view stays hidden.
    EXPECT_FALSE(text()->isVisible());

    click(node(QStringLiteral("BIG:0")));
    ASSERT_TRUE(text()->isVisible());
    // CR LF line ends come back as single newlines, and the non-UTF-8 byte is read through the
    // Windows-1252 fallback.
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("; tanks\nObject Tank é\n  Speed = 30.5 // fast\n"
                                                    "  Name = \"OBJECT:Tank\"\nEnd\n"));
    // A highlighter with no document serves only as the source of the expected colours.
    IniHighlighter colours(nullptr);
    EXPECT_EQ(formatAt(text(), 0, 2).foreground().color(), colours.commentFormat().foreground().color());
    EXPECT_EQ(formatAt(text(), 1, 0).foreground().color(), colours.keywordFormat().foreground().color());
    EXPECT_EQ(formatAt(text(), 1, 8).foreground().color(), QTextCharFormat().foreground().color()); // "Tank"
    EXPECT_EQ(formatAt(text(), 2, 11).foreground().color(), colours.numberFormat().foreground().color());
    EXPECT_EQ(formatAt(text(), 2, 16).foreground().color(), colours.commentFormat().foreground().color());
    EXPECT_EQ(formatAt(text(), 3, 12).foreground().color(), colours.stringFormat().foreground().color());
    EXPECT_EQ(formatAt(text(), 4, 0).foreground().color(), colours.keywordFormat().foreground().color());

    // An entry without a text extension is text by its content.
    click(node(QStringLiteral("BIG:1")));
    EXPECT_TRUE(text()->isVisible());
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("plain words\n"));

    // Going back to the text entry first each time shows that a picture or binary entry hides a
    // visible text view and gives the window the size the test expects for non-text entries.
    for (const char* other : {"BIG:2", "BIG:3"}) {
        click(node(QStringLiteral("BIG:0")));
        click(node(QString::fromLatin1(other)));
        EXPECT_FALSE(text()->isVisible()) << other;
        EXPECT_EQ(preview()->size(), QSize(225, 121)) << other;
    }
}

// The window showing a text fits between the main window and the screen's right edge (800 pixels
// wide here), down to a narrowest width, with the text's scroll bar inside it.
TEST_F(TextPreviewTest, ATextWindowStaysOnTheScreenBesideTheMainWindow) {
    page->openArchive(writeArchive(QStringLiteral("ini.big"), {{"a.ini", "Object A\r\nEnd\r\n"}}));
    // The expected widths depend on an 800-pixel-wide available area, so the test stops if the
    // screen differs.
    ASSERT_EQ(preview()->screen()->availableGeometry().width(), 800);
    // Width 0: as wide as the room between the main window's frame and the screen's edge.
    const struct {
        int mainLeft, mainWidth, width;
    } cases[] = {{0, 200, Form6::TextWindowSize.width()}, {0, 400, 0}, {300, 400, Form6::MinimumTextWidth}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mainLeft + c.mainWidth);
        panel.setGeometry(c.mainLeft, 0, c.mainWidth, 470);
        click(node(QStringLiteral("BIG:0")));
        ASSERT_TRUE(text()->isVisible());
        // room runs from the pixel after the main window's frame, plus DockingGap, to the screen's
        // right edge; frameGeometry includes the window decoration.
        const int room = 800 - (panel.frameGeometry().right() + 1 + Form6::DockingGap);
        EXPECT_EQ(preview()->size(), QSize(c.width ? c.width : room, Form6::TextWindowSize.height()));
        // The view's right edge must not pass the window's width, so its scroll bar stays inside
        // the window.
        EXPECT_LE(text()->geometry().right(), preview()->width());
    }
}

TEST_F(TextPreviewTest, ATextEntryPastTheEndOfItsArchiveShowsNoText) {
    QByteArray bytes = archiveBytes({{"a.ini", "Object A\nEnd\n"}});
    // Dropping the last 4 bytes leaves the index readable but the entry's data now end past the
    // file, so reading them fails and no text is shown.
    bytes.chop(4);
    const QString path = folder.file(QStringLiteral("cut.big"));
    writeBytes(path, bytes);
    page->openArchive(path);
    click(node(QStringLiteral("BIG:0")));
    EXPECT_FALSE(text()->isVisible());
}
