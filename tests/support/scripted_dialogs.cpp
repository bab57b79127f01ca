#include "tests/support/scripted_dialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace marvok {

ScriptedDialogService::ScriptedDialogService() {
    setDialogService(this);
}

// Every OK box still expected when the service ends is one the code never showed.
ScriptedDialogService::~ScriptedDialogService() {
    // A skipped test (real game files absent) stops before the boxes it expected.
    if (!::testing::Test::IsSkipped()) {
        for (int number : m_expectedOkBoxes)
            ADD_FAILURE() << "message " << number << " was expected and never shown";
    }
    setDialogService(nullptr);
}

namespace {

// Gives the failure text a readable kind; the return after the switch covers values outside the
// enumerators.
const char* kindName(DialogCall::Kind kind) {
    switch (kind) {
    case DialogCall::Kind::Message:
        return "message box";
    case DialogCall::Kind::OpenFile:
        return "open-file dialog";
    case DialogCall::Kind::SaveFile:
        return "save-file dialog";
    case DialogCall::Kind::Input:
        return "input box";
    case DialogCall::Kind::Folder:
        return "folder chooser";
    case DialogCall::Kind::Modal:
        return "modal window";
    }
    return "dialog";
}

} // namespace

// Builds, for example, `unexpected message box 12 titled "T": "text"`, leaving out every part that
// is empty.
void ScriptedDialogService::reportUnexpected(const DialogCall& call) {
    ++m_unexpected;
    QString what = QString::fromLatin1(kindName(call.kind));
    if (call.kind == DialogCall::Kind::Message)
        what += QStringLiteral(" %1").arg(call.number);
    if (!call.windowName.isEmpty())
        what += QStringLiteral(" %1").arg(call.windowName);
    if (!call.title.isEmpty())
        what += QStringLiteral(" titled \"%1\"").arg(call.title);
    if (!call.text.isEmpty())
        what += QStringLiteral(": \"%1\"").arg(call.text);
    ADD_FAILURE() << "unexpected " << what.toStdString();
}

template <typename T>
T ScriptedDialogService::take(std::deque<T>& queue, T fallback, const DialogCall& call) {
    if (queue.empty()) {
        reportUnexpected(call);
        return fallback;
    }
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

std::vector<DialogCall> ScriptedDialogService::messages() const {
    std::vector<DialogCall> found;
    for (const DialogCall& call : m_calls) {
        if (call.kind == DialogCall::Kind::Message)
            found.push_back(call);
    }
    return found;
}

// The low four bits of style select the buttons. Style 16 gives 0, an OK-only box, which is
// matched against the expected numbers first. Style 36 gives 4 and falls back to No, while 3 falls
// back to Cancel.
int ScriptedDialogService::messageBox(int number, const QString& text, int style, const QString& title) {
    DialogCall call;
    call.kind = DialogCall::Kind::Message;
    call.number = number;
    call.text = text;
    call.style = style;
    call.title = title;
    m_calls.push_back(call);
    const int buttons = style & 0x0F;
    if (buttons == 0) {
        // Only the front of the expected list can match, which enforces the order in which OK
        // boxes were expected.
        if (!m_expectedOkBoxes.empty() && m_expectedOkBoxes.front() == number) {
            m_expectedOkBoxes.pop_front();
            return MsgResult::Ok;
        }
        // An OK box out of order is reported, then answered from the queue, which may itself
        // report it as unexpected.
        if (!m_expectedOkBoxes.empty())
            ADD_FAILURE() << "message " << m_expectedOkBoxes.front() << " expected before message " << number;
        return take(m_messageAnswers, int(MsgResult::Ok), call);
    }
    return take(m_messageAnswers, buttons == 3 ? int(MsgResult::Cancel) : int(MsgResult::No), call);
}

QString ScriptedDialogService::openFile(const QString& title, const QString& filter,
                                        const QString& initialPath) {
    m_calls.push_back({DialogCall::Kind::OpenFile, -1, {}, 0, title, filter, initialPath, {}});
    return take(m_openAnswers, QString(), m_calls.back());
}

QStringList ScriptedDialogService::openFiles(const QString& title, const QString& filter,
                                             const QString& initialPath) {
    m_calls.push_back({DialogCall::Kind::OpenFile, -1, {}, 0, title, filter, initialPath, {}});
    // A one-file answer serves too: one file chosen.
    if (m_openSeveralAnswers.empty() && !m_openAnswers.empty()) {
        const QString path = take(m_openAnswers, QString(), m_calls.back());
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    return take(m_openSeveralAnswers, QStringList(), m_calls.back());
}

QString ScriptedDialogService::saveFile(const QString& title, const QString& filter,
                                        const QString& initialPath) {
    m_calls.push_back({DialogCall::Kind::SaveFile, -1, {}, 0, title, filter, initialPath, {}});
    return take(m_saveAnswers, QString(), m_calls.back());
}

std::optional<QString> ScriptedDialogService::inputBox(const QString& prompt, const QString& title,
                                                       const QString& defaultText) {
    m_calls.push_back({DialogCall::Kind::Input, -1, prompt, 0, title, {}, defaultText, {}});
    // Input boxes use their own queue because a cancelled answer and a missing answer both have to
    // become nullopt.
    if (m_inputAnswers.empty()) {
        reportUnexpected(m_calls.back());
        return std::nullopt;
    }
    const InputAnswer answer = m_inputAnswers.front();
    m_inputAnswers.pop_front();
    if (answer.cancelled)
        return std::nullopt;
    return answer.text;
}

QString ScriptedDialogService::chooseFolder(const QString& prompt) {
    m_calls.push_back({DialogCall::Kind::Folder, -1, prompt, 0, {}, {}, {}, {}});
    return take(m_folderAnswers, QString(), m_calls.back());
}

// The window title is recorded as the title and the object name as windowName, which is what tests
// match notices by.
int ScriptedDialogService::runModal(QDialog& dialog) {
    m_calls.push_back(
        {DialogCall::Kind::Modal, -1, {}, 0, dialog.windowTitle(), {}, {}, dialog.objectName()});
    ModalDriver driver = take(m_modalDrivers, ModalDriver(), m_calls.back());
    // Without a driver the dialog is rejected instead of shown, and its rejected result is
    // returned.
    if (!driver) {
        dialog.reject();
        return dialog.result();
    }
    dialog.setModal(true);
    // show() instead of exec() keeps control here, so the driver can click widgets synchronously
    // before the dialog is hidden again.
    dialog.show();
    const int result = driver(dialog);
    dialog.hide();
    return result;
}

} // namespace marvok
