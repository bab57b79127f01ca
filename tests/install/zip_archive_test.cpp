/*
 * Tests the ZIP extractor ccZip and the package installer by building real archives with libzip,
 * sometimes rewriting their bytes, unpacking them into temporary folders, and comparing the
 * resulting tree, file contents, status and skip reasons. The helpers at the top turn Entry
 * descriptions into archives (makeZip), damage or rewrite header fields in place
 * (corruptEntryData, claimSize, patchAes), and read results back (treeOf, skippedNames). Tests set
 * the password question and limits before Init with the archive path, then call Decompress with a
 * target folder, an optional single entry name and the honor-directories flag. Password answers
 * come from a ScriptedDialogService, so tests can count the questions asked.
 */
#include "install/zip_archive.h"

#include "core/dialog_service.h"
#include "core/text_codec.h"
#include "install/package_install.h"
#include "tests/support/failing_writes.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

using namespace marvok;
using marvok::test::TempFolder;

namespace {

// One archive member for makeZip; the defaults describe a deflated file with no encryption.
struct Entry {
    // Folder becomes a directory entry and its data is ignored; Link is stored as a file whose
    // data is the link target and whose external attributes mark it as a Unix symbolic link.
    enum Kind { File, Folder, Link };
    Entry(QByteArray entryName, QByteArray entryData, Kind entryKind = File)
        : name(std::move(entryName))
        , data(std::move(entryData))
        , kind(entryKind) {}
    QByteArray name;
    QByteArray data; // a link's target for Link
    Kind kind = File;
    // ZIP_EM_NONE makes makeZip skip zip_file_set_encryption; encrypted() fills in a libzip method
    // here.
    zip_uint16_t encryption = ZIP_EM_NONE;
    QByteArray password;
    // Tests switch to ZIP_CM_STORE when they need the entry's bytes to appear unchanged at a known
    // place in the file.
    zip_int32_t method = ZIP_CM_DEFLATE;
    int aesVersion = 0; // 1 or 2: the WinZip AES form written into the headers (2 with CRC 0)
};

// WinZip AES forms as test parameters; libzip writes AES-256 entries, patched into either form.
constexpr zip_uint16_t kAesAe1 = 0xAE01;
constexpr zip_uint16_t kAesAe2 = 0xAE02;

// A plain entry, deflated and unencrypted.
Entry file(const char* name, const QByteArray& data) {
    return Entry(QByteArray(name), data);
}

// The two AES forms are test-only values: they become ZIP_EM_AES_256 for libzip, and the form is
// kept in aesVersion. For example, kAesAe2 gives encryption ZIP_EM_AES_256 with aesVersion 2,
// while ZIP_EM_TRAD_PKWARE passes through unchanged.
Entry encrypted(const char* name, const QByteArray& data, zip_uint16_t method, const QByteArray& password) {
    Entry entry(QByteArray(name), data);
    entry.encryption = method;
    entry.password = password;
    if (method == kAesAe1 || method == kAesAe2) {
        entry.encryption = ZIP_EM_AES_256;
        entry.aesVersion = method == kAesAe1 ? 1 : 2;
    }
    return entry;
}

// Declared ahead because makeZip calls it, after zip_close, once the archive is on disk.
void patchAes(const QString& path, const QByteArray& name, const QByteArray& data, int version);

// Writes a new archive at path, truncating any file already there, and adds the entries in vector
// order. A failed ASSERT inside returns from makeZip only, so the calling test goes on and fails
// on its own checks.
void makeZip(const QString& path, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (const Entry& entry : entries) {
        if (entry.kind == Entry::Folder) {
            ASSERT_GE(zip_dir_add(archive, entry.name.constData(), 0), 0) << zip_strerror(archive);
            continue;
        }
        // libzip reads this buffer during zip_close, not here, and with freep 0 never frees it;
        // entry.data stays alive in the caller's vector until then.
        zip_source_t* source = zip_source_buffer(archive, entry.data.constData(),
                                                 static_cast<zip_uint64_t>(entry.data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, 0);
        ASSERT_GE(index, 0) << entry.name.constData() << ": " << zip_strerror(archive);
        const auto at = static_cast<zip_uint64_t>(index);
        ASSERT_EQ(zip_set_file_compression(archive, at, entry.method, 0), 0);
        if (entry.kind == Entry::Link) {
            // The upper 16 bits of the external attributes hold the Unix mode, so S_IFLNK | 0777
            // shifted left 16 marks a symbolic link; ZIP_OPSYS_UNIX tells readers to interpret the
            // bits that way.
            ASSERT_EQ(zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
                      0);
        }
        if (entry.encryption != ZIP_EM_NONE) {
            ASSERT_EQ(zip_file_set_encryption(archive, at, entry.encryption, entry.password.constData()), 0)
                << zip_strerror(archive);
        }
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
    // The AES forms are patched after the archive is closed, because libzip writes its own AES
    // headers. Each patched entry rereads and rewrites the whole file.
    for (const Entry& entry : entries) {
        if (entry.aesVersion != 0)
            patchAes(path, entry.name, entry.data, entry.aesVersion);
    }
}

// Little-endian read built from the highest byte down; for example, bytes 78 56 34 12 give
// 0x12345678.
quint32 readLe32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    return value;
}
// Low byte first; for example, bytes 34 12 give 0x1234.
quint16 readLe16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | (static_cast<quint8>(bytes[at + 1]) << 8));
}
// The inverse of readLe32: the lowest byte goes at at, the highest at at + 3.
void writeLe32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Offset of the local header of `name`.
qsizetype localHeader(const QByteArray& bytes, const QByteArray& name) {
    // Visits every occurrence of the local header signature, including any that happen to appear
    // inside compressed data. It accepts the first one whose name field (at offset 30, with its
    // length at offset 26) equals name exactly, and returns -1 when none does.
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 1)) {
        if (bytes.mid(at + 30, readLe16(bytes, at + 26)) == name)
            return at;
    }
    return -1;
}

