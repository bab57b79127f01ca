#include "big/archive_search.h"
#include "big/form6.h"
#include "big/search_window.h"
#include "big/text_entry_view.h"
#include "controls/vorn_controls.h"
#include "core/translation_keys.h"
#include "i18n/translate_form.h"
#include "tests/big/big_page_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace marvok;
using namespace marvok::test;
using namespace Qt::StringLiterals;

namespace {

// Text entries as the games write them (CR LF, Windows-1252), one found by its bytes alone, and
// entries that are not text although they hold the words searched for.
const Entries kTexts = {
    {"Data\\INI\\Weapon.ini", "; weapons\r\nWeapon TankGun\r\n  Damage = 40\r\nEnd\r\nWeapon Rifle\r\n"
                              "  Damage = 5\r\nEnd\r\n"},
    {"Art\\Tank.tga", QByteArray("\0\0\0Tank\0End\0", 12)},
    {"readme", "the tank manual\nline two: TANK\n"},
    {"Data\\INI\\Object\\Tank.ini", "Object Tank\nEnd"},
    {"lang\\game.str", "\"Tank\xe9\"\r\nEnd\r\n"},
    {"Audio\\tank.wav", QByteArray("RIFF\0\0\0\0tank", 12)},
};

QStringList described(const QList<TextHit>& hits) {
    QStringList lines;
    for (const TextHit& hit : hits)
        lines << QString::number(hit.entryNumber) + u':' + QString::number(hit.line) + u':' + hit.text;
    return lines;
}

QStringList utf8(const std::vector<const char*>& texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class SearchTest : public ::testing::Test {
protected:
    ArchiveSearchResult run(const Entries& entries, ArchiveSearch search) {
        const QString path = folder.file(QStringLiteral("search.big"));
        writeBytes(path, archiveBytes(entries));
        ArchiveEntries index;
        EXPECT_EQ(ReadArchiveIndex(path, index), IndexReadResult::Read);
        return searchArchive(index, path, search);
    }

    TempFolder folder;
};

} // namespace

TEST_F(SearchTest, EveryLineOfEveryTextEntryThatHoldsThePatternIsOneHit) {
    struct Case {
        const char* pattern;
        bool expression;
        std::vector<const char*> hits;
    };
    const Case cases[] = {
        // Plain text, without regard to case, in entries known by name or by their bytes; the line
        // without its CR LF; the picture and the sound are passed over.
        {"tank",
         false,
         {"0:2:Weapon TankGun", "2:1:the tank manual", "2:2:line two: TANK", "3:1:Object Tank",
          "4:1:\"Tanké\""}},
        // Two hits on one line count once; a text without a final line end ends with a line.
        {"an",
         false,
         {"0:2:Weapon TankGun", "2:1:the tank manual", "2:2:line two: TANK", "3:1:Object Tank",
          "4:1:\"Tanké\""}},
        {"é", false, {"4:1:\"Tanké\""}},
        {"(tank", false, {}},
        // An expression sees each line, "$" before CR LF too, and is case-sensitive unless told.
        {"^End$", true, {"0:4:End", "0:7:End", "3:2:End", "4:2:End"}},
        {"tank", true, {"2:1:the tank manual"}},
        {"(?i)^weapon \\w+$", true, {"0:2:Weapon TankGun", "0:5:Weapon Rifle"}},
        {"Damage = \\d{2}\\b", true, {"0:3:  Damage = 40"}},
        {"", false, {}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const ArchiveSearchResult result =
            run(kTexts, {.pattern = QString::fromUtf8(c.pattern), .regularExpression = c.expression});
        EXPECT_EQ(result.outcome, ArchiveSearchResult::Complete);
        EXPECT_EQ(described(result.hits), utf8(c.hits));
        EXPECT_EQ(result.tooLarge + result.unreadable, 0);
    }
}

// What keeps the window from hanging or lying: an invalid expression is said to be one, a pattern that
// matches everywhere stops at the cap, a long run stops at its time limit, huge entries and entries
// past the end of the file are passed over and counted, a long line is cut around its hit.
TEST_F(SearchTest, TheSearchIsBoundedAndSaysWhy) {
    ArchiveSearchResult result = run(kTexts, {.pattern = QStringLiteral("(Tank"), .regularExpression = true});
    EXPECT_EQ(result.outcome, ArchiveSearchResult::InvalidPattern);
    EXPECT_TRUE(result.hits.isEmpty());
    EXPECT_FALSE(result.error.isEmpty());
    // Where the error is, counted in what the user typed.
    EXPECT_TRUE(result.error.endsWith(u"(6)")) << result.error.toStdString();

    const Entries lines = {{"a.ini", "1\n2\n3\n"}, {"b.ini", "4\r\n5\r\n"}};
    struct Cap {
        qsizetype maxHits;
        ArchiveSearchResult::Outcome outcome;
        std::vector<const char*> hits;
    };
    const Cap caps[] = {
        {3, ArchiveSearchResult::TooManyHits, {"0:1:1", "0:2:2", "0:3:3"}},
        {5, ArchiveSearchResult::Complete, {"0:1:1", "0:2:2", "0:3:3", "1:1:4", "1:2:5"}},
        {4, ArchiveSearchResult::TooManyHits, {"0:1:1", "0:2:2", "0:3:3", "1:1:4"}},
    };
    for (const Cap& cap : caps) {
        // Matches the empty string on every line.
        result =
            run(lines, {.pattern = QStringLiteral("x*"), .regularExpression = true, .maxHits = cap.maxHits});
        EXPECT_EQ(result.outcome, cap.outcome) << cap.maxHits;
        EXPECT_EQ(described(result.hits), utf8(cap.hits)) << cap.maxHits;
    }

    result = run(kTexts, {.pattern = QStringLiteral("tank"), .timeLimit = std::chrono::milliseconds(0)});
    EXPECT_EQ(result.outcome, ArchiveSearchResult::TimedOut);

    result = run(kTexts, {.pattern = QStringLiteral("tank"), .maxEntrySize = 20});
    EXPECT_EQ(result.tooLarge, 2); // Weapon.ini and readme
    EXPECT_EQ(described(result.hits), QStringList({QStringLiteral("3:1:Object Tank"), u"4:1:\"Tanké\""_s}));

    // The last entry's size reaches past the end of the file.
    const QString path = folder.file(QStringLiteral("cut.big"));
    QByteArray bytes = archiveBytes({{"a.ini", "tank"}, {"b.ini", "tank tank"}});
    bytes.chop(4);
    writeBytes(path, bytes);
    ArchiveEntries index;
    ASSERT_EQ(ReadArchiveIndex(path, index), IndexReadResult::Read);
    result = searchArchive(index, path, {.pattern = QStringLiteral("tank")});
    EXPECT_EQ(described(result.hits), QStringList{QStringLiteral("0:1:tank")});
    EXPECT_EQ(result.unreadable, 1);

    // An expression that backtracks without end gives up on that entry (the expression library's own
    // bound) and the search goes on with the next.
    result = run({{"x.ini", QByteArray(30000, 'x')}, {"y.ini", "xxy"}},
                 {.pattern = QStringLiteral("(x+x+)+y"), .regularExpression = true});
    EXPECT_EQ(result.outcome, ArchiveSearchResult::Complete);
    EXPECT_EQ(described(result.hits), QStringList{QStringLiteral("1:1:xxy")});

    const QByteArray longLine = QByteArray(100000, 'x') + "needle" + QByteArray(100000, 'y');
    result = run({{"long.ini", "first\n" + longLine + "\nlast"}}, {.pattern = QStringLiteral("needle")});
    ASSERT_EQ(result.hits.size(), 1);
    const TextHit& hit = result.hits.front();
    EXPECT_EQ(hit.line, 2);
    EXPECT_LE(hit.text.size(), 302);
    EXPECT_TRUE(hit.text.contains(u"xneedley"));
    EXPECT_TRUE(hit.text.startsWith(u'…') && hit.text.endsWith(u'…'));
}

namespace {

class SearchPageTest : public PageTest {
protected:
    SearchPageTest() {
        page->loadPreviewWindow(&panel);
        page->setPreviewShown(true);
    }
    ~SearchPageTest() override { search()->hide(); }

    BigSearchWindow* search() const { return page->searchWindow(); }
    Form6* preview() const { return page->previewWindow(); }
    QTreeWidget* hits() const { return search()->hitList(); }
    QString status() const { return search()->statusLabel()->text(); }

    void find(const QString& pattern, bool expression = false) {
        search()->open();
        search()->regexBox()->setValue(expression ? 1 : 0);
        search()->searchBox()->setText(pattern);
        QTest::keyClick(search()->searchBox(), Qt::Key_Return);
    }

    QStringList rows() const {
        QStringList lines;
        for (int i = 0; i < hits()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = hits()->topLevelItem(i);
            lines << row->text(0) + u'|' + row->text(1) + u'|' + row->text(2);
        }
        return lines;
    }

    void clickRow(int row) {
        QTreeWidgetItem* item = hits()->topLevelItem(row);
        hits()->scrollToItem(item);
        QTest::mouseClick(hits()->viewport(), Qt::LeftButton, {}, hits()->visualItemRect(item).center());
    }

    // The line of the preview's text the cursor is on (from 1), with the cursor at its start and the
    // line inside the visible part of the view.
    int lineInView() const {
        TextEntryView* view = preview()->textView();
        EXPECT_EQ(view->cursorColumn(), 0);
        const QRect at = view->cursorRect();
        EXPECT_GE(at.top(), 0);
        EXPECT_LE(at.bottom(), view->viewport()->height());
        return view->cursorLine() + 1;
    }
};

// An INI entry of `lines` lines where line `hitLine` holds "Armor = TankArmor".
QByteArray iniText(int lines, int hitLine) {
    QByteArray text;
    for (int line = 1; line <= lines; ++line)
        text += line == hitLine ? QByteArray("  Armor = TankArmor\r\n")
                                : QByteArray("  Speed = " + QByteArray::number(line) + "\r\n");
    return text;
}

} // namespace

TEST_F(SearchPageTest, CtrlFOpensTheSearchWithNamedTranslatableControls) {
    page->openArchive(writeArchive(QStringLiteral("a.big"), kTexts));
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    tree()->setFocus();
    EXPECT_FALSE(search()->isVisible());
    QTest::keyClick(tree(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(search()->isVisible());
    EXPECT_EQ(search()->windowTitle(), QStringLiteral("Rechercher dans l'archive"));

    const std::tuple<const char*, const char*, const char*> controls[] = {
        {"lblSearch", "Search", "Rechercher :"},
        {"chkRegex", "RegularExpression", "Expression régulière"},
        {"cmdSearch", "SearchButton", "Rechercher"},
    };
    for (const auto& [name, key, caption] : controls) {
        auto* control = search()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(translationKey(control), QString::fromLatin1(key)) << name;
        QString shown;
        EXPECT_TRUE(controlCaption(control, &shown)) << name;
        EXPECT_EQ(shown, QString::fromUtf8(caption)) << name;
    }
    EXPECT_EQ(search()->findChild<QLineEdit*>(QStringLiteral("txtSearch")), search()->searchBox());
    EXPECT_EQ(search()->findChild<QTreeWidget*>(QStringLiteral("lstHits")), hits());
    EXPECT_EQ(hits()->headerItem()->text(0), QStringLiteral("Entrée"));

    // The button searches as Enter does; the columns and status follow the language.
    search()->searchBox()->setText(QStringLiteral("rifle"));
    auto* button = search()->findChild<UserControl1*>(QStringLiteral("cmdSearch"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Data\\INI\\Weapon.ini|5|Weapon Rifle")});
    EXPECT_EQ(status(), QStringLiteral("1 résultat(s)."));
    CaptionStrings().insert(QStringLiteral("SearchEntry"), QStringLiteral("Entry"));
    CaptionStrings().insert(QStringLiteral("SearchHits"), QStringLiteral("%1 hit(s)."));
    QEvent changed(QEvent::LanguageChange);
    QApplication::sendEvent(search(), &changed);
    CaptionStrings().clear();
    EXPECT_EQ(hits()->headerItem()->text(0), QStringLiteral("Entry"));
    EXPECT_EQ(status(), QStringLiteral("1 hit(s)."));

    // Ctrl+F in it selects the search box's text; Escape closes it; Ctrl+F on the page opens it again.
    search()->searchBox()->deselect();
    QTest::keyClick(hits(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(search()->searchBox()->selectedText(), QStringLiteral("rifle"));
    QTest::keyClick(search()->searchBox(), Qt::Key_Escape);
    EXPECT_FALSE(search()->isVisible());
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QTest::keyClick(tree(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search()->isVisible());
    EXPECT_EQ(rows().size(), 1);

    // Ctrl+F typed in the preview window while it shows an entry's text opens it too, and types
    // nothing into the text.
    QTest::keyClick(search()->searchBox(), Qt::Key_Escape);
    click(node(QStringLiteral("BIG:0")));
    ASSERT_FALSE(search()->isVisible());
    const QString text = preview()->textView()->text();
    QTest::keyClick(preview()->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search()->isVisible());
    EXPECT_EQ(preview()->textView()->text(), text);

    // Another page shown: the search goes with the preview.
    page->setPreviewShown(false);
    EXPECT_FALSE(search()->isVisible());
}

// A hit in a folder never expanded and hidden by the filter: the click makes its folders, gives the
// tree back, selects the entry and shows its text at the line.
TEST_F(SearchPageTest, AClickOnAHitShowsTheEntryAtItsLine) {
    Entries entries{{"readme.txt", "Tank readme"}};
    for (int k = 0; k < 25000; ++k)
        entries.append(
            std::pair{"Art\\g" + QByteArray::number(k % 10) + "\\m" + QByteArray::number(k) + ".w3d",
                      QByteArray(1, '\0')});
    entries.append(std::pair{QByteArray("Data\\INI\\Object\\Tank.ini"), iniText(400, 300)});
    const qsizetype tank = entries.size() - 1;
    page->openArchive(writeArchive(QStringLiteral("large.big"), entries));
    ASSERT_EQ(page->KnownFolders().size(), 2); // Art and Data: nothing below them is made yet
    auto* filter = page->findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    filter->setText(QStringLiteral("readme"));

    find(QStringLiteral("tankarmor"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Data\\INI\\Object\\Tank.ini|300|  Armor = TankArmor")});
    clickRow(0);
    EXPECT_TRUE(filter->text().isEmpty());
    QTreeWidgetItem* current = tree()->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(BigEditorPage::nodeKey(current), u"BIG:" + QString::number(tank));
    EXPECT_TRUE(current->isSelected());
    for (const QTreeWidgetItem* at = current; at; at = at->parent()) {
        EXPECT_FALSE(at->isHidden());
        if (at != current) {
            EXPECT_TRUE(at->isExpanded());
        }
    }
    EXPECT_TRUE(tree()->viewport()->rect().intersects(tree()->visualItemRect(current)));
    ASSERT_TRUE(preview()->textView()->isVisible());
    EXPECT_EQ(preview()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Tank.ini"));
    EXPECT_EQ(lineInView(), 300);
    // Selected, so that a read-only view shows which line it is.
    EXPECT_EQ(preview()->textView()->selectedText(), QStringLiteral("  Armor = TankArmor"));

    // Enter on a hit does the same; the root's entry is found too.
    find(QStringLiteral("tank"));
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().front(), QStringLiteral("readme.txt|1|Tank readme"));
    hits()->setFocus();
    hits()->setCurrentItem(hits()->topLevelItem(0));
    QTest::keyClick(hits(), Qt::Key_Return);
    EXPECT_EQ(BigEditorPage::nodeKey(tree()->currentItem()), QStringLiteral("BIG:0"));
    EXPECT_EQ(preview()->textView()->toPlainText(), QStringLiteral("Tank readme"));
    EXPECT_EQ(lineInView(), 1);
    hits()->setCurrentItem(hits()->topLevelItem(1));
    QTest::keyClick(hits(), Qt::Key_Enter);
    EXPECT_EQ(BigEditorPage::nodeKey(tree()->currentItem()), u"BIG:" + QString::number(tank));
    EXPECT_EQ(lineInView(), 300);
}

TEST_F(SearchPageTest, AHitOfADeletedNodeIsStillPreviewedAndHitsGoWithTheTree) {
    page->openArchive(writeArchive(QStringLiteral("a.big"), kTexts));
    click(node(QStringLiteral("Data\\INI\\")));
    press("cmdBDelete");
    find(QStringLiteral("^End"), true);
    ASSERT_EQ(rows().size(), 4);
    clickRow(0); // Weapon.ini, deleted with its folder
    EXPECT_EQ(tree()->currentItem(), nullptr);
    EXPECT_EQ(preview()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Weapon.ini"));
    EXPECT_EQ(lineInView(), 4);
    clickRow(3);
    EXPECT_EQ(BigEditorPage::nodeKey(tree()->currentItem()), QStringLiteral("BIG:4"));
    EXPECT_EQ(lineInView(), 2);

    // Cancelling empties the tree: its hits go, and there is nothing left to search.
    press("cmdBCancel");
    EXPECT_EQ(hits()->topLevelItemCount(), 0);
    EXPECT_TRUE(status().isEmpty());
    find(QStringLiteral("End"));
    EXPECT_EQ(hits()->topLevelItemCount(), 0);
    EXPECT_EQ(status(), QStringLiteral("Aucun résultat."));
    // Another archive opened is searched.
    page->openArchive(writeArchive(QStringLiteral("b.big"), {{"x.ini", "End"}}));
    find(QStringLiteral("End"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("x.ini|1|End")});
}

TEST_F(SearchPageTest, TheStatusSaysWhyTheListIsEmptyOrShort) {
    const QString texts = writeArchive(QStringLiteral("texts.big"), kTexts);
    const QString pictures = writeArchive(QStringLiteral("pictures.big"),
                                          {{"a.tga", QByteArray("\0\0tank", 6)}, {"b.dds", "DDS "}});
    struct Case {
        const QString& archive;
        const char* pattern;
        bool expression;
        qsizetype maxHits;
        int timeLimit;
        int rows;
        const char* status;
    };
    const Case cases[] = {
        {texts, "(Tank", true, 10000, 10000, 0, "Expression régulière invalide : "},
        {texts, "^", true, 5, 10000, 5, "Trop de résultats : seuls les 5 premiers sont affichés."},
        {texts, "^", true, 10000, 10000, 13, "13 résultat(s)."},
        {texts, "tank", false, 10000, 0, 0, "Recherche arrêtée car trop longue : 0 résultat(s) trouvé(s)"},
        {texts, "nothing like it", false, 10000, 10000, 0, "Aucun résultat."},
        {pictures, "tank", false, 10000, 10000, 0, "Aucun résultat."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        page->openArchive(c.archive);
        search()->setMaxHits(c.maxHits);
        search()->setTimeLimit(std::chrono::milliseconds(c.timeLimit));
        find(QString::fromUtf8(c.pattern), c.expression);
        EXPECT_EQ(hits()->topLevelItemCount(), c.rows);
        EXPECT_TRUE(status().startsWith(QString::fromUtf8(c.status))) << status().toStdString();
    }
}

TEST_F(SearchPageTest, ShowLineScrollsToAnyLineAndIgnoresLinesThatAreNot) {
    page->openArchive(
        writeArchive(QStringLiteral("a.big"), {{"long.ini", iniText(2000, 1)}, {"b.tga", "x"}}));
    click(node(QStringLiteral("BIG:0")));
    TextEntryView* view = preview()->textView();
    ASSERT_TRUE(view->isVisible());
    // The last line end is followed by an empty line 2001, as an editor shows it.
    for (const int line : {1999, 1000, 1, 2001, 2002, 0, -3}) {
        SCOPED_TRACE(line);
        const int before = view->cursorLine() + 1;
        preview()->showLine(line);
        EXPECT_EQ(lineInView(), line >= 1 && line <= 2001 ? line : before);
    }
    // Nothing is shown as text for a picture: nothing to scroll, nothing to fail.
    click(node(QStringLiteral("BIG:1")));
    preview()->showLine(5);
    EXPECT_FALSE(view->isVisible());
}
