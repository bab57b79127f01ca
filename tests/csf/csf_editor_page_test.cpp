/*
 * Drives CsfEditorPage through its real widgets, found by object name inside the panel that
 * parents it, while a scripted dialog service hands out answers queued beforehand and records
 * every file dialog and message. Tests write tables with WriteCsf and open them through the
 * "Choisir" button (UserControl11). They then act with mouse clicks and key or input-method
 * events, and compare the page's table, its list lines, the shown and enabled flags of its
 * buttons, the recorded message numbers and texts, and the bytes on disk. Each answer is queued
 * before the click that asks for it, and results are read right after the click returns. Each test
 * first names, with dialogs.expectMessage, the messages it expects.
 */
#include "controls/user_control1.h"
#include "core/messages.h"
#include "core/translation_keys.h"
#include "csf/csf_editor_page.h"
#include "tests/app/app_fixture.h"
#include "tests/support/failing_writes.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace marvok;
using marvok::test::GameSetup;
using marvok::test::readBytes;
using marvok::test::TempFolder;
using marvok::test::writeBytes;

namespace {

// A plain row: the third and fourth fields say it has no extra sound data, unlike the "WRTS" rows
// built later.
CsfEntry row(const QString& name, const QString& value) {
    return {name, value, false, {}};
}

// The reference table: many tests write it, edit it on the page, save, and compare what ReadCsf
// gives back with threeRows() or an edited copy of it.
CsfTable threeRows() {
    return {row(QStringLiteral("GUI:Ok"), QStringLiteral("D'accord")),
            row(QStringLiteral("GUI:Cancel"), QStringLiteral("Annuler")),
            row(QStringLiteral("GUI:Quit"), QStringLiteral("Quitter"))};
}

// The shown and enabled flags of the page-state table, in its column order.
struct PageFlags {
    // The field order is the order of the brace lists of expected flags in
    // ThePageStateTableRowByRow, so a swap here changes what every row of that table means.
    bool newShown, saveShown, saveEnabled, cancelShown, addEnabled, deleteEnabled, chooseEnabled,
        textsEnabled;
    // Defaulted equality lets EXPECT_EQ compare a whole set of flags at once.
    friend bool operator==(const PageFlags&, const PageFlags&) = default;
};

// gtest finds PrintTo by argument lookup and uses it to print a mismatch in the same order as the
// fields.
void PrintTo(const PageFlags& f, std::ostream* os) {
    *os << "{new " << f.newShown << ", save " << f.saveShown << '/' << f.saveEnabled << ", cancel "
        << f.cancelShown << ", add " << f.addEnabled << ", delete " << f.deleteEnabled << ", choose "
        << f.chooseEnabled << ", texts " << f.textsEnabled << '}';
}

class CsfPageTest : public ::testing::Test {
protected:
    // Services and install folders are set up before the page exists, so the page's first open
    // dialog can start at the Generals install folder. The page is a Qt child of panel, which
    // makes every control reachable through panel.findChild and lets panel delete it.
    CsfPageTest() {
        createServices(games.store());
        readInstallFolders(registry(), environment());
        // 660 by 470 is the size the geometry test relies on: controls must fit from y 44 down to
        // 44 + 426 = 470.
        panel.resize(660, 470);
        page = new CsfEditorPage(&panel);
    }

    // Searches the whole panel tree by object name; a missing name fails the test with that name,
    // yet the null pointer is still returned.
    template <typename T = QWidget> T* child(const char* name) {
        T* found = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QListWidget* list() { return child<QListWidget>("List1"); }
    QLineEdit* path() { return child<QLineEdit>("Text3"); }
    QLineEdit* name() { return child<QLineEdit>("Text4"); }
    QPlainTextEdit* value() { return child<QPlainTextEdit>("Text5"); }
    QComboBox* language() { return child<QComboBox>("cmbLanguage"); }

    // Presses a button as a user can: only when it is shown and enabled.
    void press(const char* button) {
        // A failed ASSERT here returns from press only, so the click is not sent but the test goes
        // on to its own checks.
        auto* control = child<UserControl1>(button);
        ASSERT_FALSE(control->isHidden()) << button;
        ASSERT_TRUE(control->isEnabled()) << button;
        // Clicking the centre mirrors a user's click, so the button's own mouse handling runs
        // rather than a direct slot call.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // Clicks the item's visual rectangle in the viewport, so the item has to be scrolled into view
    // first, as the Hangul test does with scrollToItem.
    void clickLine(int row) {
        QListWidget* lines = list();
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                          lines->visualItemRect(lines->item(row)).center());
    }
    // Types `text` key by key (QTest::keyClicks sends Latin-1 characters only).
    void type(QWidget* box, const QString& text) {
        // Each character goes as one key event with Key_unknown and the character as its text, so
        // any Unicode character, Hangul or emoji included, reaches the box.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // A key that changes nothing.
    void tapShift(QWidget* box) { QTest::keyClick(box, Qt::Key_Shift); }

    QString file(const char* fileName) { return games.folder() + u'/' + QString::fromLatin1(fileName); }
    // Language 3 by default, which the box shows as "Français"; the file lands in the games
    // folder.
    QString writeTable(const char* fileName, const CsfTable& table, quint8 languageCode = 3) {
        const QString target = file(fileName);
        EXPECT_TRUE(WriteCsf(target, table, languageCode).ok());
        return target;
    }
    // The bytes of `table` as a CSF file.
    QByteArray tableBytes(const CsfTable& table, quint8 languageCode) {
        const QString target = file("bytes.csf");
        EXPECT_TRUE(WriteCsf(target, table, languageCode).ok());
        const QByteArray bytes = readBytes(target);
        QFile::remove(target);
        return bytes;
    }
    // The open-file answer is queued first, because "Choisir" asks the dialog service while its
    // click is handled.
    void open(const QString& target) {
        dialogs.answerOpenFile(target);
        press("UserControl11");
    }
    // A new page drops all state of the old one, such as unsaved edits or a partly read file, so
    // each loop case starts alike.
    void freshPage() {
        delete page;
        page = new CsfEditorPage(&panel);
    }
    QStringList lines() {
        QStringList texts;
        for (int i = 0; i < list()->count(); ++i)
            texts << list()->item(i)->text();
        return texts;
    }
    QStringList tableNames() {
        QStringList names;
        for (const CsfEntry& entry : page->table())
            names << entry.Name;
        return names;
    }
    // Buttons are judged shown or enabled as the table needs; the name and value boxes are checked
    // to be enabled together, so textsEnabled reads only Text4.
    PageFlags flags() {
        const auto shown = [this](const char* n) { return !child<UserControl1>(n)->isHidden(); };
        const auto enabled = [this](const char* n) { return child<QWidget>(n)->isEnabled(); };
        EXPECT_EQ(name()->isEnabled(), value()->isEnabled());
        return {shown("cmdCNew"),   shown("cmdCSave"),     enabled("cmdCSave"),      shown("cmdCCancel"),
                enabled("cmdCAdd"), enabled("cmdCDelete"), enabled("UserControl11"), enabled("Text4")};
    }
    std::vector<int> messageNumbers() {
        std::vector<int> numbers;
        for (const DialogCall& call : dialogs.messages())
            numbers.push_back(call.number);
        return numbers;
    }

    GameSetup games;
    ScriptedDialogService dialogs;
    QWidget panel;
    CsfEditorPage* page = nullptr;
};

} // namespace

// Each captioned control is checked for its object name, French caption and translation key.
TEST_F(CsfPageTest, EveryControlHasItsNameCaptionAndKey) {
    struct Control {
        const char* name;
        const char* caption;
        const char* key;
    };
    const Control controls[] = {
        {"Label42", "Fichier CSF :", "CSFFile"},
        {"Label43", "Nom :", "Name"},
        {"Label44", "Valeur :", "Value"},
        {"Label45", "Langue du fichier :", "FileLang"},
        {"UserControl11", "Choisir", "Choose"},
        {"cmdCNew", "Nouveau fichier CSF", "NewCSF"},
        {"cmdCSave", "Enregistrer", "Save"},
        {"cmdCCancel", "Annuler", "Cancel"},
        {"cmdCAdd", "Ajouter", "Add"},
        {"cmdCDelete", "Supprimer", "Delete"},
        // Beyond the original page: the search box's and the sound name's captions.
        {"lblCSearch", "Rechercher :", "CSFSearch"},
        {"lblCSound", "Son :", "CSFSound"},
    };
    for (const Control& control : controls) {
        QObject* found = child<QObject>(control.name);
        ASSERT_NE(found, nullptr);
        // Labels carry their caption as text; UserControl1 buttons carry it in a "caption"
        // property.
        const QString caption = qobject_cast<QLabel*>(found) ? qobject_cast<QLabel*>(found)->text()
                                                             : found->property("caption").toString();
        EXPECT_EQ(caption, QString::fromUtf8(control.caption)) << control.name;
        EXPECT_EQ(translationKey(found), QString::fromLatin1(control.key)) << control.name;
    }
    for (const char* box : {"Text3", "List1", "Text4", "Text5", "cmbLanguage", "txtCSearch", "txtCSound"})
        EXPECT_NE(child<QObject>(box), nullptr);
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::SingleSelection);

