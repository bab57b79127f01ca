// The program speaks one language at a time: its messages, its captions and tooltips, Qt's own
// buttons and dialogs, with captions that fit or say in full what they cut.
#include "app/form1.h"
#include "app/startup.h"
#include "controls/control_factory.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "core/progress_window.h"
#include "core/translation_keys.h"
#include "i18n/qt_language.h"
#include "i18n/translate_form.h"
#include "tests/app/app_fixture.h"
#include "tests/i18n/every_window.h"
#include "tests/i18n/i18n_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <cerrno>
#include <gtest/gtest.h>

using namespace marvok;
using marvok::test::GameSetup;
using marvok::test::languageFileBytes;
using marvok::test::TempFolder;
using marvok::test::writeBytes;

namespace {

// Path of a language file shipped with the program, inside the MARVOK_DELIVERED_DIR folder; the
// English file used below comes from here.
QString delivered(const char* name) {
    return joinPath(QStringLiteral(MARVOK_DELIVERED_DIR), QString::fromLatin1(name));
}

// Path of a language file kept only for these tests, such as the German file whose captions are
// too long for their places.
QString fixture(const char* name) {
    return joinPath(QStringLiteral(MARVOK_I18N_FIXTURES), QString::fromLatin1(name));
}

// Returns every global translation to its starting state: the message table keeps its size but
// each entry becomes empty, the caption table is emptied and the message file name is cleared.
// With nothing loaded, the built-in French texts are shown.
void forgetTranslations() {
    MsgStrings().fill(QString());
    CaptionStrings().clear();
    MessageFileName().clear();
}

// None loads no file, so the built-in French texts show; WithoutValues is an older file that the
// fixture writes itself.
enum class Language { None, English, French, WithoutValues };

// Only used to label a failing case. The return after the switch is reached only for a value
// outside the four enumerators.
const char* name(Language language) {
    switch (language) {
    case Language::None:
        return "no file";
    case Language::English:
        return "English.lng";
    case Language::French:
        return "Francais.lng";
    case Language::WithoutValues:
        return "a file without %1";
    }
    return "";
}

// Each case picks its language through use(); TearDown clears the translations so the next test
// starts from French.
class MessagesByLanguage : public ::testing::Test {
protected:
    void TearDown() override { forgetTranslations(); }

    // Clearing first matters: loading a file only changes the texts it contains. Without the
    // reset, the WithoutValues case for message 5 would show the English text left by the previous
    // case instead of the French fallback.
    void use(Language language) {
        forgetTranslations();
        switch (language) {
        case Language::None:
            return;
        case Language::English:
            TranslateForm(delivered("English.lng"));
            return;
        case Language::French:
            TranslateForm(delivered("Francais.lng"));
            return;
        case Language::WithoutValues: {
            // An older file: its texts have no room for the value, and it has no detail labels.
            const QString path = folder.file(QStringLiteral("Old.lng"));
            // Only messages 1, 2, 3, 9, 19 and 30, and no caption keys, so every other message and
            // both detail labels of message 2 stay French.
            writeBytes(
                path, languageFileBytes(QStringLiteral("English"), {},
                                        {QStringLiteral("1=The file exists."), QStringLiteral("2=It failed."),
                                         QStringLiteral("3=Overwrite?"), QStringLiteral("9=Delete the map?"),
                                         QStringLiteral("19=Saved."), QStringLiteral("30=Not saved.")}));
            TranslateForm(path);
            return;
        }
        }
    }

    // folder holds Old.lng for the WithoutValues case; dialogs records each message box instead of
    // showing it, and answers it as scripted.
    TempFolder folder;
    ScriptedDialogService dialogs;
};

} // namespace

