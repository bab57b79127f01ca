/*
 * Drives the replays page through its real widgets: the fixture creates services and player
 * folders, lays a list panel and a details panel over each other in one host, writes replay files
 * with chosen headers and modification times, and finds controls by object name. Tests click rows,
 * press buttons, open the context menu and type into the in-place editor, then check the folder's
 * files, the rows and the scripted dialogs. Some tests let the event loop run so the page's folder
 * watching can refresh the list; others change files while no loop runs, so the page must read
 * rows again before acting on them.
 */
#include "replays/replays_page.h"

#include "controls/user_control1.h"
#include "core/clickable_label.h"
#include "core/messages.h"
#include "core/safe_write.h"
#include "core/translation_keys.h"
#include "i18n/translate_form.h"
#include "replays/replay_players.h"
#include "replays/replay_writer.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace marvok;
using marvok::test::GameSetup;

namespace {

class ReplaysPageTest : public ::testing::Test {
protected:
    // The host is shown last: QWidget::isVisible is false for any child of a hidden parent, so
    // only after this do the panel visibility checks reflect the page's own hiding and showing.
    ReplaysPageTest() {
        createServices(games.store());
        readInstallFolders(registry(), environment());
        composePlayerFolders(registry(), environment());
        // Two bare panels in the same place, as the main window has them.
        host.resize(660, 470);
        listPanel = new QWidget(&host);
        detailsPanel = new QWidget(&host);
        listPanel->setObjectName(QStringLiteral("Picture1(3)"));
        detailsPanel->setObjectName(QStringLiteral("Picture4"));
        listPanel->setGeometry(0, 0, 660, 470);
        detailsPanel->setGeometry(0, 0, 660, 470);
        detailsPanel->hide();
        // The page is built on both panels after they exist, carry their object names and have the
        // details panel hidden, so the list is what shows first.
        page = new ReplaysPage(listPanel, detailsPanel);
        host.show();
    }

    // Callers append file names straight to this path, so it is expected to end with a separator.
    QString folder(GameKind game = Generals) const { return environment().ReplaysFolder[game]; }

    // Builds game information from a map path and slot list, writes it as <title>.rep, then sets
    // the modification time to 21:00 on the given day, which the Date column and the details label
    // show as dd/MM/yyyy.
    void addReplay(const QString& title, const QByteArray& mapPath, const QByteArray& slotList,
                   GameKind game = Generals, const QString& version = QStringLiteral("Version 1.08"),
                   QDate modified = {2024, 3, 5}) {
        ReplayRecording recording;
        recording.game = game;
        recording.versionText = version;
        recording.gameInformation = gameInformationText(game, mapPath, slotList);
        const QString path = folder(game) + title + u".rep";
        // mkpath creates the game's folder when missing, which is how later tests make a watched
        // folder appear.
        QDir().mkpath(folder(game));
        // An ASSERT inside this void helper returns from the helper only; the calling test carries
        // on.
        ASSERT_TRUE(writeReplay(path, recording));
        QFile file(path);
        // setFileTime works on an open file, so the file is reopened after writing just to stamp
        // its time.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(modified, QTime(21, 0)), QFileDevice::FileModificationTime));
    }

