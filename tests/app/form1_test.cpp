/*
 * Tests the main window through its widgets' object names. Form1Test::open makes a GameSetup with
 * the chosen games before runStartup, so the window is built from that registry; child finds a
 * widget by name and reports a missing one, click presses the middle of a widget, and visiblePages
 * lists the shown page panels. The tests cover the home panel, switching games, the page links and
 * their hover, translation keys, the language file page, the about box and the question on closing
 * with unsaved BIG texts. Dialogs are answered by the scripted service, which also records each
 * message for checking.
 */
#include "app/demo/big_demo.h"
#include "app/form1.h"
#include "app/startup.h"
#include "big/big_editor_page.h"
#include "big/form6.h"
#include "big/text_entry_view.h"
#include "controls/user_control1.h"
#include "core/clickable_label.h"
#include "core/ini_runtime.h"
#include "core/messages.h"
#include "core/translation_keys.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace marvok;
using marvok::test::GameSetup;

namespace {

class Form1Test : public ::testing::Test {
protected:
    // All three games are installed unless a test names fewer.
    void open(std::initializer_list<GameKind> installed = {Generals, ZeroHour, BattleForMiddleEarth}) {
        games = std::make_unique<GameSetup>(installed);
        window.reset(runStartup(QString()).mainWindow);
        ASSERT_NE(window, nullptr);
    }
    template <typename T = QWidget> T* child(const QString& name) {
        T* found = window->findChild<T*>(name);
        // EXPECT rather than ASSERT, so a test looking up several names reports each missing one;
        // the result is then null.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template <typename T = QWidget> T* child(const char* name) { return child<T>(QString::fromLatin1(name)); }
    // A left click with no modifier at the widget's centre.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    std::vector<int> visiblePages() {
        std::vector<int> visible;
        // Indices follow pagePanel, so the result can be compared with Form1 page constants such
        // as Form1::Replays.
        for (int i = 0; i < Form1::PageCount; ++i) {
            if (window->pagePanel(i)->isVisible())
                visible.push_back(i);
        }
        return visible;
    }

    // Members are destroyed in reverse order: the window first, then the game setup, and the
    // dialog service last, so it outlives both.
    ScriptedDialogService dialogs;
    std::unique_ptr<GameSetup> games;
    std::unique_ptr<Form1> window;
};

} // namespace

TEST_F(Form1Test, OpensOnTheHomePanelWithEveryInstalledGame) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Marvok 2"));
    EXPECT_TRUE(visiblePages().empty());
    EXPECT_TRUE(child("Picture6")->isVisible());
    EXPECT_FALSE(child("Picture4")->isVisible());
    EXPECT_EQ(window->bannerCell(), 0);
    for (const char* button : {"Image3", "Image5", "Image7"})
        EXPECT_TRUE(child(button)->isEnabled()) << button;
    for (const char* marker : {"Image22", "Image23", "Image24"})
        EXPECT_FALSE(child(marker)->isVisible()) << marker;
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), games->installFolder(Generals));
}

TEST_F(Form1Test, OnlyTheBattleForMiddleEarthInstalled) {
    open({BattleForMiddleEarth});
    // With Generals missing, the current game still stays Generals, and its install path box is
    // empty.
    EXPECT_EQ(environment().CurrentGame, Generals);
    EXPECT_FALSE(child("Image3")->isEnabled());
    EXPECT_FALSE(child("Image5")->isEnabled());
    EXPECT_TRUE(child("Image7")->isEnabled());
    EXPECT_TRUE(child("Image22")->isVisible()); // Generals
    EXPECT_TRUE(child("Image24")->isVisible()); // Zero Hour
    EXPECT_FALSE(child("Image23")->isVisible());
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), QString());
}