// Flips bytes in the compressed data of `name`, near its end so that a reader has already produced
// output before it finds the damage.
void corruptEntryData(const QString& path, const QByteArray& name) {
    // The data begins after the 30-byte fixed header, the name and the extra field, whose lengths
    // are at offsets 26 and 28. The compressed size comes from offset 18 of the local header.
    QByteArray bytes = test::readBytes(path);
    const qsizetype header = localHeader(bytes, name);
    ASSERT_GE(header, 0);
    const qsizetype data = header + 30 + readLe16(bytes, header + 26) + readLe16(bytes, header + 28);
    const qsizetype size = readLe32(bytes, header + 18);
    // Requiring more than 16 bytes keeps the flipped range inside the entry's data.
    ASSERT_GT(size, 16);
    // XORs the eight bytes from size - 12 up to size - 5 and leaves the last four alone; with size
    // 1000, offsets data + 988 through data + 995 are flipped.
    for (qsizetype at = data + size - 12; at < data + size - 4; ++at)
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    test::writeBytes(path, bytes);
}

// Makes both headers of `name` claim `size` uncompressed bytes.
void claimSize(const QString& path, const QByteArray& name, quint32 size) {
    // Only the uncompressed size changes, at offset 22 of the local header and offset 24 of the
    // central record. The data, compressed size and CRC stay as libzip wrote them, so the claimed
    // size alone disagrees with the data.
    QByteArray bytes = test::readBytes(path);
    const qsizetype header = localHeader(bytes, name);
    ASSERT_GE(header, 0);
    writeLe32(bytes, header + 22, size);
    bool patched = false;
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 1)) {
        // Central records carry a 46-byte fixed part with the name length at offset 28. Every
        // record with this name is patched, and at least one must exist.
        if (bytes.mid(at + 46, readLe16(bytes, at + 28)) == name) {
            writeLe32(bytes, at + 24, size);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    test::writeBytes(path, bytes);
}

// Declared ahead for patchAes; the definition below just forwards to readLe16.
quint16 readLe16At(const QByteArray& bytes, qsizetype at);

// Writes the AES form `version` into both headers of `name`; AE-2 carries CRC 0, as archivers write it.
quint32 crc32Of(const QByteArray& data) {
    // Bitwise CRC-32 with the reflected polynomial 0xEDB88320, an all-ones start and a final
    // inversion, which is the checksum ZIP headers store. For empty data the loop never runs and
    // the result is ~0xFFFFFFFF, which is 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Both the CRC field and the extra field are rewritten, in the local header and in the central
// record, without changing any length. The file therefore keeps its layout and every offset in it
// stays valid.
void patchAes(const QString& path, const QByteArray& name, const QByteArray& data, int version) {
    QByteArray bytes = test::readBytes(path);
    // libzip writes CRC 0 for the smallest entries, as AE-2 wants; AE-1 always carries the CRC.
    const quint32 crc = version == 2 ? 0 : crc32Of(data);
    // Walks the extra field as blocks with a 4-byte header of id and data size, stepping 4 + size
    // each time, and stops when fewer than four bytes remain. In each block with id 0x9901 it
    // overwrites only the first data byte with version and leaves the byte after it as it was.
    const auto patchExtra = [&](qsizetype extra, qsizetype length) {
        for (qsizetype at = extra; at + 4 <= extra + length;) {
            const quint16 id = readLe16At(bytes, at);
            const quint16 size = readLe16At(bytes, at + 2);
            if (id == 0x9901)
                bytes[at + 4] = char(version);
            at += 4 + size;
        }
    };
    int patched = 0;
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 1)) {
        const quint16 nameLength = readLe16At(bytes, at + 26);
        if (bytes.mid(at + 30, nameLength) != name)
            continue;
        // The CRC sits at offset 14 in a local header and at offset 16 in a central record.
        writeLe32(bytes, at + 14, crc);
        patchExtra(at + 30 + nameLength, readLe16At(bytes, at + 28));
        ++patched;
    }
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 1)) {
        const quint16 nameLength = readLe16At(bytes, at + 28);
        if (bytes.mid(at + 46, nameLength) != name)
            continue;
        writeLe32(bytes, at + 16, crc);
        patchExtra(at + 46 + nameLength, readLe16At(bytes, at + 30));
        ++patched;
    }
    // Exactly one local header and one central record must match; a name that appears twice, or
    // not at all, fails here.
    ASSERT_EQ(patched, 2) << name.constData();
    test::writeBytes(path, bytes);
}

quint16 readLe16At(const QByteArray& bytes, qsizetype at) {
    return readLe16(bytes, at);
}

