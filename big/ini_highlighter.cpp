/*
 * Colours the lines of the games' INI-style text. iniLineFormats gives each character one colour,
 * in this order: keyword at the start of the code, numbers, quoted strings, then the comment. Each
 * later step paints over the earlier ones. It then merges equal neighbours into format ranges.
 * IniHighlighter only applies those ranges block by block. The formats come from one
 * function-local static, built on first use and shared by both.
 */
#include "big/ini_highlighter.h"

#include <QRegularExpression>

#include <algorithm>

namespace marvok {
namespace {

// The words that open or close a block in the games' INI files: the first word of a line.
const QRegularExpression& keywordPattern() {
    // Matches only the first word of a line, after any indentation and in any case; "\b" keeps a
    // longer word such as "ObjectX" from counting as "Object".
    static const QRegularExpression pattern(
        QStringLiteral(
            "^\\s*(Object|ObjectReskin|ChildObject|End|Weapon|Armor|Locomotor|Upgrade|CommandButton|"
            "CommandSet|Science|SpecialPower|FXList|ObjectCreationList|ParticleSystem|Draw|Behavior|Body|"
            "ClientUpdate|ConditionState|DefaultConditionState|TransitionState|AliasConditionState|"
            "ModuleTag_\\w+|MappedImage|Audio\\w*|Music\\w*|Dialog\\w*|Multisound|Terrain|Road|Bridge|"
            "Window|EndWindow|Child|EndChild|GameData|Mouse|Rank|PlayerTemplate|Campaign|Mission|"
            "WeatherData|Water\\w*|Video|InGameUI|ControlBar\\w*|Shell\\w*|Animation\\w*|Image)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& numberPattern() {
    // The look-behind rejects a digit after a letter, digit, underscore or dot, and the look-ahead
    // rejects one before a word character, so "Model12" gives nothing while "Damage = 25%" colours
    // "25%".
    static const QRegularExpression pattern(QStringLiteral("(?<![\\w.])[-+]?\\d+(\\.\\d+)?%?(?![\\w])"));
    return pattern;
}

const QRegularExpression& stringPattern() {
    // The closing quote is optional, so an unclosed string runs to the end of the code part of the
    // line.
    static const QRegularExpression pattern(QStringLiteral("\"[^\"]*\"?"));
    return pattern;
}

// Where a comment starts, outside a quoted string; -1 when the line has none.
qsizetype commentStart(const QString& text) {
    // Each quote toggles the state, so in `Name = "a;b" ; note` the ';' inside the quotes is
    // skipped and 13, the second ';', is returned.
    bool quoted = false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u';' || (c == u'/' && k + 1 < text.size() && text[k + 1] == u'/')))
            return k;
    }
    return -1;
}

struct IniFormats {
    QTextCharFormat comment;
    QTextCharFormat keyword;
    QTextCharFormat number;
    QTextCharFormat string;

    IniFormats() {
        comment.setForeground(QColor(0, 128, 0));
        comment.setFontItalic(true);
        keyword.setForeground(QColor(0, 0, 192));
        keyword.setFontWeight(QFont::Bold);
        number.setForeground(QColor(160, 64, 0));
        string.setForeground(QColor(160, 0, 160));
    }
};

const IniFormats& formats() {
    static const IniFormats shared;
    return shared;
}

// The values index byColour below and fit in the char cells of the colour array; Plain maps to no
// format, so plain runs yield no range.
enum Colour : unsigned char { Plain, Keyword, Number, String, Comment };

} // namespace

QList<QTextLayout::FormatRange> iniLineFormats(const QString& text) {
    QList<QTextLayout::FormatRange> ranges;
    if (text.isEmpty())
        return ranges;
    // One colour per character, later rules over earlier ones, then cut into runs.
    QByteArray colours(text.size(), char(Plain));
    // A later paint overwrites an earlier one, so a number inside a quoted string ends up
    // string-coloured.
    auto paint = [&](qsizetype start, qsizetype length, Colour colour) {
        std::fill_n(colours.begin() + start, length, char(colour));
    };
    const qsizetype comment = commentStart(text);
    // Keywords, numbers and strings are searched only before the comment, so "; End" is coloured
    // as comment alone.
    const QString code = comment < 0 ? text : text.left(comment);
    const QRegularExpressionMatch keyword = keywordPattern().match(code);
    // Group 1 leaves out the leading whitespace the pattern also consumed.
    if (keyword.hasMatch())
        paint(keyword.capturedStart(1), keyword.capturedLength(1), Keyword);
    for (auto it = numberPattern().globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        paint(match.capturedStart(), match.capturedLength(), Number);
    }
    for (auto it = stringPattern().globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        paint(match.capturedStart(), match.capturedLength(), String);
    }
    if (comment >= 0)
        paint(comment, text.size() - comment, Comment);
    const IniFormats& shared = formats();
    const QTextCharFormat* byColour[] = {nullptr, &shared.keyword, &shared.number, &shared.string,
                                         &shared.comment};
    // Example: colours Keyword, Keyword, Plain, Number, Number give the ranges (0, 2, keyword) and
    // (3, 2, number).
    for (qsizetype start = 0; start < colours.size();) {
        qsizetype end = start + 1;
        while (end < colours.size() && colours[end] == colours[start])
            ++end;
        if (const QTextCharFormat* format = byColour[int(colours[start])])
            ranges.append({int(start), int(end - start), *format});
        start = end;
    }
    return ranges;
}

// The copies only feed the accessors; highlightBlock colours through iniLineFormats and the shared
// formats.
IniHighlighter::IniHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
    , m_comment(formats().comment)
    , m_keyword(formats().keyword)
    , m_number(formats().number)
    , m_string(formats().string) {}

// Each block is coloured from its own text alone; no block state is set, so editing one line never
// recolours the next.
void IniHighlighter::highlightBlock(const QString& text) {
    for (const QTextLayout::FormatRange& range : iniLineFormats(text))
        setFormat(range.start, range.length, range.format);
}

} // namespace marvok