// Each row gives a message number, the value put into it, a language and the exact text expected
// in the box; the box style is checked against the message table for every row.
TEST_F(MessagesByLanguage, EachMessageShowsTheExactTextOfItsLanguage) {
    // Error number, system reason and source path for message 2; each appears in the details as
    // "Error 28 : No space left on device, source : /m/a.big".
    const FailureDetails full{ENOSPC, QStringLiteral("No space left on device"), QStringLiteral("/m/a.big")};
    struct Case {
        int number;
        const char* value;
        Language language;
        const char* shown;
    };
    // No file and French give the same text because French is built in. A text with no place for
    // the value drops it, so "Overwrite?" never shows a.csf. For message 2 the older file supplies
    // only the summary, so the French "Détails" and "Erreur n°" labels remain, while the English
    // file supplies its own "Details:" and "Error".
    const Case cases[] = {
        // Message 1: the file name.
        {1, "", Language::None, "Le fichier spécifé existe déjà.\r\n\r\nFile : /m/a.ini"},
        {1, "", Language::French, "Le fichier spécifé existe déjà.\r\n\r\nFile : /m/a.ini"},
        {1, "", Language::English, "The specified file already exists: /m/a.ini"},
        {1, "", Language::WithoutValues, "The file exists."},
        // Message 2: what happened, then the details with the system's reason.
        {2, "", Language::None,
         "L'opération a échoué. Rien n'a été modifié.\r\n\r\nDetails :\r\nError 28 : No space left on "
         "device, "
         "source : /m/a.big"},
        {2, "", Language::French,
         "L'opération a échoué. Rien n'a été modifié.\r\n\r\nDetails :\r\nError 28 : No space left on "
         "device, "
         "source : /m/a.big"},
        {2, "", Language::English,
         "The operation failed. Nothing was changed.\r\n\r\nDetails:\r\nError 28 : No space left on device, "
         "source : /m/a.big"},
        {2, "", Language::WithoutValues,
         "It failed.\r\n\r\nDétails :\r\nErreur n° 28 : No space left on device, source : /m/a.big"},
        // Names built into the text.
        {3, "a.csf", Language::None, "Le fichier a.csf existe déjà. Êtes-vous sûr de vouloir l'écraser?"},
        {3, "a.csf", Language::French, "Le fichier a.csf existe déjà. Êtes-vous sûr de vouloir l'écraser?"},
        {3, "a.csf", Language::English,
         "The file a.csf already exists. Are you sure you want to overwrite it?"},
        {3, "a.csf", Language::WithoutValues, "Overwrite?"},
        {9, "<b>Carte‹</b>", Language::None, "Êtes-vous sûr de vouloir supprimer la carte <b>Carte‹</b>?"},
        {9, "<b>Carte‹</b>", Language::English, "Are you sure you want to delete the map <b>Carte‹</b>?"},
        {9, "<b>Carte‹</b>", Language::WithoutValues, "Delete the map?"},
        {19, "a.csf", Language::None, "a.csf enregistré avec succès."},
        {19, "a.csf", Language::English, "a.csf saved successfully."},
        {19, "a.csf", Language::WithoutValues, "Saved."},
        {30, "/m/a.csf : File too large", Language::None,
         "Impossible d'enregistrer le fichier. Le fichier existant n'a pas été modifié.\r\n\r\n/m/a.csf : "
         "File too "
         "large"},
        {30, "/m/a.csf : File too large", Language::English,
         "The file could not be saved. The existing file was not changed. /m/a.csf : File too large"},
        {30, "/m/a.csf : File too large", Language::WithoutValues, "Not saved."},
        // Without a value, and not in the older file: French there.
        {5, "", Language::English, "Are you sure you want to delete this replay?"},
        {5, "", Language::WithoutValues, "Êtes-vous sûr de vouloir supprimer ce replay?"},
    };
    // MessageFileName is set after use() because use() clears it; message 1 shows it as
    // "/m/a.ini". Ok is scripted as the answer because each box needs one.
    for (const Case& c : cases) {
        use(c.language);
        MessageFileName() = QStringLiteral("/m/a.ini");
        dialogs.answerMessage(MsgResult::Ok);
        // Message 2 rows expect the details built from full, so they go through ShowFailure; every
        // other row goes through the table with its value.
        if (c.number == Msg::Failure)
            ShowFailure(full);
        else
            ShowTableMessage(c.number, QString::fromUtf8(c.value));
        // Stops the loop before back() is called on an empty list.
        ASSERT_FALSE(dialogs.messages().empty());
        const DialogCall shown = dialogs.messages().back();
        EXPECT_EQ(shown.text, QString::fromUtf8(c.shown))
            << "message " << c.number << ", " << name(c.language);
        // The style comes from messageInfo and not from the file, so a box keeps the same kind of
        // buttons in every language.
        EXPECT_EQ(shown.style, messageInfo(c.number).style)
            << "message " << c.number << ", " << name(c.language);
    }
}

