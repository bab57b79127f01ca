/*
 * An editable view of one text entry, built on QAbstractScrollArea. It holds the text as one
 * string plus m_starts, the offset where each line begins; every change goes through replace,
 * which patches m_starts in place and records undo history. Painting, hit testing and cursor
 * placement each build a fresh QTextLayout for just the line involved, coloured by iniLineFormats.
 * Key and mouse handlers compute a target offset and pass it to moveCursor, which clamps it,
 * updates the selection and scrolls. The vertical scroll bar counts lines; the horizontal one
 * counts pixels of an estimated content width that only grows as wider lines are painted.
 */
#include "big/text_entry_view.h"

#include "big/ini_highlighter.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>

namespace marvok {
namespace {

// Pixels between the viewport's left edge and the text; added when converting a column to x and
// subtracted when converting x back.
constexpr int kMargin = 4;
constexpr int kTabColumns = 4;
// Characters of a line laid out and painted. Text layout measures in fixed point that overflows past
// a few million pixels, and a line that long is no INI line but damaged or foreign data: the view
// shows its start, and such a text is read, not changed.
constexpr qsizetype kLongestShownLine = 100000;

// Typed text is inserted as it is; control characters a key may carry are not text.
bool isPrintable(const QString& text) {
    // An empty string, as from a lone modifier key, inserts nothing.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Tab falls in the control category but is kept, since event routes Tab here as text.
        if (c.category() == QChar::Other_Control && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

TextEntryView::TextEntryView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void TextEntryView::setText(const QString& text) {
    // m_starts[k] is the offset of line k's first character: "a\r\nb" gives {0, 3}. A text ending
    // in "\n" gets a final empty line.
    m_text = text;
    m_starts.clear();
    m_starts.append(0);
    // The longest line sets the first width of the horizontal scroll bar; a wider painted line
    // (tabs, wide characters) widens it.
    qsizetype longest = 0;
    const QStringView all(m_text);
    for (qsizetype at = all.indexOf(u'\n'); at >= 0; at = all.indexOf(u'\n', at + 1)) {
        longest = std::max(longest, at - m_starts.last());
        m_starts.append(at + 1);
    }
    longest = std::max(longest, m_text.size() - m_starts.last());
    // A new line ends as the text's first one does; a text of one line as the games' files do.
    const qsizetype firstEnd = m_text.indexOf(u'\n');
    // "x\r\ny" has its first "\n" at 2 with "\r" before it, so new lines get "\r\n"; "\nfoo" has
    // firstEnd 0, fails the first test and gets "\n".
    m_lineEnd = firstEnd > 0 && m_text[firstEnd - 1] == u'\r' ? QStringLiteral("\r\n")
                : firstEnd >= 0                               ? QStringLiteral("\n")
                                                              : QStringLiteral("\r\n");
    // A line past the cap makes isReadOnly true for the whole text; the width estimate is
    // characters times the width of 'M', capped the same way.
    m_overlongLine = longest > kLongestShownLine;
    m_contentWidth = int(std::min(longest, kLongestShownLine)) * fontMetrics().horizontalAdvance(u'M');
    // Offsets in the old history refer to the old text, so the cursor, goal column and both
    // histories start afresh.
    m_cursor = m_anchor = 0;
    m_goalX = -1;
    m_undo.clear();
    m_redo.clear();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString TextEntryView::toPlainText() const {
    QString plain = m_text;
    // Only "\r\n" pairs are turned into "\n"; a lone "\r" is left as it is.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return plain;
}

qsizetype TextEntryView::lineContentEnd(int line) const {
    // The last line has no end and runs to the end of the text.
    if (line + 1 >= m_starts.size())
        return m_text.size();
    qsizetype end = m_starts[line + 1] - 1; // the "\n"
    if (end > m_starts[line] && m_text[end - 1] == u'\r')
        --end;
    return end;
}

QString TextEntryView::lineText(int line) const {
    // A line outside the table gives an empty string rather than reading m_starts out of range.
    if (line < 0 || line >= m_starts.size())
        return {};
    return m_text.mid(m_starts[line], lineContentEnd(line) - m_starts[line]);
}

QList<QTextLayout::FormatRange> TextEntryView::lineFormats(int line) const {
    return iniLineFormats(lineText(line));
}

int TextEntryView::lineOf(qsizetype position) const {
    const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), position);
    return int(after - m_starts.cbegin()) - 1;
}

int TextEntryView::cursorLine() const {
    return lineOf(m_cursor);
}

int TextEntryView::cursorColumn() const {
    // Counted in characters, so a tab is one column however wide it is painted.
    return int(m_cursor - m_starts[cursorLine()]);
}

int TextEntryView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

int TextEntryView::lineHeight() const {
    // At least 1 so visibleLines and positionAt never divide by zero.
    return std::max(1, fontMetrics().lineSpacing());
}

int TextEntryView::visibleLines() const {
    return std::max(1, viewport()->height() / lineHeight());
}

void TextEntryView::showLine(int line) {
    // Lines here are counted from 1, as in a TextHit.
    if (line < 1 || line > lineCount())
        return;
    const int index = line - 1;
    // Selected, so that the line stands out while the view has no focus to show its cursor.
    m_anchor = lineContentEnd(index);
    moveCursor(m_starts[index], true);
    // Set after moveCursor so it overrides that call's minimal scroll: line index 100 with 20
    // visible lines scrolls to 90.
    verticalScrollBar()->setValue(std::max(0, index - visibleLines() / 2));
    horizontalScrollBar()->setValue(0);
}

QRect TextEntryView::cursorRect() const {
    QTextLayout layout;
    layoutLine(layout, cursorLine());
    // Taken from the laid-out line so tabs and wide characters are measured as painted.
    const int x = int(layout.lineAt(0).cursorToX(cursorColumn())) + kMargin - horizontalScrollBar()->value();
    return QRect(x, (cursorLine() - firstVisibleLine()) * lineHeight(), 1, lineHeight());
}

void TextEntryView::updateScrollBars() {
    // The value is the first visible line, and the maximum keeps the last page full rather than
    // scrolling past the end.
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - visibleLines()));
    verticalScrollBar()->setPageStep(visibleLines());
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    // Horizontal range is in pixels: content width plus a margin on each side, less what the
    // viewport shows.
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth + 2 * kMargin - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(fontMetrics().horizontalAdvance(u'M') * 2);
}

void TextEntryView::layoutLine(QTextLayout& layout, int line) const {
    const qsizetype start = m_starts[line];
    // Only the first kLongestShownLine characters are laid out, so x positions and columns all
    // refer to that visible part.
    const QString shown = m_text.mid(start, std::min(lineContentEnd(line) - start, kLongestShownLine));
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tab stops every kTabColumns space widths; no wrapping, so each line is exactly one QTextLine
    // at the origin.
    option.setTabStopDistance(kTabColumns * fontMetrics().horizontalAdvance(u' '));
    layout.setTextOption(option);
    layout.setFormats(iniLineFormats(shown));
    layout.beginLayout();
    QTextLine row = layout.createLine();
    if (row.isValid())
        row.setPosition({0, 0});
    layout.endLayout();
}

void TextEntryView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int height = lineHeight();
    const int first = firstVisibleLine();
    // One line beyond what fits is painted so a partly visible bottom line is drawn, clamped to
    // the last line.
    const int last = std::min(lineCount() - 1, first + viewport()->height() / height + 1);
    const int left = kMargin - horizontalScrollBar()->value();
    const qsizetype selectionStart = std::min(m_cursor, m_anchor);
    const qsizetype selectionEnd = std::max(m_cursor, m_anchor);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    int widest = m_contentWidth;
    for (int line = first; line <= last; ++line) {
        QTextLayout layout;
        layoutLine(layout, line);
        const QPointF at(left, (line - first) * height);
        QList<QTextLayout::FormatRange> selections;
        const qsizetype start = m_starts[line];
        const qsizetype end = lineContentEnd(line);
        // The selection overlaps this line when it starts at or before the content end and ends
        // after the start, including a selection that holds only this line's break.
        if (selectionStart < selectionEnd && selectionStart <= end && selectionEnd > start) {
            const qsizetype from = std::max(selectionStart, start) - start;
            const qsizetype to = std::min(selectionEnd, end) - start;
            selections.append({int(from), int(to - from), selected});
            // A selected line end shows as a little room after the text.
            if (selectionEnd > end && line + 1 < lineCount()) {
                const qreal x = layout.lineAt(0).cursorToX(int(end - start));
                painter.fillRect(QRectF(at.x() + x, at.y(), fontMetrics().horizontalAdvance(u' '), height),
                                 selected.background());
            }
        }
        layout.draw(&painter, at, selections);
        if (hasFocus() && line == cursorLine())
            layout.drawCursor(&painter, at, int(m_cursor - start), 1);
        // Lines wider than the estimate raise m_contentWidth and the scroll range; it never
        // shrinks until setText.
        widest = std::max(widest, int(layout.lineAt(0).naturalTextWidth()) + 1);
    }
    if (widest > m_contentWidth) {
        m_contentWidth = widest;
        updateScrollBars();
    }
}