    // Searches anywhere under host by object name; a miss is recorded as a failure but null is
    // still returned, so callers that dereference ASSERT first.
    template <typename T = QWidget> T* child(const char* name) {
        T* found = host.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTreeWidget* rows() { return child<QTreeWidget>("lstRep"); }
    // Column 0 of every top-level row in view order, hidden rows included; the search test filters
    // hidden rows itself.
    QStringList titles() {
        QStringList texts;
        for (int i = 0; i < rows()->topLevelItemCount(); ++i)
            texts << rows()->topLevelItem(i)->text(0);
        return texts;
    }
    // Centre of the row's rectangle in viewport coordinates, where mouse events for the tree must
    // be sent.
    QPoint rowCentre(int row) { return rows()->visualItemRect(rows()->topLevelItem(row)).center(); }
    void clickRow(int row) { QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, rowCentre(row)); }
    void press(const char* button) {
        auto* control = child<UserControl1>(button);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // Opens mnuRep over `row` with the right button; the window system asks for the menu as the
    // button goes down.
    QMenu* openMenu(int row) {
        QWidget* viewport = rows()->viewport();
        const QPoint at = rowCentre(row);
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        // Sent between press and release, synchronously, to keep the order the window system uses;
        // it carries both the viewport and global positions of the row.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &request);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        auto* menu = child<QMenu>("mnuRep");
        EXPECT_TRUE(menu && menu->isVisible());
        return menu;
    }
    void chooseFromMenu(int row, const char* item) {
        QMenu* menu = openMenu(row);
        auto* action = menu->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        // Clicks the action's rectangle inside the menu rather than triggering it, so the menu's
        // own click handling runs and closes it, as the next check expects.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        EXPECT_FALSE(menu->isVisible());
    }
    // "Renommer" on `row`, then `text` typed in place of the title and Enter.
    void renameRow(int row, const QString& text) {
        chooseFromMenu(row, "mnuRename");
        auto* editor = rows()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Delete after selectAll empties the editor, so an empty title in the refusal cases really
        // reaches the page as empty.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the edit after the key press
        // Deferred deletes are flushed so the closed editor is destroyed and the findChild check
        // below sees null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rows()->findChild<QLineEdit*>(), nullptr);
    }
    // Looks only in the Generals folder, which every test below that uses it writes into.
    bool replayExists(const QString& fileName) { return QFile::exists(folder() + fileName); }

    // Members are destroyed in reverse order, so host and the widgets under it go before the
    // scripted dialogs and the game setup they may use.
    GameSetup games;
    ScriptedDialogService dialogs;
    QWidget host;
    QWidget* listPanel;
    QWidget* detailsPanel;
    ReplaysPage* page;
};

// Two entries beginning with H and six X entries; the list shows this slot list as 2 players.
const QByteArray kDuel = "HAnna,0,0,TT,0,2,0,0,1:HBruno,0,0,TT,1,3,1,1,1:X:X:X:X:X:X";

} // namespace

// Only files named .rep that parse as replays in the current game's folder become rows, sorted by
// title; the copy ending .txt, the .rep holding plain text and the other game's replay are all
// left out.
TEST_F(ReplaysPageTest, TheListShowsTheCurrentGamesReplaysInFiveColumns) {
    addReplay(QStringLiteral("Duel"), "03maps/tournament desert", kDuel);
    // Here the H and CE entries count as players while O and X do not, so the Players column also
    // shows 2.
    addReplay(QStringLiteral("Entraînement"), "03userdata/maps/defcon6",
              "HAnna,0,0,TT,0,2,0,0,1:CE,1,3,1,1:O:X", Generals, QStringLiteral("Version 1.07"),
              {2023, 12, 31});
    QFile::copy(folder() + QStringLiteral("Duel.rep"), folder() + QStringLiteral("Copie.txt"));
    test::writeBytes(folder() + QStringLiteral("Notes.rep"), "not a replay");
    addReplay(QStringLiteral("Gondor"), "maps/map mp fords of isen", kDuel, BattleForMiddleEarth,
              QStringLiteral("Version 1.03"));

    page->ListReplays();
    ASSERT_EQ(rows()->topLevelItemCount(), 2);
    const QTreeWidgetItem* duel = rows()->topLevelItem(0);
    const QTreeWidgetItem* training = rows()->topLevelItem(1);
    EXPECT_EQ(duel->text(0), QStringLiteral("Duel"));
    EXPECT_EQ(duel->text(1), QStringLiteral("05/03/2024"));
    // The version column drops the "Version " prefix of the header's version text.
    EXPECT_EQ(duel->text(2), QStringLiteral("1.08"));
    EXPECT_EQ(duel->text(3), QStringLiteral("2"));
    EXPECT_EQ(duel->text(4), QStringLiteral("Tournament desert"));
    // The row keeps the file name with its extension, apart from the shown title, so commands find
    // the file even after the title is edited.
    EXPECT_EQ(duel->data(0, ReplaysPage::FileNameRole).toString(), QStringLiteral("Duel.rep"));
    EXPECT_EQ(duel->data(0, ReplaysPage::SlotListRole).toByteArray(), kDuel);
    const QStringList trainingColumns = {QStringLiteral("Entraînement"), QStringLiteral("31/12/2023"),
                                         QStringLiteral("1.07"), QStringLiteral("2"),
                                         QStringLiteral("Defcon6")};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(training->text(column), trainingColumns[column]);
    EXPECT_TRUE(training->icon(0).isNull());

    // Changing the current game and listing again shows only that game's folder; a folder that
    // does not exist gives an empty list and no dialog.
    environment().CurrentGame = BattleForMiddleEarth;
    page->ListReplays();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Gondor")}));
    environment().CurrentGame = ZeroHour; // its folder does not exist
    page->ListReplays();
    EXPECT_EQ(rows()->topLevelItemCount(), 0);
}

TEST_F(ReplaysPageTest, EveryControlCarriesItsNameCaptionAndKey) {
    struct Expected {
        const char* name;
        const char* caption;
        // An empty key means the control is expected to have no translation key at all.
        const char* key; // empty: none
    };
    // Labels38, 31, 30 and 33 hold placeholders that the details panel later fills from the
    // selected replay.
    const Expected labels[] = {
        {"Label7", "Titre", "Title"},        {"Label10", "Date", "Date2"},
        {"Label11", "Version", "Version2"},  {"Label12", "Joueurs", "Players2"},
        {"Label23", "Carte", "Map2"},        {"Label38", "Replay %RepName%", ""},
        {"Label27", "Date :", "Date"},       {"Label31", "-", ""},
        {"Label28", "Version :", "Version"}, {"Label30", "-", ""},
        {"Label32", "Carte :", "Map"},       {"Label33", "-", ""},
        {"Label29", "Joueurs :", "Players"},
    };
    for (const Expected& expected : labels) {
        auto* label = child<QLabel>(expected.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(expected.caption)) << expected.name;
        EXPECT_EQ(translationKey(label), QString::fromUtf8(expected.key)) << expected.name;
    }
    const Expected buttons[] = {{"cmdDetails", "Details >>", "Details"},
                                {"cmdInstall", "Installer", "Install"},
                                {"CommandButton5", "Supprimer", "Delete"},
                                {"CommandButton3", "<< Précédent", "Previous"}};
    for (const Expected& expected : buttons) {
        auto* button = child<UserControl1>(expected.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->caption(), QString::fromUtf8(expected.caption)) << expected.name;
        EXPECT_EQ(translationKey(button), QString::fromUtf8(expected.key)) << expected.name;
    }
    // The list lives in the list panel and the players tree and picture in the details panel, so
    // switching panels switches which of them shows.
    EXPECT_TRUE(listPanel->isAncestorOf(rows()));
    EXPECT_TRUE(detailsPanel->isAncestorOf(child("lstPlayers")));
    EXPECT_TRUE(detailsPanel->isAncestorOf(child("Image6")));
    EXPECT_FALSE(child<QLabel>("Image6")->pixmap().isNull());

    auto* menu = child<QMenu>("mnuRep");
    QStringList items;
    // A separator action has an empty name and text, so it appears as a single space in this list.
    for (QAction* action : menu->actions())
        items << action->objectName() + u' ' + action->text();
    EXPECT_EQ(items,
              QStringList({QStringLiteral("mnuDetails Détails"), QStringLiteral("mnuDelete Supprimer"),
                           QStringLiteral("mnuRename Renommer"), QStringLiteral("mnuInstall Installer"),
                           QStringLiteral(" "), QStringLiteral("mnuOpenFolder Ouvrir le dossier"),
                           QStringLiteral("mnuCopyTo Copier vers...")}));
    // The default action is shown in bold and matches what a double click does, opening the
    // details.
    EXPECT_EQ(menu->defaultAction()->objectName(), QStringLiteral("mnuDetails"));
}

TEST_F(ReplaysPageTest, DetailsReplaceTheListAndPreviousBringsItBack) {
    addReplay(QStringLiteral("Duel"), "03maps/tournament desert", kDuel);
    addReplay(QStringLiteral("Match"), "03maps/alpine assault", "HAnna,0,0,TT,0,2,0,0,1:X", Generals,
              QStringLiteral("Version 1.07"), {2024, 11, 9});
    page->ListReplays();
    EXPECT_TRUE(child<UserControl1>("cmdDetails")->isEnabled());
    // With no row selected the button stays enabled but does nothing, and no dialog is shown.
    press("cmdDetails"); // nothing selected yet
    EXPECT_TRUE(listPanel->isVisible());
    EXPECT_FALSE(detailsPanel->isVisible());

    // Rows are sorted by title, so row 1 is Match, whose date, version and map then fill the
    // details labels.
    clickRow(1);
    press("cmdDetails");
    EXPECT_FALSE(listPanel->isVisible());
    EXPECT_TRUE(detailsPanel->isVisible());
    // The %RepName% placeholder of Label38 is replaced by the replay's title.
    EXPECT_EQ(child<QLabel>("Label38")->text(), QStringLiteral("Replay Match"));
    EXPECT_EQ(child<QLabel>("Label31")->text(), QStringLiteral("09/11/2024"));
    EXPECT_EQ(child<QLabel>("Label30")->text(), QStringLiteral("1.07"));
    EXPECT_EQ(child<QLabel>("Label33")->text(), QStringLiteral("Alpine assault"));

    press("CommandButton3");
    EXPECT_TRUE(listPanel->isVisible());
    EXPECT_FALSE(detailsPanel->isVisible());
    // Nothing is re-read or cleared on the way back.
    EXPECT_EQ(child<QLabel>("Label38")->text(), QStringLiteral("Replay Match"));

    // A double click as the window system delivers it: a click, then the double click.
    clickRow(0);
    QTest::mouseDClick(rows()->viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseRelease(rows()->viewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_TRUE(detailsPanel->isVisible());
    EXPECT_EQ(child<QLabel>("Label38")->text(), QStringLiteral("Replay Duel"));
    // Called directly to get back to the list without pressing a button, so the menu below starts
    // from the list panel.
    page->showList();

    chooseFromMenu(1, "mnuDetails");
    EXPECT_TRUE(detailsPanel->isVisible());
    EXPECT_FALSE(listPanel->isVisible());
    EXPECT_EQ(child<QLabel>("Label38")->text(), QStringLiteral("Replay Match"));
    // Neither the button, the double click nor the menu asks anything to show details.
    EXPECT_EQ(dialogs.calls().size(), 0u);
}

TEST_F(ReplaysPageTest, ThePlayersTreeGroupsThePlayersByTeam) {
    struct Case {
        GameKind game;
        QByteArray slotList;
        // Groups come in a fixed order and players keep slot order within a group; computer slots
        // take the key IA plus their slot index, e.g. the CH entry at slot 3 becomes IA3.
        QStringList players; // "group key > node key | text | image", group by group, in slot order
    };
    // O and X entries give no node; a team of -1 puts the player under the no-team group and the
    // observer entry goes to the obs group; an all-X slot list leaves every group empty.
    const Case cases[] = {
        {ZeroHour,
         "HAnna,0,0,TT,2,6,1,0,1:CM,3,8,2,1:O:X:X:X:X:X",
         {QStringLiteral("Team 0 > Anna (Pinpoint Townes) | Anna (Pinpoint Townes) | 2"),
          QStringLiteral("Team 1 > IA1 | IA Moyen (Ta Hun Kwai) | 3")}},
        {Generals,
         "HAnna,0,0,TT,0,-1,0,7,1:CE,1,3,1,8:HMarc,0,0,TT,-1,-2,-1,-1,1:CH,2,4,2,-1:O:HBob,0,0,TT,3,2,4,-1,1:"
         "X:X",
         {QStringLiteral("obs > Marc | Marc | 4"), QStringLiteral("Team 7 > Anna | Anna | 1"),
          QStringLiteral("Team -1 > IA1 | IA Facile | 3"), QStringLiteral("Team -1 > IA3 | IA Difficile | 4"),
          QStringLiteral("Team -1 > Bob | Bob | 2")}},
        {BattleForMiddleEarth,
         "HAnna,0,0,TT,0,4,0,0,1:CM,1,6,1,1:CE,1,2,1,1",
         {QStringLiteral("Team 0 > Anna (Gondor) | Anna (Gondor) | 1"),
          QStringLiteral("Team 1 > IA1 | IA Moyen (Mordor) | 1"),
          QStringLiteral("Team 1 > IA2 | IA Facile | 1")}},
        {ZeroHour, "X:X:X:X:X:X:X:X", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slotList.constData());
        // Each case starts from an empty folder, so row 0 is always this case's replay.
        QDir(folder(c.game)).removeRecursively();
        addReplay(QStringLiteral("Partie"), "03maps/alpine assault", c.slotList, c.game);
        environment().CurrentGame = c.game;
        page->ListReplays();
        clickRow(0);
        press("cmdDetails");
        // The tree is read after returning to the list: it keeps what the details view built.
        page->showList();

        auto* tree = child<QTreeWidget>("lstPlayers");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        const QTreeWidgetItem* root = tree->topLevelItem(0);
        EXPECT_EQ(root->text(0), QStringLiteral("Joueurs"));
        EXPECT_EQ(root->data(0, ReplaysPage::NodeKeyRole).toString(), QStringLiteral("Players"));
        // The root uses image 15, the last of the image list; the ten groups below use 5 to 14, in
        // group order.
        EXPECT_EQ(root->data(0, ReplaysPage::NodeImageRole).toInt(), 15);
        EXPECT_TRUE(root->isExpanded());
        QStringList groups;
        QStringList players;
        // All ten groups exist even when empty, as the last case shows.
        ASSERT_EQ(root->childCount(), 10);
        for (int g = 0; g < root->childCount(); ++g) {
            const QTreeWidgetItem* group = root->child(g);
            const QString groupKey = group->data(0, ReplaysPage::NodeKeyRole).toString();
            groups << groupKey + u' ' + group->text(0) + u' ' +
                          QString::number(group->data(0, ReplaysPage::NodeImageRole).toInt());
            EXPECT_TRUE(group->isExpanded());
            EXPECT_FALSE(group->icon(0).isNull());
            for (int p = 0; p < group->childCount(); ++p) {
                const QTreeWidgetItem* player = group->child(p);
                players << groupKey + u" > " + player->data(0, ReplaysPage::NodeKeyRole).toString() + u" | " +
                               player->text(0) + u" | " +
                               QString::number(player->data(0, ReplaysPage::NodeImageRole).toInt());
                EXPECT_FALSE(player->icon(0).isNull());
                EXPECT_EQ(player->childCount(), 0);
            }
        }
        EXPECT_EQ(
            groups,
            QStringList({QStringLiteral("obs Observateurs 5"), QStringLiteral("Team 0 Equipe 1 6"),
                         QStringLiteral("Team 1 Equipe 2 7"), QStringLiteral("Team 2 Equipe 3 8"),
                         QStringLiteral("Team 3 Equipe 4 9"), QStringLiteral("Team 4 Equipe 5 10"),
                         QStringLiteral("Team 5 Equipe 6 11"), QStringLiteral("Team 6 Equipe 7 12"),
                         QStringLiteral("Team 7 Equipe 8 13"), QStringLiteral("Team -1 Sans Equipe 14")}));
        EXPECT_EQ(players, c.players);
    }
}

TEST_F(ReplaysPageTest, ImageListHoldsFifteenSmallPictures) {
    // Images are numbered from 1 to PlayerImage::Count; 0 and 16 lie outside and give null icons.
    for (int number = 1; number <= PlayerImage::Count; ++number) {
        const QIcon icon = ReplaysPage::playerImage(number);
        ASSERT_FALSE(icon.isNull()) << number;
        EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16)) << number;
        // A selected row must not tint the picture: the Selected mode pixmap equals the normal
        // one.
        EXPECT_EQ(icon.pixmap(16, QIcon::Selected).toImage(), icon.pixmap(16).toImage()) << number;
    }
    EXPECT_TRUE(ReplaysPage::playerImage(0).isNull());
    EXPECT_TRUE(ReplaysPage::playerImage(16).isNull());
    for (const char* name : {"faction_unknown", "observers", "team8", "no_team", "root"}) {
        // Each small picture also has a double-size resource for high-density screens.
        const QPixmap sharp(u":/replays/" + QString::fromLatin1(name) + u"@2x.png");
        EXPECT_EQ(sharp.size(), QSize(32, 32)) << name;
    }
}

TEST_F(ReplaysPageTest, ClickingTitreReversesTheOrder) {
    // Titles are compared without regard to case, so A sorts before b.
    for (const char* title : {"b", "A", "c"})
        addReplay(QString::fromLatin1(title), "03maps/alpine assault", kDuel);
    page->ListReplays();
    const QStringList ascending = {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")};
    const QStringList descending = {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("A")};
    EXPECT_EQ(titles(), ascending);
    auto* heading = child<ClickableLabel>("Label7");
    // The arrow's text is saved so the click can be checked to have turned it over.
    const QString upwards = child<QLabel>("sortArrow")->text();
    QTest::mouseClick(heading, Qt::LeftButton);
    EXPECT_EQ(titles(), descending);
    EXPECT_NE(child<QLabel>("sortArrow")->text(), upwards);
    // The chosen direction survives a new listing instead of going back to ascending.
    page->ListReplays(); // a new listing keeps the order chosen
    EXPECT_EQ(titles(), descending);
    QTest::mouseClick(heading, Qt::LeftButton);
    EXPECT_EQ(titles(), ascending);
}

// Each delete asks once, so three deletes attempted give three questions, whatever the answers.
TEST_F(ReplaysPageTest, DeletingAsksFirstAndOnlyYesDeletes) {
    for (const char* title : {"Duel", "Final", "Match"})
        addReplay(QString::fromLatin1(title), "03maps/alpine assault", kDuel);
    page->ListReplays();

    // No from the details panel: the file and the panel stay.
    clickRow(1);
    press("cmdDetails");
    // The scripted answer is queued before the press, since the question is asked during it.
    dialogs.answerMessage(MsgResult::No);
    press("CommandButton5");
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const DialogCall question = dialogs.messages().back();
    EXPECT_EQ(question.number, Msg::DeleteReplayQuestion);
    EXPECT_EQ(question.text, QStringLiteral("Êtes-vous sûr de vouloir supprimer ce replay?"));
    EXPECT_EQ(question.style, MsgStyle::YesNoQuestion);
    EXPECT_TRUE(replayExists(QStringLiteral("Final.rep")));
    EXPECT_TRUE(detailsPanel->isVisible());

    // Yes from the details panel: back to the list, read anew.
    dialogs.answerMessage(MsgResult::Yes);
    press("CommandButton5");
    EXPECT_FALSE(replayExists(QStringLiteral("Final.rep")));
    EXPECT_TRUE(listPanel->isVisible());
    EXPECT_FALSE(detailsPanel->isVisible());
    // After a delete from the details panel the page returns to the list and reads the folder
    // again, so the deleted row is gone.
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Duel"), QStringLiteral("Match")}));

    // From the menu, on the row under the pointer; the list panel stays.
    dialogs.answerMessage(MsgResult::Yes);
    // After Final's deletion the rows are Duel and Match, so the row under the pointer is Match,
    // not the row last selected.
    chooseFromMenu(1, "mnuDelete");
    EXPECT_FALSE(replayExists(QStringLiteral("Match.rep")));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Duel")}));
    EXPECT_TRUE(listPanel->isVisible());
    EXPECT_EQ(dialogs.messages().size(), 3u);
}

TEST_F(ReplaysPageTest, RenamingInPlaceRenamesTheFile) {
    addReplay(QStringLiteral("Match 1"), "03maps/alpine assault", kDuel);
    addReplay(QStringLiteral("Zulu"), "03maps/alpine assault", kDuel);
    page->ListReplays();
    renameRow(0, QStringLiteral("Final"));
    EXPECT_FALSE(replayExists(QStringLiteral("Match 1.rep")));
    EXPECT_TRUE(replayExists(QStringLiteral("Final.rep")));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Final"), QStringLiteral("Zulu")}));
    // The row's file name follows the rename, so later commands act on Final.rep.
    EXPECT_EQ(rows()->topLevelItem(0)->data(0, ReplaysPage::FileNameRole).toString(),
              QStringLiteral("Final.rep"));

    // The row now leads to the new file; a change of case alone is a rename too.
    renameRow(0, QStringLiteral("FINAL"));
    EXPECT_TRUE(replayExists(QStringLiteral("FINAL.rep")));
    EXPECT_FALSE(replayExists(QStringLiteral("Final.rep")));
    clickRow(0);
    dialogs.answerMessage(MsgResult::Yes);
    // Deleting through the details panel proves the row now leads to FINAL.rep.
    press("cmdDetails");
    press("CommandButton5");
    EXPECT_FALSE(replayExists(QStringLiteral("FINAL.rep")));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Zulu")}));
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(ReplaysPageTest, ARefusedTitleIsExplainedAndTheRowKeepsItsTitle) {
    dialogs.expectMessage(35, 2);
    dialogs.expectMessage(36, 16);
    dialogs.expectMessage(37, 3);
    dialogs.expectMessage(38);
    struct Case {
        QString title;
        int message;
        QString text;
    };
    const QString tooLong(300, u'x');
    // Refusals fall in four kinds: empty or blank titles, names that cannot be a file name on
    // Windows, a name already taken in the folder, and a failure reported by the file system; only
    // some cases check the full text.
    const Case cases[] = {
        {QString(), Msg::ReplayTitleEmpty, QStringLiteral("Veuillez entrer un titre pour le replay.")},
        {QStringLiteral("   "), Msg::ReplayTitleEmpty,
         QStringLiteral("Veuillez entrer un titre pour le replay.")},
        {QStringLiteral("../Escape"), Msg::ReplayTitleInvalid,
         QStringLiteral(
             "Le titre \"../Escape\" ne peut pas servir de nom de fichier sous Windows : pas de < > : "
             "\" / \\ | ? *, pas de point au début, ni de point ou d'espace à la fin, ni de nom "
             "réservé (CON, PRN, AUX, NUL, COM1, LPT1...).")},
        {QStringLiteral("a\\b"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral(".cache"), Msg::ReplayTitleInvalid, {}},
        // Names Windows forbids: the games' folders are shared with Windows.
        {QStringLiteral("Match: final"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("Why?"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("a*b"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("<b>x</b>"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("say \"gg\""), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("a|b"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("The end."), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("The end "), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("CON"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("nul"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("Com1"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("LPT9"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("aux.old"), Msg::ReplayTitleInvalid, {}},
        {QStringLiteral("Zulu"), Msg::ReplayNameTaken,
         QStringLiteral(
             "Un fichier nommé \"Zulu.rep\" existe déjà dans le dossier des replays. Veuillez choisir "
             "un autre titre.")},
        {QStringLiteral("zULU"), Msg::ReplayNameTaken, {}},
        {QStringLiteral("Notes"), Msg::ReplayNameTaken, {}}, // not a replay, but a file all the same
        {tooLong, Msg::ReplayRenameFailed, {}},              // the file system refuses
    };
    addReplay(QStringLiteral("Match 1"), "03maps/alpine assault", kDuel);
    addReplay(QStringLiteral("Zulu"), "03maps/alpine assault", kDuel);
    // Lowercase name with an uppercase extension, so the "Notes" title must clash with it without
    // regard to case of either part.
    test::writeBytes(folder() + QStringLiteral("notes.REP"), "text");
    page->ListReplays();
    // Snapshot of the folder's files; every refused rename must leave it unchanged.
    const QStringList before = QDir(folder()).entryList(QDir::Files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.left(20).toStdString());
        // Cleared per case so exactly one message is expected from each refused title.
        dialogs.clear();
        renameRow(0, c.title);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const DialogCall message = dialogs.messages().back();
        EXPECT_EQ(message.number, c.message);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(message.text, c.text);
        }
        // The style is not fixed per case but taken from the message table for that number.
        EXPECT_EQ(message.style, messageInfo(c.message).style);
        EXPECT_EQ(titles(), QStringList({QStringLiteral("Match 1"), QStringLiteral("Zulu")}));
        EXPECT_EQ(rows()->topLevelItem(0)->data(0, ReplaysPage::FileNameRole).toString(),
                  QStringLiteral("Match 1.rep"));
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files), before);
    }
    // The title with a parent-folder part must not have created a file outside the replays folder.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("../Escape.rep")));

    // Leaving the edit with Escape changes nothing and says nothing.
    dialogs.clear();
    chooseFromMenu(0, "mnuRename");
    auto* editor = rows()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Other"));
    // Escape abandons the edit, so the typed text reaches neither the row nor the file, and no
    // message is shown.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Match 1"), QStringLiteral("Zulu")}));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ReplaysPageTest, RowsWhoseFileChangedBehindThePageAreReadAgainBeforeAnyCommand) {
    addReplay(QStringLiteral("Gone"), "03maps/alpine assault", kDuel);
    addReplay(QStringLiteral("Last Replay"), "03maps/alpine assault", kDuel);
    addReplay(QStringLiteral("Locked"), "03maps/alpine assault", kDuel);
    page->ListReplays();
    // Behind the page's back (no event loop runs, so no watcher helps): one replay disappears, the
    // game records a new match over "Last Replay", and the third becomes a folder.
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("Gone.rep")));
    addReplay(QStringLiteral("Last Replay"), "03maps/tournament desert", "HZoe,0,0,TT,0,2,0,0,1:X", Generals,
              QStringLiteral("Version 1.09"), {2024, 6, 1});
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("Locked.rep")));
    test::writeBytes(folder() + QStringLiteral("Locked.rep/inside"), "x");

    // Renaming the vanished row starts no edit: the list is read anew instead, without the ghost.
    clickRow(0);
    // F2 on a row whose file has gone opens no editor.
    QTest::keyClick(rows(), Qt::Key_F2);
    EXPECT_EQ(rows()->findChild<QLineEdit*>(), nullptr);
    // The row turned into a folder is dropped as well, since a folder is not a replay file.
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Last Replay")}));
    EXPECT_TRUE(dialogs.messages().empty());

    // The rewritten replay shows the new match, and a rename moves the new recording.
    clickRow(0);
    press("cmdDetails");
    // The details come from the new recording, so they are read from the file when shown, not kept
    // from the first listing.
    EXPECT_EQ(child<QLabel>("Label33")->text(), QStringLiteral("Tournament desert"));
    EXPECT_EQ(child<QLabel>("Label30")->text(), QStringLiteral("1.09"));
    EXPECT_EQ(child<QLabel>("Label31")->text(), QStringLiteral("01/06/2024"));
    // The row's own map column is refreshed too, not only the details panel.
    EXPECT_EQ(rows()->topLevelItem(0)->text(4), QStringLiteral("Tournament desert"));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ReplaysPageTest, FileSystemRefusalsAreReportedAndTheListReadAgain) {
    dialogs.expectMessage(38);
    addReplay(QStringLiteral("Match"), "03maps/alpine assault", kDuel);
    page->ListReplays();
    // A name longer than the file system allows: the rename fails with the system's reason.
    renameRow(0, QString(300, u'x'));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const DialogCall failure = dialogs.messages().back();
    EXPECT_EQ(failure.number, Msg::ReplayRenameFailed);
    EXPECT_EQ(failure.style, MsgStyle::Critical);
    // The reason is the operating system's text for an over-long name, with the old file's full
    // path before it.
    EXPECT_TRUE(failure.text.contains(QStringLiteral("%1: File name too long").arg(folder() + u"Match.rep")))
        << failure.text.toStdString();
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Match")}));
    EXPECT_TRUE(replayExists(QStringLiteral("Match.rep")));
}

TEST_F(ReplaysPageTest, InstallerIsOfferedByTheButtonAndTheMenu) {
    addReplay(QStringLiteral("Duel"), "03maps/alpine assault", kDuel);
    page->ListReplays();
    int requests = 0;
    // The signal is only counted; what the installer does is outside this page.
    QObject::connect(page, &ReplaysPage::installRequested, [&] { ++requests; });
    press("cmdInstall");
    EXPECT_EQ(requests, 1);
    // The accessors hand out the same control and action the user triggers, so others can connect
    // to them.
    EXPECT_EQ(page->installButton(), child<UserControl1>("cmdInstall"));
    chooseFromMenu(0, "mnuInstall");
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(page->installAction()->objectName(), QStringLiteral("mnuInstall"));
}

namespace {

// Runs the event loop until `done` holds or `ms` have passed.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    // Polls every 20 ms through qWait, which runs the event loop so file watching and timers can
    // fire; false on timeout lets ASSERT_TRUE fail instead of hanging.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Stands in for the file manager: QDesktopServices hands "file:" addresses to it.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    // Every URL handed over, in order; the test expects exactly one.
    QList<QUrl> opened;
public slots:
    // Registered through QDesktopServices::setUrlHandler by the slot name "open", so it must stay
    // a slot with that name and signature.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST_F(ReplaysPageTest, TheListFollowsTheFolderWhileTheGameWritesIt) {
    addReplay(QStringLiteral("Duel"), "03maps/alpine assault", kDuel);
    addReplay(QStringLiteral("Last Replay"), "03maps/alpine assault", kDuel);
    page->ListReplays();
    // Finds a row by title, or null when none has it, because row positions move as the list
    // refreshes.
    const auto row = [this](const QString& title) -> QTreeWidgetItem* {
        for (int i = 0; i < rows()->topLevelItemCount(); ++i) {
            if (rows()->topLevelItem(i)->text(0) == title)
                return rows()->topLevelItem(i);
        }
        return nullptr;
    };
    clickRow(0);
    ASSERT_EQ(rows()->selectedItems().value(0)->text(0), QStringLiteral("Duel"));

    // A new recording appears, and the selection stays on its replay.
    addReplay(QStringLiteral("Alpha"), "03maps/tournament desert", kDuel);
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 3; }));
    EXPECT_EQ(titles(),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Duel"), QStringLiteral("Last Replay")}));
    EXPECT_EQ(rows()->selectedItems().value(0)->text(0), QStringLiteral("Duel"));

    // The game writes its last match over "Last Replay".
    addReplay(QStringLiteral("Last Replay"), "03maps/defcon6", "HZoe,0,0,TT,0,2,0,0,1:X", Generals,
              QStringLiteral("Version 1.09"), {2024, 6, 1});
    // The same name written again with a new map must be noticed as a change of that file.
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Last Replay"))->text(4) == u"Defcon6"; }));
    EXPECT_EQ(row(QStringLiteral("Last Replay"))->text(1), QStringLiteral("01/06/2024"));

    // The game writes its recording in place, as it does during a match.
    {
        ReplayRecording recording;
        recording.gameInformation = gameInformationText(Generals, "03maps/bay", kDuel);
        // Written through the existing file without a new modification time, as an in-progress
        // recording changes it.
        QFile file(folder() + QStringLiteral("Last Replay.rep"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(replayBytes(recording)), replayBytes(recording).size());
    }
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("Last Replay"))->text(4) == u"Bay"; }));