// Text that deflate cannot shrink to nothing, so a damaged entry has produced output before the end.
QByteArray noisyText(int size) {
    // A linear congruential generator with a fixed seed, so every call with the same size returns
    // identical text. The encrypted tests rely on this when they compare an extracted file with a
    // second call of noisyText(5000).
    QByteArray text(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (int i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Each byte is a lowercase letter taken from the higher bits of the state.
        text[i] = static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

// Every file, folder and link below `folder`, relative, sorted; links marked with "@".
QStringList treeOf(const QString& folder) {
    // Hidden and System are included so dot files and broken links are listed too. QDirIterator
    // does not descend through symbolic links without FollowSymlinks, so a link to a folder
    // appears once as "@name" and nothing below it is listed. A folder that does not exist gives
    // an empty list.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(folder).relativeFilePath(it.filePath());
        // Checked before isDir, because a link to a folder would otherwise be listed as a folder.
        if (it.fileInfo().isSymLink())
            entries.append(QStringLiteral("@") + relative);
        else
            entries.append(it.fileInfo().isDir() ? relative + u'/' : relative);
    }
    entries.sort();
    return entries;
}

// Keeps the order of skippedEntries(), and the tests compare the result with ordered lists.
QStringList skippedNames(const ccZip& zip, ZipSkipReason reason) {
    QStringList names;
    for (const ZipSkippedEntry& entry : zip.skippedEntries())
        if (entry.reason == reason)
            names.append(entry.name);
    return names;
}

// Builds a QStringList from UTF-8 literals in the given order, so expected trees can be written
// inline.
QStringList qsl(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// What the program binds the password question to.
void askThroughDialogs(ccZip& zip) {
    // The prompt becomes the input box text, with an empty title and initial value; the encrypted
    // tests check all three on each recorded question.
    zip.setPasswordQuestion(
        [](const QString& prompt) { return dialogs().inputBox(prompt, QString(), QString()); });
}

// Keeps only the input calls, so question counts ignore any other dialogs the service records.
std::vector<DialogCall> inputCalls(const ScriptedDialogService& service) {
    std::vector<DialogCall> calls;
    for (const DialogCall& call : service.calls())
        if (call.kind == DialogCall::Kind::Input)
            calls.push_back(call);
    return calls;
}

} // namespace

// The archive mixes '/' and '\\' separators, a "." component, a doubled slash and an explicit
// folder entry. With honorDirectories 1 all of them are kept as clean paths, so "a/./b//c.txt"
// becomes a/b/c.txt. With 0 only the last component is kept, and the empty folder leaves nothing
// behind.
TEST(ZipArchive, KeepsOrDropsTheArchiveFolders) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    const Entry folder("Empty/", {}, Entry::Folder);
    makeZip(archive, {file("Maps/Desert/Desert.map", "map"), file("Maps\\Desert\\Desert.tga", "tga"),
                      file("Readme.txt", "read me"), file("a/./b//c.txt", "c"), folder});

    struct Case {
        int honorDirectories;
        QStringList tree;
    };
    const Case cases[] = {
        {1, qsl({"Empty/", "Maps/", "Maps/Desert/", "Maps/Desert/Desert.map", "Maps/Desert/Desert.tga",
                 "Readme.txt", "a/", "a/b/", "a/b/c.txt"})},
        {0, qsl({"Desert.map", "Desert.tga", "Readme.txt", "c.txt"})},
    };
    for (const Case& c : cases) {
        // Each case gets its own target, so the two trees never mix.
        const QString target = dir.file(QStringLiteral("target%1/").arg(c.honorDirectories));
        QDir().mkpath(target);
        ccZip zip;
        zip.Init(archive);
        EXPECT_EQ(zip.Name(), archive);
        EXPECT_EQ(zip.Decompress(target, QString(), c.honorDirectories), ZipStatus::Ok);
        EXPECT_EQ(treeOf(target), c.tree) << c.honorDirectories;
        EXPECT_TRUE(zip.skippedEntries().isEmpty());
    }
    // The entry written with backslashes must land in the folders created from forward-slash
    // names.
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("target1/Maps/Desert/Desert.tga"))), "tga");
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("target0/Desert.map"))), "map");
}

// With honorDirectories 0, "Final.rep" and "final.REP" flatten to names that differ only in case.
// The expected tree keeps the first spelling and holds the later entry's data. The existing
// notes.txt keeps its lower-case name but receives the content of Notes.txt.
TEST(ZipArchive, OverwritesExistingFilesAndTheLastOfOneNameWins) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive, {file("Games/1v1/Final.rep", "first"), file("Games/2v2/final.REP", "second"),
                      file("Notes.txt", "new notes")});
    const QString target = dir.file(QStringLiteral("tmp/"));
    test::writeBytes(target + QStringLiteral("notes.txt"), "old notes");

    ccZip zip;
    zip.Init(archive);
    EXPECT_EQ(zip.Decompress(target, QString(), 0), ZipStatus::Ok);
    // Names that differ only in case are one file, as on the games' file system.
    EXPECT_EQ(treeOf(target), qsl({"Final.rep", "notes.txt"}));
    EXPECT_EQ(test::readBytes(target + QStringLiteral("Final.rep")), "second");
    EXPECT_EQ(test::readBytes(target + QStringLiteral("notes.txt")), "new notes");
}

TEST(ZipArchive, AnEmptyTargetDoesNothing) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive, {file("Readme.txt", "x")});
    // The current folder is moved into the temp folder, so if an empty target were taken as the
    // current folder, Readme.txt would appear there and the tree check would see it. The previous
    // folder is restored afterwards.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.file(QString()));

    ccZip zip;
    zip.Init(archive);
    EXPECT_EQ(zip.Decompress(QString(), QString(), 1), ZipStatus::NoTarget);
    EXPECT_EQ(treeOf(dir.path()), qsl({"pack.zip"}));
    QDir::setCurrent(previous);
}