    // Every control lies inside the panel below its title.
    for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect onPanel = control->geometry().translated(page->pos());
        EXPECT_TRUE(QRect(0, 44, 660, 426).contains(onPanel)) << control->objectName().toStdString();
    }
    // "Nouveau fichier CSF" stands where "Enregistrer" and "Annuler" stand side by side.
    const QRect pair = child("cmdCSave")->geometry().united(child("cmdCCancel")->geometry());
    EXPECT_EQ(child("cmdCNew")->geometry(), pair);
}

TEST_F(CsfPageTest, TheLanguageBoxOffersFourCodesAndNothingIsSelectedAtStart) {
    QComboBox* box = language();
    ASSERT_EQ(box->count(), 4);
    const char* texts[] = {"Anglais", "Allemand", "Français", "Coréen"};
    // The item data are the language bytes written to a file; the texts are only what the box
    // shows.
    const int codes[] = {0, 2, 3, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box->itemText(i), QString::fromUtf8(texts[i]));
        EXPECT_EQ(box->itemData(i).toInt(), codes[i]);
    }
    EXPECT_EQ(box->currentIndex(), -1);
    // Attaching the codes again must not add items: still four, and the last still carries 8.
    page->attachLanguageCodes();
    EXPECT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemData(3).toInt(), 8);
}

TEST_F(CsfPageTest, ThePageStateTableRowByRow) {
    // One save happens in this table, at the "saved" step.
    dialogs.expectMessage(Msg::FileSaved);
    const QString saved = file("saved.csf");
    const QString opened = writeTable("three.csf", threeRows());
    struct Step {
        const char* action;
        std::function<void()> run;
        PageFlags expected;
    };
    // Each step acts on the state the previous steps left, so a step cannot be moved or removed
    // without changing the expected flags of those after it.
    const Step steps[] = {
        {"start", [] {}, {true, false, false, false, false, false, true, false}},
        {"new",
         [&] {
             // The new file's path is queued before the click, since "Nouveau fichier CSF" asks
             // for it at once.
             dialogs.answerSaveFile(saved);
             press("cmdCNew");
         },
         {false, true, false, true, true, false, false, false}},
        {"added", [&] { press("cmdCAdd"); }, {false, true, true, true, true, true, false, true}},
        {"deleted, the list empty",
         [&] { press("cmdCDelete"); },
         {false, true, true, true, true, false, false, true}},
        {"added twice",
         [&] {
             press("cmdCAdd");
             press("cmdCAdd");
         },
         {false, true, true, true, true, true, false, true}},
        {"line clicked", [&] { clickLine(0); }, {false, true, true, true, true, true, false, true}},
        {"deleted, a line left",
         [&] { press("cmdCDelete"); },
         {false, true, true, true, true, true, false, true}},
        {"edited without a selected line",
         [&] { tapShift(value()); },
         {false, true, true, true, true, true, false, true}},
        {"saved",
         [&] {
             // Index 2 is code 3, "Français"; without a chosen language nothing is saved, as the
             // test of that case shows.
             language()->setCurrentIndex(2);
             press("cmdCSave");
         },
         {true, false, true, false, false, false, true, true}},
        {"opened", [&] { open(opened); }, {true, false, true, false, true, true, true, true}},
        {"line clicked after opening",
         [&] { clickLine(1); },
         {true, false, true, false, true, true, true, true}},
        {"edited",
         [&] { type(name(), QStringLiteral("X")); },
         {false, true, true, true, true, true, false, true}},
        {"cancelled, the edits discarded",
         [&] {
             // No answers the unsaved-edits question and discards, which empties the page as
             // "Annuler" does.
             dialogs.answerMessage(MsgResult::No);
             press("cmdCCancel");
         },
         {true, false, true, false, false, false, true, true}},
        {"opened again", [&] { open(opened); }, {true, false, true, false, true, true, true, true}},
        {"added to an opened file",
         [&] { press("cmdCAdd"); },
         {false, true, true, true, true, true, true, true}},
        // "Choisir" stays enabled after "Ajouter" on an opened file, and opening leaves the save pair.
        {"opened while the save pair is shown",
         [&] {
             dialogs.answerMessage(MsgResult::No);
             open(opened);
         },
         {false, true, true, true, true, true, true, true}},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(flags(), step.expected) << step.action;
    }
}

// Language byte 2 must come back as "Allemand", with the open dialog's filter and starting folder
// as checked below.
TEST_F(CsfPageTest, ChoisirShowsTheRowsOfTheChosenFile) {
    const QString target = writeTable("three.csf", threeRows(), 2);
    open(target);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, DialogCall::Kind::OpenFile);
    EXPECT_EQ(dialogs.calls()[0].filter, QStringLiteral("Fichier CSF|*.csf"));
    EXPECT_EQ(dialogs.calls()[0].initialPath, environment().InstallFolder[Generals]);
    EXPECT_EQ(path()->text(), target);
    EXPECT_EQ(lines(), QStringList({QStringLiteral("GUI:Ok"), QStringLiteral("GUI:Cancel"),
                                    QStringLiteral("GUI:Quit")}));
    EXPECT_EQ(page->table(), threeRows());
    EXPECT_EQ(language()->currentText(), QStringLiteral("Allemand"));
    EXPECT_TRUE(dialogs.messages().empty());

    clickLine(2);
    EXPECT_EQ(name()->text(), QStringLiteral("GUI:Quit"));
    EXPECT_EQ(value()->toPlainText(), QStringLiteral("Quitter"));

    // Cancelling the dialog changes nothing; the next dialog starts at the current file.
    dialogs.answerOpenFile(QString());
    press("UserControl11");
    EXPECT_EQ(dialogs.calls().back().initialPath, target);
    EXPECT_EQ(page->table(), threeRows());
    EXPECT_EQ(list()->count(), 3);
    EXPECT_EQ(name()->text(), QStringLiteral("GUI:Quit"));
}

TEST_F(CsfPageTest, TheLanguageByteSelectsItsEntryAndSavingKeepsIt) {
    // Six saves: one per case below and one after choosing a language by hand.
    dialogs.expectMessage(Msg::FileSaved, 6);
    struct Case {
        int code;
        const char* shown;
    };
    const Case cases[] = {{0, "Anglais"},
                          {2, "Allemand"},
                          {3, "Français"},
                          {8, "Coréen"},
                          // A byte the box does not offer gets an entry of its own.
                          {15, "Autre langue (code 15)"}};
    for (const Case& c : cases) {
        // Each case rewrites the same lang.csf, so the page opens it afresh and the language box
        // follows the file's byte.
        const QString target = writeTable("lang.csf", threeRows(), quint8(c.code));
        open(target);
        EXPECT_EQ(language()->currentText(), QString::fromUtf8(c.shown)) << c.code;
        EXPECT_EQ(language()->count(), c.code == 15 ? 5 : 4);
        clickLine(0);
        // A key release on a selected row shows the save pair even when it changes nothing, which
        // lets the loop save an unchanged table.
        tapShift(name());
        // Yes answers the overwrite question, which the existing file raises.
        dialogs.answerMessage(MsgResult::Yes);
        press("cmdCSave");
        EXPECT_EQ(messageNumbers(), (std::vector<int>{Msg::OverwriteQuestion, Msg::FileSaved})) << c.code;
        // Offset 20 of the written file holds the language byte, so the byte read there must equal
        // the code just opened.
        EXPECT_EQ(quint8(readBytes(target).at(20)), c.code);
        dialogs.clear();
    }
    // The choice made by the user is the one written.
    open(file("lang.csf"));
    // Index 1 is code 2, "Allemand", which must replace the byte 15 left by the last case.
    language()->setCurrentIndex(1);
    clickLine(0);
    tapShift(name());
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    EXPECT_EQ(ReadCsf(file("lang.csf")).language, 2);
    // The entry of another byte goes with its file.
    writeTable("lang.csf", threeRows(), 15);
    open(file("lang.csf"));
    open(writeTable("korean.csf", threeRows(), 8));
    EXPECT_EQ(language()->count(), 4);
    EXPECT_EQ(language()->currentText(), QStringLiteral("Coréen"));
}