    // Removed behind the page's back: the row goes.
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("Alpha.rep")));
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 2; }));
    EXPECT_EQ(rows()->selectedItems().value(0)->text(0), QStringLiteral("Duel"));

    // An edit in progress is not disturbed; the list follows once it has ended.
    QApplication::setActiveWindow(&host);
    rows()->setFocus();
    QTest::keyClick(rows(), Qt::Key_F2);
    auto* editor = rows()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Duel 2"));
    addReplay(QStringLiteral("Bravo"), "03maps/alpine assault", kDuel);
    // Three refresh delays pass with a new file present, yet the editor must survive and the list
    // keep its two rows.
    QTest::qWait(3 * ReplaysPage::RefreshDelayMs);
    ASSERT_EQ(rows()->findChild<QLineEdit*>(), editor);
    EXPECT_EQ(titles().size(), 2);
    // Committing the edit renames Duel and lets the postponed refresh pick up Bravo.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 3; }));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Bravo"), QStringLiteral("Duel 2"),
                                     QStringLiteral("Last Replay")}));
    EXPECT_TRUE(replayExists(QStringLiteral("Duel 2.rep")));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ReplaysPageTest, AReplaysFolderTheGameCreatesLaterIsFollowed) {
    // The folder must not exist yet, so the page starts watching a folder that is absent.
    ASSERT_FALSE(QFileInfo::exists(folder()));
    page->ListReplays();
    EXPECT_TRUE(titles().isEmpty());
    addReplay(QStringLiteral("First"), "03maps/alpine assault", kDuel); // makes the folder
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList({QStringLiteral("First")}); }));
    addReplay(QStringLiteral("Second"), "03maps/alpine assault", kDuel);
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 2; }));

    // The folder moved away (a backup) or deleted while shown: no ghost rows; made again: followed.
    test::TempFolder elsewhere;
    const QString saved = elsewhere.file(QStringLiteral("Replays"));
    // cleanPath drops the trailing separator folder() carries before the folder is moved
    // elsewhere.
    ASSERT_TRUE(QDir().rename(QDir::cleanPath(folder()), saved));
    ASSERT_TRUE(waitUntil([&] { return titles().isEmpty(); }));
    addReplay(QStringLiteral("Third"), "03maps/alpine assault", kDuel);
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList({QStringLiteral("Third")}); }));
    // Deleting the folder outright must also empty the list, and a later addReplay recreates it.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return titles().isEmpty(); }));
    addReplay(QStringLiteral("Fourth"), "03maps/alpine assault", kDuel);
    ASSERT_TRUE(waitUntil([&] { return titles() == QStringList({QStringLiteral("Fourth")}); }));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ReplaysPageTest, EveryColumnSortsAndTheSearchBoxKeepsTheMatchingRows) {
    // French collation makes accented letters sort with their base letter; the C locale is tried
    // at the end.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    addReplay(QStringLiteral("Zone finale"), "03maps/alpine assault", "HAnna,0,0,TT,0,2,0,0,1:X", Generals,
              QStringLiteral("Version 1.10"), {2024, 1, 3});
    addReplay(QStringLiteral("étape"), "03maps/égypte", "HBob,0,0,TT,0,2,0,0,1:HCid,0,0,TT,0,2,0,0,1:X",
              Generals, QStringLiteral("Version 1.9"), {2024, 1, 1});
    addReplay(QStringLiteral("Écrasement"), "03maps/bay", "CE,1,3,-1,1:CM,1,3,-1,1:CH,1,3,-1,1:X", Generals,
              QStringLiteral("Version 1.04"), {2024, 1, 2});
    page->ListReplays();
    struct Step {
        const char* click; // a column's label, or none
        const char* search;
        const char* shown;
    };
    // Steps run in order and build on one another: the first click on a column sorts ascending, a
    // second click on the same column reverses it, and the search only hides rows without changing
    // their order.
    const Step steps[] = {
        {nullptr, "", "Écrasement|étape|Zone finale"}, // title ascending, accents with their letter
        {"Label7", "", "Zone finale|étape|Écrasement"},
        {"Label7", "", "Écrasement|étape|Zone finale"},
        {"Label10", "", "étape|Écrasement|Zone finale"}, // by time
        {"Label10", "", "Zone finale|Écrasement|étape"},
        {"Label11", "", "Écrasement|étape|Zone finale"}, // 1.04 < 1.9 < 1.10
        {"Label12", "", "Zone finale|étape|Écrasement"}, // 1 < 2 < 3
        {"Label23", "", "Zone finale|Écrasement|étape"}, // Alpine, Bay, Égypte
        {nullptr, "ANNA", "Zone finale"},
        {nullptr, "égy", "étape"},
        {nullptr, "cid", "étape"},
        {nullptr, "e", "Zone finale|Écrasement|étape"},
        {nullptr, "xyz", ""},
        {"Label23", "", "étape|Écrasement|Zone finale"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.click ? step.click : "-") + " " + step.search);
        if (step.click)
            QTest::mouseClick(child<ClickableLabel>(step.click), Qt::LeftButton);
        child<QLineEdit>("txtRepSearch")->setText(QString::fromUtf8(step.search));
        // Hidden rows are skipped here, unlike titles(), since the search hides rather than
        // removes.
        QStringList shown;
        for (int i = 0; i < rows()->topLevelItemCount(); ++i) {
            if (!rows()->topLevelItem(i)->isHidden())
                shown << rows()->topLevelItem(i)->text(0);
        }
        EXPECT_EQ(shown.join(u'|'), QString::fromUtf8(step.shown));
    }
    // A hidden row is not a selected row: no command works on what the user cannot see.
    child<QLineEdit>("txtRepSearch")->setText(QStringLiteral("anna"));
    // The current row is then hidden by the search, and Return must not open details for a row the
    // user cannot see.
    rows()->setCurrentItem(rows()->topLevelItem(0));
    child<QLineEdit>("txtRepSearch")->setText(QStringLiteral("xyz"));
    QTest::keyClick(rows(), Qt::Key_Return);
    EXPECT_FALSE(detailsPanel->isVisible());

    // Without a locale, accented letters still go with their base letter.
    QLocale::setDefault(QLocale::c());
    child<QLineEdit>("txtRepSearch")->clear();
    QTest::mouseClick(child<ClickableLabel>("Label7"), Qt::LeftButton);
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Écrasement"), QStringLiteral("étape"),
                                     QStringLiteral("Zone finale")}));
    // The default locale is put back so tests run afterwards compare as before.
    QLocale::setDefault(QLocale::system());
}