// Three kinds of input are tried: a missing file, text that starts with the signature letters but
// is not an archive, and an empty file. Each must give ArchiveUnreadable with a message, and the
// target folder must not even be created.
TEST(ZipArchive, WhatIsNoArchiveExtractsNothing) {
    TempFolder dir;
    test::writeBytes(dir.file(QStringLiteral("text.zip")), "PK but not really an archive at all");
    test::writeBytes(dir.file(QStringLiteral("empty.zip")), "");
    for (const char* name : {"missing.zip", "text.zip", "empty.zip"}) {
        const QString target = dir.file(QStringLiteral("out/"));
        ccZip zip;
        zip.Init(dir.file(QString::fromUtf8(name)));
        EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::ArchiveUnreadable) << name;
        EXPECT_FALSE(zip.lastError().isEmpty()) << name;
        EXPECT_TRUE(treeOf(target).isEmpty()) << name;
    }
}

TEST(ZipArchive, OneNamedEntryIsExtractedAlone) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive, {file("Maps/Desert/Desert.map", "map"), file("Readme.txt", "x")});
    const QString target = dir.file(QStringLiteral("out/"));

    ccZip zip;
    zip.Init(archive);
    // The requested name uses backslashes yet matches the entry stored with slashes, so names are
    // compared after their separators are made uniform.
    EXPECT_EQ(zip.Decompress(target, QStringLiteral("Maps\\Desert\\Desert.map"), 1), ZipStatus::Ok);
    EXPECT_EQ(treeOf(target), qsl({"Maps/", "Maps/Desert/", "Maps/Desert/Desert.map"}));
    // The same ccZip can be asked again; a name missing from the archive gives NoEntryNamed rather
    // than an empty success.
    EXPECT_EQ(zip.Decompress(target, QStringLiteral("Other.map"), 1), ZipStatus::NoEntryNamed);
}

TEST(ZipArchive, NamesThatLeaveTheTargetAreSkipped) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    // An absolute path that points inside the temp folder, so that if it were written, the
    // whole-tree check below would show the file.
    const QByteArray absoluteInside = QFile::encodeName(dir.file(QStringLiteral("escaped-absolute")));
    // The names cover parent escapes, absolute Unix and Windows paths, a drive-relative name,
    // backslash forms, a UNC path, and names that resolve to the target's parent. Each must be
    // skipped as UnsafeName, in archive order, while "a/../inside.txt" stays inside the target and
    // is extracted as inside.txt.
    const std::vector<QByteArray> hostile = {
        "../x",         "/abs",
        "C:\\x",        "a\\..\\..\\x",
        "..\\y",        "c:drive-relative",
        "Maps/../../z", "deep/../../../../w",
        absoluteInside, "\\\\server\\share\\v",
        "Maps/..",      "../",
    };
    std::vector<Entry> entries = {file("ok.txt", "ok")};
    for (const QByteArray& name : hostile)
        entries.push_back(Entry(name, "bad"));
    entries.push_back(file("a/../inside.txt", "inside"));
    makeZip(archive, entries);

    QStringList hostileNames;
    for (const QByteArray& name : hostile)
        hostileNames.append(QString::fromUtf8(name));
    struct Case {
        int honorDirectories;
        QStringList tree;
    };
    const Case cases[] = {{1, qsl({"inside.txt", "ok.txt"})}, {0, qsl({"inside.txt", "ok.txt"})}};
    for (const Case& c : cases) {
        // The target sits three levels down, so a short escape such as "../x" would still land
        // inside the temp folder, where treeOf(dir.path()) would reveal it.
        const QString target = dir.file(QStringLiteral("deep/down/target/"));
        // The deep folder is rebuilt for each case, so a file left over from the first case cannot
        // hide a failure in the second.
        QDir(dir.file(QStringLiteral("deep"))).removeRecursively();
        QDir().mkpath(target);
        ccZip zip;
        zip.Init(archive);
        EXPECT_EQ(zip.Decompress(target, QString(), c.honorDirectories), ZipStatus::EntriesSkipped);
        EXPECT_EQ(skippedNames(zip, ZipSkipReason::UnsafeName), hostileNames);
        EXPECT_EQ(zip.skippedEntries().size(), hostileNames.size());
        EXPECT_EQ(treeOf(target), c.tree) << c.honorDirectories;
        EXPECT_EQ(treeOf(dir.path()),
                  qsl({"deep/", "deep/down/", "deep/down/target/", "deep/down/target/inside.txt",
                       "deep/down/target/ok.txt", "pack.zip"}));
    }
    // The Unix absolute name is checked at the root of the file system, the only place it could
    // have been written.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs")));
}

TEST(ZipArchive, LinksAreNeitherCreatedNorFollowed) {
    TempFolder dir;
    const QString outside = dir.file(QStringLiteral("outside/"));
    test::writeBytes(outside + QStringLiteral("victim.txt"), "precious");
    const QString target = dir.file(QStringLiteral("target/"));
    QDir().mkpath(target);
    // What an earlier unpacking by another tool could have left in the target.
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("Maps")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("victim.txt"), target + QStringLiteral("file.txt")));

    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive,
            {Entry("escape", "../outside", Entry::Link),
             Entry("Data/victim-link", "../../outside/victim.txt", Entry::Link),
             file("maps/victim.txt", "overwritten"), file("file.txt", "overwritten"), file("ok.txt", "ok")});

    ccZip zip;
    zip.Init(archive);
    EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::EntriesSkipped);
    // Link entries are skipped as SymbolicLink before anything is written, and the links already
    // in the target remain, as the tree check shows.
    EXPECT_EQ(skippedNames(zip, ZipSkipReason::SymbolicLink), qsl({"escape", "Data/victim-link"}));
    EXPECT_EQ(skippedNames(zip, ZipSkipReason::ThroughLink), qsl({"maps/victim.txt", "file.txt"}));
    EXPECT_EQ(test::readBytes(outside + QStringLiteral("victim.txt")), "precious");
    EXPECT_EQ(treeOf(target), qsl({"@Maps", "@file.txt", "ok.txt"}));
    EXPECT_EQ(treeOf(outside), qsl({"victim.txt"}));
}

