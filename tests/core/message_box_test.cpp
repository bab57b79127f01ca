/*
 * Checks the message-box layer: ShowTableMessage and ShowFailure build text and titles from a
 * French table, MsgStrings translations and CaptionStrings labels, then hand them to a
 * ScriptedDialogService that records each box and answers questions from a script. Translations
 * are global tables, so tests set them between two calls to compare one box shown with and without
 * them, and the fixture's TearDown empties them afterwards. messageText, messageInfo,
 * captionTextKeys and frenchCaptionText are also checked directly.
 */
#include "core/message_box.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_dialogs.h"

#include <cerrno>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace marvok;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    // MsgStrings, CaptionStrings and MessageFileName are shared globals; clearing them keeps one
    // test's translations from leaking into the next, and fill keeps MsgStrings at its size.
    void TearDown() override {
        MsgStrings().fill(QString());
        CaptionStrings().clear();
        MessageFileName().clear();
    }
    // Records every box shown; expectMessage announces a message number, with an optional count,
    // and answerMessage queues the button the next question returns.
    ScriptedDialogService dialogs;
};

// Number, description and source, shown in this order as "Error 53 : Fichier introuvable, source :
// mBIG".
const FailureDetails kFailure{53, QStringLiteral("Fichier introuvable"), QStringLiteral("mBIG")};

} // namespace

TEST_F(MessageBoxTest, Message1ShowsTheFileNameOnlyWithoutTranslation) {
    dialogs.expectMessage(Msg::FileExists, 2);
    MessageFileName() = QStringLiteral("/x/a.ini");
    // Untranslated, message 1 gets the French text plus a line with the MessageFileName value.
    ShowTableMessage(Msg::FileExists);
    // Index 1 of MsgStrings translates Msg::FileExists; once set, it replaces the whole text and
    // no file line is added.
    MsgStrings()[1] = QStringLiteral("The file exists.");
    ShowTableMessage(Msg::FileExists);
    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Le fichier spécifé existe déjà.\r\n\r\nFile : /x/a.ini"));
    EXPECT_EQ(shown[0].style, 16);
    EXPECT_EQ(shown[0].title, QStringLiteral("Extraction de BIG"));
    EXPECT_EQ(shown[1].text, QStringLiteral("The file exists."));
}

TEST_F(MessageBoxTest, Message2AddsTheDetailsWithTheLabelsOfItsLanguage) {
    dialogs.expectMessage(Msg::Failure, 2);
    // Without a translation of message 2 the text is French but the labels read "Details :" and
    // "Error"; once MsgStrings[2] is set they read "Détails :" and "Erreur n°", with
    // CaptionStrings empty both times.
    ShowFailure(kFailure);
    MsgStrings()[2] = QStringLiteral("An error occurred.");
    ShowFailure(kFailure);
    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("L'opération a échoué. Rien n'a été modifié.\r\n\r\nDetails :\r\n"
                                            "Error 53 : Fichier introuvable, source : mBIG"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Marvok 2"));
    EXPECT_EQ(shown[1].text, QStringLiteral("An error occurred.\r\n\r\nDétails :\r\nErreur n° 53 : Fichier "
                                            "introuvable, source : mBIG"));
}

TEST_F(MessageBoxTest, TranslationsReplaceTheTextAndKeepTheButtons) {
    dialogs.expectMessage(Msg::NoGameDetected);
    MsgStrings()[3] = QStringLiteral("Overwrite?");
    dialogs.answerMessage(MsgResult::Cancel);
    // The translated text replaces the French one, the style stays as for the untranslated
    // message, and the scripted Cancel comes back as the result.
    EXPECT_EQ(ShowTableMessage(Msg::OverwriteQuestion, QStringLiteral("/x/a.csf")), MsgResult::Cancel);
    MsgStrings()[16] = QString(); // an empty translation falls back to French
    ShowTableMessage(Msg::NoGameDetected);
    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Overwrite?"));
    EXPECT_EQ(shown[0].style, 35);
    EXPECT_EQ(shown[1].number, Msg::NoGameDetected);
    // Message 16 has a title of its own, "Erreur", instead of the program's title.
    EXPECT_EQ(shown[1].title, QStringLiteral("Erreur"));
    EXPECT_TRUE(shown[1].text.startsWith(QStringLiteral("Impossible de détecter")));
}

TEST_F(MessageBoxTest, TheButtonPressedIsTheResult) {
    dialogs.answerMessage(MsgResult::Yes);
    dialogs.answerMessage(MsgResult::No);
    // Queued answers are used in the order they were given.
    EXPECT_EQ(ShowTableMessage(Msg::DeleteReplayQuestion), MsgResult::Yes);
    EXPECT_EQ(ShowTableMessage(Msg::DeleteReplayQuestion), MsgResult::No);
    EXPECT_EQ(dialogs.messages()[0].style, 36);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Êtes-vous sûr de vouloir supprimer ce replay?"));
    // Unanswered, a question fails the test and takes its safe choice.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ShowTableMessage(Msg::DeleteModQuestion), MsgResult::No),
                            "unexpected message box 25");
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(ShowTableMessage(Msg::OverwriteQuestion, QStringLiteral("f")), MsgResult::Cancel),
        "unexpected message box 3");
}

