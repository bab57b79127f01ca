#pragma once
// The text of a text entry in the preview window, to read and change. A game's INI entry holds up to
// hundreds of thousands of lines: the view keeps the text as one string and a table of where each line
// starts, and lays out, colours and paints only the lines on screen, so that a 10 MB text shows at once.
// The text keeps the line ends it came with ("\r\n" stays "\r\n"); a new line gets the text's own end.
#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QTextLayout>

namespace marvok {

class TextEntryView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextEntryView(QWidget* parent = nullptr);

    // Replaces the text; the cursor goes to its start and nothing can be undone.
    void setText(const QString& text);
    // The text with its line ends as they are.
    const QString& text() const { return m_text; }
    // The text with every line end given as "\n".
    QString toPlainText() const;

    int lineCount() const { return int(m_starts.size()); }
    // Line `line` (from 0) without its end.
    QString lineText(int line) const;
    // The colours of line `line`: INI highlighting, as it is painted.
    QList<QTextLayout::FormatRange> lineFormats(int line) const;

    // The cursor's line and column, from 0.
    int cursorLine() const;
    int cursorColumn() const;
    // Where the cursor is drawn, in the viewport's coordinates.
    QRect cursorRect() const;
    // The selected text, line ends given as "\n".
    QString selectedText() const;
    // The first line on screen, from 0.
    int firstVisibleLine() const;
    // Scrolls line `line` (from 1) to the middle of the view and selects it, the cursor at its start;
    // a line the text does not have changes nothing.
    void showLine(int line);

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Also while the text holds a line too long to show whole.
    bool isReadOnly() const { return m_readOnly || m_overlongLine; }

signals:
    // The user changed the text (typing, deleting, pasting, undoing).
    void textEdited();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Edit {
        qsizetype at;
        QString removed;
        QString inserted;
        qsizetype cursorBefore;
        qsizetype anchorBefore;
    };

    qsizetype lineStart(int line) const { return m_starts[line]; }
    // Where the line's text ends, before its "\n" or "\r\n".
    qsizetype lineContentEnd(int line) const;
    int lineOf(qsizetype position) const;
    int lineHeight() const;
    int visibleLines() const;
    void layoutLine(QTextLayout& layout, int line) const;
    qsizetype positionAt(const QPoint& point) const;

    void replace(qsizetype from, qsizetype to, const QString& inserted, bool record = true);
    void insertTyped(const QString& typed);
    void removeSelectionOr(qsizetype from, qsizetype to);
    bool hasSelection() const { return m_cursor != m_anchor; }
    void moveCursor(qsizetype position, bool select, bool keepColumn = false);
    void undo();
    void redo();
    void ensureCursorVisible();
    void updateScrollBars();

    QString m_text;
    QList<qsizetype> m_starts{0};
    QString m_lineEnd = QStringLiteral("\r\n");
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    int m_goalX = -1; // where up and down aim, in pixels
    int m_contentWidth = 0;
    bool m_readOnly = false;
    bool m_overlongLine = false;
    bool m_selecting = false;
    QList<Edit> m_undo;
    QList<Edit> m_redo;
};

} // namespace marvok
