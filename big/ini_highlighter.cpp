#include "big/ini_highlighter.h"

#include <QRegularExpression>

namespace marvok {
namespace {

// The words that open or close a block in the games' INI files: the first word of a line.
const QRegularExpression& keywordPattern() {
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
    static const QRegularExpression pattern(QStringLiteral("(?<![\\w.])[-+]?\\d+(\\.\\d+)?%?(?![\\w])"));
    return pattern;
}

const QRegularExpression& stringPattern() {
    static const QRegularExpression pattern(QStringLiteral("\"[^\"]*\"?"));
    return pattern;
}

// Where a comment starts, outside a quoted string; -1 when the line has none.
qsizetype commentStart(const QString& text) {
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

} // namespace

IniHighlighter::IniHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {
    m_comment.setForeground(QColor(0, 128, 0));
    m_comment.setFontItalic(true);
    m_keyword.setForeground(QColor(0, 0, 192));
    m_keyword.setFontWeight(QFont::Bold);
    m_number.setForeground(QColor(160, 64, 0));
    m_string.setForeground(QColor(160, 0, 160));
}

void IniHighlighter::highlightBlock(const QString& text) {
    const qsizetype comment = commentStart(text);
    const QString code = comment < 0 ? text : text.left(comment);
    const QRegularExpressionMatch keyword = keywordPattern().match(code);
    if (keyword.hasMatch())
        setFormat(int(keyword.capturedStart(1)), int(keyword.capturedLength(1)), m_keyword);
    for (auto it = numberPattern().globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        setFormat(int(match.capturedStart()), int(match.capturedLength()), m_number);
    }
    for (auto it = stringPattern().globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        setFormat(int(match.capturedStart()), int(match.capturedLength()), m_string);
    }
    if (comment >= 0)
        setFormat(int(comment), int(text.size() - comment), m_comment);
}

} // namespace marvok
