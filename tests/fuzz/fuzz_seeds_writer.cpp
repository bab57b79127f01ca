/*
 * Writes the starting inputs for each fuzz target into one folder per target under a root. It
 * builds them with the program's own writers (BIG archives, CSF tables, replays, INI files, the
 * settings store, ShellMap catalogues) and with libzip, and adds a few hand-made damaged files.
 * Seeds for targets that take fields before their content get those fields in front through
 * joinFields. Every step reports through check, which sets a flag that writeSeeds clears first and
 * returns negated. Scratch files made along the way are removed, so only seeds stay.
 */
#include "tests/fuzz/fuzz_seeds.h"

#include "app/demo/big_demo.h"
#include "big/big_archive.h"
#include "core/ini_runtime.h"
#include "core/registry_runtime.h"
#include "csf/csf_file.h"
#include "replays/replay_writer.h"
#include "shellmaps/shellmap_catalogue.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <zip.h>

namespace marvok::fuzz {
namespace {

// Set by check on any failed step and never cleared there, so one failure anywhere makes the whole
// run report false while the remaining seeds are still written.
bool failed = false;

void check(bool done, const QString& what) {
    if (!done) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(what));
        failed = true;
    }
}

// Truncate keeps an older, longer file from leaving bytes behind. A short write counts as a
// failure just as a failed open does.
void writeSeed(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              file.write(bytes.data(), bytes.size()) == bytes.size(),
          path);
}

// SaveItem::fromFile takes entries from files on disk, so a 16-byte input and an empty one are
// written first and removed at the end.
void bigSeeds(const QString& out) {
    const QString data = out + u"/data.bin";
    writeSeed(data, "0123456789abcdef");
    writeSeed(out + u"/empty.bin", "");
    const auto fromFile = [&](const QString& source, const char* name) {
        return SaveItem::fromFile(source, QString::fromLatin1(name));
    };
    check(WriteArchive(out + u"/none.big", {}, {}, {}, nullptr).ok(), QStringLiteral("none.big"));
    check(WriteArchive(out + u"/one.big", {fromFile(data, "data\\one.ini")}, {}, {}, nullptr).ok(),
          QStringLiteral("one.big"));
    // Names here mix backslashes, a leading slash, a parent-folder step, an empty entry and a byte
    // above 0x7F read as Latin-1. Only this archive uses the Big4 magic.
    check(WriteArchive(out + u"/several.big",
                       {fromFile(data, "Data\\INI\\a.ini"), fromFile(out + u"/empty.bin", "empty"),
                        fromFile(data, "/art/b.tga"), fromFile(data, "..\\c\xe9.w3d")},
                       {}, {}, nullptr, ArchiveMagic::Big4)
              .ok(),
          QStringLiteral("several.big"));
    QFile::remove(data);
    QFile::remove(out + u"/empty.bin");
}

// Pictures the preview converts, each behind the byte that picks its extension (".dds" 1, ".tga" 7).
void previewSeeds(const QString& out) {
    // Two shapes, 16 by 8 and 64 by 4, give the decoder both a near-square picture and a long thin
    // one.
    writeSeed(out + u"/small.tga", QByteArray(QByteArray(1, '\7') + demoTgaPicture(16, 8)));
    writeSeed(out + u"/wide.tga", QByteArray(QByteArray(1, '\7') + demoTgaPicture(64, 4)));
}

void csfSeeds(const QString& out) {
    // The rows repeat GUI:Quit with an empty text and carry a line break, accented text and a
    // character outside the basic plane, which takes a surrogate pair in UTF-16.
    const CsfTable rows = {
        {QStringLiteral("GUI:Start"), QStringLiteral("Démarrer"), false, {}},
        {QStringLiteral("GUI:Quit"), QStringLiteral("Quitter\nle jeu"), false, {}},
        {QStringLiteral("DIALOG:Intro"), QString::fromUtf16(u"\u4e2d\u6587 \U0001F600"), true, "intro.wav"},
        {QStringLiteral("GUI:Quit"), QString(), false, {}},
    };
    check(WriteCsf(out + u"/table.csf", rows, 2).ok(), QStringLiteral("table.csf"));
    check(WriteCsf(out + u"/one.csf", {rows[0]}, 0).ok(), QStringLiteral("one.csf"));
}