TEST_F(CsfPageTest, AFileThatCannotBeReadGivesMessage18AndItsFirstRows) {
    // One pair of messages for each of the two partly read files, a single message for the empty
    // table, then the save.
    dialogs.expectMessage(Msg::CsfUnreadable);
    dialogs.expectMessage(34);
    dialogs.expectMessage(Msg::CsfUnreadable);
    dialogs.expectMessage(34);
    dialogs.expectMessage(Msg::CsfUnreadable);
    dialogs.expectMessage(Msg::FileSaved);
    // A Korean file first, so the check below proves that the cut file's own language replaces the
    // one shown before.
    open(writeTable("korean.csf", threeRows(), 8));
    QByteArray cut = tableBytes(threeRows(), 2);
    // Three bytes fewer make the last of the three strings run past the end, so only the first two
    // rows are read.
    cut.chop(3); // the last string runs past the end
    writeBytes(file("cut.csf"), cut);
    dialogs.clear();
    open(file("cut.csf"));
    ASSERT_EQ(messageNumbers(), (std::vector<int>{18, Msg::CsfPartialRead}));
    EXPECT_EQ(dialogs.messages()[0].style, MsgStyle::Critical);
    // The page says how many rows it holds.
    EXPECT_EQ(dialogs.messages()[1].text, messageText(Msg::CsfPartialRead, QStringLiteral("2")));
    EXPECT_EQ(lines(), QStringList({QStringLiteral("GUI:Ok"), QStringLiteral("GUI:Cancel")}));
    EXPECT_EQ(page->table().size(), 2);
    // The language of the file just read, never the previous file's.
    EXPECT_EQ(language()->currentText(), QStringLiteral("Allemand"));
    EXPECT_EQ(path()->text(), file("cut.csf"));

    // Text that is no string table at all gives no rows and leaves no language chosen.
    writeBytes(file("other.csf"), "not a string table");
    open(file("other.csf"));
    EXPECT_EQ(dialogs.messages().back().number, Msg::CsfPartialRead);
    EXPECT_EQ(dialogs.messages().back().text, messageText(Msg::CsfPartialRead, QStringLiteral("0")));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(language()->currentIndex(), -1);

    // A table with no string is read to its end: message 18 alone, and saving over it asks as usual.
    open(writeTable("empty.csf", {}, 3));
    EXPECT_EQ(dialogs.messages().back().number, Msg::CsfUnreadable);
    // The message before the last is still other.csf's partial-read one, which proves the empty
    // table added a single message.
    EXPECT_EQ(dialogs.messages()[dialogs.messages().size() - 2].number, Msg::CsfPartialRead);
    EXPECT_EQ(language()->currentText(), QStringLiteral("Français"));
    press("cmdCAdd");
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    // The overwrite question comes right before the save message, so a complete empty table is
    // overwritten like any whole file.
    EXPECT_EQ(messageNumbers().back(), 19);
    EXPECT_EQ(dialogs.messages()[dialogs.messages().size() - 2].number, Msg::OverwriteQuestion);
}

// Saving over a file read only in part asks first, saying what is lost; No writes nothing.
TEST_F(CsfPageTest, APartlyReadFileIsNeverOverwrittenSilently) {
    dialogs.expectMessage(Msg::CsfUnreadable);
    dialogs.expectMessage(34);
    dialogs.expectMessage(Msg::CsfUnreadable);
    dialogs.expectMessage(34);
    dialogs.expectMessage(Msg::FileSaved, 2);
    // Three rows in the file, two readable once cut; "Ajouter" brings the page back to three rows.
    QByteArray cut = tableBytes(threeRows(), 3);
    cut.chop(3);
    writeBytes(file("cut.csf"), cut);
    for (const int answer : {MsgResult::No, MsgResult::Yes}) {
        // The cut bytes are written again each time, since the Yes case replaces the file.
        writeBytes(file("cut.csf"), cut);
        freshPage();
        dialogs.clear();
        open(file("cut.csf"));
        press("cmdCAdd");
        dialogs.answerMessage(answer);
        press("cmdCSave");
        ASSERT_GE(dialogs.messages().size(), 3u);
        // The third message: the first two come from reading the cut file.
        const DialogCall question = dialogs.messages()[2];
        EXPECT_EQ(question.number, Msg::CsfOverwritePartial);
        EXPECT_EQ(question.text, messageText(Msg::CsfOverwritePartial, file("cut.csf")));
        EXPECT_EQ(question.style, MsgStyle::YesNoQuestion);
        if (answer == MsgResult::No) {
            EXPECT_EQ(readBytes(file("cut.csf")), cut);
            // Two rows read plus the one added make the 3 kept after No.
            EXPECT_EQ(page->table().size(), 3); // the edits stay
            EXPECT_FALSE(child("cmdCSave")->isHidden());
        } else {
            EXPECT_EQ(messageNumbers().back(), 19);
            EXPECT_EQ(ReadCsf(file("cut.csf")).table.size(), 3);
            // Written once, the file is whole again: the next save asks message 3 as usual.
            clickLine(0);
            type(value(), QStringLiteral("!"));
            dialogs.answerMessage(MsgResult::Yes);
            press("cmdCSave");
            EXPECT_EQ(dialogs.messages()[dialogs.messages().size() - 2].number, Msg::OverwriteQuestion);
        }
    }
}

TEST_F(CsfPageTest, EveryKeyReleaseCopiesTheTextsIntoTheSelectedRow) {
    open(writeTable("three.csf", threeRows()));
    clickLine(1);
    EXPECT_EQ(name()->text(), QStringLiteral("GUI:Cancel"));
    // After a click on a line the name box's cursor sits at its end, so "Now" is appended to
    // "GUI:Cancel".
    type(name(), QStringLiteral("Now"));
    EXPECT_EQ(page->table()[1].Name, QStringLiteral("GUI:CancelNow"));
    EXPECT_EQ(list()->item(1)->text(), QStringLiteral("GUI:CancelNow"));
    value()->moveCursor(QTextCursor::End);
    type(value(), QStringLiteral(" tout"));
    EXPECT_EQ(page->table()[1].Value, QStringLiteral("Annuler tout"));
    // Return in the value box is kept in the row as a bare line feed here, because the row had no
    // line break of its own.
    QTest::keyClick(value(), Qt::Key_Return);
    type(value(), QStringLiteral("ici"));
    EXPECT_EQ(page->table()[1].Value, QStringLiteral("Annuler tout\nici"));

    // A line chosen with the keyboard is the one that the boxes show and change.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(name()->text(), QStringLiteral("GUI:Quit"));
    type(value(), QStringLiteral("!"));
    EXPECT_EQ(page->table()[2].Value, QStringLiteral("!Quitter"));
    EXPECT_EQ(page->table()[1].Value, QStringLiteral("Annuler tout\nici"));

    // A text entered without a key (an input method, a paste with the mouse) counts too.
    clickLine(0);
    // The commit string of an input-method event is inserted with no key release at all, and must
    // still reach row 0.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("한"));
    QCoreApplication::sendEvent(value(), &commit);
    EXPECT_EQ(page->table()[0].Value, QStringLiteral("한D'accord"));
    EXPECT_TRUE(child("cmdCSave")->isEnabled());
}

TEST_F(CsfPageTest, TextThatIsOnlyShownReachesTheFileUnchanged) {
    dialogs.expectMessage(Msg::FileSaved);
    // Line breaks as CR LF, a non-breaking space and a lone CR: a text box would change them.
    const QString awkward = QStringLiteral("Ligne 1\r\nLigne\u00A02 :\rfin");
    CsfTable table = threeRows();
    table[1].Value = awkward;
    const QString target = writeTable("awkward.csf", table);
    const QByteArray before = readBytes(target);
    open(target);
    clickLine(1);
    // Shift, Left and Shift move no text, so the page must write the row's stored value, not the
    // box's, and the file comes back byte for byte.
    tapShift(value());
    QTest::keyClick(value(), Qt::Key_Left);
    tapShift(name());
    EXPECT_FALSE(child("cmdCSave")->isHidden());
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    EXPECT_EQ(readBytes(target), before);
}