TEST(MessageTable, ValuesGoWhereTheTextSays) {
    // messageText puts the value where the French text has room for it, in the middle or at the
    // start.
    EXPECT_EQ(messageText(Msg::OverwriteQuestion, QStringLiteral("a.csf")),
              QStringLiteral("Le fichier a.csf existe déjà. Êtes-vous sûr de vouloir l'écraser?"));
    EXPECT_EQ(messageText(Msg::DeleteShellMapQuestion, QStringLiteral("Zeph")),
              QStringLiteral("Êtes-vous sûr de vouloir supprimer la ShellMap \"Zeph\"?"));
    EXPECT_EQ(messageText(Msg::FileSaved, QStringLiteral("a.csf")),
              QStringLiteral("a.csf enregistré avec succès."));
    // Numbers 6 and 7 have no text; every other number from 0 to 27 has one.
    EXPECT_TRUE(messageInfo(6).text.isEmpty());
    EXPECT_TRUE(messageInfo(7).text.isEmpty());
    for (int number :
         {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27})
        EXPECT_FALSE(messageInfo(number).text.isEmpty()) << number;
}

TEST_F(MessageBoxTest, TheDetailsCarryTheSystemsReason) {
    // Five boxes: the four table cases plus the one built by Failure::fromSystem.
    dialogs.expectMessage(Msg::Failure, 5);
    struct Case {
        FailureDetails failure;
        const char* description; // as shown
    };
    // For a non-zero number the shown description is the system's text for that errno, replacing
    // any given reason, even "Unknown error"; for number 0 the given reason is kept.
    const Case cases[] = {
        {{ENOSPC, QString(), QStringLiteral("/x/a.big")}, "No space left on device"},
        {{EFBIG, QStringLiteral("Unknown error"), QStringLiteral("/x/a.big")}, "File too large"},
        {{EACCES, QStringLiteral("Permission denied"), QStringLiteral("/x/a.big")}, "Permission denied"},
        // A fault of the content has no system number: its own reason stays.
        {{0, QStringLiteral("damaged index"), QStringLiteral("/x/a.big")}, "damaged index"},
    };
    for (const Case& c : cases)
        ShowFailure(c.failure);
    ShowFailure(Failure::fromSystem(FailedAction::Write, QStringLiteral("/x/b.csf"), ENOSPC));
    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The expected text is the untranslated French sentence with the English labels, the
        // number, the description and the source.
        EXPECT_EQ(shown[i].text, u"L'opération a échoué. Rien n'a été modifié.\r\n\r\nDetails :\r\nError " +
                                     QString::number(cases[i].failure.number) + u" : " +
                                     QString::fromUtf8(cases[i].description) + u", source : /x/a.big");
        // The text never contains "terminer", whatever the case.
        EXPECT_FALSE(shown[i].text.contains(u"terminer")) << i;
    }
    // fromSystem with ENOSPC gives the same system description, with the given path as the source.
    EXPECT_TRUE(shown.back().text.endsWith(u" : No space left on device, source : /x/b.csf"));
}

TEST_F(MessageBoxTest, ATranslationWithRoomForTheValueGetsIt) {
    MessageFileName() = QStringLiteral("/x/a.ini");
    // %1 in a translation takes the message's value; for message 2 it takes nothing, since that
    // message has no value of its own.
    MsgStrings()[1] = QStringLiteral("Exists: %1");
    MsgStrings()[9] = QStringLiteral("Delete the map %1?");
    MsgStrings()[19] = QStringLiteral("Saved."); // without "%1": shown alone
    MsgStrings()[2] = QStringLiteral("Failed (%1).");
    // The FailureDetails and FailureError caption keys relabel the details part.
    CaptionStrings().insert(QStringLiteral("FailureDetails"), QStringLiteral("Details:"));
    CaptionStrings().insert(QStringLiteral("FailureError"), QStringLiteral("Error"));
    dialogs.expectMessage(Msg::FileExists);
    dialogs.expectMessage(Msg::FileSaved);
    dialogs.expectMessage(Msg::Failure);
    // Message 9 is a question and needs a scripted answer; the other three are announced with
    // expectMessage.
    dialogs.answerMessage(MsgResult::No);
    ShowTableMessage(Msg::FileExists);
    // The value goes in as it is, markup and special characters included.
    ShowTableMessage(Msg::DeleteMapQuestion, QStringLiteral("<b>Carte‹</b>"));
    ShowTableMessage(Msg::FileSaved, QStringLiteral("a.csf"));
    ShowFailure(kFailure);
    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Exists: /x/a.ini"));
    EXPECT_EQ(shown[1].text, QStringLiteral("Delete the map <b>Carte‹</b>?"));
    EXPECT_EQ(shown[2].text, QStringLiteral("Saved."));
    // Message 2 has no value of its own; its details follow, with the labels of the language file.
    EXPECT_EQ(shown[3].text,
              QStringLiteral("Failed ().\r\n\r\nDetails:\r\nError 53 : Fichier introuvable, source : mBIG"));
}

TEST_F(MessageBoxTest, TitlesOfTheirOwnAreTranslatedToo) {
    dialogs.expectMessage(Msg::NoGameDetected, 2);
    // captionTextKeys lists a MsgTitle key for each message with a title of its own; message 15
    // uses the program's title and has none.
    EXPECT_TRUE(captionTextKeys().contains(QStringLiteral("MsgTitle16")));
    EXPECT_FALSE(captionTextKeys().contains(QStringLiteral("MsgTitle15"))); // the program's title
    EXPECT_EQ(frenchCaptionText(QStringLiteral("MsgTitle4")), QStringLiteral("Supprimer une ShellMap"));
    ShowTableMessage(Msg::NoGameDetected);
    // A CaptionStrings entry under that key replaces the French title.
    CaptionStrings().insert(QStringLiteral("MsgTitle16"), QStringLiteral("Error"));
    ShowTableMessage(Msg::NoGameDetected);
    dialogs.answerMessage(MsgResult::No);
    ShowTableMessage(Msg::DeleteReplayQuestion); // no title of its own
    const auto shown = dialogs.messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Erreur"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Error"));
    // A message without a title of its own gets the program's title.
    EXPECT_EQ(shown[2].title, QStringLiteral("Marvok 2"));
}
