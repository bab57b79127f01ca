// marvok-cli: the program's BIG, CSF and replay code for modders' scripts.
#include "app/cli/big_commands.h"
#include "app/cli/cli_support.h"
#include "app/cli/csf_commands.h"
#include "app/cli/replay_commands.h"
#include "core/safe_write.h"

#include <cstdio>

using namespace marvok::cli;

namespace {

const QString kOverview =
    QStringLiteral("Usage: marvok-cli COMMAND ARGUMENTS...\n"
                   "\n"
                   "BIG archives, CSF string tables and replays of Command & Conquer Generals, Zero Hour\n"
                   "and The Battle for Middle-earth, read and written by the same code as Marvok 2.\n"
                   "\n"
                   "Commands:\n");

const QString kOverviewEnd =
    QStringLiteral("\n"
                   "'marvok-cli COMMAND --help' tells more about each, as 'marvok-cli big pack --help'.\n"
                   "Exit status: 0 on success, 1 when the input is bad or a write fails (with a message on\n"
                   "standard error), 2 for a usage error.\n");

QString overview(const QList<Command>& commands) {
    QString text = kOverview;
    for (const Command& command : commands)
        text += QStringLiteral("  marvok-cli ") + command.words + u' ' + command.synopsis + u'\n';
    return text + kOverviewEnd;
}

int printOverview(const QList<Command>& commands) {
    writeOutput(overview(commands).toUtf8());
    return flushOutput() ? Success : Failed;
}

bool isHelp(const QString& argument) {
    return argument == u"--help" || argument == u"-h";
}

} // namespace

int main(int argc, char** argv) {
    // A write past `ulimit -f` is then an ordinary failure, reported, instead of a silent kill.
    marvok::ignoreFileSizeSignal();
    // Static, so the 64 KiB buffer outlives main. Output stays buffered until flushOutput, whose
    // result decides the exit status.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    QStringList arguments;
    for (int k = 1; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);
    // Each command's words are a group and a name, as in "csf import".
    const QList<Command> commands = bigCommands() + csfCommands() + replayCommands();

    // With no arguments, the overview goes to standard error with the usage status.
    if (arguments.isEmpty()) {
        writeErrorText(overview(commands));
        return UsageError;
    }
    if (isHelp(arguments[0]))
        return printOverview(commands);
    // Recognised only as the first argument.
    if (arguments[0] == u"--version") {
        writeOutput("marvok-cli " MARVOK_VERSION "\n");
        return flushOutput() ? Success : Failed;
    }

    const QString& group = arguments[0];
    QList<Command> inGroup;
    for (const Command& command : commands) {
        // The first word: "csf import" gives "csf".
        if (command.words.section(u' ', 0, 0) == group)
            inGroup << command;
    }
    if (inGroup.isEmpty())
        return usageError(QString(), QStringLiteral("unknown command \"%1\"").arg(group));
    // A group alone, such as "marvok-cli big", lists its commands on standard error as a usage
    // error. "big --help" lists them on standard output with success.
    if (arguments.size() < 2 || isHelp(arguments[1])) {
        if (arguments.size() < 2) {
            writeErrorText(overview(inGroup));
            return UsageError;
        }
        return printOverview(inGroup);
    }
    for (const Command& command : inGroup) {
        // The rest of the words, "import" for "csf import"; everything after the name, options
        // included, goes to runCommand.
        if (command.words.section(u' ', 1) == arguments[1])
            return runCommand(command, arguments.mid(2));
    }
    return usageError(group, QStringLiteral("unknown command \"%1\"").arg(arguments[1]));
}
