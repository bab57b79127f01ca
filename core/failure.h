#pragma once
// The one way the format and file-system libraries say that something failed: what was being done,
// on which file, and the system's reason (its error number and text) or, for a fault of the file's
// content, a short English reason. Pages turn a failure into a message of the table; marvok-cli
// prints `describe()`.
#include <QString>
#include <utility>

namespace marvok {

enum class FailedAction {
    Read,    // reading a file, or a file whose content is damaged
    Write,   // writing or replacing a file
    Create,  // creating a file or folder
    Remove,  // deleting a file or folder
    Rename,  // moving or renaming
    Copy,    // copying a file
    List,    // listing a folder
    Encode,  // a name or text the format cannot hold
    TooLarge // a file, count or total past what the format or a limit allows
};

struct Failure {
    FailedAction action = FailedAction::Read;
    QString path;        // the file or folder concerned; may be empty
    int systemError = 0; // errno when the system refused, else 0
    QString reason;      // strerror(systemError), or why the content or request is refused

    // One English line: "cannot write /x/a.big: No space left on device".
    QString describe() const;

    // A failure with the system's reason for `error` (an errno value).
    static Failure fromSystem(FailedAction action, const QString& path, int error);
    // A failure that is not the system's: `reason` says why.
    static Failure because(FailedAction action, const QString& path, const QString& reason);
};

// The system's own text for an errno value ("No space left on device").
QString systemErrorText(int error);

// Success, or one failure. Marked [[nodiscard]]: a result of a file operation is always looked at.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) // NOLINT(google-explicit-constructor): `return failure;` reads well
        : m_failed(true)
        , m_failure(std::move(failure)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // The failure; only meaningful when !ok().
    const Failure& failure() const { return m_failure; }

private:
    bool m_failed = false;
    Failure m_failure;
};

} // namespace marvok