// qtLanguageCode turns the file's Language= value into a Qt locale code, and useQtLanguage makes
// Qt's own texts and the default QLocale follow it. An empty value gives French, names and
// two-letter codes are recognised, and an unknown name such as Klingon gives English.
TEST(QtLanguage, QtSpeaksTheLanguageTheFileNames) {
    // Without Qt's translation files every button stays "&Yes", and the French and German rows
    // would fail without saying why.
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_fr.qm"))
        << "Qt's translations are missing: scripts/setup.sh installs qt6-translations-l10n";
    struct Case {
        const char* language; // Language= of the file; "" for none
        const char* code;
        const char* yes; // the Yes button of a message box
    };
    const Case cases[] = {
        {"", "fr_FR", "&Oui"},        {"Fr", "fr_FR", "&Oui"},     {"fr", "fr_FR", "&Oui"},
        {"English", "en_US", "&Yes"}, {"Deutsch", "de_DE", "&Ja"}, {"German", "de_DE", "&Ja"},
        {"de", "de_DE", "&Ja"},       {"Español", "es_ES", "&Sí"}, {"Klingon", "en_US", "&Yes"},
    };
    for (const Case& c : cases) {
        const QString code = qtLanguageCode(QString::fromUtf8(c.language));
        EXPECT_EQ(code, QString::fromLatin1(c.code)) << c.language;
        useQtLanguage(code);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes)) << c.language;
        EXPECT_EQ(QLocale().language(), QLocale(code).language()) << c.language;
    }
    // The data size unit checks that number formatting also follows the locale, not only Qt's
    // button texts. English is set back afterwards so later tests see Qt in English.
    useQtLanguage(QStringLiteral("fr_FR"));
    EXPECT_EQ(QLocale().formattedDataSize(4), QStringLiteral("4 octets"));
    useQtLanguage(QStringLiteral("en_US"));
}

// Goes through the real startup: the path saved as TradFileName decides Qt's language. An empty
// path means no file is loaded, and Qt speaks French.
TEST(QtLanguage, TheProgramsStartChoosesQtsLanguage) {
    struct Case {
        QByteArray file; // empty: no language file
        const char* yes;
    };
    const Case cases[] = {
        {QByteArray(), "&Oui"},
        {languageFileBytes(QStringLiteral("English"), {}), "&Yes"},
        {languageFileBytes(QStringLiteral("Deutsch"), {}), "&Ja"},
        {languageFileBytes(QStringLiteral("Fr"), {}), "&Oui"},
    };
    for (const Case& c : cases) {
        // A fresh GameSetup and folder for each case, so one case's settings never reach the next.
        GameSetup games;
        TempFolder folder;
        QString path;
        if (!c.file.isEmpty()) {
            path = folder.file(QStringLiteral("Language.lng"));
            writeBytes(path, c.file);
        }
        ScriptedDialogService dialogs;
        // Writes the language file path into the program's settings store, where runStartup looks
        // for TradFileName.
        ASSERT_TRUE(RegistryRuntime(games.store())
                        .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName"), path)
                        .ok());
        std::unique_ptr<Form1> window(runStartup(QString()).mainWindow);
        ASSERT_NE(window, nullptr);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes)) << c.file.toStdString();
        // The window is destroyed and the translations cleared before the next case starts the
        // program again.
        window.reset();
        forgetTranslations();
    }
    // The last case leaves Qt in French; English is put back for the tests that follow.
    useQtLanguage(QStringLiteral("en_US"));
}

