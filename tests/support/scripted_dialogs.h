#pragma once
// A DialogService for tests: it records every call and answers from queues filled by the test. A
// test states every dialog it expects, OK-only boxes included (expectMessage); any other dialog fails
// the test, naming the call. The unexpected call still gets its safe answer (Cancel or No, a cancelled
// file or folder dialog, a rejected modal window) so the test goes on; `unexpected` counts those.
#include "core/dialog_service.h"
#include "core/messages.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace marvok {

struct DialogCall {
    enum class Kind { Message, OpenFile, SaveFile, Input, Folder, Modal };
    Kind kind = Kind::Message;
    int number = -1; // message number
    QString text;    // message text or prompt
    int style = 0;
    QString title;
    QString filter;
    QString initialPath;
    QString windowName; // object name of a modal window
};

class ScriptedDialogService : public DialogService {
public:
    using ModalDriver = std::function<int(QDialog&)>;

    // Installs itself for its lifetime.
    ScriptedDialogService();
    ~ScriptedDialogService() override;

    // The next message box that asks a question (or, when no OK box is expected, the next box at all)
    // answers `result`.
    void answerMessage(int result) { m_messageAnswers.push_back(result); }
    // Message `number` (-1: a box outside the table) is shown with OK alone, `times` times; OK boxes
    // come in the order they are expected. One still expected when the service ends fails the test.
    void expectMessage(int number, int times = 1) {
        m_expectedOkBoxes.insert(m_expectedOkBoxes.end(), times, number);
    }
    // A cancelled dialog is stated with an empty path.
    void answerOpenFile(const QString& path) { m_openAnswers.push_back(path); }
    // Answers the next several-files dialog (recorded as an OpenFile call); without it, that dialog
    // takes the next answerOpenFile().
    void answerOpenFiles(const QStringList& paths) { m_openSeveralAnswers.push_back(paths); }
    void answerSaveFile(const QString& path) { m_saveAnswers.push_back(path); }
    void answerInput(const QString& text) { m_inputAnswers.push_back({false, text}); }
    void cancelInput() { m_inputAnswers.push_back({true, {}}); }
    void answerFolder(const QString& path) { m_folderAnswers.push_back(path); }
    // The driver gets the dialog shown (not yet modal), may use its widgets, and returns the result.
    void driveModal(ModalDriver driver) { m_modalDrivers.push_back(std::move(driver)); }

    const std::vector<DialogCall>& calls() const { return m_calls; }
    std::vector<DialogCall> messages() const;
    int unexpected() const { return m_unexpected; }
    void clear() { m_calls.clear(); }

    int messageBox(int number, const QString& text, int style, const QString& title) override;
    QString openFile(const QString& title, const QString& filter, const QString& initialPath) override;
    QString saveFile(const QString& title, const QString& filter, const QString& initialPath) override;
    QStringList openFiles(const QString& title, const QString& filter, const QString& initialPath) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString chooseFolder(const QString& prompt) override;
    int runModal(QDialog& dialog) override;

private:
    template <typename T> T take(std::deque<T>& queue, T fallback, const DialogCall& call);
    void reportUnexpected(const DialogCall& call);

    std::vector<DialogCall> m_calls;
    std::deque<int> m_messageAnswers;
    std::deque<int> m_expectedOkBoxes;
    std::deque<QString> m_openAnswers;
    std::deque<QStringList> m_openSeveralAnswers;
    std::deque<QString> m_saveAnswers;
    struct InputAnswer {
        bool cancelled;
        QString text;
    };
    std::deque<InputAnswer> m_inputAnswers;
    std::deque<QString> m_folderAnswers;
    std::deque<ModalDriver> m_modalDrivers;
    int m_unexpected = 0;
};

} // namespace marvok
