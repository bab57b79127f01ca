#pragma once
// The program's message box: every message goes through ShowMessage, which adds the details of
// messages 1 and 2 and shows the language file's text for the number when there is one.
#include "core/failure.h"
#include "core/messages.h"

#include <functional>

namespace marvok {

// Shows `text` (or its translation) with `style` and `title` (empty: "Marvok 2"); returns the
// button pressed, 0 when no box could be shown.
int ShowMessage(int number, const QString& text, int style, const QString& title = QString(),
                const FailureDetails& failure = FailureDetails());

// The same for a message of the table, with `value` in place of its "%1".
int ShowTableMessage(int number, const QString& value = QString());

// Message 2 with the details of `failure`.
int ShowFailure(const FailureDetails& failure);
// Message 2 for a failure of the file-system or format code: the system's reason and the file.
int ShowFailure(const Failure& failure);
// The save that failed (the existing file unchanged), with the file and the system's reason.
int ShowWriteFailure(const Failure& failure);

// Before unsaved work is dropped: asks the Yes / No / Cancel question `number` (save it?). True when
// the work may go: saved by `save` (which returns whether it was written) or discarded; false on
// Cancel, Escape or a failed save, and everything stays.
bool MayDropUnsaved(int number, const std::function<bool()>& save);

} // namespace marvok