void replaySeeds(const QString& out) {
    // Three slot lists of eight, four and four colon-separated slots, some with negative numbers.
    // Each is written once per game.
    const QByteArray slotLists[] = {
        "HAnna,0,0,TT,2,6,1,0,1:CE,4,3,-1,0:O:X:X:X:X:X",
        "HBob,1A2B3C4D,8088,FT,-1,-2,-1,-1,1:HEve,0,0,TT,3,10,2,1,0:CH,1,7,3,7:CM,5,-1,0,2",
        "HGandalf,0,0,TT,0,3,0,0,0:HSaruman,0,0,TT,1,5,1,1,0:X:O",
    };
    // n numbers the replays r1 to r9, three games by three slot lists.
    int n = 0;
    for (GameKind game : {Generals, ZeroHour, BattleForMiddleEarth}) {
        for (const QByteArray& slotList : slotLists) {
            ReplayRecording recording;
            recording.game = game;
            // Fixed times, ten minutes apart, keep the seed bytes the same from run to run.
            recording.startTime = QDateTime::fromSecsSinceEpoch(1700000000);
            recording.endTime = recording.startTime.addSecs(600);
            recording.title = QStringLiteral("Version finale");
            recording.gameInformation = gameInformationText(game, "03maps/alpine assault", slotList);
            recording.recordedGame = QByteArray(64, '\x01');
            check(writeReplay(out + QStringLiteral("/r%1.rep").arg(++n), recording),
                  QStringLiteral("replay"));
        }
        // The replay target also takes its whole input as a slot list, so a raw list is saved
        // after each game as slots3, slots6 and slots9.
        writeSeed(out + QStringLiteral("/slots%1").arg(n), slotLists[n % 3]);
    }
}

// The files are written through INIRuntime so they have the program's own layout. They are then
// read back as bytes and put behind the section, key and value fields the INI target splits off.
void iniSeeds(const QString& out) {
    const INIRuntime ini;
    const QString language = out + u"/language.tmp";
    ini.WriteINI(QStringLiteral("Infos"), QStringLiteral("Language"), QStringLiteral("English"), language);
    ini.WriteINI(QStringLiteral("Infos"), QStringLiteral("Traductor"), QStringLiteral("Zéphyr"), language);
    ini.WriteINI(QStringLiteral("LNG"), QStringLiteral("Tools"), QStringLiteral("Tools"), language);
    ini.WriteINI(QStringLiteral("LNG"), QStringLiteral("Startup"), QStringLiteral("Start-up"), language);
    ini.WriteINI(QStringLiteral("MsgStrings"), QStringLiteral("2"), QStringLiteral("Error %1"), language);
    const QString options = out + u"/options.tmp";
    ini.WriteINI(QStringLiteral("Gen"), QStringLiteral("Options"), QStringLiteral("win,nologo"), options);
    ini.WriteINI(QStringLiteral("ZH"), QStringLiteral("Options"), QString::fromUtf16(u"win,\u4e2d"), options);
    const QByteArray languageFile = fuzz::fileBytes(language);
    writeSeed(out + u"/language",
              fuzz::joinFields({QStringLiteral("LNG"), QStringLiteral("Save"), QStringLiteral("Enregistrer")},
                               languageFile));
    writeSeed(out + u"/options",
              fuzz::joinFields({QStringLiteral("BFME"), QStringLiteral("Options"), QStringLiteral(" win ")},
                               fuzz::fileBytes(options)));
    // These are bytes the writer would not produce: a comment, a trailing space, bare LF next to
    // CR LF, an unclosed header and a last byte above 0x7F with no line end. The fields also
    // differ in case from the file's names.
    writeSeed(
        out + u"/comments",
        fuzz::joinFields(
            {QStringLiteral("infos"), QStringLiteral("LANGUAGE"), QStringLiteral("Fr")},
            "; comment\r\n[Infos]\r\nLanguage = English \r\n\r\n[LNG\nbroken\n[MsgStrings]\n0=\xe9t\xe9"));
    QFile::remove(language);
    QFile::remove(options);
}