TEST_F(Form1Test, SwitchGameMovesTheLabelsAndShowsTheGame) {
    open();
    window->SwitchGame(ZeroHour);
    EXPECT_EQ(environment().CurrentGame, ZeroHour);
    EXPECT_EQ(window->bannerCell(), 1);
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), games->installFolder(ZeroHour));
    EXPECT_EQ(child<QLineEdit>("Text2")->text(), environment().ReplaysFolder[ZeroHour]);
    // Chosen: higher and further left.
    EXPECT_LT(child("Label55")->y(), child("Label54")->y());
    EXPECT_EQ(child("Label55")->pos(), QPoint(64, 8));
    EXPECT_EQ(child("Label54")->pos(), QPoint(6, 9));
    EXPECT_EQ(child("Label56")->pos(), QPoint(160, 9));
    // Positions are kept in twips, 15 to a pixel: 960 × 120 twips give Label55's (64, 8), and 2400
    // × 130 give Label56's (160, 9) with 8.67 rounded up.
    EXPECT_EQ(Form1::gameLabelTwips(ZeroHour, true), QPoint(960, 120));
    EXPECT_EQ(Form1::gameLabelTwips(BattleForMiddleEarth, false), QPoint(2400, 130));
}

TEST_F(Form1Test, TheProgramPageSaysWhereTheFoldersComeFrom) {
    open();
    click(child("Label2(2)"));
    EXPECT_TRUE(child("lblFoldersFromStore")->isVisible());
    EXPECT_FALSE(child("lblFoldersFromPrefix")->isVisible());
    // The prefix is set straight in the environment; the switch is what makes the page read it
    // again.
    environment().PrefixOf[ZeroHour] = QStringLiteral("/home/me/.wine");
    window->SwitchGame(ZeroHour);
    EXPECT_FALSE(child("lblFoldersFromStore")->isVisible());
    EXPECT_TRUE(child("lblFoldersFromPrefix")->isVisible());
    EXPECT_EQ(child<QLabel>("lblPrefixPath")->text(), QStringLiteral("/home/me/.wine"));
    EXPECT_EQ(translationKey(child<QObject>("lblFoldersFromPrefix")), QStringLiteral("FoldersFromPrefix"));
}

TEST_F(Form1Test, SwitchingToTheCurrentGameDoesNothing) {
    open();
    child<QLineEdit>("Text1")->setText(QStringLiteral("edited"));
    // Image3 is the current game's button, so no refresh happens and the edited text survives.
    click(child("Image3"));
    EXPECT_EQ(child<QLineEdit>("Text1")->text(), QStringLiteral("edited"));
    EXPECT_EQ(window->bannerCell(), 0);
}

TEST_F(Form1Test, ANameLabelSwitchesEvenWhenItsButtonIsDisabled) {
    open({Generals});
    ASSERT_FALSE(child("Image7")->isEnabled());
    // A disabled button ignores the click, while the name label beside it still switches.
    click(child("Image7"));
    EXPECT_EQ(environment().CurrentGame, Generals);
    click(child("Label56"));
    EXPECT_EQ(environment().CurrentGame, BattleForMiddleEarth);
    EXPECT_EQ(window->bannerCell(), 2);
}

TEST_F(Form1Test, ALinkShowsExactlyItsPage) {
    open();
    // The details panel is shown first to check that every link hides it too.
    window->replayDetailsPanel()->show();
    for (int page = 0; page < Form1::PageCount; ++page) {
        click(child(arrayName("Label2", page)));
        EXPECT_EQ(visiblePages(), std::vector<int>{page});
        EXPECT_FALSE(child("Picture4")->isVisible());
        EXPECT_FALSE(child("Picture6")->isVisible());
    }
}

// A game switch hides the replay details and brings the replay list page back in their place.
TEST_F(Form1Test, SwitchingGamesBringsBackTheReplayList) {
    open();
    click(child("Label2(3)"));
    window->pagePanel(Form1::Replays)->hide();
    window->replayDetailsPanel()->show();
    window->SwitchGame(BattleForMiddleEarth);
    EXPECT_FALSE(window->replayDetailsPanel()->isVisible());
    EXPECT_EQ(visiblePages(), std::vector<int>{Form1::Replays});
}

TEST_F(Form1Test, HoveringALinkUnderlinesItAlone) {
    open();
    auto* cartes = child<ClickableLabel>("Label2(4)");
    auto* mods = child<ClickableLabel>("Label2(7)");
    QTest::mouseMove(cartes, cartes->rect().center());
    // mouseMoved is emitted by hand after the move so the underline is applied without waiting for
    // the label to react to the event.
    emit cartes->mouseMoved();
    EXPECT_TRUE(cartes->font().underline());
    EXPECT_FALSE(mods->font().underline());
    EXPECT_EQ(cartes->palette().color(QPalette::WindowText), QColor(41, 109, 193));
    EXPECT_EQ(mods->palette().color(QPalette::WindowText), QColor(0, 34, 128));
    // A move over Image8 at (5, 5) takes the hover away from every link.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(child("Image8"), &move);
    EXPECT_FALSE(cartes->font().underline());
    EXPECT_EQ(cartes->palette().color(QPalette::WindowText), QColor(0, 34, 128));
}