TEST(ZipArchive, ADamagedEntryLeavesNoPartialFileAndTheOthersAreExtracted) {
    // A stored entry can only be found damaged through its CRC after all its bytes are read, while
    // a deflated one may also fail while inflating; both must leave the old file untouched.
    for (const zip_int32_t method : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
        TempFolder dir;
        const QString archive = dir.file(QStringLiteral("pack.zip"));
        // One MiB of noise placed between two small entries; Last.txt must still be extracted, so
        // a damaged entry does not stop the entries after it.
        Entry big = file("Maps/Big.map", noisyText(1 << 20));
        big.method = method;
        makeZip(archive, {file("Maps/First.txt", "first"), big, file("Maps/Last.txt", "last")});
        corruptEntryData(archive, "Maps/Big.map");
        const QString target = dir.file(QStringLiteral("tmp/"));
        // A copy from before must survive byte for byte, so the damaged entry is never written
        // over the final name.
        test::writeBytes(target + QStringLiteral("Maps/Big.map"), "the copy from before");

        ccZip zip;
        zip.Init(archive);
        EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::EntriesSkipped) << method;
        EXPECT_EQ(skippedNames(zip, ZipSkipReason::Damaged), qsl({"Maps/Big.map"})) << method;
        EXPECT_EQ(treeOf(target), qsl({"Maps/", "Maps/Big.map", "Maps/First.txt", "Maps/Last.txt"}))
            << method;
        EXPECT_EQ(test::readBytes(target + QStringLiteral("Maps/Big.map")), "the copy from before") << method;
        EXPECT_EQ(test::readBytes(target + QStringLiteral("Maps/Last.txt")), "last") << method;
    }
}

TEST(ZipArchive, SizesThatDisagreeWithTheDataAreDamage) {
    struct Case {
        const char* what;
        zip_int32_t method;
        quint32 claimed;
    };
    // 16u << 20 is 16,777,216 bytes claimed for 300,000 bytes of data, and 10 claims far fewer.
    // Every case is Damaged, and with no older copy present no Big.map may remain in the target.
    const Case cases[] = {
        // Beyond what unpacking refuses whole: the entry itself must stop at the size it claims.
        {"far beyond the data", ZIP_CM_DEFLATE, 16u << 20},
        {"far beyond the data, stored", ZIP_CM_STORE, 16u << 20},
        {"far below the data", ZIP_CM_DEFLATE, 10},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const QString archive = dir.file(QStringLiteral("pack.zip"));
        Entry big = file("Big.map", noisyText(300000));
        big.method = c.method;
        makeZip(archive, {big, file("Last.txt", "last")});
        claimSize(archive, "Big.map", c.claimed);
        const QString target = dir.file(QStringLiteral("tmp/"));

        ccZip zip;
        zip.Init(archive);
        EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::EntriesSkipped) << c.what;
        EXPECT_EQ(skippedNames(zip, ZipSkipReason::Damaged), qsl({"Big.map"})) << c.what;
        EXPECT_EQ(treeOf(target), qsl({"Last.txt"})) << c.what;
    }
}

// The disk fills up while an entry is written: in the middle of the data, or with only its last few
// bytes still to go when the file is committed.
TEST(ZipArchive, AFileThatCannotBeWrittenWholeLeavesTheOldOne) {
    // The limit is 64 KiB. 300,000 bytes fail partway through the data, while 64 * 1024 + 100 =
    // 65,636 bytes fail with only 100 bytes left to write.
    for (const int size : {300000, 64 * 1024 + 100}) {
        TempFolder dir;
        const QString archive = dir.file(QStringLiteral("pack.zip"));
        Entry big = file("Maps/Big.map", noisyText(size));
        big.method = ZIP_CM_STORE;
        makeZip(archive, {big, file("Maps/Small.txt", "small")});
        const QString target = dir.file(QStringLiteral("tmp/"));
        test::writeBytes(target + QStringLiteral("Maps/Big.map"), "the copy from before");

        // The lambda packs the status and the WriteFailed names into one string, and the expected
        // value has the form "<EntriesSkipped>|Maps/Big.map".
        const auto outcome = test::runWithFileSizeLimit(64 * 1024, [&]() -> QString {
            ccZip zip;
            zip.Init(archive);
            const qint32 status = zip.Decompress(target, QString(), 1);
            return QString::number(status) + u'|' + skippedNames(zip, ZipSkipReason::WriteFailed).join(u',');
        });
        EXPECT_EQ(outcome, QString::number(ZipStatus::EntriesSkipped) + QStringLiteral("|Maps/Big.map"))
            << size;
        EXPECT_EQ(test::readBytes(target + QStringLiteral("Maps/Big.map")), "the copy from before") << size;
        EXPECT_EQ(test::readBytes(target + QStringLiteral("Maps/Small.txt")), "small") << size;
        EXPECT_EQ(treeOf(target), qsl({"Maps/", "Maps/Big.map", "Maps/Small.txt"})) << size;
    }
}

