// The Qt dialog service, answered as a user would: a timer finds the real box or file dialog once it
// runs modally, reads it and presses a button or types a name.
#include "core/dialog_service.h"
#include "core/messages.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace marvok;

namespace {

// Runs `answer` on the first modal window of type T once it shows; gives up after two seconds, so
// that a box that never comes fails the test instead of hanging it.
template <typename T> void whenShown(std::function<void(T*)> answer) {
    // No parent: the timer deletes itself with deleteLater once it has answered or given up.
    auto* timer = new QTimer;
    // Shared, so each run of the lambda counts from the same value.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
        // The modal widget must be of type T and visible before it is answered.
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            window && window->isVisible()) {
            // Stopped before the answer runs, because an answer may spin the event loop
            // (listedFilesWhenRead waits inside it) and a running timer would fire and answer
            // again.
            timer->stop();
            timer->deleteLater();
            answer(window);
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            // Names what was modal instead, to tell a wrong window from none.
            QWidget* modal = QApplication::activeModalWidget();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " was shown, but "
                          << (modal ? modal->metaObject()->className() : "nothing");
            // Close what is there, so that the test fails instead of waiting for ever.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                    dialog->reject();
            }
        }
    });
    // Checks every 10 ms.
    timer->start(10);
}

// What the answer saw on the box, copied out because the box is gone once the call returns.
struct BoxSeen {
    QString text;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // standard buttons, in the dialog's order of QMessageBox::StandardButton
};

BoxSeen read(QMessageBox* box) {
    BoxSeen seen{box->text(), box->windowTitle(), box->textFormat(), box->icon(), {}};
    // This table, not the dialog's layout, fixes the order of the names; standard buttons not in
    // it are not recorded.
    const std::pair<QMessageBox::StandardButton, const char*> known[] = {{QMessageBox::Ok, "Ok"},
                                                                         {QMessageBox::Yes, "Yes"},
                                                                         {QMessageBox::No, "No"},
                                                                         {QMessageBox::Cancel, "Cancel"}};
    for (const auto& [button, name] : known) {
        if (box->standardButtons() & button)
            seen.buttons << QString::fromLatin1(name);
    }
    return seen;
}