TEST_F(Form1Test, ControlsCarryTheirTranslationKeys) {
    open();
    const std::pair<const char*, const char*> keys[] = {
        {"Label1", "Tools"},       {"Label34", "Options2"}, {"Label2(0)", "Startup"},
        {"Label2(2)", "Program"},  {"Label49", "About"},    {"Label55", "ZeroHour"},
        {"Label14", "TTOptions"},  {"Label22", "LangFile"}, {"UserControl15", "Choose"},
        {"UserControl16", "Save"}, {"Label2(5)", ""},       {"Label2(6)", ""},
    };
    for (const auto& [name, key] : keys)
        EXPECT_EQ(translationKey(child<QObject>(name)), QString::fromLatin1(key)) << name;
}

// The program folder holds English.lng with an Infos section, Bare.lng with only an LNG section
// and notes.txt; only the two .lng files are listed, sorted by name.
TEST_F(Form1Test, ProgramPageShowsAndStoresTheLanguageFile) {
    dialogs.expectMessage(Msg::OptionsSaved);
    games = std::make_unique<GameSetup>();
    INIRuntime ini;
    const QString english = games->programFolder() + QStringLiteral("/English.lng");
    ini.WriteINI(QStringLiteral("Infos"), QStringLiteral("Language"), QStringLiteral("English"), english);
    ini.WriteINI(QStringLiteral("Infos"), QStringLiteral("Traductor"), QStringLiteral("Zeph"), english);
    ini.WriteINI(QStringLiteral("Infos"), QStringLiteral("Version"), QStringLiteral("2.2.5"), english);
    ini.WriteINI(QStringLiteral("LNG"), QStringLiteral("Save"), QStringLiteral("Save"),
                 games->programFolder() + QStringLiteral("/Bare.lng"));
    test::writeBytes(games->programFolder() + QStringLiteral("/notes.txt"), "x");
    window.reset(runStartup(QString()).mainWindow);
    click(child("Label2(2)"));

    auto* files = child<QListWidget>("File1");
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text(), QStringLiteral("Bare.lng"));
    EXPECT_EQ(files->item(1)->text(), QStringLiteral("English.lng"));
    click(files->viewport());
    const QRect englishRow = files->visualItemRect(files->item(1));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, englishRow.center());
    EXPECT_EQ(child<QLabel>("Label39")->text(), QStringLiteral("English"));
    EXPECT_EQ(child<QLabel>("Label48")->text(), QStringLiteral("Zeph"));
    EXPECT_EQ(child<QLabel>("Label53")->text(), QStringLiteral("2.2.5"));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    // Picking Bare.lng empties the details, as it has no Infos section.
    EXPECT_EQ(child<QLabel>("Label39")->text(), QString()); // no section "Infos"

    // "Choisir" only shows the chosen path; "Enregistrer" stores the file selected in the list.
    dialogs.answerOpenFile(QStringLiteral("/elsewhere/Other.lng"));
    click(child("UserControl15"));
    EXPECT_EQ(child<QLineEdit>("Text6")->text(), QStringLiteral("/elsewhere/Other.lng"));
    EXPECT_EQ(dialogs.calls().back().filter, QStringLiteral("Fichiers LNG|*.lng"));
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, englishRow.center());
    // The path stored is that of English.lng, selected in the list, not the one shown in Text6.
    click(child("UserControl16"));
    RegistryRuntime store(games->store());
    EXPECT_EQ(store.GetString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName")), english);
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().number, Msg::OptionsSaved);
    EXPECT_EQ(dialogs.messages().back().style, 64);
}

TEST_F(Form1Test, SavingWithNoFileSelectedChoosesFrench) {
    dialogs.expectMessage(Msg::OptionsSaved);
    open();
    EXPECT_TRUE(RegistryRuntime(games->store())
                    .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName"),
                                QStringLiteral("/old.lng"))
                    .ok());
    click(child("Label2(2)"));
    click(child("UserControl16"));
    // With nothing selected in the list, Save stores an empty language file path in place of the
    // old one.
    EXPECT_EQ(RegistryRuntime(games->store())
                  .GetString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName")),
              QString());
    EXPECT_EQ(dialogs.messages().back().number, Msg::OptionsSaved);
}