// "Nouveau fichier CSF" asks for the file through a save dialog whose filter is "Fichier CSF",
// singular, unlike the save-as dialog after No.
TEST_F(CsfPageTest, AjouterAddsNameNonameWithText) {
    dialogs.expectMessage(Msg::FileSaved);
    dialogs.answerSaveFile(file("new.csf"));
    press("cmdCNew");
    EXPECT_EQ(dialogs.calls()[0].kind, DialogCall::Kind::SaveFile);
    EXPECT_EQ(dialogs.calls()[0].filter, QStringLiteral("Fichier CSF|*.csf"));
    EXPECT_EQ(path()->text(), file("new.csf"));
    press("cmdCAdd");
    press("cmdCAdd");
    EXPECT_EQ(lines(), QStringList({QStringLiteral("NAME:NONAME"), QStringLiteral("NAME:NONAME")}));
    // Each added row becomes the current, selected line, so after two adds the boxes show row 1.
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_TRUE(list()->item(1)->isSelected());
    EXPECT_EQ(name()->text(), QStringLiteral("NAME:NONAME"));
    EXPECT_EQ(value()->toPlainText(), QStringLiteral("TEXT"));
    language()->setCurrentIndex(0);
    // new.csf does not exist yet, so the only message is the saved one.
    press("cmdCSave");
    const CsfReadResult read = ReadCsf(file("new.csf"));
    const CsfEntry added = row(QStringLiteral("NAME:NONAME"), QStringLiteral("TEXT"));
    EXPECT_EQ(read.table, CsfTable({added, added}));
    EXPECT_EQ(read.language, 0);
    EXPECT_EQ(messageNumbers(), std::vector<int>{Msg::FileSaved});
    EXPECT_EQ(dialogs.messages()[0].text, file("new.csf") + QStringLiteral(" enregistré avec succès."));
    EXPECT_EQ(dialogs.messages()[0].style, MsgStyle::Information);
}

TEST_F(CsfPageTest, ANewFileAfterAnOpenedOneStartsEmpty) {
    dialogs.expectMessage(Msg::FileSaved);
    open(writeTable("three.csf", threeRows()));
    clickLine(0);
    dialogs.answerSaveFile(file("fresh.csf"));
    press("cmdCNew");
    // A new file empties the list, the table and the boxes; the language chosen from the opened
    // file stays.
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(page->table().isEmpty());
    EXPECT_EQ(name()->text(), QString());
    press("cmdCAdd");
    press("cmdCSave"); // "Français" is still chosen from the opened file
    EXPECT_EQ(ReadCsf(file("fresh.csf")).table,
              CsfTable({row(QStringLiteral("NAME:NONAME"), QStringLiteral("TEXT"))}));
}

TEST_F(CsfPageTest, AjouterAtTheRowLimitSaysSo) {
    dialogs.expectMessage(32);
    // A table already at CsfMaxRows rows, so one more would pass the limit.
    CsfTable full(CsfMaxRows, row(QStringLiteral("L"), QStringLiteral("t")));
    open(writeTable("full.csf", full));
    ASSERT_EQ(list()->count(), CsfMaxRows);
    press("cmdCAdd");
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // "Ajouter" shows the table-full message and adds nothing, so the save pair stays hidden.
    EXPECT_EQ(dialogs.messages()[0].number, Msg::CsfTableFull);
    EXPECT_EQ(dialogs.messages()[0].text, messageText(Msg::CsfTableFull));
    EXPECT_EQ(list()->count(), CsfMaxRows);
    EXPECT_EQ(page->table().size(), CsfMaxRows);
    EXPECT_TRUE(child("cmdCSave")->isHidden());
}

TEST_F(CsfPageTest, SupprimerRemovesTheSelectedRowAndLine) {
    dialogs.expectMessage(Msg::FileSaved);
    const QString target = writeTable("three.csf", threeRows());
    open(target);
    // Nothing selected: nothing happens.
    const PageFlags before = flags();
    press("cmdCDelete");
    EXPECT_EQ(page->table(), threeRows());
    EXPECT_EQ(flags(), before);

    clickLine(1);
    press("cmdCDelete");
    EXPECT_EQ(lines(), QStringList({QStringLiteral("GUI:Ok"), QStringLiteral("GUI:Quit")}));
    EXPECT_EQ(tableNames(), lines());
    // After deleting, no line is selected, while the boxes still show the deleted row's texts.
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_EQ(name()->text(), QStringLiteral("GUI:Cancel"));
    EXPECT_EQ(value()->toPlainText(), QStringLiteral("Annuler"));
    // Typing now changes no row.
    type(value(), QStringLiteral("zzz"));
    type(name(), QStringLiteral("zzz"));
    // Those texts belong to no row any more, so typing changes neither remaining row.
    EXPECT_EQ(page->table(), CsfTable({threeRows()[0], threeRows()[2]}));

    // The last line: "Supprimer" is disabled, "Enregistrer" stays, and the file has no rows.
    clickLine(0);
    press("cmdCDelete");
    clickLine(0);
    press("cmdCDelete");
    // With no rows left "Supprimer" is disabled, yet the empty table can still be saved over the
    // file.
    EXPECT_FALSE(child("cmdCDelete")->isEnabled());
    EXPECT_TRUE(child("cmdCSave")->isEnabled());
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    // The exact bytes of a string table with no rows, written over the file that held three.
    EXPECT_EQ(readBytes(target),
              QByteArray::fromHex("20465343 03000000 00000000 00000000 00000000 03000000"));
}

TEST_F(CsfPageTest, EnregistrerOnAnExistingFileFollowsTheAnswerToMessage3) {
    const CsfTable original = threeRows();
    // Each case opens the same file, edits row 0, and answers the overwrite question differently.
    struct Case {
        const char* answer;
        int result;
        // writesTarget and writesOther say which file's bytes must change; cancels marks the
        // Cancel answer, which must keep all page state.
        const char* otherPath; // the file-save dialog's answer after No; nullptr: cancelled
        bool writesTarget, writesOther, cancels;
    };
    const Case cases[] = {
        {"Yes", MsgResult::Yes, nullptr, true, false, false},
        {"No, another existing file", MsgResult::No, "other.csf", false, true, false},
        {"No, dialog cancelled", MsgResult::No, nullptr, false, false, false},
        {"Cancel", MsgResult::Cancel, nullptr, false, false, true},
    };
    for (const Case& c : cases) {
        // Both files are rewritten each time, so the bytes compared later are this case's own.
        const QString target = writeTable("target.csf", original);
        const QString other = writeTable("other.csf", {row(QStringLiteral("OTHER"), QStringLiteral("x"))});
        const QByteArray targetBefore = readBytes(target);
        const QByteArray otherBefore = readBytes(other);
        dialogs.clear();
        freshPage();
        open(target);
        clickLine(0);
        type(value(), QStringLiteral("!"));
        dialogs.answerMessage(c.result);
        if (c.result == MsgResult::No)
            dialogs.answerSaveFile(c.otherPath ? file(c.otherPath) : QString()); // empty: cancelled
        if (c.writesTarget || c.writesOther)
            dialogs.expectMessage(Msg::FileSaved);
        press("cmdCSave");

        ASSERT_GE(dialogs.messages().size(), 1u) << c.answer;
        const DialogCall question = dialogs.messages()[0];
        EXPECT_EQ(question.number, Msg::OverwriteQuestion);
        EXPECT_EQ(question.text,
                  u"Le fichier " + target + u" existe déjà. Êtes-vous sûr de vouloir l'écraser?");
        EXPECT_EQ(question.style, MsgStyle::YesNoCancelQuestion);
        // Only one question: the path chosen after No is not tested again.
        const std::vector<int> numbers = messageNumbers();
        // The overwrite question may appear only once in the whole save, even when the path chosen
        // after No already exists.
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 3), 1) << c.answer;

        CsfTable edited = original;
        edited[0].Value = QStringLiteral("!D'accord");
        EXPECT_EQ(readBytes(target) == targetBefore, !c.writesTarget) << c.answer;
        EXPECT_EQ(readBytes(other) == otherBefore, !c.writesOther) << c.answer;
        if (c.writesTarget) {
            EXPECT_EQ(ReadCsf(target).table, edited);
        }
        if (c.writesOther) {
            EXPECT_EQ(ReadCsf(other).table, edited);
            EXPECT_EQ(path()->text(), other);
        }
        if (c.result == MsgResult::No) {
            const auto saveDialog =
                std::find_if(dialogs.calls().begin(), dialogs.calls().end(),
                             [](const DialogCall& call) { return call.kind == DialogCall::Kind::SaveFile; });
            ASSERT_NE(saveDialog, dialogs.calls().end());
            // The save-as dialog after No uses "Fichiers CSF", plural, unlike the dialogs of
            // "Choisir" and "Nouveau fichier CSF".
            EXPECT_EQ(saveDialog->filter, QStringLiteral("Fichiers CSF|*.csf"));
        }
        if (c.cancels) {
            // Cancel keeps the table, the path and the edits.
            EXPECT_EQ(page->table(), edited);
            EXPECT_EQ(list()->count(), 3);
            EXPECT_EQ(path()->text(), target);
            EXPECT_EQ(name()->text(), QStringLiteral("GUI:Ok"));
            EXPECT_TRUE(page->hasUnsavedEdits());
        }
        const bool written = c.writesTarget || c.writesOther;
        // When something was written the last message is the saved one (19), otherwise still the
        // overwrite question (3).
        EXPECT_EQ(messageNumbers().back(), written ? 19 : 3) << c.answer;
        EXPECT_EQ(child("cmdCSave")->isHidden(), written) << c.answer;
    }
}

