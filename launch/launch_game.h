#pragma once
// Starting a game: the game's executable is started through the runner $MARVOK_RUNNER (default "wine",
// which may carry arguments of its own: "wine start /unix"), with the executable's path as one argument
// and the stored options, " -mod " and the chosen mod split into arguments the way Windows splits a
// command line, so that the game sees what it sees on Windows. The game runs in its installation
// folder, as a game started from its own shortcut does. A game found in a Wine prefix is started in
// that prefix (WINEPREFIX set for the runner).
#include "core/game_environment.h"

#include <QStringList>
#include <optional>

namespace marvok {

QString executableName(GameKind game); // "generals.exe" (Zero Hour's own for Zero Hour), "lotrbfme.exe"

// The command line as the game would get it on Windows.
QString buildLaunchCommandLine(GameKind game, const GameEnvironment& env, const RegistryRuntime& store);

// The text after the program's name split into arguments as Windows does (CommandLineToArgvW):
// blanks and tabs separate arguments outside double quotes; 2n backslashes before a quote give n
// backslashes and the quote groups, 2n+1 give n backslashes and a literal quote; inside quotes a
// doubled quote gives a literal quote; other backslashes are kept.
QStringList splitWindowsArguments(const QString& text);

// A command as the shell splits it into words: blanks separate, single quotes keep everything,
// double quotes keep everything but \" \\ \$ \` escapes, a backslash outside quotes keeps the next
// character. No expansion of any kind.
QStringList splitShellWords(const QString& text);

struct LaunchPlan {
    QString program;       // the runner, as found on the PATH
    QStringList arguments; // the runner's own arguments, the executable's path, then the switches
    QString workingFolder; // the game's installation folder
};

// The plan for `executable` with `switches` (the command line's text after the quoted executable).
// `runner` is split like a shell splits a command (its program, then its own arguments).
LaunchPlan launchPlan(const QString& runner, const QString& executable, const QString& switches,
                      const QString& workingFolder);

// Why a launch did not happen.
struct LaunchFailure {
    enum Kind {
        NotInstalled,      // the game has no installation folder
        ExecutableMissing, // `detail`: the executable's expected path
        RunnerMissing,     // `detail`: the runner as set
        RunnerFailed       // `detail`: the runner, its exit status and the end of its error output
    } kind = NotInstalled;
    QString detail;

    QString describe() const;
};

// Starts `game` and watches it for `watchMilliseconds`: a runner that ends within that time with an
// error status (Wine refusing the file) is a failure; one that goes on running, or ends well, is a
// start. Nothing when the game was started.
std::optional<LaunchFailure> LaunchGame(GameKind game, int watchMilliseconds = 3000);

} // namespace marvok
