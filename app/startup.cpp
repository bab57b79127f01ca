/*
 * Start-up runs in a fixed order and then picks one of four branches from the arguments. It seeds
 * the program folder, creates the services and reads the install folders from the registry into
 * the shared game environment, and it stops with a message when no game is found. It then composes
 * the player folders, reads the language file name, stores the command line both as typed and
 * lower-cased, and lets dispatchBranch choose a launch, the language-file generator, the installer
 * or the main window. commandLineFromArguments and fileArguments rebuild the single-string form
 * that the environment and the installer take.
 */
#include "app/startup.h"

#include "app/form1.h"
#include "core/game_environment.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "i18n/language_generator.h"
#include "i18n/qt_language.h"
#include "i18n/translate_form.h"
#include "install/install_dialogs.h"
#include "launch/launch_game.h"
#include "shellmaps/shellmap_dialogs.h"
#include "shellmaps/startup_shellmap.h"

#include <QFileInfo>

namespace marvok {

// Only arguments holding a blank are wrapped in quotes, so {"a b", "c"} gives "a b" in quotes
// followed by c. An empty list gives an empty string.
QString commandLineFromArguments(const QStringList& arguments) {
    QStringList parts;
    for (const QString& argument : arguments)
        parts << (argument.contains(u' ') ? u'"' + argument + u'"' : argument);
    return parts.join(u' ');
}

namespace {

const QString kLaunch = QStringLiteral("/launch");
const QString kZeroHour = QStringLiteral("/zh");
const QString kGenerals = QStringLiteral("/gen");
const QString kMiddleEarth = QStringLiteral("/bfme");
const QString kGenerateLanguageFile = QStringLiteral("/genlanfile");

// The whole argument must match, ignoring case: "/LAUNCH" counts as the switch, but "/launch:x"
// does not.
bool hasSwitch(const QStringList& arguments, const QString& name) {
    return arguments.contains(name, Qt::CaseInsensitive);
}

bool isSwitch(const QString& argument) {
    for (const QString& name : {kLaunch, kZeroHour, kGenerals, kMiddleEarth, kGenerateLanguageFile}) {
        if (argument.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// "/launch" is checked before "/genlanfile", and the game switches are tried in the order zh, gen,
// bfme, so "/launch /gen /zh" launches Zero Hour. "/launch" with no game switch opens the main
// window and leaves `game` untouched. Any other non-empty list goes to Install, even {"/zh"}.
StartupBranch dispatchBranch(const QStringList& arguments, int* game) {
    if (hasSwitch(arguments, kLaunch)) {
        int launched = -1;
        if (hasSwitch(arguments, kZeroHour))
            launched = ZeroHour;
        else if (hasSwitch(arguments, kGenerals))
            launched = Generals;
        else if (hasSwitch(arguments, kMiddleEarth))
            launched = BattleForMiddleEarth;
        if (launched >= 0) {
            if (game)
                *game = launched;
            return StartupBranch::Launch;
        }
        return StartupBranch::MainWindow;
    }
    if (hasSwitch(arguments, kGenerateLanguageFile))
        return StartupBranch::GenerateLanguageFile;
    if (!arguments.isEmpty())
        return StartupBranch::Install;
    return StartupBranch::MainWindow;
}

// For example, {"/launch", "a.rep"} gives {"a.rep"}.
QStringList fileArguments(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        if (!isSwitch(argument))
            files << argument;
    }
    return files;
}

namespace {

// WA_DeleteOnClose makes the window free itself when it is closed, so the returned pointer stays
// valid only while the window is open.
StartupResult showMainWindow() {
    environment().CurrentGame = Generals;
    auto* window = new Form1;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->load();
    return {window, true};
}

// The windows the language-file generator loads and walks, in this order.
std::vector<WindowLoader> generatorWindows() {
    return {loadWindow<Form1>(),
            loadWindow<Form2>(),
            loadWindow<Form3>(),
            loadWindow<Form4>(),
            loadWindow<frmInstallHome>(QString()),
            loadWindow<frmInstallMap>(),
            loadWindow<frmInstallRep>()};
}

// Several existing ".rep" files install together; other arguments keep forming one path, as a
// path with blanks that was not quoted does.
bool severalReplays(const QStringList& files) {
    // A single file is never treated as a batch; it goes to the installer as one path.
    if (files.size() < 2)
        return false;
    for (const QString& file : files) {
        // Each file has to end in ".rep" in any case and exist as a regular file. A single miss
        // sends the whole list as one joined path.
        if (!file.endsWith(QStringLiteral(".rep"), Qt::CaseInsensitive) || !QFileInfo(file).isFile())
            return false;
    }
    return true;
}

// Every failure kind maps to one table message, and all kinds except NotInstalled add the detail
// text.
void showLaunchFailure(const LaunchFailure& failure) {
    switch (failure.kind) {
    case LaunchFailure::NotInstalled:
        ShowTableMessage(Msg::LaunchGameNotInstalled);
        break;
    case LaunchFailure::ExecutableMissing:
        ShowTableMessage(Msg::LaunchExecutableMissing, failure.detail);
        break;
    case LaunchFailure::RunnerMissing:
        ShowTableMessage(Msg::LaunchRunnerMissing, failure.detail);
        break;
    case LaunchFailure::RunnerFailed:
        ShowTableMessage(Msg::LaunchRunnerFailed, failure.detail);
        break;
    }
}

} // namespace

StartupResult runStartup(const QString& commandLine) {
    return runStartup(splitWindowsArguments(commandLine));
}

// The string overload splits its input and comes here, which joins the arguments again, so
// CommandLineAsTyped always holds the quoting of commandLineFromArguments.
StartupResult runStartup(const QStringList& arguments) {
    const QString commandLine = commandLineFromArguments(arguments);
    // Without its delivered files the program still runs; the pages then show what is missing.
    if (QString error; !seedProgramFolder(&error))
        qWarning("marvok: %s", qPrintable(error));
    createServices();
    GameEnvironment& env = environment();
    readInstallFolders(registry(), env);
    // Returning an empty result leaves windowOpened false, so main returns 0 without entering the
    // event loop.
    if (!env.anyGameInstalled()) {
        ShowTableMessage(Msg::NoGameDetected);
        return {};
    }
    composePlayerFolders(registry(), env);
    env.TradFileName = registry().GetString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName"));
    useQtLanguageOfFile(env.TradFileName);
    env.CommandLineAsTyped = commandLine;
    env.CommandLine = commandLine.toLower();

    // Generals is only the default. Only the Launch branch replaces it.
    int game = Generals;
    switch (dispatchBranch(arguments, &game)) {
    case StartupBranch::Launch:
        // No window is open yet: the messages of a failed launch still speak the chosen language.
        if (!env.TradFileName.isEmpty())
            TranslateForm(env.TradFileName);
        // A launch that fails says why and ends in the main window instead of ending the program.
        if (const std::optional<LaunchFailure> failed = PrepareStartupShellMap(GameKind(game))
                                                            ? LaunchGame(GameKind(game))
                                                            : LaunchFailure{LaunchFailure::NotInstalled, {}})
            showLaunchFailure(*failed);
        else
            return {};
        // After a failed launch, the break falls through to showMainWindow.
        break;
    case StartupBranch::GenerateLanguageFile:
        CollectCaptions(generatorWindows());
        // windowOpened is true although no main window is returned, so main still runs the event
        // loop.
        return {nullptr, true};
    case StartupBranch::Install:
        // The installer's own window; the program ends when it closes.
        if (const QStringList files = fileArguments(arguments); severalReplays(files))
            openInstallHome(files);
        else
            openInstallHome(files.isEmpty() ? env.CommandLineAsTyped : commandLineFromArguments(files));
        return {nullptr, true};
    case StartupBranch::MainWindow:
        break;
    }
    return showMainWindow();
}

} // namespace marvok