TEST_F(CsfPageTest, WithoutALanguageNothingIsWrittenAndThePageSaysWhy) {
    // The no-language message is expected twice, once for each save below.
    dialogs.expectMessage(91, 2);
    dialogs.answerSaveFile(file("new.csf"));
    // After a new file no language is chosen yet, the box index still being -1.
    press("cmdCNew");
    press("cmdCAdd");
    const PageFlags before = flags();
    press("cmdCSave");
    EXPECT_FALSE(QFile::exists(file("new.csf")));
    EXPECT_EQ(messageNumbers(), std::vector<int>{Msg::CsfNoLanguage});
    // The failed save must leave the save pair and every other flag as they were, and the row must
    // stay.
    EXPECT_EQ(flags(), before);
    EXPECT_EQ(list()->count(), 1);

    // On an existing file the reason comes before any overwrite question.
    writeBytes(file("new.csf"), "keep");
    press("cmdCSave");
    EXPECT_EQ(messageNumbers(), (std::vector<int>{Msg::CsfNoLanguage, Msg::CsfNoLanguage}));
    EXPECT_EQ(readBytes(file("new.csf")), QByteArray("keep"));
}

TEST_F(CsfPageTest, AnnulerDropsTheEditsWithoutWriting) {
    dialogs.expectMessage(Msg::FileSaved);
    const QString target = writeTable("three.csf", threeRows());
    const QByteArray before = readBytes(target);
    open(target);
    clickLine(0);
    type(name(), QStringLiteral("changed"));
    dialogs.answerMessage(MsgResult::No);
    // No answers the unsaved-edits question, which discards the edits and clears the page.
    press("cmdCCancel");
    EXPECT_EQ(messageNumbers(), std::vector<int>{Msg::CsfUnsavedEdits});
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(path()->text(), QString());
    EXPECT_EQ(name()->text(), QString());
    EXPECT_EQ(value()->toPlainText(), QString());
    EXPECT_EQ(readBytes(target), before);
    // Two calls only: the open dialog and that question; no save dialog and no write.
    EXPECT_TRUE(dialogs.calls().size() == 2); // the open dialog and the question only

    // The rows went with the lines: a row added now is line 0 and row 0.
    tapShift(value());
    press("cmdCAdd");
    EXPECT_EQ(tableNames(), QStringList{QStringLiteral("NAME:NONAME")});
    // With no file named any more, "Enregistrer" asks for one.
    language()->setCurrentIndex(0);
    dialogs.answerSaveFile(file("again.csf"));
    // The path box is empty after "Annuler", so the save asks for a path through a save dialog,
    // the third dialog call.
    press("cmdCSave");
    EXPECT_EQ(dialogs.calls()[2].kind, DialogCall::Kind::SaveFile);
    EXPECT_EQ(ReadCsf(file("again.csf")).table.size(), 1);
}

TEST_F(CsfPageTest, UnicodeTextIsShownEditedAndWrittenWhole) {
    dialogs.expectMessage(Msg::FileSaved);
    // Cyrillic, typographic quotes, Hangul and an emoji outside the BMP, which takes two UTF-16
    // units.
    const QString mixed = QStringLiteral("Привет € œ “citation” 한국어 😀");
    CsfTable table = threeRows();
    table[0] = row(QStringLiteral("MENU:Über"), mixed);
    const QString target = writeTable("unicode.csf", table);
    open(target);
    EXPECT_EQ(lines()[0], QStringLiteral("MENU:Über"));
    clickLine(0);
    EXPECT_EQ(value()->toPlainText(), mixed);
    value()->moveCursor(QTextCursor::End);
    type(value(), QStringLiteral(" ёж 말"));
    // A Windows-1252 letter added to a name that already holds Ü must save; the name test below
    // refuses Hangul.
    type(name(), QStringLiteral("é"));
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    table[0] = row(QStringLiteral("MENU:Überé"), mixed + QStringLiteral(" ёж 말"));
    EXPECT_EQ(ReadCsf(target).table, table);
}

TEST_F(CsfPageTest, WrtsRowsAreEditedAndStayWrts) {
    dialogs.expectMessage(Msg::FileSaved);
    CsfTable table = threeRows();
    table[2].HasExtra = true;
    // HasExtra with an Extra of bytes marks a "WRTS" row, which must stay one after its text is
    // edited.
    table[2].Extra = QByteArrayLiteral("vquit01");
    const QString target = writeTable("voiced.csf", table);
    open(target);
    clickLine(2);
    EXPECT_EQ(value()->toPlainText(), QStringLiteral("Quitter"));
    type(value(), QStringLiteral("Vite ! "));
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    table[2].Value = QStringLiteral("Vite ! Quitter");
    EXPECT_EQ(ReadCsf(target).table, table);
    EXPECT_TRUE(readBytes(target).contains("WRTS"));
}

TEST_F(CsfPageTest, ALabelNameOutsideWindows1252IsRefused) {
    dialogs.expectMessage(28);
    dialogs.expectMessage(Msg::FileSaved);
    const QString target = writeTable("three.csf", threeRows());
    const QByteArray before = readBytes(target);
    open(target);
    clickLine(1);
    // A Hangul letter cannot be encoded in Windows-1252, so this name cannot be written.
    type(name(), QStringLiteral("한"));
    // Another line is clicked so that the save below has to bring row 1 back.
    clickLine(0);
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    // The overwrite question comes first; the name is refused only afterwards, and the file keeps
    // its bytes.
    ASSERT_EQ(messageNumbers(), (std::vector<int>{3, Msg::CannotEncodeName}));
    EXPECT_EQ(dialogs.messages()[1].text, messageText(Msg::CannotEncodeName, QStringLiteral("GUI:Cancel한")));
    EXPECT_EQ(readBytes(target), before);
    // The row to rename is shown, and the edits are kept.
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(name()->text(), QStringLiteral("GUI:Cancel한"));
    EXPECT_FALSE(child("cmdCSave")->isHidden());

    // Backspace removes the Hangul letter, giving back "GUI:Cancel", so the next save writes the
    // original table.
    QTest::keyClick(name(), Qt::Key_Backspace);
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    EXPECT_EQ(messageNumbers().back(), 19);
    EXPECT_EQ(ReadCsf(target).table, threeRows());
}

TEST_F(CsfPageTest, AFailedWriteShowsMessage30WithTheReasonAndThePageGoesOn) {
    dialogs.expectMessage(30);
    dialogs.expectMessage(Msg::FileSaved);
    // The folders on this path do not exist, so the write fails.
    const QString target = games.folder() + QStringLiteral("/missing/folder/new.csf");
    dialogs.answerSaveFile(target);
    press("cmdCNew");
    press("cmdCAdd");
    language()->setCurrentIndex(2);
    press("cmdCSave");
    ASSERT_EQ(messageNumbers(), std::vector<int>{Msg::WriteFailed});
    // The message carries the path followed by the system's reason.
    EXPECT_EQ(dialogs.messages()[0].text,
              messageText(Msg::WriteFailed, target + u": No such file or directory"));
    EXPECT_FALSE(QFile::exists(target));
    // Nothing is lost: the rows are still there to save elsewhere.
    EXPECT_FALSE(child("cmdCSave")->isHidden());
    EXPECT_EQ(page->table().size(), 1);
    EXPECT_TRUE(page->hasUnsavedEdits());
    // The path box is edited by hand; with a path already named the save asks for none and writes
    // there.
    path()->setText(file("elsewhere.csf"));
    press("cmdCSave");
    EXPECT_EQ(messageNumbers().back(), 19);
    EXPECT_FALSE(page->hasUnsavedEdits());
}

