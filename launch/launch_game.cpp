/*
 * Builds the game's command line and starts it through the runner. LaunchGame first checks the
 * installation and the executable. It then builds the Windows-style command line from the stored
 * options and mod, and cuts off the quoted executable to keep the switches. launchPlan splits the
 * runner with shell rules and the switches with Windows rules. The process is started with fork
 * and execve: a close-on-exec pipe reports a failed exec, and polling waitpid for a while catches
 * a runner that refuses the game.
 */
#include "launch/launch_game.h"

#include "core/paths.h"
#include "launch/startup_options.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace marvok {

QString executableName(GameKind game) {
    // Every value other than BattleForMiddleEarth gives "generals.exe".
    return game == BattleForMiddleEarth ? QStringLiteral("lotrbfme.exe") : QStringLiteral("generals.exe");
}

QString buildLaunchCommandLine(GameKind game, const GameEnvironment& env, const RegistryRuntime& store) {
    QString options = store.GetString(HKEY_LOCAL_MACHINE, SettingsKey, optionsValueName(game));
    const QString mod = store.GetString(HKEY_LOCAL_MACHINE, SettingsKey, modValueName(game));
    // Example: options "-quickstart" and mod "M.big" give "-quickstart -mod M.big"; an empty mod
    // adds nothing.
    if (!mod.isEmpty())
        options += u" -mod " + mod;
    // LaunchGame relies on this exact shape (quote, path, quote, blank) to cut the switches off
    // again.
    return u'"' + joinPath(env.InstallFolder[game], executableName(game)) + u"\" " + options;
}

QStringList splitWindowsArguments(const QString& text) {
    QStringList arguments;
    QString current;
    bool started = false; // an argument has begun, possibly an empty quoted one
    int quotes = 0;       // 1 inside quotes; runs of quotes count on to 3
    int backslashes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A blank ends an argument only outside quotes; backslashes still pending are kept as they
        // are, since no quote follows them.
        if ((c == u' ' || c == u'\t') && quotes == 0) {
            current += QString(backslashes, u'\\');
            backslashes = 0;
            if (started)
                arguments << current;
            current.clear();
            started = false;
            continue;
        }
        // Set before anything else, so a lone `""` still yields one empty argument.
        started = true;
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c != u'"') {
            current += QString(backslashes, u'\\') + c;
            backslashes = 0;
            continue;
        }
        // Example: `c\\\"d` has three backslashes before the quote, so one backslash is kept and
        // the odd count makes the quote literal, giving `c\"d`.
        current += QString(backslashes / 2, u'\\');
        const bool escaped = backslashes % 2 == 1;
        backslashes = 0;
        if (escaped) {
            current += u'"';
            continue;
        }
        ++quotes;
        // Further quotes right after: every third one of the run is a literal quote.
        while (i + 1 < text.size() && text[i + 1] == u'"') {
            // Example: four quotes in a row outside quotes give one literal quote and leave
            // quoting open (the count ends at 1).
            ++i;
            if (++quotes == 3) {
                current += u'"';
                quotes = 0;
            }
        }
        // An opening quote followed by one more closes the quoting again, so `""` is an empty
        // piece outside quotes.
        if (quotes == 2)
            quotes = 0;
    }
    // Trailing backslashes at the end of the text are kept literally.
    current += QString(backslashes, u'\\');
    if (started)
        arguments << current;
    return arguments;
}

QStringList splitShellWords(const QString& text) {
    QStringList words;
    QString word;
    bool started = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            if (started)
                words << word;
            word.clear();
            started = false;
            continue;
        }
        started = true;
        // A backslash as the very last character has nothing to escape and falls through to be
        // kept itself.
        if (c == u'\\' && i + 1 < text.size()) {
            word += text[++i];
        } else if (c == u'\'') {
            const qsizetype close = text.indexOf(u'\'', i + 1);
            // An unclosed single quote takes the rest of the text. Example: `'my wine' x` gives
            // "my wine" and "x".
            const qsizetype end = close < 0 ? text.size() : close;
            word += text.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'"') {
            // The loop stops on the closing quote; the outer loop's increment steps past it. An
            // unclosed double quote runs to the end.
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                // Inside double quotes a backslash escapes only what the shell lets it escape.
                if (text[i] == u'\\' && i + 1 < text.size() && QStringView(u"\"\\$`").contains(text[i + 1]))
                    ++i;
                word += text[i];
            }
        } else {
            word += c;
        }
    }
    if (started)
        words << word;
    return words;
}