TEST_F(ReplaysPageTest, TheKeyboardOpensRenamesDeletesAndGoesBack) {
    addReplay(QStringLiteral("Duel"), "03maps/alpine assault", kDuel);
    addReplay(QStringLiteral("Match"), "03maps/tournament desert", kDuel);
    page->ListReplays();
    QApplication::setActiveWindow(&host); // shortcuts work in the active window
    clickRow(1);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Keypad Enter arrives with the keypad modifier, so both keys are sent as a keyboard would
        // send them.
        QTest::keyClick(rows(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_TRUE(detailsPanel->isVisible());
        EXPECT_EQ(child<QLabel>("Label38")->text(), QStringLiteral("Replay Match"));
        // Escape and Backspace on the players tree both return to the list.
        QTest::keyClick(child("lstPlayers"), key == Qt::Key_Return ? Qt::Key_Escape : Qt::Key_Backspace);
        EXPECT_FALSE(detailsPanel->isVisible());
        EXPECT_TRUE(listPanel->isVisible());
    }

    QTest::keyClick(rows(), Qt::Key_F2);
    auto* editor = rows()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Final"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(replayExists(QStringLiteral("Final.rep")));

    dialogs.answerMessage(MsgResult::No);
    // Delete asks the same question as the button; No keeps the file.
    QTest::keyClick(rows(), Qt::Key_Delete);
    EXPECT_TRUE(replayExists(QStringLiteral("Final.rep")));
    dialogs.answerMessage(MsgResult::Yes);
    QTest::keyClick(rows(), Qt::Key_Delete);
    EXPECT_FALSE(replayExists(QStringLiteral("Final.rep")));
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Duel")}));
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].number, Msg::DeleteReplayQuestion);
    // The only message expected is the delete question; any other would be counted here.
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_F(ReplaysPageTest, TheMenuOpensTheFolderAndCopiesTheReplayElsewhere) {
    dialogs.expectMessage(102);
    addReplay(QStringLiteral("Duel"), "03maps/alpine assault", kDuel);
    page->ListReplays();
    FolderOpener opener;
    // file: URLs go to the opener instead of the system file manager; the handler is removed
    // straight after so it does not outlive this call.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    chooseFromMenu(0, "mnuOpenFolder");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(opener.opened.size(), 1);
    // QDir comparison ignores a trailing separator difference between the opened path and the
    // folder.
    EXPECT_EQ(QDir(opener.opened[0].toLocalFile()), QDir(folder()));

    test::TempFolder shared;
    dialogs.answerFolder(shared.path());
    chooseFromMenu(0, "mnuCopyTo");
    EXPECT_EQ(test::readBytes(shared.file(QStringLiteral("Duel.rep"))),
              test::readBytes(folder() + u"Duel.rep"));
    // The copy keeps the replay's modification date, not the time of copying.
    EXPECT_EQ(QFileInfo(shared.file(QStringLiteral("Duel.rep"))).lastModified().date(), QDate(2024, 3, 5));
    // The folder chooser is the only dialog when nothing of that name exists.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, DialogCall::Kind::Folder);
    EXPECT_TRUE(dialogs.messages().empty());

    // A replay of that name there: asked first; No keeps it, Yes replaces it.
    test::writeBytes(shared.file(QStringLiteral("duel.REP")), "mine");
    // Only the differently cased file remains, so the clash must be found without regard to case;
    // the question names that file as it is spelled there.
    ASSERT_TRUE(QFile::remove(shared.file(QStringLiteral("Duel.rep"))));
    for (const int answer : {MsgResult::No, MsgResult::Yes}) {
        dialogs.clear();
        dialogs.answerFolder(shared.path());
        dialogs.answerMessage(answer);
        chooseFromMenu(0, "mnuCopyTo");
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].number, Msg::ReplayReplaceCopy);
        EXPECT_EQ(
            dialogs.messages()[0].text,
            QStringLiteral(
                "Un fichier nommé \"duel.REP\" existe déjà dans ce dossier. Voulez-vous le remplacer ?"));
        EXPECT_EQ(test::readBytes(shared.file(QStringLiteral("duel.REP"))) == "mine",
                  answer == MsgResult::No);
    }
    // After Yes the replay replaces duel.REP under its existing name and no second file appears.
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files), QStringList({QStringLiteral("duel.REP")}));

    // A link there is not written through: the copy fails with the reason, the link's file stays.
    ASSERT_TRUE(QFile::remove(shared.file(QStringLiteral("duel.REP"))));
    test::writeBytes(shared.file(QStringLiteral("notes")), "keep");
    ASSERT_TRUE(QFile::link(shared.file(QStringLiteral("notes")), shared.file(QStringLiteral("Duel.rep"))));
    dialogs.clear();
    dialogs.answerFolder(shared.path());
    dialogs.answerMessage(MsgResult::Yes);
    chooseFromMenu(0, "mnuCopyTo");
    // Two messages: first the replace question answered Yes, then the failure for the link.
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].number, Msg::ReplayCopyFailed);
    EXPECT_TRUE(dialogs.messages()[1].text.startsWith(QStringLiteral("Le replay n'a pas pu être copié.")));
    // The details name the link and the reason, with no French quotes inside an English message.
    EXPECT_TRUE(dialogs.messages()[1].text.endsWith(shared.file(QStringLiteral("Duel.rep")) +
                                                    u": it is a symbolic link, which is not followed"))
        << dialogs.messages()[1].text.toStdString();
    // The link's target keeps its bytes.
    EXPECT_EQ(test::readBytes(shared.file(QStringLiteral("notes"))), QByteArray("keep"));
}