TEST_F(CsfPageTest, TheRealTablesOpenAndTheKoreanOneShowsHangul) {
    dialogs.expectMessage(Msg::FileSaved);
    // The expected message is named before the check that may skip the test for lack of real
    // files.
    MARVOK_REQUIRE_REAL_FIXTURES();
    for (const char* name : {"zh-mod-english.csf", "bfme-korean.csf"}) {
        const QString copy = file(name);
        ASSERT_TRUE(QFile::copy(test::realFixturesFolder() + u'/' + QString::fromLatin1(name), copy));
        dialogs.clear();
        open(copy);
        EXPECT_TRUE(dialogs.messages().empty()) << name;
        const CsfReadResult read = ReadCsf(copy);
        EXPECT_EQ(page->table(), read.table);
        EXPECT_EQ(list()->count(), read.table.size());
    }
    // The Korean table: language byte 15, text in Hangul.
    EXPECT_EQ(language()->currentText(), QStringLiteral("Autre langue (code 15)"));
    int hangulRow = -1;
    // Stops at the first row holding a Hangul syllable, from U+AC00 to U+D7A3.
    for (qsizetype i = 0; i < page->table().size() && hangulRow < 0; ++i) {
        for (QChar c : page->table()[i].Value) {
            if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) {
                hangulRow = int(i);
                break;
            }
        }
    }
    ASSERT_GE(hangulRow, 0);
    // Scrolled into view first, since clickLine clicks the line where it is drawn.
    list()->scrollToItem(list()->item(hangulRow));
    clickLine(hangulRow);
    EXPECT_EQ(value()->toPlainText(), page->table()[hangulRow].Value);
    // Compared again as code points, so a broken surrogate pair or a lost character cannot slip
    // past.
    EXPECT_EQ(value()->toPlainText().toUcs4(), page->table()[hangulRow].Value.toUcs4());

    // Saved again unchanged, the rows and the language byte come back.
    const CsfTable rows = page->table();
    // Shift shows the save pair without changing a row, so the table is saved unchanged.
    tapShift(value());
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    const CsfReadResult again = ReadCsf(file("bfme-korean.csf"));
    EXPECT_EQ(again.table, rows);
    EXPECT_EQ(again.language, 15);
}

TEST_F(CsfPageTest, AFileWhoseNameDiffersOnlyInCaseIsTheOneReplaced) {
    dialogs.expectMessage(Msg::FileSaved);
    const QString target = writeTable("menu.csf", threeRows());
    // The new file's name differs from menu.csf only in case.
    dialogs.answerSaveFile(file("MENU.CSF"));
    press("cmdCNew");
    press("cmdCAdd");
    language()->setCurrentIndex(0);
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    EXPECT_EQ(messageNumbers(), (std::vector<int>{Msg::OverwriteQuestion, Msg::FileSaved}));
    // The overwrite question names the existing menu.csf, and the save writes into it instead of
    // making a second file.
    EXPECT_EQ(dialogs.messages()[0].text, messageText(Msg::OverwriteQuestion, target));
    EXPECT_EQ(ReadCsf(target).table.size(), 1);
    EXPECT_EQ(QDir(games.folder()).entryList({QStringLiteral("*.csf"), QStringLiteral("*.CSF")}, QDir::Files),
              QStringList{QStringLiteral("menu.csf")});
}

// Every action that would drop unsaved edits asks Save / Discard / Cancel first; Cancel keeps all.
TEST_F(CsfPageTest, UnsavedEditsAreGuardedByEveryActionThatDropsThem) {
    // Four saves, one for each case answered with Save.
    dialogs.expectMessage(Msg::FileSaved, 4);
    enum class Action { Annuler, Choisir, Nouveau, CloseWindow };
    enum class Answer { NotAsked, Save, Discard, Cancel };
    struct Case {
        const char* what;
        Action action;
        bool unsaved;
        Answer answer;
    };
    const Case cases[] = {
        {"Annuler, nothing changed", Action::Annuler, false, Answer::NotAsked},
        {"Annuler, save", Action::Annuler, true, Answer::Save},
        {"Annuler, discard", Action::Annuler, true, Answer::Discard},
        {"Annuler, cancel", Action::Annuler, true, Answer::Cancel},
        {"Choisir, nothing changed", Action::Choisir, false, Answer::NotAsked},
        {"Choisir, save", Action::Choisir, true, Answer::Save},
        {"Choisir, discard", Action::Choisir, true, Answer::Discard},
        {"Choisir, cancel", Action::Choisir, true, Answer::Cancel},
        {"Nouveau, nothing changed", Action::Nouveau, false, Answer::NotAsked},
        {"Nouveau, save", Action::Nouveau, true, Answer::Save},
        {"Nouveau, discard", Action::Nouveau, true, Answer::Discard},
        {"Nouveau, cancel", Action::Nouveau, true, Answer::Cancel},
        {"closing, nothing changed", Action::CloseWindow, false, Answer::NotAsked},
        {"closing, save", Action::CloseWindow, true, Answer::Save},
        {"closing, discard", Action::CloseWindow, true, Answer::Discard},
        {"closing, cancel", Action::CloseWindow, true, Answer::Cancel},
    };
    // The file that "Choisir" opens in its cases, written once and only read.
    const QString other = writeTable("other.csf", {row(QStringLiteral("OTHER"), QStringLiteral("x"))});
    for (const Case& c : cases) {
        const QString target = writeTable("three.csf", threeRows());
        const QByteArray before = readBytes(target);
        freshPage();
        open(target);
        // Each action as a user reaches it: "Choisir" stays enabled after "Ajouter", "Nouveau fichier
        // CSF" stays shown after a change of language, "Annuler" is shown after any edit.
        CsfTable edited = threeRows();
        // Each action gets an edit that leaves its button usable: a row added for "Choisir", a
        // changed language for "Nouveau fichier CSF", a typed text for the rest.
        if (c.action == Action::Choisir) {
            if (c.unsaved)
                press("cmdCAdd");
            // The added row is appended to the expected table even when no edit is made, since
            // edited is compared only after Save.
            edited.append(row(QStringLiteral("NAME:NONAME"), QStringLiteral("TEXT")));
        } else if (c.action == Action::Nouveau) {
            if (c.unsaved)
                language()->setCurrentIndex(0);
        } else if (c.unsaved) {
            clickLine(0);
            type(value(), QStringLiteral("!"));
            edited[0].Value = QStringLiteral("!D'accord");
        } else if (c.action == Action::Annuler) {
            // Adding and deleting a row shows "Annuler" while leaving nothing unsaved, since the
            // table is back to what was read.
            press("cmdCAdd");
            press("cmdCDelete");
        }
        EXPECT_EQ(page->hasUnsavedEdits(), c.unsaved) << c.what;
        const CsfTable shownBefore = page->table();
        dialogs.clear();
        if (c.answer != Answer::NotAsked)
            dialogs.answerMessage(c.answer == Answer::Save      ? MsgResult::Yes
                                  : c.answer == Answer::Discard ? MsgResult::No
                                                                : MsgResult::Cancel);
        // Save needs a second answer, Yes, to the overwrite question raised by three.csf.
        if (c.answer == Answer::Save)
            dialogs.answerMessage(MsgResult::Yes); // message 3: the file exists
        bool proceeded = false;
        switch (c.action) {
        case Action::Annuler:
            press("cmdCCancel");
            // Each action's own sign that it went ahead: an empty page, the other file's path, the
            // new path, or mayDropEdits' result.
            proceeded = page->table().isEmpty();
            break;
        case Action::Choisir:
            dialogs.answerOpenFile(other);
            press("UserControl11");
            proceeded = path()->text() == other;
            break;
        case Action::Nouveau:
            dialogs.answerSaveFile(file("new.csf"));
            press("cmdCNew");
            proceeded = path()->text() == file("new.csf");
            break;
        case Action::CloseWindow:
            proceeded = page->mayDropEdits();
            break;
        }

        const std::vector<int> numbers = messageNumbers();
        if (c.answer == Answer::NotAsked) {
            EXPECT_TRUE(numbers.empty()) << c.what;
        } else {
            ASSERT_FALSE(numbers.empty()) << c.what;
            EXPECT_EQ(numbers[0], Msg::CsfUnsavedEdits) << c.what;
            EXPECT_EQ(dialogs.messages()[0].style, MsgStyle::YesNoCancelQuestion) << c.what;
        }
        EXPECT_EQ(proceeded, c.answer != Answer::Cancel) << c.what;
        if (c.answer == Answer::Save) {
            // Save runs the whole save first: the unsaved-edits question, the overwrite question,
            // then the saved message, before the action goes on.
            EXPECT_EQ(numbers, (std::vector<int>{Msg::CsfUnsavedEdits, 3, 19})) << c.what;
            // With a changed language only, the saved table equals the original rows.
            EXPECT_EQ(ReadCsf(target).table, edited) << c.what;
        } else {
            EXPECT_EQ(readBytes(target), before) << c.what;
        }
        if (c.answer == Answer::Cancel) {
            EXPECT_EQ(page->table(), shownBefore) << c.what;
            EXPECT_EQ(path()->text(), target) << c.what;
            EXPECT_TRUE(page->hasUnsavedEdits()) << c.what;
        }
    }
}