// This follows the same scheme as iniSeeds, but only a section and a key go in front, as the
// language target expects.
void languageSeeds(const QString& out) {
    const INIRuntime ini;
    const QString language = out + u"/language.tmp";
    ini.WriteINI(QStringLiteral("Infos"), QStringLiteral("Language"), QStringLiteral("Deutsch"), language);
    ini.WriteINI(QStringLiteral("Infos"), QStringLiteral("Traductor"), QStringLiteral("Jürgen"), language);
    ini.WriteINI(QStringLiteral("LNG"), QStringLiteral("Tools"), QStringLiteral("Werkzeuge"), language);
    ini.WriteINI(QStringLiteral("LNG"), QStringLiteral("noshellmap"), QStringLiteral("Ohne ShellMap"),
                 language);
    ini.WriteINI(QStringLiteral("MsgStrings"), QStringLiteral("18"), QStringLiteral("Fehler %1"), language);
    writeSeed(out + u"/language",
              fuzz::joinFields({QStringLiteral("lng"), QStringLiteral("TOOLS")}, fuzz::fileBytes(language)));
    // The same key appears in two cases, the section reopens as [lng], and there is a
    // commented-out key and an unclosed header, so lookup meets several candidates for LNG/Save.
    writeSeed(
        out + u"/repeated",
        fuzz::joinFields({QStringLiteral("LNG"), QStringLiteral("Save")},
                         "[LNG]\r\nSave = Speichern \r\nsave=twice\r\n[Infos]\r\nLanguage=Fr\r\n[lng]\r\n"
                         "Save=repeated section\r\n;Save=comment\r\n[MsgStrings\r\n0=\xe9\r\n"));
    QFile::remove(language);
}

void registrySeeds(const QString& out) {
    const QString store = out + u"/store.tmp";
    // The store is opened with an empty second argument, as the settings-store target opens it.
    RegistryRuntime registry(store, QString());
    const QString what = QStringLiteral("store.tmp");
    check(registry
              .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName"),
                          QStringLiteral("/home/me/marvok/English.lng"))
              .ok(),
          what);
    check(
        registry
            .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("Note"), QStringLiteral("two\nlines"))
            .ok(),
        what);
    check(registry.SaveDword(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("Count"), 42).ok(), what);
    check(registry
              .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Electronic Arts\\EA Games\\Generals"),
                          QStringLiteral("InstallPath"), QStringLiteral("C:\\Games\\Généraux\\"))
              .ok(),
          what);
    check(registry
              .SaveString(
                  HKEY_CURRENT_USER,
                  QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                  QStringLiteral("Personal"), QStringLiteral("/home/me/Documents"))
              .ok(),
          what);
    const QByteArray bytes = fuzz::fileBytes(store);
    writeSeed(out + u"/store",
              fuzz::joinFields({SettingsKey, QStringLiteral("TradFileName"), QStringLiteral("/tmp/fr.lng")},
                               bytes));
    writeSeed(out + u"/newkey",
              fuzz::joinFields({QStringLiteral("Software\\New"), QString(), QStringLiteral("x")}, bytes));
    // A hand-written REGEDIT4 file with a value above 0x7F, a hex(4) value, a hex list continued
    // after a backslash, and a key-removal line.
    writeSeed(out + u"/regedit4",
              fuzz::joinFields(
                  {QStringLiteral("Software\\A"), QStringLiteral("B"), QStringLiteral("C")},
                  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"B\"=\"\xe9\"\r\n"
                  "\"H\"=hex(4):2a,00,00,00\r\n\"L\"=hex:01,02,\\\r\n  03\r\n[-HKEY_LOCAL_MACHINE\\X]\r\n"));
    // The FF FE mark followed by each character low byte first gives UTF-16 little-endian. For
    // this ASCII text every high byte is 0, so 'W' becomes 57 00.
    QByteArray utf16("\xff\xfe", 2);
    for (QChar c : QStringLiteral("Windows Registry Editor Version "
                                  "5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"V\"=dword:00000001\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeSeed(out + u"/utf16",
              fuzz::joinFields({QStringLiteral("K"), QStringLiteral("V"), QString()}, utf16));
    QFile::remove(store);
}

// A folder entry takes no data. encryption names a libzip method, and link makes the data the
// target of a Unix symbolic link.
struct ZipEntry {
    const char* name;
    QByteArray data;
    bool folder = false;
    zip_uint16_t encryption = ZIP_EM_NONE;
    bool link = false;
};