TEST_F(ReplaysPageTest, TheMenuAndThePlayersTreeTakeTheLanguageFilesTexts) {
    addReplay(QStringLiteral("Duel"), "03maps/alpine assault", "HAnna,0,0,TT,0,2,0,0,1:CE,1,3,0,-1:X");
    page->ListReplays();
    const std::pair<const char*, const char*> english[] = {{"PlayersRoot", "Players"},
                                                           {"Observers", "Observers"},
                                                           {"Team", "Team %1"},
                                                           {"NoTeam", "No team"},
                                                           {"EasyAI", "Easy AI"},
                                                           {"mnuDetails", "Details"},
                                                           {"mnuOpenFolder", "Open the folder"}};
    // Each key once in the page: one control takes the file's text.
    for (const auto& [key, text] : english) {
        // Counts every child of the page carrying this key; more than one would leave a copy
        // untranslated.
        int found = 0;
        for (QObject* object : page->findChildren<QObject*>())
            found += translationKey(object) == QLatin1String(key);
        EXPECT_EQ(found, 1) << key;
    }
    // The real language file, applied after the page was built, as a file chosen later is.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Lines end in CRLF, as language files do; each key gets the English text above.
    QByteArray lines = "[Infos]\r\nLanguage=En\r\n[LNG]\r\n";
    for (const auto& [key, text] : english)
        lines += QByteArray(key) + '=' + text + "\r\n";
    const QString lng = folder.filePath(QStringLiteral("English.lng"));
    ASSERT_TRUE(writeFile(lng, lines).ok());
    // The host is registered with windowLoaded before TranslateForm applies the file, the same
    // path as a language chosen after the page exists.
    windowLoaded(&host);
    TranslateForm(lng);
    MsgStrings().fill(QString());
    CaptionStrings().clear();
    // The menu has its texts before it is ever opened.
    EXPECT_EQ(child<QAction>("mnuDetails")->text(), QStringLiteral("Details"));
    QMenu* menu = openMenu(0);
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("mnuDetails"))->text(), QStringLiteral("Details"));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("mnuOpenFolder"))->text(),
              QStringLiteral("Open the folder"));
    // mnuDelete is absent from the file, so it keeps its French text.
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("mnuDelete"))->text(), QStringLiteral("Supprimer"));
    menu->close();

    clickRow(0);
    press("cmdDetails");
    auto* tree = child<QTreeWidget>("lstPlayers");
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Players"));
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Observers"));
    // Team groups take %1 as their position counted from 1, so the first team is Team 1 and the
    // eighth Team 8.
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Team 1"));
    EXPECT_EQ(root->child(8)->text(0), QStringLiteral("Team 8"));
    EXPECT_EQ(root->child(9)->text(0), QStringLiteral("No team"));
    ASSERT_EQ(root->child(9)->childCount(), 1);
    // The CE entry with team -1 lands in the no-team group with the file's text for its level.
    EXPECT_EQ(root->child(9)->child(0)->text(0), QStringLiteral("Easy AI"));
}

