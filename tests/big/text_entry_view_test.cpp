/*
 * Drives TextEntryView through real key and mouse events to check editing, navigation, clicks,
 * large texts and line colouring. ShownView gives each case its own shown, focused 400 by 200
 * window so QTest key clicks act as a user's typing. After edits the tests compare text(), which
 * keeps the text's own line ends, with toPlainText and with the line table read back through
 * lineText, and they count textEdited signals. iniLineFormats is also checked on its own, for
 * ranges that never overlap.
 */
#include "big/ini_highlighter.h"
#include "big/text_entry_view.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace marvok;

namespace {

// The view in a window of its own, shown, with the keyboard.
struct ShownView {
    // The view is shown, activated and focused before any key is sent; the fixed size sets the
    // viewport that the click and scrolling checks measure against.
    ShownView() {
        view.resize(400, 200);
        view.show();
        view.activateWindow();
        view.setFocus();
    }
    // keys types each character of the string in turn; key sends one key with optional modifiers.
    void keys(const QString& typed) { QTest::keyClicks(&view, typed); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&view, key, modifiers); }

    TextEntryView view;
};

} // namespace

// What typing does to the text, line ends kept as the text has them.
TEST(TextEntryView, EditsKeepTheLineEndsOfTheText) {
    // Each case starts a fresh view from before, runs act, and expects after; name labels
    // failures.
    struct Case {
        const char* name;
        QString before;
        std::function<void(ShownView&)> act;
        QString after;
    };
    const Case cases[] = {
        {"typing at the start", QStringLiteral("End\r\n"), [](ShownView& v) { v.keys(QStringLiteral("; ")); },
         QStringLiteral("; End\r\n")},
        {"Enter in a CR LF text", QStringLiteral("ab\r\ncd\r\n"),
         [](ShownView& v) {
             // Right moves past 'a', so Return splits the line there, and the new break takes the
             // text's CR LF.
             v.key(Qt::Key_Right);
             v.key(Qt::Key_Return);
         },
         QStringLiteral("a\r\nb\r\ncd\r\n")},
        {"Enter in a LF text", QStringLiteral("ab\ncd"),
         [](ShownView& v) {
             // In an LF text the new break is a bare LF, and the text still ends with no line end.
             v.key(Qt::Key_End);
             v.key(Qt::Key_Return);
         },
         QStringLiteral("ab\n\ncd")},
        {"Delete at a line's end joins the lines", QStringLiteral("ab\r\ncd\r\n"),
         [](ShownView& v) {
             // Delete at a line's end removes the whole CR LF pair at once.
             v.key(Qt::Key_End);
             v.key(Qt::Key_Delete);
         },
         QStringLiteral("abcd\r\n")},
        {"Backspace at a line's start joins the lines", QStringLiteral("ab\r\ncd\r\n"),
         [](ShownView& v) {
             v.key(Qt::Key_Down);
             v.key(Qt::Key_Home);
             v.key(Qt::Key_Backspace);
         },
         QStringLiteral("abcd\r\n")},
        {"Right over a line end lands on the next line", QStringLiteral("a\r\nb"),
         [](ShownView& v) {
             // The first Right passes 'a' and the second the whole CR LF, so 'x' lands before 'b'.
             v.key(Qt::Key_Right);
             v.key(Qt::Key_Right);
             v.keys(QStringLiteral("x"));
         },
         QStringLiteral("a\r\nxb")},
        {"typing replaces a selection across lines", QStringLiteral("Object A\r\n  X = 1\r\nEnd\r\n"),
         [](ShownView& v) {
             v.key(Qt::Key_Right);
             v.key(Qt::Key_Down, Qt::ShiftModifier);
             v.keys(QStringLiteral("-"));
         },
         QStringLiteral("O-X = 1\r\nEnd\r\n")},
        {"a paste takes the text's line ends", QStringLiteral("ab\r\n"),
         [](ShownView& v) {
             // The clipboard mixes LF and CR LF; both become CR LF in this CR LF text.
             QApplication::clipboard()->setText(QStringLiteral("1\n2\r\n3"));
             v.key(Qt::Key_Right);
             v.key(Qt::Key_V, Qt::ControlModifier);
         },
         QStringLiteral("a1\r\n2\r\n3b\r\n")},
        {"undo and redo", QStringLiteral("ab"),
         [](ShownView& v) {
             // Each typed character is its own undo step: two undos remove 'y' then 'x', the third
             // finds nothing, and redo brings back 'x'.
             v.keys(QStringLiteral("xy"));
             v.key(Qt::Key_Z, Qt::ControlModifier);
             v.key(Qt::Key_Z, Qt::ControlModifier);
             v.key(Qt::Key_Z, Qt::ControlModifier); // nothing more to undo
             v.key(Qt::Key_Y, Qt::ControlModifier);
         },
         QStringLiteral("xab")},
        {"select all and type", QStringLiteral("a\r\nb\r\n"),
         [](ShownView& v) {
             // Select-all covers the final line end too, so only 'z' remains, with no line end.
             v.key(Qt::Key_A, Qt::ControlModifier);
             v.keys(QStringLiteral("z"));
         },
         QStringLiteral("z")},
        {"a tab is a character", QStringLiteral("x"), [](ShownView& v) { v.key(Qt::Key_Tab); },
         QStringLiteral("\tx")},
        {"a text of one line gets CR LF", QStringLiteral("x"),
         [](ShownView& v) {
             // A text with no line end has none to copy, so a new break is CR LF.
             v.key(Qt::Key_End);
             v.key(Qt::Key_Return);
         },
         QStringLiteral("x\r\n")},
    };
    // A fresh ShownView per case keeps undo history and cursor place from carrying over; the
    // clipboard is shared by all cases.
    for (const Case& c : cases) {
        ShownView shown;
        shown.view.setText(c.before);
        QSignalSpy edited(&shown.view, &TextEntryView::textEdited);
        c.act(shown);
        EXPECT_EQ(shown.view.text(), c.after) << c.name;
        // Every case edits, so textEdited must fire at least once.
        EXPECT_GT(edited.count(), 0) << c.name;
        // The line table follows the edits: every line read back gives the text again.
        QStringList lines;
        for (int line = 0; line < shown.view.lineCount(); ++line)
            lines << shown.view.lineText(line);
        // lineText joined with LF must equal toPlainText, showing the per-line table matches the
        // document after each edit.
        EXPECT_EQ(lines.join(u'\n'), shown.view.toPlainText()) << c.name;
    }
}