void TextEntryView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

qsizetype TextEntryView::positionAt(const QPoint& point) const {
    // The row is chosen by dividing y by the line height from the first visible line and clamped
    // to existing lines, so a click below the text lands on the last line.
    const int line = std::clamp(firstVisibleLine() + point.y() / lineHeight(), 0, lineCount() - 1);
    QTextLayout layout;
    layoutLine(layout, line);
    const int column = layout.lineAt(0).xToCursor(point.x() - kMargin + horizontalScrollBar()->value());
    // Clamped to the content so a click past the text lands before the line end, never inside
    // "\r\n".
    return m_starts[line] + std::clamp<qsizetype>(column, 0, lineContentEnd(line) - m_starts[line]);
}

void TextEntryView::ensureCursorVisible() {
    const int line = cursorLine();
    // The vertical scroll moves only as far as needed to bring the cursor's line into view.
    if (line < firstVisibleLine())
        verticalScrollBar()->setValue(line);
    else if (line >= firstVisibleLine() + visibleLines())
        verticalScrollBar()->setValue(line - visibleLines() + 1);
    QTextLayout layout;
    layoutLine(layout, line);
    const int x = int(layout.lineAt(0).cursorToX(cursorColumn())) + kMargin;
    const int scrolled = horizontalScrollBar()->value();
    const int width = viewport()->width();
    // Horizontally the view jumps so the cursor ends a third of the width in from the side it
    // left. Width 300, x 400, scroll 0: the content width rises to at least 500 so the range
    // allows it, and the scroll goes to 200.
    if (x < scrolled + kMargin)
        horizontalScrollBar()->setValue(std::max(0, x - width / 3));
    else if (x > scrolled + width - kMargin) {
        m_contentWidth = std::max(m_contentWidth, x + width / 3);
        updateScrollBars();
        horizontalScrollBar()->setValue(x - width + width / 3);
    }
}

