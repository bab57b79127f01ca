/*
 * Holds the steps of adding an unpacked ShellMap to a game's catalogue. It picks the target game
 * from the name of the first map file and the player's choice, and chooses the next free entry
 * number. It then makes that entry's folder, copies the unpacked files into it and writes the
 * catalogue keys. installCatalogueEntry needs an archive already unpacked into temporaryFolder().
 * It also repoints the shared current catalogue, which Form3 relies on when no entry is passed to
 * it.
 */
#include "shellmaps/shellmap_install.h"

#include "core/ini_runtime.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/safe_write.h"
#include "shellmaps/shellmap_catalogue.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace marvok {

QString temporaryFolder() {
    return joinPath(programFolder(), QStringLiteral("tmp"));
}

UnpackResult unpackIntoTemporaryFolder(const QString& archive, const ccZip::PasswordQuestion& question) {
    return unpackInto(archive, temporaryFolder(), false, question);
}

QString screenshotPatterns() {
    return QStringLiteral("*.jpg;*.gif;*.bmp;*.jpeg");
}

QStringList listImages(const QString& folder) {
    return listFolder(folder, screenshotPatterns(), EntryKind::Files);
}

ShellMapKind shellMapKindOf(const QString& folder) {
    // Only the first map file in listing order decides the kind; any other map files are not
    // looked at.
    const QStringList maps = listFolder(folder, QStringLiteral("*.map"), EntryKind::Files);
    if (maps.isEmpty())
        return ShellMapKind::Unknown;
    const QString& first = maps.first();
    if (first.compare(u"ShellMapMD.map", Qt::CaseInsensitive) == 0)
        return ShellMapKind::ZeroHour;
    if (first.compare(u"ShellMap1.map", Qt::CaseInsensitive) == 0)
        return ShellMapKind::Generals;
    return ShellMapKind::Unknown;
}

TargetChoice chooseTargetGame(ShellMapKind kind, GameKind chosen, bool forCommandLineFile,
                              const GameEnvironment& env) {
    TargetChoice choice;
    switch (kind) {
    case ShellMapKind::Unknown:
        // An unknown kind is refused before the installation check below.
        choice.refusal = 13;
        return choice;
    case ShellMapKind::ZeroHour:
        if (chosen == ZeroHour || (forCommandLineFile && env.isInstalled(ZeroHour)))
            choice.game = ZeroHour;
        else
            choice.refusal = 10;
        break;
    case ShellMapKind::Generals:
        // A Generals ShellMap goes to whichever game was chosen (Generals or The Battle for
        // Middle-earth), but never to Zero Hour.
        if (chosen == ZeroHour)
            choice.refusal = 11;
        else
            choice.game = chosen;
        break;
    }
    // Without an installation folder there is nowhere to put the files.
    if (choice.game && !env.isInstalled(*choice.game)) {
        choice.game.reset();
        choice.refusal = Msg::ShellMapGameNotInstalled;
    }
    return choice;
}

QString catalogueDate() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

std::optional<int> newEntryIndex(const CatalogueFile& catalogue, const QString& installFolder,
                                 GameKind game) {
    if (catalogue.state() == CatalogueFile::State::Unreadable)
        return std::nullopt;
    // Everything on disk that holds a number: sections, folders (anything standing under such a name),
    // and the active entry, whose folder is elsewhere for now.
    int highest = catalogue.highestEntrySection();
    const QString maps = gameFolderPath(installFolder, QStringLiteral("Maps"));
    for (const QString& name :
         listFolder(maps, QStringLiteral("ZephShellMap*"), EntryKind::FilesAndFolders, true)) {
        if (const auto index =
                entrySectionIndex(u"ShellMap" + name.mid(QStringLiteral("ZephShellMap").size())))
            highest = std::max(highest, *index);
    }
    if (const auto active = activeEntryIndex(installFolder, game); active && *active < MaxCatalogueEntries)
        highest = std::max(highest, *active);
    int index = highest + 1;
    // Count only raises the number, and only when it lies between 0 and MaxCatalogueEntries.
    if (const auto count = catalogue.count(); count && *count >= 0 && *count <= MaxCatalogueEntries)
        index = std::max(index, *count);
    if (index >= MaxCatalogueEntries)
        return std::nullopt;
    return index;
}

InstalledEntry installCatalogueEntry(const QString& unpacked, GameKind target, const GameEnvironment& env,
                                     const ScreenshotChoice& screenshot) {
    const QString catalogue = cataloguePath(target);
    InstalledEntry entry;
    entry.catalogue = catalogue;
    const QString& install = env.InstallFolder[target];
    const std::optional<int> index = newEntryIndex(CatalogueFile::read(catalogue), install, target);
    if (!index) {
        entry.catalogueUnusable = true;
        return entry;
    }
    entry.index = *index;
    entry.folder = gameFolderPath(install, entryFolderName(entry.index));
    // A file or folder already standing under the new number is not overwritten.
    if (pathTaken(entry.folder)) {
        entry.catalogueUnusable = true;
        return entry;
    }
    if (Status made = makeFolder(entry.folder); !made) {
        entry.failure = made.failure();
        return entry;
    }
    // From here on the shared current catalogue names this game's catalogue, even if a later step
    // fails.
    currentCatalogue() = catalogue;

    switch (screenshot.source) {
    case ScreenshotChoice::None:
        break;
    case ScreenshotChoice::FromArchive:
        if (!screenshot.image.isEmpty())
            entry.screenShot = joinPath(entry.folder, screenshot.image);
        break;
    case ScreenshotChoice::OtherFile:
        entry.screenShot = screenshot.image;
        break;
    }

    for (const QString& name : listFolder(unpacked, QStringLiteral("*.*"), EntryKind::Files, true)) {
        if (Status copied = copyFile(joinPath(unpacked, name), joinPath(entry.folder, name)); !copied) {
            entry.failure = copied.failure();
            // A half-filled folder under a number the catalogue does not know would only be in the way.
            (void)removeTree(entry.folder);
            return entry;
        }
    }

    const INIRuntime ini;
    const QString section = entrySection(entry.index);
    entry.writeResults = ini.WriteINI(section, QStringLiteral("Date"), catalogueDate(), catalogue);
    entry.writeResults += ini.WriteINI(section, QStringLiteral("ScreenShot"), entry.screenShot, catalogue);
    // Count is the new number plus one: entry 6 gives Count "7". The Global section is written
    // last, after the entry's own keys.
    entry.writeResults += ini.WriteINI(QStringLiteral("Global"), QStringLiteral("Count"),
                                       QString::number(entry.index + 1), catalogue);
    return entry;
}

} // namespace marvok