// Shows a box of `style` and answers it with `press` (a standard button) or, when none, Escape.
int answerBox(int style, std::optional<QMessageBox::StandardButton> press, BoxSeen* seen,
              const QString& text = QStringLiteral("Texte")) {
    // Registered before messageBox, which blocks in its own modal loop until the timer answers.
    whenShown<QMessageBox>([press, seen](QMessageBox* box) {
        *seen = read(box);
        // Clicking the standard button itself, so the result reflects what a user pressing it
        // would get.
        if (press)
            box->button(*press)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    return QtDialogService().messageBox(5, text, style, QStringLiteral("Titre"));
}

} // namespace

TEST(QtDialogService, StylesGiveTheirButtonsAndIconAndThePressedButtonIsTheResult) {
    struct Case {
        int style;
        QMessageBox::Icon icon;
        QStringList buttons;
        std::optional<QMessageBox::StandardButton> press;
        int result;
    };
    const QStringList ok = {QStringLiteral("Ok")};
    const QStringList yesNo = {QStringLiteral("Yes"), QStringLiteral("No")};
    const QStringList yesNoCancel = {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    // Each row pairs a style number with the icon and standard buttons the box must show, the
    // button pressed (nullopt for Escape) and the expected MsgResult.
    const Case cases[] = {
        {0, QMessageBox::NoIcon, ok, QMessageBox::Ok, MsgResult::Ok},
        {16, QMessageBox::Critical, ok, QMessageBox::Ok, MsgResult::Ok},
        {48, QMessageBox::Warning, ok, QMessageBox::Ok, MsgResult::Ok},
        {64, QMessageBox::Information, ok, QMessageBox::Ok, MsgResult::Ok},
        {36, QMessageBox::Question, yesNo, QMessageBox::Yes, MsgResult::Yes},
        {36, QMessageBox::Question, yesNo, QMessageBox::No, MsgResult::No},
        {35, QMessageBox::Question, yesNoCancel, QMessageBox::Yes, MsgResult::Yes},
        {35, QMessageBox::Question, yesNoCancel, QMessageBox::No, MsgResult::No},
        {35, QMessageBox::Question, yesNoCancel, QMessageBox::Cancel, MsgResult::Cancel},
        // Escape: Cancel where there is one, No for a Yes/No question, OK for a box with one button.
        {35, QMessageBox::Question, yesNoCancel, std::nullopt, MsgResult::Cancel},
        {36, QMessageBox::Question, yesNo, std::nullopt, MsgResult::No},
        {64, QMessageBox::Information, ok, std::nullopt, MsgResult::Ok},
        {16, QMessageBox::Critical, ok, std::nullopt, MsgResult::Ok},
    };
    for (const Case& c : cases) {
        BoxSeen seen;
        // Every case shows and answers a box of its own.
        const int result = answerBox(c.style, c.press, &seen);
        // Names the case in failure messages.
        const std::string what = "style " + std::to_string(c.style) + " pressing " +
                                 (c.press ? std::to_string(int(*c.press)) : std::string("Escape"));
        EXPECT_EQ(result, c.result) << what;
        EXPECT_EQ(seen.icon, c.icon) << what;
        EXPECT_EQ(seen.buttons, c.buttons) << what;
        EXPECT_EQ(seen.title, QStringLiteral("Titre")) << what;
    }
}

TEST(QtDialogService, TextIsShownAsWrittenWithItsLineBreaks) {
    // Names that look like markup, an entity or an image tag.
    for (const QString& name : {QStringLiteral("<b>x</b>"), QStringLiteral("Carte‹"),
                                QStringLiteral("a &amp; b"), QStringLiteral("<img src=x>")}) {
        BoxSeen seen;
        answerBox(64, QMessageBox::Ok, &seen, u"Le fichier " + name + u" existe.\r\n\r\nFin");
        // Plain text, so these names appear as typed and are not rendered.
        EXPECT_EQ(seen.format, Qt::PlainText) << name.toStdString();
        // Each CRLF pair becomes a single newline.
        EXPECT_EQ(seen.text, u"Le fichier " + name + u" existe.\n\nFin") << name.toStdString();
    }
}

TEST(QtDialogService, FiltersShowAsWrittenAndMatchWithoutRegardToCase) {
    const QString filter = QStringLiteral("Fichiers BIG|*.big|Tous les fichiers (*.*)|*.*");
    // Each description|pattern pair becomes "description (patterns)", the pairs joined by ";;"; a
    // description that already shows its pattern in brackets gets no second copy.
    EXPECT_EQ(qtFilterFromWindows(filter), QStringLiteral("Fichiers BIG (*.big);;Tous les fichiers (*.*)"));
    // Semicolons between patterns become spaces.
    EXPECT_EQ(qtFilterFromWindows(QStringLiteral("Images|*.jpg;*.gif")),
              QStringLiteral("Images (*.jpg *.gif)"));
    EXPECT_EQ(qtFilterFromWindows(QStringLiteral("Fichier CSF|*.csf")),
              QStringLiteral("Fichier CSF (*.csf)"));
    // In the language file's words when it has them.
    CaptionStrings().insert(QStringLiteral("FilterFiles"), QStringLiteral("%1 files"));
    CaptionStrings().insert(QStringLiteral("FilterArchives"), QStringLiteral("%1 archives"));
    CaptionStrings().insert(QStringLiteral("FilterAllFiles"), QStringLiteral("All files"));
    // With the strings present, "Fichiers X" and "Fichier X" become "%1 files" with X in place of
    // %1, "Fichiers compressés X" becomes "%1 archives", and "Tous les fichiers" becomes "All
    // files"; "Images" matches none and stays.
    EXPECT_EQ(qtFilterFromWindows(filter), QStringLiteral("BIG files (*.big);;All files (*.*)"));
    EXPECT_EQ(qtFilterFromWindows(QStringLiteral("Fichier CSF|*.csf")), QStringLiteral("CSF files (*.csf)"));
    EXPECT_EQ(qtFilterFromWindows(QStringLiteral("Fichiers compressés ZIP|*.zip")),
              QStringLiteral("ZIP archives (*.zip)"));
    EXPECT_EQ(qtFilterFromWindows(QStringLiteral("Images|*.jpg;*.gif")),
              QStringLiteral("Images (*.jpg *.gif)"));
    // CaptionStrings is shared state; clearing it keeps later tests on the untranslated texts.
    CaptionStrings().clear();
    struct Case {
        int index;
        const char* name;
        bool listed;
    };
    // The index picks a pair; case is ignored; "a.bigger" and "a.big.txt" fail because the whole
    // name must match; "*.*" also takes names without a dot and names starting with one.
    const Case cases[] = {
        {0, "a.big", true},   {0, "A.BIG", true},      {0, "a.Big", true},  {0, "a.bigger", false},
        {0, "big", false},    {0, "a.big.txt", false}, {1, "README", true}, {1, "a.big", true},
        {1, ".hidden", true}, {2, "a.big", false}, // no such filter
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterMatches(filter, c.index, QString::fromUtf8(c.name)), c.listed)
            << c.index << " " << c.name;
}

namespace {

// The names the open dialog lists in its folder, files only, sorted.
QStringList listedFiles(QFileDialog* dialog) {
    QStringList names;
    // Found by object name; a dialog without such a view gives an empty list.
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view)
        return names;
    QAbstractItemModel* model = view->model();
    // The rows under the root index are the entries of the folder on show.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        const QString name = index.data().toString();
        // Folders are left out by asking the file system; entries the model marks not enabled are
        // left out too, since a dialog may list files its filter rejects greyed out instead of
        // hiding them.
        if (!QFileInfo(QDir(dialog->directory()).filePath(name)).isDir() &&
            (model->flags(index) & Qt::ItemIsEnabled))
            names << name;
    }
    // The sort is case-sensitive, so "B.BIG" comes before "a.big".
    names.sort();
    return names;
}

// Lets the dialog's file model read the folder.
QStringList listedFilesWhenRead(QFileDialog* dialog, qsizetype expected) {
    QStringList names;
    // The file model fills in over time, so this polls every 20 ms up to 100 times (two seconds);
    // the last listing is returned even if short, so the comparison shows what was seen.
    for (int i = 0; i < 100 && names.size() < expected; ++i) {
        QTest::qWait(20);
        names = listedFiles(dialog);
    }
    return names;
}

} // namespace