void TextEntryView::moveCursor(qsizetype position, bool select, bool keepColumn) {
    // Clamped to the text, so callers may pass positions one past either end.
    m_cursor = std::clamp<qsizetype>(position, 0, m_text.size());
    if (!select)
        m_anchor = m_cursor;
    // Only vertical moves pass keepColumn, so any other move forgets the column up and down aim
    // at.
    if (!keepColumn)
        m_goalX = -1;
    ensureCursorVisible();
    viewport()->update();
}

QString TextEntryView::selectedText() const {
    QString chosen = m_text.mid(std::min(m_cursor, m_anchor), std::abs(m_cursor - m_anchor));
    chosen.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return chosen;
}

void TextEntryView::replace(qsizetype from, qsizetype to, const QString& inserted, bool record) {
    // record is false for undo and redo so they do not rewrite the history; a new edit makes the
    // redo list meaningless.
    if (record) {
        m_undo.append({from, m_text.mid(from, to - from), inserted, m_cursor, m_anchor});
        m_redo.clear();
    }
    // Computed before the text changes, while m_starts still describes the old text.
    const int firstLine = lineOf(from);
    const int lastLine = lineOf(to);
    m_text.replace(from, to - from, inserted);
    // The starts of the lines the removed text held go; the inserted text's lines come; the lines
    // after move by the change in length.
    m_starts.remove(firstLine + 1, lastLine - firstLine);
    QList<qsizetype> added;
    for (qsizetype at = inserted.indexOf(u'\n'); at >= 0; at = inserted.indexOf(u'\n', at + 1))
        added.append(from + at + 1);
    // Slots are opened first and then filled with the inserted lines' starts, already counted in
    // the new text.
    m_starts.insert(firstLine + 1, added.size(), 0);
    std::copy(added.cbegin(), added.cend(), m_starts.begin() + firstLine + 1);
    const qsizetype delta = inserted.size() - (to - from);
    // Only the entries after the inserted ones move by the change in length.
    for (qsizetype k = firstLine + 1 + added.size(); k < m_starts.size(); ++k)
        m_starts[k] += delta;
    updateScrollBars();
    // After any replace the cursor sits just after the inserted text with nothing selected; undo
    // sets its own position afterwards.
    m_cursor = m_anchor = from + inserted.size();
    ensureCursorVisible();
    viewport()->update();
    emit textEdited();
}

