/*
 * Gives BIG page tests a fixture that builds a BigEditorPage on a shown 660 by 470 panel and
 * drives it the way a user would, by clicking tree rows and the page's UserControl1 buttons, which
 * are found by object name. Answers for the scripted dialogs are queued before the press that
 * opens them, as saveAs and add do. Helpers write archives into the fixture's TempFolder, read the
 * tree back as text lines or find a node by its key, and gather the buttons' states into a Buttons
 * value that can be compared.
 */
#pragma once
// The BIG page in a bare panel, driven through its widgets and the scripted dialogs.
#include "big/big_archive.h"
#include "big/big_editor_page.h"
#include "controls/user_control1.h"
#include "tests/big/big_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"

#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace marvok::test {

using Entries = QList<std::pair<QByteArray, QByteArray>>;

// The page's push buttons as the state table sets them.
struct Buttons {
    // The Shown fields read isVisible and the Enabled fields read isEnabled. The defaulted ==
    // compares all seven, so a whole state can be checked with one EXPECT_EQ.
    bool newShown, saveShown, saveEnabled, cancelShown, extractEnabled, addEnabled, deleteEnabled;
    bool operator==(const Buttons&) const = default;
};

// Lets gtest print a mismatched Buttons value as words instead of raw bytes.
inline std::ostream& operator<<(std::ostream& os, const Buttons& b) {
    return os << "new " << b.newShown << ", save " << b.saveShown << "/" << b.saveEnabled << ", cancel "
              << b.cancelShown << ", extract " << b.extractEnabled << ", add " << b.addEnabled << ", delete "
              << b.deleteEnabled;
}

// The members are declared so that page, built on the panel, is destroyed first, and the dialogs
// and the folder outlive both.
class PageTest : public ::testing::Test {
protected:
    PageTest() {
        panel.resize(660, 470);
        page = std::make_unique<BigEditorPage>(&panel);
        panel.show();
    }

    QTreeWidget* tree() const { return page->archiveTree(); }

    QString writeArchive(const QString& name, const Entries& entries) {
        const QString path = folder.file(name);
        writeBytes(path, archiveBytes(entries));
        return path;
    }

    // Each node in tree order as "depth text key", depth shown by leading dots.
    QStringList shape() const {
        QStringList lines;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            // Depth is the number of ancestors: a top-level node gets no dot, and a node two
            // folders down gets "..".
            int depth = 0;
            for (const QTreeWidgetItem* at = (*it)->parent(); at; at = at->parent())
                ++depth;
            lines << QString(depth, u'.') + (*it)->text(0) + u' ' + BigEditorPage::nodeKey(*it);
        }
        return lines;
    }

    QTreeWidgetItem* node(const QString& key) const {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if (BigEditorPage::nodeKey(*it) == key)
                return *it;
        }
        // A missing key is a non-fatal failure; the caller gets nullptr and must not use it.
        ADD_FAILURE() << "no node " << key.toStdString();
        return nullptr;
    }

    void click(QTreeWidgetItem* item) {
        // Scrolling first puts the item's rectangle inside the viewport, where a click at its
        // centre can reach it.
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
    }

    UserControl1* button(const char* name) const {
        auto* found = panel.findChild<UserControl1*>(QString::fromLatin1(name));
        // This check is non-fatal as well: a wrong name fails the test but still returns nullptr
        // to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void press(const char* name) {
        UserControl1* control = button(name);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    Buttons buttons() const {
        // The values go in the order in which Buttons declares its fields.
        return {button("cmdBNew")->isVisible(),     button("cmdBSave")->isVisible(),
                button("cmdBSave")->isEnabled(),    button("cmdBCancel")->isVisible(),
                button("cmdBExtract")->isEnabled(), button("cmdBAdd")->isEnabled(),
                button("cmdBDelete")->isEnabled()};
    }

    // Saves the tree as `target` and returns the archive's entries.
    ArchiveEntries saveAs(const QString& target) {
        // The answer is queued before the press, so the save dialog that the press opens finds it.
        dialogs.answerSaveFile(target);
        press("cmdBSave");
        ArchiveEntries written;
        // The archive is read back from disk, so the result reflects what was written, not what
        // the tree shows.
        EXPECT_EQ(ReadArchiveIndex(target, written), IndexReadResult::Read);
        return written;
    }

    // "Ajouter" of `source` under the typed `name`.
    void add(const QString& source, const QString& name) {
        // Both answers are queued before the press: the file first, then the name.
        dialogs.answerOpenFile(source);
        dialogs.answerInput(name);
        press("cmdBAdd");
    }

    // The numbers of the messages shown since the last clear.
    std::vector<int> messageNumbers() const {
        std::vector<int> numbers;
        for (const DialogCall& call : dialogs.messages())
            numbers.push_back(call.number);
        return numbers;
    }

    static QStringList names(const ArchiveEntries& index) {
        QStringList list;
        for (const ArchiveEntry& entry : index)
            list << entry.Name;
        return list;
    }

    TempFolder folder;
    ScriptedDialogService dialogs;
    QWidget panel;
    std::unique_ptr<BigEditorPage> page;
};

} // namespace marvok::test
