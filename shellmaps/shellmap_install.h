#pragma once
// Adding a ShellMap delivered as a ZIP archive to a game's catalogue: the archive is unpacked into the
// temporary folder, every file directly in it; the name of its first "*.map" file tells which game the
// ShellMap is for; its files are copied into the next numbered catalogue folder of the chosen game and
// the entry's date, screenshot and the new count are written.
#include "core/failure.h"
#include "core/game_environment.h"
#include "install/package_install.h"
#include "shellmaps/shellmap_catalogue.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace marvok {

// "tmp" in the program's folder, emptied and refilled for each archive.
QString temporaryFolder();

// Empties the temporary folder and unpacks `archive` into it, every file directly in it, as every
// install dialog does (unpackInto). `question` asks for the password of an encrypted entry.
UnpackResult unpackIntoTemporaryFolder(const QString& archive, const ccZip::PasswordQuestion& question);

// The images the screenshot may be taken from: "*.jpg;*.gif;*.bmp;*.jpeg" of `folder`.
QString screenshotPatterns();
QStringList listImages(const QString& folder);

enum class ShellMapKind {
    Unknown,  // no "*.map" file, or the first is of another name
    ZeroHour, // "ShellMapMD.map"
    Generals, // "ShellMap1.map": Generals or The Battle for Middle-earth
};

// The kind told by the first "*.map" file of `folder` in listing order, letter case ignored.
ShellMapKind shellMapKindOf(const QString& folder);

// The game a ShellMap of `kind` goes to, or the message that refuses it: 13 (no ShellMap), 10 (a Zero
// Hour ShellMap and Zero Hour not chosen), 11 (a Generals ShellMap with Zero Hour chosen), or
// Msg::ShellMapGameNotInstalled. A Zero Hour ShellMap opened for a file given on the command line goes
// to Zero Hour whatever game is chosen, when Zero Hour is installed.
struct TargetChoice {
    std::optional<GameKind> game;
    int refusal = 0;
};
TargetChoice chooseTargetGame(ShellMapKind kind, GameKind chosen, bool forCommandLineFile,
                              const GameEnvironment& env);

struct ScreenshotChoice {
    enum Source {
        None,        // no screenshot
        FromArchive, // `image` names a file of the temporary folder, copied with the rest
        OtherFile,   // `image` is the full path of a file that stays where it is
    };
    Source source = None;
    QString image;
};

// The number of a new entry of the catalogue `catalogue`, whose folders lie in `installFolder`: one whose
// folder and section do not exist yet, and not below "Count" when that is usable. A missing, negative,
// non-numeric or overflowing "Count" is repaired from the entry sections and the "ZephShellMap"
// folders present (the active entry's number included). Nothing when the catalogue cannot be read or
// no number is left below MaxCatalogueEntries.
std::optional<int> newEntryIndex(const CatalogueFile& catalogue, const QString& installFolder, GameKind game);

struct InstalledEntry {
    // The catalogue could not be read, or had no number left: nothing was made.
    bool catalogueUnusable = false;
    QString catalogue;    // the catalogue written
    int index = 0;        // N: the entry's number
    QString folder;       // "Maps/ZephShellMap" + N of the target game
    QString screenShot;   // the value written
    QString writeResults; // "1" or "0" for the writes of Date, ScreenShot and Count, in that order
    // A folder that could not be made or a file that could not be copied: nothing was written to the
    // catalogue then.
    std::optional<Failure> failure;
    bool succeeded() const { return !catalogueUnusable && !failure && !writeResults.contains(u'0'); }
};

// Makes a new catalogue entry of `target` (numbered by newEntryIndex) from the files of `unpacked`:
// creates its folder, points the current catalogue at the game's catalogue, copies every file
// (replacing files of the same name) and writes "Date" (today in the short date format), "ScreenShot"
// and "Count". A failed copy stops it before anything is written to the catalogue (`failure`); the
// writes are reported in `writeResults`.
InstalledEntry installCatalogueEntry(const QString& unpacked, GameKind target, const GameEnvironment& env,
                                     const ScreenshotChoice& screenshot);

// Today's date as the catalogue writes it.
QString catalogueDate();

} // namespace marvok