void TextEntryView::insertTyped(const QString& typed) {
    if (isReadOnly())
        return;
    // Pasted or typed line ends become the text's own.
    QString text = typed;
    // "\r\n" is folded before lone "\r", otherwise one pasted line end would become two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (m_lineEnd != u"\n")
        text.replace(QStringLiteral("\n"), m_lineEnd);
    // Replaces the selection, or inserts at the cursor when nothing is selected.
    replace(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), text);
    // replace leaves m_goalX alone, so it is reset here.
    m_goalX = -1;
}

void TextEntryView::removeSelectionOr(qsizetype from, qsizetype to) {
    if (isReadOnly())
        return;
    // A selection wins over the given range; the from < to test makes Backspace at the very start
    // of the text do nothing.
    if (hasSelection())
        replace(std::min(m_cursor, m_anchor), std::max(m_cursor, m_anchor), {});
    else if (from < to)
        replace(from, to, {});
}

void TextEntryView::undo() {
    if (isReadOnly() || m_undo.isEmpty())
        return;
    const Edit edit = m_undo.takeLast();
    // The inserted text sits at edit.at, so replacing that span with what was removed restores the
    // old text; the cursor and anchor from before the edit are set afterwards.
    replace(edit.at, edit.at + edit.inserted.size(), edit.removed, false);
    m_redo.append(edit);
    m_cursor = edit.cursorBefore;
    m_anchor = edit.anchorBefore;
    ensureCursorVisible();
}

void TextEntryView::redo() {
    if (isReadOnly() || m_redo.isEmpty())
        return;
    const Edit edit = m_redo.takeLast();
    // Redo leaves the cursor after the reinserted text, as replace places it.
    replace(edit.at, edit.at + edit.removed.size(), edit.inserted, false);
    m_undo.append(edit);
}

bool TextEntryView::event(QEvent* event) {
    // Tab is a character of the text here, not a move to the next control.
    if (event->type() == QEvent::KeyPress && !isReadOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled before the base class would treat Tab as a move to the next widget; in read-only
        // mode, or with Ctrl or Alt, Tab still moves focus.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextEntryView::keyPressEvent(QKeyEvent* event) {
    // Taken once before any action; the lambdas below all measure from these bounds of the
    // cursor's current line.
    const int line = cursorLine();
    const qsizetype start = m_starts[line];
    const qsizetype end = lineContentEnd(line);
    const bool select = event->modifiers() & Qt::ShiftModifier;
    // The position one character (or one line end) away.
    auto next = [&] {
        // At the content end the step goes to the next line's start, skipping a whole "\r\n"; at
        // the end of the text it stays put.
        return m_cursor < end ? m_cursor + 1 : (line + 1 < lineCount() ? m_starts[line + 1] : end);
    };
    auto previous = [&] {
        // At a line start the step goes to the previous line's content end, so Backspace removes
        // "\r\n" as one.
        return m_cursor > start ? m_cursor - 1 : (line > 0 ? lineContentEnd(line - 1) : 0);
    };
    auto word = [&](bool forward) {
        QTextLayout layout;
        layoutLine(layout, line);
        const int column = int(m_cursor - start);
        // At the edges of a line word moves fall back to next or previous, so they cross line
        // ends.
        if (forward)
            return column >= end - start ? next()
                                         : start + layout.nextCursorPosition(column, QTextLayout::SkipWords);
        return column == 0 ? previous()
                           : start + layout.previousCursorPosition(column, QTextLayout::SkipWords);
    };
    // Up and down keep aiming at the column where they started.
    auto vertical = [&](int lines) {
        const int target = std::clamp(line + lines, 0, lineCount() - 1);
        QTextLayout here;
        layoutLine(here, line);
        // The goal is set only when none is kept, so moving from column 30 through a 5-character
        // line to a long one comes back to the same pixel column.
        if (m_goalX < 0)
            m_goalX = int(here.lineAt(0).cursorToX(int(m_cursor - start)));
        QTextLayout there;
        layoutLine(there, target);
        const int column = there.lineAt(0).xToCursor(m_goalX);
        moveCursor(m_starts[target] + std::min<qsizetype>(column, lineContentEnd(target) - m_starts[target]),
                   select, true);
        // Page moves also scroll by the same number of lines, so the view pages with the cursor
        // instead of only keeping it in sight.
        if (lines > 1 || lines < -1)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
    };

    // Standard key sequences are matched first so platform shortcuts work; plain keys are handled
    // afterwards.
    if (event == QKeySequence::SelectAll) {
        m_anchor = 0;
        moveCursor(m_text.size(), true);
    } else if (event == QKeySequence::Copy) {
        if (hasSelection())
            QApplication::clipboard()->setText(selectedText());
    } else if (event == QKeySequence::Cut) {
        if (hasSelection() && !isReadOnly()) {
            QApplication::clipboard()->setText(selectedText());
            // With a selection present the range given is ignored.
            removeSelectionOr(0, 0);
        }
    } else if (event == QKeySequence::Paste) {
        const QString pasted = QApplication::clipboard()->text();
        if (!pasted.isEmpty())
            insertTyped(pasted);
    } else if (event == QKeySequence::Undo) {
        undo();
    } else if (event == QKeySequence::Redo) {
        redo();
    } else if (event == QKeySequence::MoveToNextWord || event == QKeySequence::SelectNextWord) {
        moveCursor(word(true), select);
    } else if (event == QKeySequence::MoveToPreviousWord || event == QKeySequence::SelectPreviousWord) {
        moveCursor(word(false), select);
    } else if (event == QKeySequence::MoveToStartOfDocument || event == QKeySequence::SelectStartOfDocument) {
        moveCursor(0, select);
    } else if (event == QKeySequence::MoveToEndOfDocument || event == QKeySequence::SelectEndOfDocument) {
        moveCursor(m_text.size(), select);
    } else if (event == QKeySequence::DeleteStartOfWord) {
        removeSelectionOr(word(false), m_cursor);
    } else if (event == QKeySequence::DeleteEndOfWord) {
        removeSelectionOr(m_cursor, word(true));
    } else {
        switch (event->key()) {
        case Qt::Key_Left:
            // Without Shift, Left and Right with a selection collapse it to its start or end
            // instead of moving one step.
            moveCursor(!select && hasSelection() ? std::min(m_cursor, m_anchor) : previous(), select);
            break;
        case Qt::Key_Right:
            moveCursor(!select && hasSelection() ? std::max(m_cursor, m_anchor) : next(), select);
            break;
        case Qt::Key_Up:
            vertical(-1);
            break;
        case Qt::Key_Down:
            vertical(1);
            break;
        case Qt::Key_PageUp:
            vertical(-visibleLines());
            break;
        case Qt::Key_PageDown:
            vertical(visibleLines());
            break;
        case Qt::Key_Home:
            moveCursor(start, select);
            break;
        case Qt::Key_End:
            moveCursor(end, select);
            break;
        case Qt::Key_Backspace:
            removeSelectionOr(previous(), m_cursor);
            break;
        case Qt::Key_Delete:
            removeSelectionOr(m_cursor, next());
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            insertTyped(QStringLiteral("\n"));
            break;
        default:
            // Keys with Ctrl, Alt or Meta are never inserted; unhandled keys go to the scroll area
            // and return before being accepted here.
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                isPrintable(event->text())) {
                insertTyped(event->text());
                break;
            }
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
    }
    event->accept();
}

void TextEntryView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // With Shift the existing anchor is kept, so the click extends the selection.
    moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    // Set until the button is released or focus is lost, so only drags that began here select.
    m_selecting = true;
}