TEST_F(ReplaysPageTest, AReplayWhoseNameIsNotUtf8IsListedRenamedAndDeleted) {
    addReplay(QStringLiteral("Zulu"), "03maps/alpine assault", kDuel);
    // "Défaite.rep" as a Windows-1252 program names it.
    const QByteArray raw = QFile::encodeName(folder()) + "D\xe9"
                                                         "faite.rep";
    // POSIX rename takes the raw bytes, giving a name that is not valid UTF-8.
    ASSERT_EQ(::rename(QFile::encodeName(folder() + u"Zulu.rep").constData(), raw.constData()), 0);
    // Zulu is written again so the folder holds a second, plainly named replay.
    addReplay(QStringLiteral("Zulu"), "03maps/alpine assault", kDuel);
    page->ListReplays();
    // The odd name is shown as Windows-1252 text, and Défaite sorts before Zulu.
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Défaite"), QStringLiteral("Zulu")}));

    clickRow(0);
    press("cmdDetails");
    EXPECT_EQ(child<QLabel>("Label33")->text(), QStringLiteral("Alpine assault"));
    press("CommandButton3");

    QApplication::setActiveWindow(&host);
    clickRow(0);
    QTest::keyClick(rows(), Qt::Key_F2);
    auto* editor = rows()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Défaite 2")); // typed keys are ASCII only in QTest
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(replayExists(QStringLiteral("Défaite 2.rep")));
    // The rename removes the file under its raw name, not only a decoded copy.
    EXPECT_NE(::access(raw.constData(), F_OK), 0);

    ASSERT_TRUE(QFile::rename(folder() + u"Défaite 2.rep", folder() + u"x.rep"));
    // The raw name is put back through a plain name, so the delete below acts on a file named that
    // way.
    ASSERT_EQ(::rename(QFile::encodeName(folder() + u"x.rep").constData(), raw.constData()), 0);
    page->ListReplays();
    clickRow(0);
    dialogs.answerMessage(MsgResult::Yes);
    QTest::keyClick(rows(), Qt::Key_Delete);
    // Deleting must remove the raw-named file itself, leaving only Zulu.
    EXPECT_NE(::access(raw.constData(), F_OK), 0);
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Zulu")}));
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

#include "replays_page_test.moc"
