/*
 * Routes every message box through one helper that builds the shown text from the caller's text,
 * the translation and any failure details, and picks the title. An empty title becomes the
 * program's title. Table messages take their style and title from messageInfo, and failure
 * messages use message 2. MayDropUnsaved turns a Yes / No / Cancel answer into whether unsaved
 * work may be dropped.
 */
#include "core/message_box.h"

#include "core/dialog_service.h"

#include <QDir>

namespace marvok {
namespace {

int showComposed(int number, const QString& text, int style, const QString& title,
                 const FailureDetails& failure, const QString& value) {
    // An empty title shows ProgramTitle with no translation lookup; any other title can be
    // replaced by the language file's MsgTitleN.
    return dialogs().messageBox(number, composeMessageText(number, text, failure, value), style,
                                title.isEmpty() ? ProgramTitle : messageTitle(number, title));
}

} // namespace

int ShowMessage(int number, const QString& text, int style, const QString& title,
                const FailureDetails& failure) {
    return showComposed(number, text, style, title, failure, QString());
}

int ShowTableMessage(int number, const QString& value) {
    const MessageInfo& info = messageInfo(number);
    return showComposed(number, messageText(number, value), info.style, info.title, FailureDetails(), value);
}

int ShowFailure(const FailureDetails& failure) {
    const MessageInfo& info = messageInfo(Msg::Failure);
    // Works on a copy so the caller's details keep their own description.
    FailureDetails shown = failure;
    // QFile says "Unknown error" when it has no text of its own; the system's text for the number
    // says more.
    if (shown.number != 0 && (shown.description.isEmpty() || shown.description == u"Unknown error"))
        shown.description = systemErrorText(shown.number);
    return ShowMessage(2, info.text, info.style, info.title, shown);
}

int ShowWriteFailure(const Failure& failure) {
    return ShowTableMessage(Msg::WriteFailed,
                            QDir::toNativeSeparators(failure.path) + u": " + failure.reason);
}

bool MayDropUnsaved(int number, const std::function<bool()>& save) {
    switch (ShowTableMessage(number)) {
    case MsgResult::Yes:
        return save();
    case MsgResult::No:
        return true;
    default: // Cancel, Escape, or no box: everything stays
        return false;
    }
}

int ShowFailure(const Failure& failure) {
    return ShowFailure(FailureDetails{failure.systemError, failure.reason, failure.path});
}

} // namespace marvok