// A line of millions of characters (damaged or foreign data) is shown by its start and the text
// cannot be changed; paste and Delete leave it as it is. An ordinary text stays editable.
TEST(TextEntryView, ATextWithAnOverlongLineIsShownAndNotChanged) {
    ShownView v;
    const QString text =
        QStringLiteral("; start\r\n") + QString(3'000'000, u'x') + QStringLiteral("\r\nEnd\r\n");
    // A line of 3,000,000 characters makes setText switch the view to read-only.
    v.view.setText(text);
    EXPECT_TRUE(v.view.isReadOnly());
    // Painting is forced before and after the keys so the overlong line is drawn with it in place.
    v.view.viewport()->repaint();
    v.keys(QStringLiteral("typed"));
    v.key(Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    v.key(Qt::Key_V, Qt::ControlModifier);
    v.key(Qt::Key_Down);
    v.key(Qt::Key_End);
    v.keys(QStringLiteral("typed"));
    v.view.viewport()->repaint();
    // No typing, Delete or paste changed the text, and the long line still reads back whole.
    EXPECT_EQ(v.view.text(), text);
    EXPECT_EQ(v.view.lineText(1).size(), 3'000'000);

    // Loading an ordinary text turns read-only off again.
    v.view.setText(QStringLiteral("End\r\n"));
    EXPECT_FALSE(v.view.isReadOnly());
    v.keys(QStringLiteral("; "));
    EXPECT_EQ(v.view.text(), QStringLiteral("; End\r\n"));
}

TEST(TextEntryView, MovingAroundDoesNotChangeTheText) {
    ShownView shown;
    shown.view.setText(QStringLiteral("Object A\r\n  X = 1\r\nEnd\r\n"));
    QSignalSpy edited(&shown.view, &TextEntryView::textEdited);
    // Each navigation key is pressed once; none may emit textEdited.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home,
                              Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Right})
        shown.key(key);
    shown.key(Qt::Key_C, Qt::ControlModifier);
    shown.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(shown.view.cursorLine(), 3);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(shown.view.text(), QStringLiteral("Object A\r\n  X = 1\r\nEnd\r\n"));
}