void TextEntryView::mouseMoveEvent(QMouseEvent* event) {
    if (m_selecting && (event->buttons() & Qt::LeftButton))
        moveCursor(positionAt(event->position().toPoint()), true);
}

void TextEntryView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
    event->accept();
}

void TextEntryView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the pointer.
    const qsizetype at = positionAt(event->position().toPoint());
    // The word runs from the previous to the next word boundary; at the start or end of the line,
    // 0 or the line length is used.
    const int line = lineOf(at);
    QTextLayout layout;
    layoutLine(layout, line);
    const int column = int(at - m_starts[line]);
    const int length = int(lineContentEnd(line) - m_starts[line]);
    const int from = column > 0 ? layout.previousCursorPosition(column, QTextLayout::SkipWords) : 0;
    const int to = column < length ? layout.nextCursorPosition(column, QTextLayout::SkipWords) : length;
    m_anchor = m_starts[line] + from;
    moveCursor(m_starts[line] + to, true);
}

void TextEntryView::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is inserted; preedit text is not shown.
    if (!event->commitString().isEmpty())
        insertTyped(event->commitString());
    event->accept();
}

QVariant TextEntryView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Lets the input method place its candidate window at the cursor.
    if (query == Qt::ImCursorRectangle)
        return cursorRect();
    if (query == Qt::ImEnabled)
        return !isReadOnly();
    return QAbstractScrollArea::inputMethodQuery(query);
}

void TextEntryView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Repainted because paintEvent draws the cursor only while the view has focus.
    viewport()->update();
}

void TextEntryView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_selecting = false;
    viewport()->update();
}

} // namespace marvok