namespace {

// start() restarts the program with a given language file; TearDown destroys the window, clears
// the translations and puts Qt back in English.
class MainWindowInLanguage : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        forgetTranslations();
        useQtLanguage(QStringLiteral("en_US"));
    }
    void start(const QString& languageFile) {
        window.reset();
        forgetTranslations();
        // make_unique builds the new GameSetup before the assignment destroys the old one.
        // Resetting first lets the old setup restore the environment before the new one records
        // it.
        games.reset(); // it puts back the environment it found
        games = std::make_unique<GameSetup>();
        ASSERT_TRUE(
            RegistryRuntime(games->store())
                .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName"), languageFile)
                .ok());
        window.reset(runStartup(QString()).mainWindow);
        ASSERT_NE(window, nullptr);
    }
    // Records a failure that names the control and returns nullptr when the window has no such
    // child.
    QWidget* child(const char* name) {
        auto* found = window->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ScriptedDialogService dialogs;
    std::unique_ptr<GameSetup> games;
    std::unique_ptr<Form1> window;
};

// The banner's game names and the navigation column.
QList<QLabel*> fittedCaptions(QWidget* window) {
    QList<QLabel*> labels;
    for (const char* name : {"Label54", "Label55", "Label56", "Label1", "Label34", "Label49"})
        labels << window->findChild<QLabel*>(QString::fromLatin1(name));
    for (int page = 0; page < Form1::PageCount; ++page)
        labels << window->findChild<QLabel*>(arrayName("Label2", page));
    return labels;
}

} // namespace

// ProgressShow is always given French texts. In the English case the window still shows "Creating
// /x.big" and "Writing the header", so the progress window translates what it is given.
TEST_F(MainWindowInLanguage, TooltipsHomeLineAndProgressSpeakTheLanguage) {
    struct Case {
        QString file;
        const char* home;
        const char* notInstalled;
        const char* zeroHourTip;
        const char* installTip;
        const char* progressTitle;
        const char* progressText;
    };
    const Case cases[] = {
        {QString(), "Choisissez une page dans la colonne de gauche.", "Non installé",
         "Command & Conquer Generals: Heure H", "Répertoire dans lequel est installé le jeux.",
         "Création de /x.big", "Ecriture du header"},
        {delivered("English.lng"), "Choose a page in the left-hand column.", "Not installed",
         "Command & Conquer Generals: Zero Hour", "Folder in which the game is installed.", "Creating /x.big",
         "Writing the header"},
    };
    for (const Case& c : cases) {
        start(c.file);
        EXPECT_EQ(qobject_cast<QLabel*>(child("Label50"))->text(), QString::fromUtf8(c.home));
        EXPECT_EQ(child("Image24")->toolTip(), QString::fromUtf8(c.notInstalled));
        EXPECT_EQ(child("Image5")->toolTip(), QString::fromUtf8(c.zeroHourTip));
        EXPECT_EQ(child("Text1")->toolTip(), QString::fromUtf8(c.installTip));
        ProgressShow(QStringLiteral("Création de /x.big"), QStringLiteral("Ecriture du header"));
        ASSERT_NE(currentProgressWindow(), nullptr);
        EXPECT_EQ(currentProgressWindow()->windowTitle(), QString::fromUtf8(c.progressTitle));
        EXPECT_EQ(currentProgressWindow()->label()->text(), QString::fromUtf8(c.progressText));
        // The same operation again reuses the window as it is and only changes the label.
        ProgressShow(QStringLiteral("Création de /x.big"), QStringLiteral("Ecriture des fichiers"));
        EXPECT_EQ(currentProgressWindow()->windowTitle(), QString::fromUtf8(c.progressTitle));
        EXPECT_EQ(currentProgressWindow()->label()->text(), captionText("ProgressFiles"));
        EXPECT_NE(captionText("ProgressFiles"), QString()) << "from the texts table";
        // A plain file path is shown exactly as given, with no translation.
        ProgressText(QStringLiteral("/x/data/a.ini")); // a file name stays as it is
        EXPECT_EQ(currentProgressWindow()->label()->text(), QStringLiteral("/x/data/a.ini"));
        ProgressHide();
    }
}

