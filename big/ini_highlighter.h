#pragma once
// INI-style colours for the games' text files: comments (";" or "//" to the end of the line), block
// keywords (Object, End, ...), numbers and quoted strings.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>

namespace marvok {

// The colours of one line, as ranges that do not overlap, in order. A line is coloured on its own: no
// construct of these files spans lines.
QList<QTextLayout::FormatRange> iniLineFormats(const QString& line);

class IniHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit IniHighlighter(QTextDocument* document);

    // The formats, so that tests can tell what a piece of text was given.
    const QTextCharFormat& commentFormat() const { return m_comment; }
    const QTextCharFormat& keywordFormat() const { return m_keyword; }
    const QTextCharFormat& numberFormat() const { return m_number; }
    const QTextCharFormat& stringFormat() const { return m_string; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_comment;
    QTextCharFormat m_keyword;
    QTextCharFormat m_number;
    QTextCharFormat m_string;
};

} // namespace marvok
