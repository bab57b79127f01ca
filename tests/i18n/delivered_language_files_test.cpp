/*
 * Checks the shipped language files against the code. Each must be Windows-1252 with CR LF line
 * ends and an [Infos] section. It must have a message text exactly where the French table has one,
 * with %1 where the message shows a value. Its LNG captions must be for keys the windows, the
 * caption-text table or the start-up options use. Window keys come from everyWindowKey, and
 * options come from every game's entries in the delivered soptions.ini.
 */
#include "core/ini_runtime.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_codec.h"
#include "i18n/language_file.h"
#include "launch/startup_options.h"
#include "tests/i18n/every_window.h"
#include "tests/support/test_files.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace marvok;
using marvok::test::readBytes;

namespace {

QString delivered(const char* name) {
    return joinPath(QStringLiteral(MARVOK_DELIVERED_DIR), QString::fromLatin1(name));
}

// Case-folding makes the set comparisons ignore case. Two keys differing only in case collapse
// into one.
QSet<QString> folded(const QStringList& names) {
    QSet<QString> set;
    for (const QString& name : names)
        set.insert(name.toCaseFolded());
    return set;
}

// The start-up options of every game in the delivered "soptions.ini".
QStringList optionNames() {
    QStringList names;
    // Options are gathered across all games in first-seen order, with each name kept once.
    for (int game = 0; game < GameCount; ++game) {
        for (const QString& name : offeredOptions(INIRuntime(), delivered("soptions.ini"), GameKind(game))) {
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

// Windows-1252 with CR LF line ends and the [Infos] header.
void expectWellFormed(const char* name, const QString& language) {
    const QByteArray bytes = readBytes(delivered(name));
    ASSERT_FALSE(bytes.isEmpty()) << name;
    EXPECT_TRUE(bytes.endsWith("\r\n")) << name;
    // Equal counts mean no bare LF anywhere.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << name;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    // An all-ASCII file passes. Otherwise the bytes must fail UTF-8 decoding: é saved as C3 A9 is
    // valid UTF-8 and fails the test, while the single byte E9 passes.
    EXPECT_TRUE(ascii || !isValidUtf8(bytes)) << name << " must read as Windows-1252";
    const auto file = LanguageFile::read(delivered(name));
    ASSERT_TRUE(file.has_value()) << name;
    EXPECT_EQ(file->value(QStringLiteral("Infos"), QStringLiteral("Language")), language) << name;
    EXPECT_FALSE(file->value(QStringLiteral("Infos"), QStringLiteral("Traductor")).isEmpty()) << name;
    EXPECT_EQ(file->value(QStringLiteral("Infos"), QStringLiteral("Version")), QStringLiteral("2.2.5"))
        << name;
}

// Every number the program uses has a text, with "%1" exactly where the message shows a value; no
// text for a number nothing shows.
void expectEveryMessage(const char* name, const LanguageFile& file) {
    for (int number = 0; number < MessageCount; ++number) {
        const QString french = messageInfo(number).text;
        const QString translated = file.value(QStringLiteral("MsgStrings"), QString::number(number));
        EXPECT_EQ(translated.isEmpty(), french.isEmpty()) << name << ": message " << number;
        if (!translated.isEmpty()) {
            EXPECT_EQ(translated.contains(u"%1"), messageCarriesValue(number))
                << name << ": message " << number;
        }
        EXPECT_LE(translated.count(u"%1"), 1) << name << ": message " << number;
    }
    // A key must be a number in its plain form. "07" gives toInt 7, which prints as "7", and "x"
    // gives 0, so both fail.
    for (const QString& key : file.keys(QStringLiteral("MsgStrings")))
        EXPECT_EQ(key, QString::number(key.toInt())) << name << ": " << key.toStdString();
}

} // namespace

TEST(DeliveredLanguageFiles, EnglishTranslatesEveryKeyOptionAndMessage) {
    expectWellFormed("English.lng", QStringLiteral("English"));
    const auto english = LanguageFile::read(delivered("English.lng"));
    ASSERT_TRUE(english.has_value());

    const QStringList windowKeys = test::everyWindowKey();
    // These keys must exist in the windows, so the exact comparison below really covers them.
    for (const char* key : {"SelectMods", "Size", "FoldersFromStore", "FoldersFromPrefix", "Save"})
        EXPECT_TRUE(windowKeys.contains(QString::fromLatin1(key))) << key;
    const QStringList options = optionNames();
    ASSERT_FALSE(options.isEmpty());
    // Exactly the keys of the windows, of the texts table and the options: a key nothing uses is a
    // stale one.
    const QStringList texts = captionTextKeys();
    const QStringList captions = english->keys(QStringLiteral("LNG"));
    EXPECT_EQ(folded(captions), folded(windowKeys) + folded(texts) + folded(options));
    for (const QString& key : windowKeys + texts + options)
        EXPECT_FALSE(english->value(QStringLiteral("LNG"), key).isEmpty()) << key.toStdString();
    for (const QString& key : texts)
        EXPECT_EQ(english->value(QStringLiteral("LNG"), key).contains(u"%1"),
                  frenchCaptionText(key).contains(u"%1"))
            << key.toStdString();
    expectEveryMessage("English.lng", *english);
}

TEST(DeliveredLanguageFiles, FrenchIsNotAppliedButDescribesEveryOption) {
    expectWellFormed("Francais.lng", QStringLiteral("Fr"));
    const auto french = LanguageFile::read(delivered("Francais.lng"));
    ASSERT_TRUE(french.has_value());
    const QStringList options = optionNames();
    // Not applied; its captions, when it has some, are for keys the program uses.
    const QSet<QString> known = folded(test::everyWindowKey()) + folded(captionTextKeys()) + folded(options);
    // Superset test: every option has a French caption key. Extra keys are checked against known
    // just after.
    EXPECT_TRUE(folded(french->keys(QStringLiteral("LNG"))).contains(folded(options)));
    for (const QString& key : french->keys(QStringLiteral("LNG")))
        EXPECT_TRUE(known.contains(key.toCaseFolded())) << key.toStdString();
    for (const QString& option : options)
        EXPECT_FALSE(french->value(QStringLiteral("LNG"), option).isEmpty()) << option.toStdString();
    EXPECT_TRUE(french->value(QStringLiteral("LNG"), QStringLiteral("win")).contains(u"fenêtre"));
    expectEveryMessage("Francais.lng", *french);
    EXPECT_EQ(french->value(QStringLiteral("MsgStrings"), QStringLiteral("2")),
              messageInfo(Msg::Failure).text);
}