LaunchPlan launchPlan(const QString& runner, const QString& executable, const QString& switches,
                      const QString& workingFolder) {
    LaunchPlan plan;
    QStringList runnerParts = splitShellWords(runner);
    // An empty runner leaves the program empty, which LaunchGame reports as a missing runner.
    if (!runnerParts.isEmpty())
        plan.program = runnerParts.takeFirst();
    plan.arguments = runnerParts;
    // The executable stays one argument whatever blanks its path holds; only the switches are
    // split.
    plan.arguments << executable << splitWindowsArguments(switches);
    plan.workingFolder = workingFolder;
    return plan;
}

QString LaunchFailure::describe() const {
    switch (kind) {
    case NotInstalled:
        return QStringLiteral("the game is not installed");
    case ExecutableMissing:
        return u"cannot find " + detail;
    case RunnerMissing:
        return u"cannot start " + detail;
    case RunnerFailed:
        return detail;
    }
    // Reached only for a kind outside the enum's values.
    return {};
}

namespace {

QString runnerSetting() {
    const QString runner = qEnvironmentVariable("MARVOK_RUNNER");
    // A value of blanks only falls back to "wine"; any other value is used as given, and the shell
    // splitting drops surrounding blanks.
    return runner.trimmed().isEmpty() ? QStringLiteral("wine") : runner;
}

// The runner's program as a path to execute; empty when there is none.
QString findProgram(const QString& program) {
    if (program.isEmpty())
        return {};
    // A name with a slash is taken as a path (relative to the current folder) and must be an
    // executable file; a bare name is searched on the PATH.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// The last lines of what the runner wrote to its error output.
QString errorOutputTail(int descriptor) {
    const off_t size = lseek(descriptor, 0, SEEK_END);
    // At most the last 2000 bytes are read, at an explicit offset, so only the end of a long
    // output is looked at.
    const off_t from = qMax<off_t>(0, size - 2000);
    QByteArray bytes(qsizetype(size - from), '\0');
    const ssize_t got = pread(descriptor, bytes.data(), size_t(bytes.size()), from);
    // A failed read leaves an empty text.
    bytes.truncate(got < 0 ? 0 : qsizetype(got));
    QStringList lines = QString::fromLocal8Bit(bytes).trimmed().split(u'\n', Qt::SkipEmptyParts);
    // Only the last five non-empty lines are kept.
    if (lines.size() > 5)
        lines = lines.mid(lines.size() - 5);
    return lines.join(u'\n');
}

// An unlinked temporary file for the runner's error output: it stays readable while we watch and
// leaves nothing behind. A file, not a pipe: Wine goes on writing after the program has ended.
int errorOutputFile() {
    QByteArray name = QFile::encodeName(QDir::tempPath()) + "/marvok-launch-XXXXXX";
    // mkostemp fills in the Xs and opens the file with close-on-exec. Unlinking at once removes
    // the name while the descriptor stays usable. A failure returns -1, and then nothing is
    // captured.
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0)
        unlink(name.constData());
    return descriptor;
}

std::vector<char*> pointers(std::vector<QByteArray>& strings) {
    std::vector<char*> list;
    for (QByteArray& s : strings)
        list.push_back(s.data());
    // execve needs a null-terminated list. The pointers point into `strings`, which must stay
    // alive and unchanged until the exec.
    list.push_back(nullptr);
    return list;
}

} // namespace