// Installing a replay over an older copy while the disk fills up: the older copy stays, the next
// entry is still installed, and the failure names the file it could not write.
TEST(PackageInstall, ACopyThatCannotBeWrittenWholeLeavesTheOldOne) {
    TempFolder dir;
    const QString unpacked = dir.file(QStringLiteral("unpacked/"));
    test::writeBytes(unpacked + QStringLiteral("Final.rep"), noisyText(300000));
    test::writeBytes(unpacked + QStringLiteral("Small.rep"), "small");
    const QString replays = dir.file(QStringLiteral("Replays/"));
    test::writeBytes(replays + QStringLiteral("Final.rep"), "the copy from before");

    // findPackageEntries lists the unpacked replays and installPackageEntries copies them.
    // describeFailures returns an optional text, which must be present here and must name the
    // native path of the 300,000-byte Final.rep.
    const auto outcome = test::runWithFileSizeLimit(64 * 1024, [&] {
        const QList<PackageEntry> entries = findPackageEntries(PackageKind::Replays, unpacked);
        return describeFailures(installPackageEntries(PackageKind::Replays, entries, replays));
    });
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->contains(QDir::toNativeSeparators(replays + QStringLiteral("Final.rep"))))
        << outcome->toStdString();
    EXPECT_FALSE(outcome->contains(QStringLiteral("Small.rep"))) << outcome->toStdString();
    EXPECT_EQ(test::readBytes(replays + QStringLiteral("Final.rep")), "the copy from before");
    EXPECT_EQ(test::readBytes(replays + QStringLiteral("Small.rep")), "small");
    EXPECT_EQ(treeOf(replays), qsl({"Final.rep", "Small.rep"}));
}

// Each extracted file is synced to disk once complete; in memory, where the machine has a file system
// there, the test measures the extraction rather than the disk.
TEST(ZipArchive, AHundredThousandEmptyEntriesAreExtracted) {
    // /dev/shm is used only when it is a writable folder; otherwise the system temp folder is
    // used. QTemporaryDir fills in the XXXXXX and removes the folder when it is destroyed.
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/marvok-zip-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath(QStringLiteral("many.zip"));
    std::vector<Entry> entries;
    entries.reserve(100000);
    for (int k = 0; k < 100000; ++k) {
        // k / 1000 spreads the entries over 100 folders of 1000 each; for example, k = 99999 gives
        // Maps/M99/e99999.txt, which is checked at the end.
        entries.push_back(Entry(QStringLiteral("Maps/M%1/e%2.txt").arg(k / 1000).arg(k).toUtf8(), {}));
        entries.back().method = ZIP_CM_STORE;
    }
    makeZip(archive, entries);
    const QString target = dir.filePath(QStringLiteral("tmp/"));

    ccZip zip;
    zip.Init(archive);
    ASSERT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::Ok);
    qsizetype files = 0;
    // Only files are counted, so the 100 M folders and the Maps folder do not affect the total.
    for (QDirIterator it(target, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++files;
    EXPECT_EQ(files, 100000);
    EXPECT_EQ(QFileInfo(target + QStringLiteral("Maps/M99/e99999.txt")).size(), 0);
}

// Parameterised over ZipCrypto, AES-256 as libzip writes it, and the two patched WinZip forms; see
// the instantiation below.
class EncryptedZip : public ::testing::TestWithParam<zip_uint16_t> {};

TEST_P(EncryptedZip, AsksForThePasswordUntilOneOpensTheEntry) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive,
            {encrypted("Secret.map", noisyText(5000), GetParam(), "sesame"), file("Readme.txt", "plain")});

    struct Case {
        const char* what;
        std::vector<const char*> answers; // nullptr: cancelled
        int questions;
        bool extracted;
        ZipSkipReason reason;
    };
    // An empty answer counts as no password, just like cancelling. An answer that comes after a
    // wrong one reports WrongPassword. After three wrong answers the questions stop, so the
    // scripted "sesame" in the last case is never used. Reason {} is unused in the cases that
    // extract the entry.
    const Case cases[] = {
        {"right", {"sesame"}, 1, true, {}},
        {"wrong, then right", {"open up", "sesame"}, 2, true, {}},
        {"empty", {""}, 1, false, ZipSkipReason::NoPassword},
        {"cancelled", {nullptr}, 1, false, ZipSkipReason::NoPassword},
        {"wrong, then cancelled", {"open up", nullptr}, 2, false, ZipSkipReason::WrongPassword},
        {"wrong three times", {"a", "b", "c", "sesame"}, 3, false, ZipSkipReason::WrongPassword},
    };
    for (const Case& c : cases) {
        ScriptedDialogService service;
        for (const char* answer : c.answers) {
            if (answer)
                service.answerInput(QString::fromUtf8(answer));
            else
                service.cancelInput();
        }
        const QString target = dir.file(QStringLiteral("tmp/"));
        // The target is removed for each case, and the service and ccZip are new each time, so
        // nothing carries over from the case before.
        QDir(target).removeRecursively();
        ccZip zip;
        askThroughDialogs(zip);
        zip.Init(archive);
        const qint32 status = zip.Decompress(target, QString(), 1);

        const std::vector<DialogCall> questions = inputCalls(service);
        ASSERT_EQ(static_cast<int>(questions.size()), c.questions) << c.what;
        for (const DialogCall& question : questions) {
            EXPECT_EQ(question.text, QStringLiteral("Please Enter The Password!"));
            EXPECT_EQ(question.title, QString());
            EXPECT_EQ(question.initialPath, QString());
        }
        // The plain entry is extracted whatever happens to the encrypted one.
        EXPECT_EQ(test::readBytes(target + QStringLiteral("Readme.txt")), "plain") << c.what;
        if (c.extracted) {
            EXPECT_EQ(status, ZipStatus::Ok) << c.what;
            EXPECT_EQ(test::readBytes(target + QStringLiteral("Secret.map")), noisyText(5000)) << c.what;
        } else {
            EXPECT_EQ(status, ZipStatus::EntriesSkipped) << c.what;
            EXPECT_EQ(skippedNames(zip, c.reason), qsl({"Secret.map"})) << c.what;
            EXPECT_EQ(treeOf(target), qsl({"Readme.txt"})) << c.what;
        }
    }
}