// For each caption, either the whole text fits inside contentsRect, or it is cut with an ellipsis
// and its tooltip gives the full text. The German fixture must cut at least one caption, so the
// eliding path is tested too.
TEST_F(MainWindowInLanguage, GameNamesAndLinksFitOrSayInFullWhatTheyCut) {
    struct Case {
        QString file;
        bool allFit;
    };
    const Case cases[] = {
        {QString(), true}, {delivered("English.lng"), true}, {fixture("Deutsch.lng"), false}};
    for (const Case& c : cases) {
        start(c.file);
        int elided = 0;
        for (QLabel* label : fittedCaptions(window.get())) {
            ASSERT_NE(label, nullptr);
            // shownCaption is compared only after painting, because the text is cut while the
            // label paints.
            label->grab(); // paints it
            const QString shown = shownCaption(label);
            const std::string what = c.file.toStdString() + " " + label->objectName().toStdString() + " \"" +
                                     label->text().toStdString() + "\"";
            // The whole text is shown, so it must also measure no wider than the label's contents.
            if (shown == label->text()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                          label->contentsRect().width())
                    << what;
                continue;
            }
            ++elided;
            // U+2026 is the single-character ellipsis.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << what;
            EXPECT_EQ(label->toolTip(), label->text()) << what;
        }
        if (c.allFit)
            EXPECT_EQ(elided, 0) << c.file.toStdString();
        else
            EXPECT_GT(elided, 0) << "the German file has a caption too long for its place";
    }
}

// A 60-pixel label: a short caption shows whole with no tooltip, a long one is cut and gets its
// full text as tooltip, and shortening it again removes the tooltip. A tooltip the window sets
// itself is not replaced.
TEST(ElidedCaption, TheTooltipFollowsTheCaption) {
    QLabel label(QStringLiteral("Court"));
    label.resize(60, 20);
    elideWithToolTip(&label);
    label.grab();
    EXPECT_EQ(shownCaption(&label), QStringLiteral("Court"));
    EXPECT_TRUE(label.toolTip().isEmpty());
    label.setText(QStringLiteral("Une légende beaucoup trop longue pour sa place"));
    label.grab();
    EXPECT_NE(shownCaption(&label), label.text());
    EXPECT_EQ(label.toolTip(), label.text());
    label.setText(QStringLiteral("Court"));
    label.grab();
    EXPECT_TRUE(label.toolTip().isEmpty());
    // A tooltip of the window's own stays.
    label.setToolTip(QStringLiteral("Aide"));
    label.grab();
    EXPECT_EQ(label.toolTip(), QStringLiteral("Aide"));
}

namespace {

// Every text a user sees in `window`: captions, titles, button texts and tooltips, by control.
QMap<QString, QString> visibleTexts(QWidget* window) {
    QMap<QString, QString> texts;
    const auto add = [&](const QWidget* widget, const char* what, const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.insert(window->objectName() + u'/' + widget->objectName() + u'.' + QLatin1String(what) +
                             u'@' + QString::number(quintptr(widget), 16),
                         text);
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // The window is added first so its own tooltip and actions are counted; its caption is skipped
    // by the check below.
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Hidden controls too: the pages show one at a time.
        QString caption;
        if (widget != window && controlCaption(widget, &caption))
            add(widget, "caption", caption);
        add(widget, "toolTip", widget->toolTip());
        for (const QAction* action : widget->actions())
            add(widget, qPrintable(u"action " + action->objectName()), action->text());
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(widget, qPrintable(u"item " + QString::number(i)), combo->itemText(i));
        }
        if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
            for (int column = 0; column < tree->columnCount(); ++column)
                add(widget, qPrintable(u"header " + QString::number(column)),
                    tree->headerItem()->text(column));
        }
        if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (const QTableWidgetItem* item = table->horizontalHeaderItem(column))
                    add(widget, qPrintable(u"header " + QString::number(column)), item->text());
            }
        }
    }
    return texts;
}

} // namespace