std::optional<LaunchFailure> LaunchGame(GameKind game, int watchMilliseconds) {
    using Kind = LaunchFailure::Kind;
    // Checked before `game` indexes the environment's per-game arrays.
    if (game < Generals || game > BattleForMiddleEarth)
        return LaunchFailure{Kind::NotInstalled, {}};
    const GameEnvironment& env = environment();
    const QString& folder = env.InstallFolder[game];
    if (!env.isInstalled(game) || !QFileInfo(folder).isDir())
        return LaunchFailure{Kind::NotInstalled, folder};
    // The executable may be spelled in another case on this file system.
    const QString executable = existingPathIgnoringCase(folder, executableName(game));
    // The case-matched path is the one executed; the expected spelling is what a failure reports.
    if (executable.isEmpty() || !QFileInfo(executable).isFile())
        return LaunchFailure{Kind::ExecutableMissing, joinPath(folder, executableName(game))};
    const QString commandLine = buildLaunchCommandLine(game, env, registry());
    // The command line was built from the same joinPath, so skipping its length plus 2 (both
    // quotes) starts at the blank after the closing quote; the Windows splitter drops that blank.
    const QString switches = commandLine.mid(joinPath(folder, executableName(game)).size() + 2);
    const QString runner = runnerSetting();
    const LaunchPlan plan = launchPlan(runner, executable, switches, folder);
    const QString program = findProgram(plan.program);
    if (program.isEmpty())
        return LaunchFailure{Kind::RunnerMissing, plan.program.isEmpty() ? runner : plan.program};

    // Everything the child needs is made before fork: after it, only system calls.
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString& argument : plan.arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Without a known prefix the runner keeps whatever WINEPREFIX the environment already has.
    if (!env.PrefixOf[game].isEmpty())
        variables.insert(QStringLiteral("WINEPREFIX"), env.PrefixOf[game]);
    std::vector<QByteArray> environmentBytes;
    for (const QString& entry : variables.toStringList())
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> argv = pointers(argumentBytes);
    std::vector<char*> envp = pointers(environmentBytes);
    const QByteArray workingFolder = QFile::encodeName(plan.workingFolder);
    // A copy of the program path, taken before fork like every other value the child uses.
    const QByteArray programPath = argumentBytes.front();

    // Started from a terminal, Wine's output goes there as usual; otherwise nobody would see it, so
    // it is kept for the message of a failed start.
    const int errorOutput = isatty(STDERR_FILENO) ? -1 : errorOutputFile();
    int report[2];
    // Both ends close on a successful execve, so the parent then reads end-of-file; a failing
    // child writes its errno instead.
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (errorOutput >= 0)
            close(errorOutput);
        return LaunchFailure{Kind::RunnerMissing, program + u": " + systemErrorText(errno)};
    }
    const pid_t child = fork();
    if (child == 0) {
        int error = 0;
        // A failed chdir is reported through the same pipe as a failed exec.
        if (chdir(workingFolder.constData()) != 0) {
            error = errno;
        } else {
            if (errorOutput >= 0)
                dup2(errorOutput, STDERR_FILENO);
            // Its own session: closing the terminal the program came from does not end the game.
            setsid();
            // The game gets the signal's usual handling, not the one this program chose for itself.
            signal(SIGXFSZ, SIG_DFL);
            execve(programPath.constData(), argv.data(), envp.data());
            error = errno;
        }
        [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
        // _exit leaves the process without running the parent's exit handlers or flushing its
        // copied buffers.
        _exit(127);
    }
    // Saved at once, before the calls below can change errno.
    const int forkError = errno;
    // The parent's copy of the write end must be closed, or read() would never see end-of-file.
    close(report[1]);
    // Every return from here on goes through finish, which closes the pipe's read end and the
    // error file.
    const auto finish = [&](std::optional<LaunchFailure> result) {
        close(report[0]);
        if (errorOutput >= 0)
            close(errorOutput);
        return result;
    };
    if (child < 0)
        return finish(LaunchFailure{Kind::RunnerMissing, program + u": " + systemErrorText(forkError)});
    int execError = 0;
    ssize_t got;
    do
        got = read(report[0], &execError, sizeof execError);
    while (got < 0 && errno == EINTR);
    // A whole int means chdir or exec failed; the child is reaped before reporting. End-of-file
    // (0) means the exec succeeded.
    if (got == sizeof execError) {
        waitpid(child, nullptr, 0);
        return finish(LaunchFailure{Kind::RunnerMissing, program + u": " + systemErrorText(execError)});
    }

    // A runner that refuses the game ends at once; one that runs it goes on.
    QElapsedTimer watched;
    watched.start();
    // The child is polled every 50 ms. Exit status 0 within the window counts as a start, while a
    // signal or any other status is a failure.
    while (watched.elapsed() < watchMilliseconds) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            const bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            if (!failed)
                return finish(std::nullopt);
            const QString ending = WIFEXITED(status)
                                       ? QString(u"exit status " + QString::number(WEXITSTATUS(status)))
                                       : QString(u"signal " + QString::number(WTERMSIG(status)));
            QString detail = QFileInfo(program).fileName() + u" (" + ending + u')';
            if (errorOutput >= 0) {
                const QString tail = errorOutputTail(errorOutput);
                if (!tail.isEmpty())
                    detail += u"\n" + tail;
            }
            return finish(LaunchFailure{Kind::RunnerFailed, detail});
        }
        // Any waitpid error other than an interrupted call stops the watch, and the launch counts
        // as started.
        if (ended < 0 && errno != EINTR)
            break;
        QThread::msleep(50);
    }
    // A runner still running when the window ends counts as a started game.
    return finish(std::nullopt);
}

} // namespace marvok