TEST_P(EncryptedZip, APasswordThatWorkedIsTriedFirstOnTheNextEntryOnly) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive,
            {encrypted("one.txt", "1", GetParam(), "first"), encrypted("two.txt", "2", GetParam(), "first"),
             encrypted("three.txt", "3", GetParam(), "second")});
    const QString target = dir.file(QStringLiteral("tmp/"));

    ScriptedDialogService service;
    service.answerInput(QStringLiteral("first"));
    service.answerInput(QStringLiteral("second"));
    service.answerInput(QStringLiteral("first"));
    service.answerInput(QStringLiteral("second"));
    ccZip zip;
    askThroughDialogs(zip);
    zip.Init(archive);
    EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::Ok);
    EXPECT_EQ(inputCalls(service).size(), 2u);
    EXPECT_EQ(treeOf(target), qsl({"one.txt", "three.txt", "two.txt"}));

    // A new unpacking keeps nothing of the last one.
    EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::Ok);
    EXPECT_EQ(inputCalls(service).size(), 4u);
    EXPECT_EQ(service.unexpected(), 0);
}

TEST_P(EncryptedZip, APasswordBeyondAsciiOpensInEitherEncoding) {
    // One typed text is used, while the archive password is stored either as Windows-1252 bytes or
    // as UTF-8 bytes; the same answer must open both, so ccZip has to try more than one encoding.
    const QString typed = QString::fromUtf8("d\xC3\xA9j\xC3\xA0 vu");
    for (const QByteArray& bytes : {*encodeWindows1252(typed), typed.toUtf8()}) {
        TempFolder dir;
        const QString archive = dir.file(QStringLiteral("pack.zip"));
        makeZip(archive, {encrypted("Secret.map", "data", GetParam(), bytes)});
        const QString target = dir.file(QStringLiteral("tmp/"));
        ccZip zip;
        zip.setPasswordQuestion([&](const QString&) { return std::optional<QString>(typed); });
        zip.Init(archive);
        EXPECT_EQ(zip.Decompress(target, QString(), 0), ZipStatus::Ok);
        EXPECT_EQ(test::readBytes(target + QStringLiteral("Secret.map")), "data");
    }
}

// With no password question set, encrypted entries are skipped as NoPassword and plain entries are
// still extracted.
TEST_P(EncryptedZip, WithoutAQuestionEncryptedEntriesAreSkipped) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive, {encrypted("Secret.map", "data", GetParam(), "sesame"), file("Readme.txt", "plain")});
    const QString target = dir.file(QStringLiteral("tmp/"));
    ccZip zip;
    zip.Init(archive);
    EXPECT_EQ(zip.Decompress(target, QString(), 0), ZipStatus::EntriesSkipped);
    EXPECT_EQ(skippedNames(zip, ZipSkipReason::NoPassword), qsl({"Secret.map"}));
    EXPECT_EQ(treeOf(target), qsl({"Readme.txt"}));
}

// ZipCrypto checks a password against one byte of the entry's header, so about one wrong password
// in 256 opens the entry and decrypts to garbage.
TEST(ZipArchive, AWrongPasswordThatPassesTheQuickCheckIsAskedAgain) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    makeZip(archive, {encrypted("Secret.map", noisyText(5000), ZIP_EM_TRAD_PKWARE, "sesame")});
    QByteArray passesCheck;
    zip_t* reader = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    ASSERT_NE(reader, nullptr);
    // Tries "wrong0", "wrong1" and so on, up to 100,000 names, until libzip opens the entry with
    // one. This finds a wrong password that passes the header check.
    for (int i = 0; i < 100000 && passesCheck.isEmpty(); ++i) {
        const QByteArray candidate = "wrong" + QByteArray::number(i);
        if (zip_file_t* entry = zip_fopen_index_encrypted(reader, 0, 0, candidate.constData())) {
            zip_fclose(entry);
            passesCheck = candidate;
        }
    }
    // zip_discard closes the archive without writing anything back to it.
    zip_discard(reader);
    ASSERT_FALSE(passesCheck.isEmpty());

    ScriptedDialogService service;
    // The password that passes the check is answered first; ccZip must notice that the output is
    // garbage, ask again, and then write only the correct data.
    service.answerInput(QString::fromUtf8(passesCheck));
    service.answerInput(QStringLiteral("sesame"));
    const QString target = dir.file(QStringLiteral("tmp/"));
    ccZip zip;
    askThroughDialogs(zip);
    zip.Init(archive);
    EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::Ok);
    EXPECT_EQ(inputCalls(service).size(), 2u);
    EXPECT_EQ(test::readBytes(target + QStringLiteral("Secret.map")), noisyText(5000));
}