void writeZip(const QString& path, const QList<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return check(false, path);
    for (const ZipEntry& entry : entries) {
        if (entry.folder) {
            check(zip_dir_add(archive, entry.name, 0) >= 0, path);
            continue;
        }
        // zip_source_buffer does not copy, and freep 0 leaves the bytes with the caller. libzip
        // reads them only at zip_close, and entries outlives that call.
        zip_source_t* source =
            zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name, source, ZIP_FL_ENC_UTF_8);
        check(index >= 0, path);
        if (index < 0)
            continue;
        if (entry.encryption != ZIP_EM_NONE)
            check(zip_file_set_encryption(archive, zip_uint64_t(index), entry.encryption, "secret") == 0,
                  path);
        // 0120777 is the Unix symbolic-link type with all permission bits. Zip tools read it from
        // the high 16 bits of the external attributes.
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             (0120777u) << 16);
    }
    // Data is written only at zip_close, so write failures surface in this check.
    check(zip_close(archive) == 0, path);
}

void zipSeeds(const QString& out) {
    const QByteArray text = QByteArray("a map of the desert, ").repeated(20);
    writeZip(out + u"/maps.zip", {{"Maps/", {}, true},
                                  {"Maps/Desert/", {}, true},
                                  {"Maps/Desert/Desert.map", text},
                                  {"Maps/Desert/Desert.tga", QByteArray(300, '\x7f')},
                                  {"readme.txt", "hello"}});
    // These names climb out with .., start at the root or at a drive letter, or use backslashes or
    // dot segments. A link also points to an absolute path.
    writeZip(out + u"/odd-names.zip", {{"../climb.txt", "x"},
                                       {"a/../../b.txt", "x"},
                                       {"/absolute.txt", "x"},
                                       {"C:\\drive.txt", "x"},
                                       {"dir\\back\\slash.txt", "x"},
                                       {"./dot/./x.txt", "x"},
                                       {"link", "/etc/passwd", false, ZIP_EM_NONE, true}});
    writeZip(out + u"/encrypted.zip", {{"aes.txt", text, false, ZIP_EM_AES_256},
                                       {"pkware.txt", text, false, ZIP_EM_TRAD_PKWARE},
                                       {"plain.txt", "plain"}});
    // A file x, then x/y, which needs x to be a folder, then X, which differs only in case.
    writeZip(out + u"/same-name.zip", {{"x", "file"}, {"x/y", "below a file"}, {"X", "other case"}});
}

void catalogueSeeds(const QString& out) {
    QList<CatalogueEntry> entries = {
        {QStringLiteral("01/02/2024"), QStringLiteral("/home/me/shot.jpg"), QStringLiteral("Désert"),
         QStringLiteral("A ShellMap of the desert"), QStringLiteral("http://example.org")},
        {QStringLiteral("03/04/2024"), QString(), QString::fromUtf16(u"\u4e2d"), QString(), QString()},
    };
    check(writeCatalogue(out + u"/two.ini", entries), QStringLiteral("two.ini"));
    check(writeCatalogue(out + u"/one.ini", {entries[0]}), QStringLiteral("one.ini"));
    check(writeCatalogue(out + u"/none.ini", {}), QStringLiteral("none.ini"));
    // The count is far above the one section present, that section is repeated, a CR LF sits among
    // LF line ends, and there is no final line end.
    writeSeed(out + u"/damaged.ini", "[Global]\nCount=99999999\n[ShellMap0]\nName=a\r\n[ShellMap0]\nName=b");
}

} // namespace

bool writeSeeds(const QString& root) {
    // Cleared so that each call reports only its own failures.
    failed = false;
    const std::pair<const char*, void (*)(const QString&)> targets[] = {
        {"big", bigSeeds},
        {"csf", csfSeeds},
        {"replay", replaySeeds},
        {"ini", iniSeeds},
        {"registry", registrySeeds},
        {"zip", zipSeeds},
        {"shellmap_catalogue", catalogueSeeds},
        {"language", languageSeeds},
        {"preview", previewSeeds},
    };
    for (const auto& [name, write] : targets) {
        const QString folder = root + u'/' + QLatin1String(name);
        // The result of mkpath is not checked. A folder it could not make shows up as failed
        // writes inside it.
        QDir().mkpath(folder);
        write(folder);
    }
    return !failed;
}

} // namespace marvok::fuzz