TEST(TextEntryView, AClickPutsTheCursorWhereItLands) {
    ShownView shown;
    shown.view.setText(QStringLiteral("first\r\nsecond\r\nthird\r\n"));
    // lineSpacing is the height of one line, so y at 1.5 lines is the middle of the second line.
    const int height = shown.view.fontMetrics().lineSpacing();
    // Far right of the second line: its end, before the line end.
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, QPoint(300, height + height / 2));
    EXPECT_EQ(shown.view.cursorLine(), 1);
    // Column 6 is right after 'second', before its CR LF.
    EXPECT_EQ(shown.view.cursorColumn(), 6);
    shown.keys(QStringLiteral("!"));
    EXPECT_EQ(shown.view.text(), QStringLiteral("first\r\nsecond!\r\nthird\r\n"));
    // Below the last line: the last line.
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, QPoint(1, 190));
    EXPECT_EQ(shown.view.cursorLine(), 3);
}

TEST(TextEntryView, ShowLineScrollsALargeTextToThatLine) {
    QString text;
    // 300,000 lines each ending in CR LF give 300,001 lines, the last one empty.
    for (int k = 0; k < 300000; ++k)
        text += QStringLiteral("Object Unit%1\r\n").arg(k);
    ShownView shown;
    shown.view.setText(text);
    EXPECT_EQ(shown.view.lineCount(), 300001);
    EXPECT_EQ(shown.view.lineText(123456), QStringLiteral("Object Unit123456"));
    // Colours for any line, however large the text.
    const QList<QTextLayout::FormatRange> colours = shown.view.lineFormats(299999);
    ASSERT_FALSE(colours.isEmpty());
    EXPECT_EQ(colours.first().start, 0);
    EXPECT_EQ(colours.first().length, 6);

    // showLine takes numbers from 1: n selects line n - 1, counted from 0, scrolls it into view
    // and puts the cursor at its column 0; 300001 is the empty last line.
    for (const int line : {200000, 5, 300001, 1, 150000}) {
        shown.view.showLine(line);
        const int shownFrom = shown.view.firstVisibleLine();
        // lines is how many whole rows fit in the viewport.
        const int lines = shown.view.viewport()->height() / shown.view.fontMetrics().lineSpacing();
        EXPECT_LE(shownFrom, line - 1) << line;
        EXPECT_LT(line - 1, shownFrom + lines) << line;
        EXPECT_EQ(shown.view.cursorLine(), line - 1) << line;
        EXPECT_EQ(shown.view.cursorColumn(), 0) << line;
        // The cursor rectangle must lie inside the viewport, so the line is really drawn on screen
        // and not only counted as visible.
        const QRect cursor = shown.view.cursorRect();
        EXPECT_GE(cursor.top(), 0) << line;
        EXPECT_LE(cursor.bottom(), shown.view.viewport()->height()) << line;
        EXPECT_EQ(shown.view.selectedText(), shown.view.lineText(line - 1)) << line;
    }
    // A line the text does not have: nothing moves.
    for (const int line : {0, -2, 300002}) {
        shown.view.showLine(line);
        EXPECT_EQ(shown.view.cursorLine(), 149999) << line;
    }
    // Typing replaces the shown line, as a selection is replaced.
    shown.keys(QStringLiteral("End"));
    EXPECT_EQ(shown.view.lineText(149999), QStringLiteral("End"));
    EXPECT_EQ(shown.view.lineText(150000), QStringLiteral("Object Unit150000"));
}

TEST(TextEntryView, ColoursDoNotOverlap) {
    // A comment after a number and a string: each character has one colour, the comment's last.
    const QList<QTextLayout::FormatRange> ranges =
        iniLineFormats(QStringLiteral("  X = 12 \"a;b\" ; 34 \"c\""));
    // end tracks where the previous range stopped; each range must start at or after it, so no
    // character has two ranges.
    int end = 0;
    for (const QTextLayout::FormatRange& range : ranges) {
        EXPECT_GE(range.start, end);
        end = range.start + range.length;
    }
    IniHighlighter colours(nullptr);
    ASSERT_FALSE(ranges.isEmpty());
    // Column 15 is the ';' after the quoted "a;b": the semicolon inside the quotes starts no
    // comment, the later one does and runs to the end.
    EXPECT_EQ(ranges.last().start, 15);
    EXPECT_EQ(ranges.last().format.foreground().color(), colours.commentFormat().foreground().color());
}