TEST(QtDialogService, AnOpenDialogListsByTheChosenFilterWithoutRegardToCase) {
    QTemporaryDir folder;
    // Three files carry the extension in different cases; "notes" has none.
    for (const char* name : {"a.big", "B.BIG", "c.Big", "notes", "d.txt"})
        test::writeBytes(folder.filePath(QString::fromLatin1(name)), "x");
    // A subfolder, which must never count among the files.
    QDir(folder.path()).mkdir(QStringLiteral("Sub"));

    QStringList filters, bigFiles, everyFile;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            filters << types->itemText(i);
        // Three files expected under the first filter.
        bigFiles = listedFilesWhenRead(dialog, 3);
        // As a user picks it: the list shows the choice, then says which.
        if (types) {
            // setCurrentIndex alone emits neither activation signal, which come only from user
            // action, so both are emitted by hand with the new index.
            types->setCurrentIndex(1);
            emit types->activated(1);
            emit types->textActivated(types->itemText(1));
        }
        // Five under "*.*"; Sub is still left out.
        everyFile = listedFilesWhenRead(dialog, 5);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("B.BIG"));
        // Accepted through the meta-object, as its button would.
        QMetaObject::invokeMethod(dialog, "accept");
        EXPECT_FALSE(dialog->isVisible());
        // If accept left the dialog open, rejecting it lets openFile return and the test finish.
        if (dialog->isVisible())
            QMetaObject::invokeMethod(dialog, "reject");
    });
    // Blocks in the dialog until the timer set up above answers it.
    const QString chosen = QtDialogService().openFile(
        QStringLiteral("Ouvrir"), QStringLiteral("Fichiers BIG|*.big|Tous les fichiers (*.*)|*.*"),
        folder.path());
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Fichiers BIG (*.big)"),
                                    QStringLiteral("Tous les fichiers (*.*)")}));
    EXPECT_EQ(bigFiles,
              (QStringList{QStringLiteral("B.BIG"), QStringLiteral("a.big"), QStringLiteral("c.Big")}));
    EXPECT_EQ(everyFile,
              (QStringList{QStringLiteral("B.BIG"), QStringLiteral("a.big"), QStringLiteral("c.Big"),
                           QStringLiteral("d.txt"), QStringLiteral("notes")}));
    // The result is the full path inside the folder, not the typed name.
    EXPECT_EQ(chosen, folder.filePath(QStringLiteral("B.BIG")));
}

TEST(QtDialogService, ANameTypedWithoutExtensionGetsTheFilters) {
    struct Case {
        const char* filter;
        const char* typed;
        const char* saved;
    };
    // A typed name without extension gets the filter's; a name that has one keeps it, in any case
    // and whether it matches or not; "*.*" adds nothing.
    const Case cases[] = {
        {"Fichiers BIG|*.big", "archive", "archive.big"},
        {"Fichiers CSF|*.csf", "generals", "generals.csf"},
        {"Fichiers LNG|*.lng", "Deutsch", "Deutsch.lng"},
        {"Fichiers BIG|*.big", "archive.BIG", "archive.BIG"},
        {"Fichiers BIG|*.big", "notes.txt", "notes.txt"},
        {"Tous les fichiers (*.*)|*.*", "notes", "notes"},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        // Capturing c by reference holds because saveFile returns before the loop moves on.
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromUtf8(c.typed));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString saved = QtDialogService().saveFile(QStringLiteral("Enregistrer"),
                                                         QString::fromUtf8(c.filter), folder.path());
        // The saved path is the typed name, completed as the case says, inside the folder.
        EXPECT_EQ(saved, folder.filePath(QString::fromUtf8(c.saved))) << c.filter << " " << c.typed;
    }
}

TEST(QtDialogService, ACancelledFileDialogGivesNothing) {
    // Rejected at once; openFile must then give an empty string.
    whenShown<QFileDialog>([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    EXPECT_TRUE(QtDialogService()
                    .openFile(QString(), QStringLiteral("Fichiers LNG|*.lng"), QDir::tempPath())
                    .isEmpty());
}