// The real tables, opened and saved unchanged on the page, give their bytes back.
TEST_F(CsfPageTest, ARealTableSavedUnchangedKeepsItsBytes) {
    dialogs.expectMessage(Msg::FileSaved, 2);
    MARVOK_REQUIRE_REAL_FIXTURES();
    for (const char* name : {"zh-mod-english.csf", "bfme-korean.csf"}) {
        const QString original = test::realFixturesFolder() + u'/' + QString::fromLatin1(name);
        const QString copy = file(name);
        ASSERT_TRUE(QFile::copy(original, copy));
        freshPage();
        dialogs.clear();
        open(copy);
        // Opening alone counts as no edit.
        EXPECT_FALSE(page->hasUnsavedEdits()) << name;
        // Shown and edited back to what it was: the row keeps every character.
        clickLine(1);
        // x typed and erased leaves the row equal to what was read, so no edit is counted, yet the
        // save pair stays usable.
        type(value(), QStringLiteral("x"));
        QTest::keyClick(value(), Qt::Key_Backspace);
        EXPECT_FALSE(page->hasUnsavedEdits()) << name;
        dialogs.answerMessage(MsgResult::Yes);
        press("cmdCSave");
        EXPECT_EQ(messageNumbers(), (std::vector<int>{Msg::OverwriteQuestion, Msg::FileSaved})) << name;
        // The saved file must equal the real table byte for byte, not just read back to the same
        // rows.
        EXPECT_TRUE(readBytes(copy) == readBytes(original)) << name;
    }
}

