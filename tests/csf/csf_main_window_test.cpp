/*
 * Tests that closing the main window first lets the CSF editor page ask about unsaved edits, using
 * a scripted dialog service that records each message and gives the scripted answer. Each case
 * builds a fresh game setup and window, opens a one-row table and may edit it. It then sends a
 * close event and checks whether the event was accepted, which question was shown and that the
 * edit state did not change.
 */
#include "app/form1.h"
#include "app/startup.h"
#include "core/messages.h"
#include "csf/csf_editor_page.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace marvok;
using marvok::test::GameSetup;

// Closing the main window asks about the CSF page's unsaved edits first; Cancel keeps the window.
TEST(CsfMainWindow, ClosingAsksAboutUnsavedEditsAndCancelKeepsTheWindow) {
    struct Case {
        const char* what;
        bool unsaved;
        int answer; // MsgResult::None: no question expected
        bool closes;
    };
    const Case cases[] = {
        {"nothing to lose", false, MsgResult::None, true},
        {"discard", true, MsgResult::No, true},
        {"cancel", true, MsgResult::Cancel, false},
    };
    // A fresh setup, dialog script and window per case keep one case's edits and answers out of
    // the next.
    for (const Case& c : cases) {
        GameSetup games;
        ScriptedDialogService dialogs;
        std::unique_ptr<Form1> window(runStartup(QString()).mainWindow);
        ASSERT_NE(window, nullptr);
        CsfEditorPage* page = window->csfEditorPage();
        const QString path = games.folder() + QStringLiteral("/t.csf");
        ASSERT_TRUE(WriteCsf(path, {{QStringLiteral("A:1"), QStringLiteral("x"), false, {}}}, 3).ok());
        page->OpenCsf(path);
        // Selecting row 0 before typing puts the keystroke into that row's value, which marks the
        // page as edited.
        if (c.unsaved) {
            auto* value = page->findChild<QPlainTextEdit*>(QStringLiteral("Text5"));
            page->findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(0);
            QTest::keyClicks(value, QStringLiteral("y"));
        }
        ASSERT_EQ(page->hasUnsavedEdits(), c.unsaved) << c.what;
        // Dropping the messages from startup and opening leaves only the close question to be
        // counted.
        dialogs.clear();
        // An answer is scripted only when a question is expected. No discards the edits and lets
        // the window close; Cancel refuses the close event.
        if (c.answer != MsgResult::None)
            dialogs.answerMessage(c.answer);
        QCloseEvent close;
        QCoreApplication::sendEvent(window.get(), &close);
        EXPECT_EQ(close.isAccepted(), c.closes) << c.what;
        EXPECT_EQ(dialogs.messages().size(), c.answer == MsgResult::None ? 0u : 1u) << c.what;
        if (!dialogs.messages().empty()) {
            EXPECT_EQ(dialogs.messages()[0].number, Msg::CsfUnsavedEdits) << c.what;
        }
        // Nothing was saved or dropped by the question itself.
        EXPECT_EQ(page->hasUnsavedEdits(), c.unsaved) << c.what;
    }
}