// AE-2 carries no CRC: only its authentication code tells a changed entry, or a wrong password that
// passed the two-byte check, from the real one.
TEST(ZipArchive, AnAe2EntryWhoseDataWasChangedIsNeverWritten) {
    TempFolder dir;
    const QString archive = dir.file(QStringLiteral("pack.zip"));
    Entry secret = encrypted("Secret.map", noisyText(5000), kAesAe2, "sesame");
    secret.method = ZIP_CM_STORE;
    makeZip(archive, {secret, file("Readme.txt", "plain")});
    QByteArray bytes = test::readBytes(archive);
    const qsizetype header = localHeader(bytes, "Secret.map");
    ASSERT_GE(header, 0);
    const qsizetype data = header + 30 + readLe16(bytes, header + 26) + readLe16(bytes, header + 28);
    // Stored rather than deflated, so the byte at data + 100 is part of the encrypted entry
    // itself. After the flip the authentication code no longer matches, and because that cannot be
    // told apart from a wrong password, the expected reason is WrongPassword.
    bytes[data + 100] = char(bytes[data + 100] ^ 0x01); // inside the encrypted text, past salt and check
    test::writeBytes(archive, bytes);

    ScriptedDialogService service;
    for (int i = 0; i < 3; ++i)
        service.answerInput(QStringLiteral("sesame"));
    const QString target = dir.file(QStringLiteral("tmp/"));
    ccZip zip;
    askThroughDialogs(zip);
    zip.Init(archive);
    EXPECT_EQ(zip.Decompress(target, QString(), 1), ZipStatus::EntriesSkipped);
    EXPECT_EQ(skippedNames(zip, ZipSkipReason::WrongPassword), qsl({"Secret.map"}));
    EXPECT_EQ(treeOf(target), qsl({"Readme.txt"}));
}

// The lambda gives each parameter a readable test name; ZIP_EM_TRAD_PKWARE falls to the default
// branch.
INSTANTIATE_TEST_SUITE_P(Methods, EncryptedZip,
                         ::testing::Values(ZIP_EM_TRAD_PKWARE, ZIP_EM_AES_256, kAesAe1, kAesAe2),
                         [](const ::testing::TestParamInfo<zip_uint16_t>& info) {
                             switch (info.param) {
                             case ZIP_EM_AES_256:
                                 return std::string("Aes256");
                             case kAesAe1:
                                 return std::string("Aes256Ae1");
                             case kAesAe2:
                                 return std::string("Aes256Ae2WithoutCrc");
                             default:
                                 return std::string("ZipCrypto");
                             }
                         });

// Archives made to fill the disk are refused whole before anything is written.
TEST(ZipArchive, ArchivesThatWouldFillTheDiskAreRefusedWhole) {
    TempFolder dir;
    const QString overlapping = dir.file(QStringLiteral("overlap.zip"));
    {
        makeZip(overlapping, {file("a.map", noisyText(4000)), file("b.map", noisyText(4000))});
        // The second entry's directory record points at the first entry's data: one stream, two files.
        QByteArray bytes = test::readBytes(overlapping);
        // The last central record belongs to b.map. Offset 42 holds its local header offset, and
        // setting it to 0 points it at a.map's header.
        const qsizetype second = bytes.lastIndexOf("PK\x01\x02");
        ASSERT_GT(second, 0);
        writeLe32(bytes, second + 42, 0);
        test::writeBytes(overlapping, bytes);
    }
    const QString highRatio = dir.file(QStringLiteral("ratio.zip"));
    // 100 MiB of zeros deflate to a tiny stream. The ratio is refused under the default limits, so
    // even readme.txt is not written.
    makeZip(highRatio, {file("zeros.map", QByteArray(100 << 20, '\0')), file("readme.txt", "read me")});
    const QString wellCompressed = dir.file(QStringLiteral("text.zip"));
    // 4 MiB of zeros are compressed well too, but are accepted under the default limits.
    makeZip(wellCompressed, {file("zeros.map", QByteArray(4 << 20, '\0'))});

    struct Case {
        const char* what;
        QString archive;
        ZipLimits limits;
        qint32 status;
        ZipRefusal refusal;
        QStringList tree;
    };
    ZipLimits noSpaceLeft;
    // A margin of half the largest quint64 is more than any disk can spare, so the space check
    // refuses the same archive that the case before accepts.
    noSpaceLeft.spaceMargin = std::numeric_limits<quint64>::max() / 2;
    const Case cases[] = {
        {"entries sharing data", overlapping, {}, ZipStatus::Refused, ZipRefusal::OverlappingEntries, {}},
        {"a thousand to one", highRatio, {}, ZipStatus::Refused, ZipRefusal::RatioTooHigh, {}},
        {"a small text compressed well",
         wellCompressed,
         {},
         ZipStatus::Ok,
         ZipRefusal::None,
         qsl({"zeros.map"})},
        {"more than the disk can spare",
         wellCompressed,
         noSpaceLeft,
         ZipStatus::Refused,
         ZipRefusal::NotEnoughSpace,
         {}},
    };
    for (const Case& c : cases) {
        const QString target = dir.file(QStringLiteral("tmp/"));
        // The target is removed for each case; a refused archive must leave it absent, which gives
        // an empty tree.
        QDir(target).removeRecursively();
        ccZip zip;
        zip.setLimits(c.limits);
        zip.Init(c.archive);
        EXPECT_EQ(zip.Decompress(target, QString(), 1), c.status) << c.what;
        // refusal() tells which check refused the archive, and is ZipRefusal::None when extraction
        // went ahead.
        EXPECT_EQ(zip.refusal(), c.refusal) << c.what;
        EXPECT_EQ(treeOf(target), c.tree) << c.what;
    }
}