// Every window's texts are read while French, then English.lng is applied and the same widgets are
// read again. Any text that did not change is reported, unless it is in the list of names and
// shared words, is a number, or holds the %RepName% placeholder.
TEST(EveryWindowInEnglish, NoVisibleTextStaysFrench) {
    GameSetup games;
    ScriptedDialogService dialogs;
    forgetTranslations();
    auto windows = test::everyWindow();
    QList<QMap<QString, QString>> french;
    for (const auto& window : windows) {
        french << visibleTexts(window.get());
        // Registers each window as open so that TranslateForm reaches it.
        windowLoaded(window.get());
    }
    TranslateForm(delivered("English.lng"));
    // Proper names, and texts that read the same in both languages.
    const QSet<QString> same = {
        QStringLiteral("Generals"),
        QStringLiteral("ShellMaps"),
        QStringLiteral("Replays"),
        QStringLiteral("Mods"),
        QStringLiteral("BIG Editor"),
        QStringLiteral("CSF Editor"),
        QStringLiteral("OK"),
        QStringLiteral("Marvok 2"),
        QStringLiteral("Command & Conquer Generals"),
        QStringLiteral("Version"),
        QStringLiteral("-"),
        QStringLiteral("Description"),
        QStringLiteral("ShellMap"),
        QStringLiteral("Options"),
        QStringLiteral("Mod"),
        QStringLiteral("..."),
        QStringLiteral("Date"),
        QStringLiteral("Details >>"),
        QStringLiteral("▲"),
        QStringLiteral("▼"),
    };
    // Controls whose texts are translated by another route; the set is empty, so no control is
    // exempt this way.
    const QSet<QString> translatedElsewhere;
    QStringList stillFrench;
    for (int i = 0; i < int(windows.size()); ++i) {
        const QMap<QString, QString> english = visibleTexts(windows[i].get());
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            // "%RepName%": a place for the replay's name, filled when one is shown; a number: a
            // hidden column header.
            const QString control = it.key().section(u'/', 1).section(u'.', 0, 0);
            bool number = false;
            // toInt sets number only when the whole text is an integer, such as "12".
            it.value().toInt(&number);
            if (french[i].value(it.key()) == it.value() && !same.contains(it.value().trimmed()) && !number &&
                !it.value().contains(u"%RepName%") && !translatedElsewhere.contains(control))
                stillFrench << it.key().section(u'@', 0, 0) + u" = " + it.value();
        }
    }
    EXPECT_TRUE(stillFrench.isEmpty()) << stillFrench.join(u'\n').toStdString();
    // The windows are destroyed before the translations are cleared.
    windows.clear();
    forgetTranslations();
}

// These labels are hidden, but they keep their translation keys and are still translated: Label51
// shows the English text for NoAudio.
TEST_F(MainWindowInLanguage, TheStartupPagesFormerLabelsCarryTheirKeys) {
    start(delivered("English.lng"));
    const std::pair<const char*, const char*> keys[] = {{"Label13(0)", "NoLogo"},
                                                        {"Label13(1)", "NoShellMap"},
                                                        {"Label13(2)", "NoShaders"},
                                                        {"Label51", "NoAudio"}};
    for (const auto& [name, key] : keys) {
        QWidget* label = child(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(translationKey(label), QString::fromLatin1(key)) << name;
        EXPECT_TRUE(label->isHidden()) << name << ": the options list took their place";
    }
    EXPECT_EQ(qobject_cast<QLabel*>(child("Label51"))->text(), QStringLiteral("No sound"));
}