// The store cannot be written (a folder in its place): the failed write is said, not message 0.
TEST_F(Form1Test, AFailedSaveOfTheLanguageFileIsReported) {
    dialogs.expectMessage(30);
    open();
    QFile::remove(games->store());
    // A folder where the store file was makes the write fail; the message names the store's path
    // and the folder is left in place.
    QDir().mkpath(games->store());
    click(child("Label2(2)"));
    click(child("UserControl16"));
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().number, Msg::WriteFailed);
    EXPECT_TRUE(dialogs.messages().back().text.contains(games->store()));
    EXPECT_TRUE(QFileInfo(games->store()).isDir());
}

TEST_F(Form1Test, AboutBoxNamesTheTranslatorOnlyWhenThereIsOne) {
    dialogs.expectMessage(-1, 2);
    open();
    click(child("Label49"));
    const QString withoutTranslator = dialogs.calls().back().text;
    // Without a translator the text starts with the version line and a blank line and names no
    // translator.
    EXPECT_TRUE(withoutTranslator.startsWith(QStringLiteral("Marvok version 2.2.5\r\n\r\n")));
    EXPECT_FALSE(withoutTranslator.contains(QStringLiteral("Language file by")));
    EXPECT_TRUE(withoutTranslator.contains(QStringLiteral(
        "\r\n\r\nCommand & Conquer and EA GAMES are registered trademarks of Electronic Arts.\r\n\r\n"
        "This program uses the DevIL library, ")));
    EXPECT_EQ(dialogs.calls().back().style, 64);
    EXPECT_EQ(dialogs.calls().back().title, QStringLiteral("Marvok 2"));

    const QString french = games->programFolder() + QStringLiteral("/fr.lng");
    INIRuntime().WriteINI(QStringLiteral("Infos"), QStringLiteral("Traductor"), QStringLiteral("Zeph"),
                          french);
    // Pointing TradFileName at a file with a Traductor value makes the about box name that
    // translator.
    environment().TradFileName = french;
    click(child("Label49"));
    const QStringList lines = dialogs.calls().back().text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Language file by Zeph"));
    EXPECT_FALSE(lines[3].isEmpty()); // the notice follows at once
}

// Closing the main window asks about texts changed on the BIG page and not saved; Cancel keeps the
// window and the text.
TEST_F(Form1Test, ClosingAsksAboutTextsChangedOnTheBigPage) {
    // The whole scenario runs once per answer on a fresh setup, each pass tearing its window and
    // games down at its end.
    for (const int answer : {MsgResult::Cancel, MsgResult::No}) {
        open();
        QString error;
        ASSERT_TRUE(addBigDemoContent(games->folder(), games->folder(), &error)) << error.toStdString();
        window->showPage(Form1::BigEditor);
        BigEditorPage* page = window->bigEditorPage();
        page->openArchive(games->folder() + u'/' + BigDemoSampleFileName);
        QTreeWidget* tree = page->archiveTree();
        // The archive's first entry is its read-me, a text that opens in the text view.
        tree->setCurrentItem(tree->topLevelItem(0)); // the archive's read-me, a text
        TextEntryView* text = page->previewWindow()->textView();
        ASSERT_TRUE(text->isVisible());
        QTest::keyClicks(text, QStringLiteral("typed"));
        ASSERT_TRUE(page->hasUnsavedTexts());

        // Earlier dialogs are cleared so only the question asked on closing is counted.
        dialogs.clear();
        dialogs.answerMessage(answer);
        QCloseEvent close;
        QCoreApplication::sendEvent(window.get(), &close);
        const std::vector<DialogCall> asked = dialogs.messages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].number, Msg::BigUnsavedTexts);
        // No closes the window without saving; Cancel refuses the close and keeps the typed text
        // unsaved.
        EXPECT_EQ(close.isAccepted(), answer == MsgResult::No);
        if (answer == MsgResult::Cancel) {
            EXPECT_TRUE(text->text().startsWith(QStringLiteral("typed")));
            EXPECT_TRUE(page->hasUnsavedTexts());
        }
        // The window goes before the game setup so the setup's teardown runs with no window left.
        window.reset();
        games.reset();
    }
}