// An edited row keeps its own line-break style; a label without a string stays one until given text.
TEST_F(CsfPageTest, EditedRowsKeepTheirLineBreaksAndBareLabelsStayBare) {
    // NoString marks a label with no string at all, unlike a string that is empty.
    CsfEntry bare;
    bare.Name = QStringLiteral("TOOLTIP:Bare");
    bare.NoString = true;
    const CsfTable table{row(QStringLiteral("A:CRLF"), QStringLiteral("one\r\ntwo")),
                         row(QStringLiteral("A:LF"), QStringLiteral("one\ntwo")), bare};
    open(writeTable("breaks.csf", table));
    clickLine(0);
    // The box shows the CRLF row's breaks as plain line breaks.
    EXPECT_EQ(value()->toPlainText(), QStringLiteral("one\ntwo"));
    QTest::keyClick(value(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(value(), Qt::Key_Return);
    type(value(), QStringLiteral("three"));
    clickLine(1);
    QTest::keyClick(value(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(value(), Qt::Key_Return);
    type(value(), QStringLiteral("three"));
    // The new break in the CRLF row is written as CR LF, while the LF row keeps bare LF.
    EXPECT_EQ(page->table()[0].Value, QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(page->table()[1].Value, QStringLiteral("one\ntwo\nthree"));

    clickLine(2);
    EXPECT_EQ(value()->toPlainText(), QString());
    tapShift(value());
    // The bare label shows an empty box; only a key that enters text gives it a string.
    EXPECT_TRUE(page->table()[2].NoString); // a key that changes nothing leaves it bare
    type(value(), QStringLiteral("now"));
    EXPECT_FALSE(page->table()[2].NoString);
    EXPECT_EQ(page->table()[2].Value, QStringLiteral("now"));
}

// A line far longer than the box shows in pieces; editing it never adds a line break of its own.
TEST_F(CsfPageTest, AVeryLongRowIsShownAndEditedWhole) {
    QString longText;
    // 2600 letters, then one real line break and an emoji.
    for (int i = 0; i < 2600; ++i)
        longText += QChar(u'a' + i % 26);
    longText += QStringLiteral("\nend 😀");
    open(writeTable("long.csf", {row(QStringLiteral("LONG"), longText)}));
    clickLine(0);
    // More than two blocks although the text has one real break, so the box shows the long line in
    // pieces.
    EXPECT_GT(value()->document()->blockCount(), 2);
    QTest::keyClick(value(), Qt::Key_End, Qt::ControlModifier);
    type(value(), QStringLiteral("!"));
    EXPECT_EQ(page->table()[0].Value, longText + u'!');
    // Enter in the middle of a piece is the user's line break.
    QTextCursor cursor = value()->textCursor();
    // This position counts one piece break, so it lands at text offset 1500, as the expected value
    // shows.
    cursor.setPosition(1501); // after the first piece's block break
    value()->setTextCursor(cursor);
    QTest::keyClick(value(), Qt::Key_Return);
    EXPECT_EQ(page->table()[0].Value, longText.left(1500) + u'\n' + longText.mid(1500) + u'!');

    // Joining two pieces changes nothing, and undo cannot bring back a piece's break as the user's.
    freshPage();
    open(writeTable("long.csf", {row(QStringLiteral("LONG"), longText)}));
    clickLine(0);
    cursor = value()->textCursor();
    // Backspace here removes only the break between two pieces, so the row is unchanged, and undo
    // must not turn that break back into text.
    cursor.setPosition(1001); // the start of the second piece
    value()->setTextCursor(cursor);
    QTest::keyClick(value(), Qt::Key_Backspace);
    EXPECT_EQ(page->table()[0].Value, longText);
    QTest::keyClick(value(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page->table()[0].Value, longText);
}

// The search box filters by label or text without regard to case; the list shows all rows again
// when it is emptied; a row being edited keeps its line.
TEST_F(CsfPageTest, TheSearchBoxFiltersByLabelOrText) {
    open(writeTable("three.csf", threeRows()));
    auto* search = child<QLineEdit>("txtCSearch");
    // Lists the lines not hidden by the search, in list order.
    const auto shown = [this] {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i) {
            if (!list()->isRowHidden(i))
                names << list()->item(i)->text();
        }
        return names;
    };
    struct Case {
        const char* typed;
        QStringList expected;
    };
    const Case cases[] = {
        {"cancel", {QStringLiteral("GUI:Cancel")}}, // label, other case
        {"QUITTER", {QStringLiteral("GUI:Quit")}},  // text
        {"gui:", {QStringLiteral("GUI:Ok"), QStringLiteral("GUI:Cancel"), QStringLiteral("GUI:Quit")}},
        {"accord", {QStringLiteral("GUI:Ok")}},
        {"nothing like it", {}},
        {"", {QStringLiteral("GUI:Ok"), QStringLiteral("GUI:Cancel"), QStringLiteral("GUI:Quit")}},
    };
    for (const Case& c : cases) {
        // Each case clears the box and types afresh, so the cases do not add up.
        search->clear();
        type(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(shown(), c.expected) << c.typed;
    }
    // A file opened while a search is typed shows only its matching rows.
    type(search, QStringLiteral("quit"));
    open(writeTable("again.csf", threeRows()));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("GUI:Quit")});
    EXPECT_EQ(page->table().size(), 3);
}

// Changed rows are marked until saved; a row edited back to its text is not.
TEST_F(CsfPageTest, ChangedRowsAreMarkedUntilSaved) {
    dialogs.expectMessage(Msg::FileSaved);
    const QString target = writeTable("three.csf", threeRows());
    open(target);
    clickLine(1);
    type(name(), QStringLiteral("X"));
    EXPECT_TRUE(page->rowChanged(1));
    EXPECT_FALSE(page->rowChanged(0));
    // Backspace takes the name back to what was read, so the row is no longer marked.
    QTest::keyClick(name(), Qt::Key_Backspace);
    EXPECT_FALSE(page->rowChanged(1));
    EXPECT_FALSE(page->hasUnsavedEdits());
    press("cmdCAdd");
    // An added row, at index 3 after the three read ones, counts as changed.
    EXPECT_TRUE(page->rowChanged(3));
    clickLine(0);
    press("cmdCDelete");
    EXPECT_TRUE(page->hasUnsavedEdits());
    EXPECT_FALSE(page->rowChanged(0)); // GUI:Cancel moved up, unchanged
    EXPECT_TRUE(page->rowChanged(2));
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(page->rowChanged(i)) << i;
    EXPECT_FALSE(page->hasUnsavedEdits());
}

// A "WRTS" row shows its sound name and edits it; other rows have nothing to edit there.
TEST_F(CsfPageTest, AWrtsRowShowsAndEditsItsSoundName) {
    dialogs.expectMessage(Msg::FileSaved);
    const QString target =
        writeTable("wrts.csf", {{QStringLiteral("SPEECH:Hi"), QStringLiteral("Hi"), true, "hi.wav"},
                                row(QStringLiteral("GUI:Ok"), QStringLiteral("Ok"))});
    open(target);
    auto* sound = child<QLineEdit>("txtCSound");
    // The sound box is disabled until a row with extra data is selected.
    EXPECT_FALSE(sound->isEnabled());
    clickLine(0);
    EXPECT_TRUE(sound->isEnabled());
    EXPECT_EQ(sound->text(), QStringLiteral("hi.wav"));
    sound->selectAll();
    type(sound, QStringLiteral("héllo.wav"));
    EXPECT_FALSE(child("cmdCSave")->isHidden());
    // Clicking a plain row disables the sound box and empties it, while the edited sound name
    // stays in row 0.
    clickLine(1);
    EXPECT_FALSE(sound->isEnabled());
    EXPECT_EQ(sound->text(), QString());
    dialogs.answerMessage(MsgResult::Yes);
    press("cmdCSave");
    // é is written as the single Latin-1 byte E9.
    EXPECT_EQ(ReadCsf(target).table[0].Extra, QByteArray("h\xE9llo.wav"));
}

// A label too long for the list has its whole text as tooltip; a short one has none.
TEST_F(CsfPageTest, ALongLabelHasItsWholeTextAsTooltip) {
    const QString longName = QStringLiteral("CONTROLBAR:ToolTipUpgradeChinaNuclearTanksWithMoreArmour");
    open(writeTable("labels.csf",
                    {row(longName, QStringLiteral("x")), row(QStringLiteral("A:1"), QStringLiteral("y"))}));
    // The panel is shown and exposed so the list can lay out its lines and a tooltip can appear.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The short label is checked first, so a tooltip left from the long one cannot be what the
    // check sees.
    for (int i : {1, 0}) {
        const QRect line = list()->visualItemRect(list()->item(i));
        QHelpEvent help(QEvent::ToolTip, line.center(), list()->viewport()->mapToGlobal(line.center()));
        QApplication::sendEvent(list()->viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), i == 0 ? longName : QString()) << i;
    }
    // Hidden so no tooltip stays up for a later test.
    QToolTip::hideText();
}

// Opening a table shows its first row, whatever the previous one showed.
TEST_F(CsfPageTest, OpeningATableShowsItsFirstRow) {
    CsfTable many;
    for (int i = 0; i < 400; ++i)
        many.append(row(QStringLiteral("ROW:%1").arg(i), QStringLiteral("x")));
    open(writeTable("many.csf", many));
    // Scrolling to the bottom makes sure the reopened table would show a moved view if it kept the
    // old one.
    list()->scrollToBottom();
    ASSERT_GT(list()->verticalScrollBar()->value(), 0);
    open(writeTable("again.csf", many));
    EXPECT_EQ(list()->verticalScrollBar()->value(), 0);
}

// The entry of a language byte the box does not offer follows the translated caption.
TEST_F(CsfPageTest, TheOtherLanguageEntryIsTranslatable) {
    // A hidden caption holds the text of the extra entry, with %1 for the byte.
    auto* caption = child<QLabel>("lblCOtherLanguage");
    EXPECT_EQ(translationKey(caption), QStringLiteral("OtherCSFLanguage"));
    EXPECT_EQ(caption->text(), QStringLiteral("Autre langue (code %1)"));
    caption->setText(QStringLiteral("Other language (code %1)"));
    open(writeTable("lang.csf", threeRows(), 22));
    EXPECT_EQ(language()->currentText(), QStringLiteral("Other language (code 22)"));

    // The four names too: the box takes the translated captions when a language file is applied and
    // when the page is shown.
    const char* const keys[] = {"CSFEnglish", "CSFGerman", "CSFFrench", "CSFKorean"};
    const char* const english[] = {"English", "German", "French", "Korean"};
    for (int i = 0; i < 4; ++i) {
        // The four language names sit in labels named with arrayName and an index from 0 to 3.
        auto* name = panel.findChild<QLabel*>(arrayName("lblCLanguage", i));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(translationKey(name), QString::fromLatin1(keys[i]));
        name->setText(QString::fromLatin1(english[i]));
    }
    // A language file applied while the page is hidden: the box follows at once.
    ASSERT_FALSE(panel.isVisible());
    // A language change sent to the hidden panel must refresh the box's texts at once, the extra
    // entry included.
    QEvent changed(QEvent::LanguageChange);
    QApplication::sendEvent(&panel, &changed);
    EXPECT_EQ(language()->itemText(0), QStringLiteral("English"));
    EXPECT_EQ(language()->itemText(3), QStringLiteral("Korean"));
    EXPECT_EQ(language()->itemText(4), QStringLiteral("Other language (code 22)"));
    caption->setText(QStringLiteral("Andere Sprache (%1)"));
    // Showing the page takes the captions again, so the new caption of the extra entry appears;
    // the item data stay the language bytes.
    panel.show();
    EXPECT_EQ(language()->itemText(1), QStringLiteral("German"));
    EXPECT_EQ(language()->itemText(4), QStringLiteral("Andere Sprache (22)"));
    EXPECT_EQ(language()->itemData(3).toInt(), 8);
}

// The file dialogs' filter names are translated like the captions.
TEST_F(CsfPageTest, TheFilterNamesAreTranslatable) {
    // The filter names live in captioned labels, so a translation changes the dialogs' filters.
    auto* open = child<QLabel>("lblCOpenFilter");
    auto* saveAs = child<QLabel>("lblCSaveFilter");
    EXPECT_EQ(translationKey(open), QStringLiteral("CSFFilter"));
    EXPECT_EQ(translationKey(saveAs), QStringLiteral("CSFFilesFilter"));
    open->setText(QStringLiteral("CSF file"));
    saveAs->setText(QStringLiteral("CSF files"));
    const QString target = writeTable("three.csf", threeRows());
    dialogs.answerOpenFile(target);
    press("UserControl11");
    clickLine(0);
    type(value(), QStringLiteral("!"));
    // No to the overwrite question, then a cancelled save-as dialog, so the save-as filter is
    // recorded while nothing is written.
    dialogs.answerMessage(MsgResult::No);
    dialogs.answerSaveFile(QString());
    press("cmdCSave");
    std::vector<QString> filters;
    for (const DialogCall& call : dialogs.calls()) {
        if (call.kind != DialogCall::Kind::Message)
            filters.push_back(call.filter);
    }
    EXPECT_EQ(filters,
              (std::vector<QString>{QStringLiteral("CSF file|*.csf"), QStringLiteral("CSF files|*.csf")}));
}

// Under a file-size limit the save fails with the system's reason; the program and the edits go on.
TEST_F(CsfPageTest, ASaveBeyondTheFileSizeLimitIsReportedAndKeepsTheEdits) {
    CsfTable table = threeRows();
    // A long text, so the saved file is larger than the file-size limit set below, while the
    // assert keeps the original under 8000 bytes.
    table[0].Value = QString(3000, QChar(u'x'));
    const QString target = writeTable("three.csf", table);
    const QByteArray before = readBytes(target);
    ASSERT_LT(before.size(), 8000);
    open(target);
    clickLine(0);
    type(value(), QStringLiteral("!"));
    // The save runs under a 4096-byte file-size limit, and the lambda packs the last message
    // number, its text and the unsaved flag into one string for the checks outside.
    const std::optional<QString> outcome = test::runWithFileSizeLimit(4096, [this] {
        dialogs.answerMessage(MsgResult::Yes);
        dialogs.expectMessage(30);
        press("cmdCSave");
        return QStringLiteral("%1|%2|%3")
            .arg(messageNumbers().back())
            .arg(dialogs.messages().back().text)
            .arg(page->hasUnsavedEdits());
    });
    ASSERT_TRUE(outcome.has_value());
    // The flag true comes out as 1, and the reason is the system's text for a file that is too
    // large.
    EXPECT_EQ(*outcome, QStringLiteral("%1|%2|1")
                            .arg(Msg::WriteFailed)
                            .arg(messageText(Msg::WriteFailed, target + u": File too large")));
    EXPECT_EQ(readBytes(target), before);
}
