/*
 * Runs the marvok-cli big command as a separate process through runCli and checks its list, pack
 * and extract subcommands. It checks the exit status, standard output, standard error and the
 * files left on disk. Archives are built in memory with archiveBytes and written to temporary
 * folders, and results are read back as bytes or through ReadArchiveIndex. The tests cover the
 * output format, name order and case rules, where extract may write, link following during pack,
 * and failures, which must give status 1 and one error line. bigUnderFileSizeLimit wraps the
 * command in a shell with ulimit -f so write failures can be caused on purpose.
 */
#include "big/big_archive.h"
#include "core/paths.h"
#include "tests/big/big_test_support.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace marvok;
using namespace marvok::test;

namespace {

using Entries = QList<std::pair<QByteArray, QByteArray>>;

// The files below `folder` with their contents, by relative path.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Hidden and system files are included and folders are descended into; only files are kept, so
    // empty folders do not appear.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to folder with '/' separators, so maps from different roots compare
        // equal.
        files.insert(QDir(folder).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// Prefixes 'big' so arguments start at the subcommand; workingFolder is passed on to runCli as
// given.
CliRun big(const QStringList& arguments, const QString& workingFolder = {}) {
    return runCli(QStringList{QStringLiteral("big")} + arguments, workingFolder);
}

// The entries (name, data) of an archive, as the index and the bytes say.
Entries entriesOf(const QString& archive) {
    ArchiveEntries index;
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value; after a failed read the loop runs over whatever the index holds.
    EXPECT_EQ(ReadArchiveIndex(archive, index), IndexReadResult::Read);
    const QByteArray bytes = readBytes(archive);
    Entries entries;
    for (const ArchiveEntry& entry : index)
        entries.append({entry.Name.toLatin1(), bytes.mid(entry.Offset, entry.Size)});
    return entries;
}

quint32 bigEndianAt(const QByteArray& bytes, qsizetype at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    // Four bytes at `at`, most significant first: 00 00 01 02 gives 258; the caller must leave 4
    // bytes after `at`.
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

} // namespace

TEST(BigList, PrintsTheMagicThenOffsetSizeAndNameSeparatedByTabs) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    // Names: 5 + 11 + 8 bytes, so the data begin at 16 + 3 * 9 + 24 + 8 = 75.
    writeBytes(archive,
               archiveBytes({{"a.ini", "abc"}, {"Art\\\xE9t\xE9.tga", "12345"}, {"bad\tname", ""}}, "BIG4"));
    // Names are 5, 11 and 8 bytes long, and the written data follow one another from offset 75.
    const CliRun run = big({QStringLiteral("list"), archive});
    EXPECT_EQ(run.exitCode, 0) << run;
    // Each line after the magic is offset, size and name separated by tabs; non-ASCII name bytes
    // come out as UTF-8 text, and the tab in a name is written as \x09 so it cannot pass for a
    // separator.
    EXPECT_EQ(QString::fromUtf8(run.out),
              QStringLiteral("BIG4\n75\t3\ta.ini\n78\t5\tArt\\été.tga\n83\t0\tbad\\x09name\n"));
    EXPECT_TRUE(run.err.isEmpty()) << run;
}

TEST(BigList, FilesThatAreNoArchivesGiveStatus1AndOneLine) {
    TempFolder folder;
    writeBytes(folder.file(QStringLiteral("text.big")), "hello");
    writeBytes(folder.file(QStringLiteral("cut.big")),
               archiveBytes({{"a.ini", "abc"}}).replace(8, 4, bigEndian(3)).left(40));
    for (const char* name : {"missing.big", "text.big", "cut.big"}) {
        const CliRun run = big({QStringLiteral("list"), folder.file(QString::fromLatin1(name))});
        EXPECT_EQ(run.exitCode, 1) << name << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
        EXPECT_TRUE(run.oneErrorLine()) << run;
    }
}

TEST(BigPack, EveryFileBelowTheFolderByRelativeNameInOrderWithoutCase) {
    TempFolder folder;
    const QString source = folder.file(QStringLiteral("src"));
    // The expected order compares names without case: '.hidden', then 'A.ini' before 'b.ini', then
    // the Data names; hidden files and a .git folder are packed like any other.
    const Entries expected{{".hidden", "h"},
                           {"A.ini", "aa"},
                           {"b.ini", "bbb"},
                           {"Data\\.git\\HEAD", "ref"},
                           {"Data\\Art\\a.tga", "tga"},
                           {"Data\\INI\\weapon.ini", "weapon"},
                           {"Data\\z.ini", ""}};
    for (const auto& [name, data] : expected)
        writeBytes(source + u'/' + QString::fromLatin1(name).replace(u'\\', u'/'), data);

    const QString archive = folder.file(QStringLiteral("out.big"));
    CliRun run = big({QStringLiteral("pack"), source, archive});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << run;
    // With no option the archive matches archiveBytes' default header, and --big4 gives the BIG4
    // form of the same entries.
    EXPECT_EQ(readBytes(archive), archiveBytes(expected));

    run = big({QStringLiteral("pack"), source, archive, QStringLiteral("--big4")});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(readBytes(archive), archiveBytes(expected, "BIG4"));
}

TEST(BigPack, AnArchiveInsideTheFolderIsNotPackedIntoItself) {
    TempFolder folder;
    writeBytes(folder.file(QStringLiteral("src/a.ini")), "abc");
    const QString archive = folder.file(QStringLiteral("src/out.big"));
    // The second pass finds the previous out.big inside the source folder and still leaves it out,
    // so both passes give the same archive.
    for (int pass = 0; pass < 2; ++pass) {
        const CliRun run = big({QStringLiteral("pack"), folder.file(QStringLiteral("src")), archive});
        EXPECT_EQ(run.exitCode, 0) << run;
        EXPECT_EQ(readBytes(archive), archiveBytes({{"a.ini", "abc"}})) << "pass " << pass;
    }
}

TEST(BigPack, FailuresGiveStatus1AndLeaveTheArchiveAsItWas) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("out.big"));
    writeBytes(archive, "old");
    // Packing this folder must fail because of the Japanese characters in its file name.
    writeBytes(folder.file(QStringLiteral("japanese/日本.txt")), "x");
    writeBytes(folder.file(QStringLiteral("fine/a.ini")), "x");
    QDir().mkpath(folder.file(QStringLiteral("pipe")));
    // The folder holds a named pipe, which is not a regular file; packing it must fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("pipe/fifo"))).constData(), 0600), 0);

    const QList<QStringList> cases{
        {folder.file(QStringLiteral("missing")), archive},
        {folder.file(QStringLiteral("japanese")), archive},
        {folder.file(QStringLiteral("pipe")), archive},
        {folder.file(QStringLiteral("fine")), folder.file(QStringLiteral("no-such-folder/out.big"))},
    };
    for (const QStringList& arguments : cases) {
        const CliRun run = big(QStringList{QStringLiteral("pack")} + arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(u' ').toStdString() << run;
        EXPECT_TRUE(run.oneErrorLine()) << run;
        // After every failed case the existing archive still holds 'old'.
        EXPECT_EQ(readBytes(archive), "old");
    }
    // Only out.big is left among the folder's top-level files, so no temporary file survives a
    // failure.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.big")});
}

TEST(BigExtract, KeepsTheFoldersOfEveryNameWithEitherSeparator) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(
        archive,
        archiveBytes(
            {{"Data\\INI\\a.ini", "A"}, {"/test/hello.txt", "H"}, {"Art/b.tga", "B"}, {"top.txt", ""}}));
    // The target's parent folders do not exist yet, so extract creates them.
    const QString target = folder.file(QStringLiteral("out/new"));
    const CliRun run = big({QStringLiteral("extract"), archive, target});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << run;
    // Both separators split folders, and the leading '/' of '/test/hello.txt' is dropped so the
    // file lands inside the target.
    EXPECT_EQ(filesBelow(target), (QMap<QString, QByteArray>{{QStringLiteral("Data/INI/a.ini"), "A"},
                                                             {QStringLiteral("test/hello.txt"), "H"},
                                                             {QStringLiteral("Art/b.tga"), "B"},
                                                             {QStringLiteral("top.txt"), ""}}));
}

TEST(BigExtract, NamedEntriesMatchWithoutCaseAndEitherSeparator) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(archive, archiveBytes({{"Data\\INI\\a.ini", "A"}, {"top.txt", "T"}, {"other.txt", "O"}}));
    const QString target = folder.file(QStringLiteral("out"));
    // The requested names differ in case and separator from the stored ones yet match; the files
    // keep the archive's spelling.
    CliRun run = big({QStringLiteral("extract"), archive, target, QStringLiteral("data/ini/A.INI"),
                      QStringLiteral("TOP.TXT")});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(filesBelow(target), (QMap<QString, QByteArray>{{QStringLiteral("Data/INI/a.ini"), "A"},
                                                             {QStringLiteral("top.txt"), "T"}}));

    // A name the archive does not hold is refused before anything is written.
    const QString second = folder.file(QStringLiteral("second"));
    // One unknown name fails the whole command with status 1, names that entry, and the target
    // folder is never created.
    run = big(
        {QStringLiteral("extract"), archive, second, QStringLiteral("top.txt"), QStringLiteral("none.txt")});
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_TRUE(run.oneErrorLine()) << run;
    EXPECT_TRUE(run.err.contains("none.txt")) << run;
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST(BigExtract, NothingIsWrittenOutsideTheFolder) {
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("out"));
    writeBytes(folder.file(QStringLiteral("outside/kept.txt")), "kept");
    QDir().mkpath(target);
    // out/link points to a folder outside the target and out/file.txt to a file outside; writing
    // through either would change 'outside'.
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("outside")), folder.file(QStringLiteral("out/link"))));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("outside/kept.txt")),
                            folder.file(QStringLiteral("out/file.txt"))));
    const QString archive = folder.file(QStringLiteral("x.big"));
    // Nine entries are refused: steps to a parent, a '.' step, a step that ends on a folder, a
    // name ending in a separator, an empty name, paths through the link in either case, and the
    // name of the existing file link; only good.txt is written.
    writeBytes(archive, archiveBytes({{"..\\evil.txt", "E"},
                                      {"a\\..\\..\\evil.txt", "E"},
                                      {"a/./b.txt", "E"},
                                      {"sub\\..", "E"},
                                      {"dir\\", "E"},
                                      {"", "E"},
                                      {"link\\evil.txt", "E"},
                                      {"LINK\\x\\evil.txt", "E"},
                                      {"file.txt", "E"},
                                      {"good.txt", "G"}}));

    const CliRun run = big({QStringLiteral("extract"), archive, target});
    EXPECT_EQ(run.exitCode, 1) << run;
    // Each refused entry gets its own line on standard error, and the status is 1 even though
    // good.txt was extracted.
    EXPECT_EQ(run.err.count('\n'), 9) << run;
    EXPECT_EQ(run.err.count("marvok-cli: big extract: skipped the entry "), 9) << run;
    EXPECT_EQ(filesBelow(folder.file(QStringLiteral("outside"))),
              (QMap<QString, QByteArray>{{QStringLiteral("kept.txt"), "kept"}}));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("evil.txt"))));
    // The links stay in place and nothing else is created in the target.
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("file.txt"), QStringLiteral("good.txt"), QStringLiteral("link")}));
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("out/good.txt"))), "G");
}

TEST(BigExtract, ExistingFilesAndFoldersThatDifferOnlyInCaseAreUsed) {
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("out"));
    // The existing DATA folder and Readme.TXT differ from the entry names only in case.
    writeBytes(folder.file(QStringLiteral("out/DATA/Readme.TXT")), "old");
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(
        archive,
        archiveBytes({{"data\\readme.txt", "new"}, {"Data\\INI\\A.ini", "A"}, {"data\\ini\\b.ini", "B"}}));
    const CliRun run = big({QStringLiteral("extract"), archive, target});
    EXPECT_EQ(run.exitCode, 0) << run;
    // Entries reuse the existing spelling: readme.txt overwrites Readme.TXT, and both INI paths go
    // into one DATA/INI folder, spelt as the first entry made it.
    EXPECT_EQ(filesBelow(target), (QMap<QString, QByteArray>{{QStringLiteral("DATA/Readme.TXT"), "new"},
                                                             {QStringLiteral("DATA/INI/A.ini"), "A"},
                                                             {QStringLiteral("DATA/INI/b.ini"), "B"}}));
}

TEST(BigExtract, FailuresGiveStatus1AndOneLine) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(archive, archiveBytes({{"a.ini", "abc"}}));
    writeBytes(folder.file(QStringLiteral("a-file")), "x");
    // The entry's data end beyond the end of the file.
    const QString beyond = folder.file(QStringLiteral("beyond.big"));
    writeBytes(beyond, archiveBytes({{"a.ini", "abc"}}).chopped(1));
    // The entry needs a folder where a file is.
    writeBytes(folder.file(QStringLiteral("clash/a")), "x");
    const QString clash = folder.file(QStringLiteral("clash.big"));
    writeBytes(clash, archiveBytes({{"a\\b.ini", "abc"}}));

    // Cases: the target is an existing file, the archive is no archive, an entry's data end past
    // the file's end, and an entry needs a folder where a file already is.
    const QList<QStringList> cases{
        {archive, folder.file(QStringLiteral("a-file"))},
        {folder.file(QStringLiteral("a-file")), folder.file(QStringLiteral("out1"))},
        {beyond, folder.file(QStringLiteral("out2"))},
        {clash, folder.file(QStringLiteral("clash"))}};
    for (const QStringList& arguments : cases) {
        const CliRun run = big(QStringList{QStringLiteral("extract")} + arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(u' ').toStdString() << run;
        EXPECT_TRUE(run.oneErrorLine()) << run;
    }
    // The cut archive leaves no files in out2.
    EXPECT_TRUE(filesBelow(folder.file(QStringLiteral("out2"))).isEmpty());
    // The file in the way keeps its content.
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("clash/a"))), "x");
}

TEST(BigCommands, PackThenExtractGivesBackTheFiles) {
    TempFolder folder;
    const QString source = folder.file(QStringLiteral("src"));
    QMap<QString, QByteArray> files;
    // 30 files over three folders, sizes 0 to 29,000 bytes; file 0 is empty.
    for (int k = 0; k < 30; ++k)
        files.insert(QStringLiteral("Folder%1/Sub/file%2.bin").arg(k % 3).arg(k),
                     QByteArray(k * 1000, char('a' + k % 26)));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeBytes(source + u'/' + it.key(), it.value());
    const QString archive = folder.file(QStringLiteral("x.big"));
    ASSERT_EQ(big({QStringLiteral("pack"), source, archive}).exitCode, 0);
    const QString target = folder.file(QStringLiteral("out"));
    const CliRun run = big({QStringLiteral("extract"), archive, target});
    EXPECT_EQ(run.exitCode, 0) << run;
    // The round trip must give back every path and byte exactly.
    EXPECT_EQ(filesBelow(target), files);
}

TEST(BigRealFiles, ListShowsWhatTheBytesOfEachArchiveSay) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    for (const char* name : {"bigf-small.big", "bigf-multiple-files.big", "big4-empty-entry.big"}) {
        const QString path = realFixturesFolder() + u'/' + QString::fromLatin1(name);
        const QByteArray bytes = readBytes(path);
        // The expected listing is built straight from the bytes: the 4-byte magic, then from byte
        // 16, for each entry counted at byte 8, a 4-byte offset, a 4-byte size and a name ended by
        // a zero byte.
        QByteArray expected = bytes.left(4) + '\n';
        qsizetype at = 16;
        for (quint32 k = 0, count = bigEndianAt(bytes, 8); k < count; ++k) {
            const qsizetype nameEnd = bytes.indexOf('\0', at + 8);
            expected += QByteArray::number(bigEndianAt(bytes, at)) + '\t' +
                        QByteArray::number(bigEndianAt(bytes, at + 4)) + '\t' +
                        bytes.mid(at + 8, nameEnd - at - 8) + '\n';
            // The next entry starts after the zero byte: at 16 with name 'a.ini', the name ends at
            // 29 and the next entry starts at 30.
            at = nameEnd + 1;
        }
        const CliRun run = big({QStringLiteral("list"), path});
        EXPECT_EQ(run.exitCode, 0) << name << run;
        EXPECT_EQ(run.out, expected) << name;
    }
}

TEST(BigRealFiles, ExtractThenPackKeepsEveryEntry) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    for (const char* name : {"bigf-small.big", "bigf-multiple-files.big", "big4-empty-entry.big"}) {
        const QString path = realFixturesFolder() + u'/' + QString::fromLatin1(name);
        const Entries original = entriesOf(path);
        const QString target = folder.file(QString::fromLatin1(name) + QStringLiteral(".out"));
        CliRun run = big({QStringLiteral("extract"), path, target});
        ASSERT_EQ(run.exitCode, 0) << name << run;
        QMap<QString, QByteArray> expected;
        for (const auto& [entryName, data] : original)
            expected.insert(QString::fromLatin1(entryName)
                                .replace(u'\\', u'/')
                                .remove(QRegularExpression(QStringLiteral("^/+"))),
                            data);
        EXPECT_EQ(filesBelow(target), expected) << name;

        const QString repacked = folder.file(QString::fromLatin1(name));
        run = big({QStringLiteral("pack"), target, repacked});
        ASSERT_EQ(run.exitCode, 0) << name << run;
        Entries packed;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            packed.append({QString(it.key()).replace(u'/', u'\\').toLatin1(), it.value()});
        // pack orders names with lessIgnoringCase, so the expected entries are sorted the same way
        // before comparing.
        std::sort(packed.begin(), packed.end(), [](const auto& a, const auto& b) {
            return lessIgnoringCase(QString::fromLatin1(a.first), QString::fromLatin1(b.first));
        });
        EXPECT_EQ(entriesOf(repacked), packed) << name;
    }
}

TEST(BigPack, LinksAreFollowedAndAFolderIsWalkedOnce) {
    TempFolder folder;
    const QString source = folder.file(QStringLiteral("src"));
    writeBytes(source + QStringLiteral("/a/b/f.ini"), "F");
    ASSERT_TRUE(QFile::link(source + QStringLiteral("/a/b/f.ini"), source + QStringLiteral("/a/link.ini")));
    // a/b/up points back to src, making a cycle: the walk must not enter a folder it has already
    // walked.
    ASSERT_TRUE(QFile::link(source, source + QStringLiteral("/a/b/up")));
    const QString archive = folder.file(QStringLiteral("out.big"));
    const CliRun run = big({QStringLiteral("pack"), source, archive});
    EXPECT_EQ(run.exitCode, 0) << run;
    // The file link is packed as a file with its target's bytes, and nothing is packed again
    // through up.
    EXPECT_EQ(readBytes(archive), archiveBytes({{"a\\b\\f.ini", "F"}, {"a\\link.ini", "F"}}));
}

// A folder outside reached by two links, and the archive's own name elsewhere below the folder: the
// folder is packed once, under whichever link the walk meets first, and only the archive itself is
// left out.
TEST(BigPack, AFolderBehindTwoLinksIsPackedOnceAndOnlyTheArchiveItselfIsLeftOut) {
    TempFolder folder;
    const QString source = folder.file(QStringLiteral("src"));
    writeBytes(folder.file(QStringLiteral("shared/s.ini")), "S");
    // A file named like the archive in another folder is ordinary data and is packed.
    writeBytes(source + QStringLiteral("/sub/out.big"), "not the archive");
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("shared")), source + QStringLiteral("/one")));
    ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("shared")), source + QStringLiteral("/two")));
    const QString archive = source + QStringLiteral("/out.big");
    writeBytes(archive, "the old archive");
    const CliRun run = big({QStringLiteral("pack"), source, archive});
    EXPECT_EQ(run.exitCode, 0) << run;
    const Entries packed = entriesOf(archive);
    // Two entries: the shared file once and sub/out.big; the old archive itself is left out.
    ASSERT_EQ(packed.size(), 2) << run;
    using Entry = std::pair<QByteArray, QByteArray>;
    // Exactly one of the two link names carries the shared file; which one depends on the walk's
    // order.
    EXPECT_NE(packed.contains(Entry{"one\\s.ini", "S"}), packed.contains(Entry{"two\\s.ini", "S"})) << run;
    EXPECT_TRUE(packed.contains(Entry{"sub\\out.big", "not the archive"})) << run;
}

namespace {

// marvok-cli under the shell's file-size limit of `kibibytes`, as a user's `ulimit -f` sets it.
CliRun bigUnderFileSizeLimit(int kibibytes, const QStringList& arguments) {
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // sh -c gets the script, then MARVOK_CLI as $0 and the arguments as $@; ulimit applies to the
    // shell and exec replaces the shell with marvok-cli, so the limit in kibibytes binds the tool.
    process.setArguments(QStringList{QStringLiteral("-c"),
                                     QStringLiteral("ulimit -f %1; exec \"$0\" big \"$@\"").arg(kibibytes),
                                     QStringLiteral(MARVOK_CLI)} +
                         arguments);
    process.start();
    // Closing standard input means the tool cannot wait for input.
    process.closeWriteChannel();
    CliRun run;
    // After 60 seconds the default CliRun is returned as it is.
    if (!process.waitForFinished(60000))
        return run;
    // Killed by SIGXFSZ, the shell's child ends abnormally: exactly what must not happen.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Every file and folder below folder as paths relative to it, sorted for a fixed order; mid drops
// the folder and its separator.
QStringList everythingBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(folder.size() + 1);
    found.sort();
    return found;
}

} // namespace

TEST(BigList, ControlCharactersOfEveryKindAreShownAsHexEscapes) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    // 0x81 and 0x9D are bytes Windows-1252 leaves undefined: they decode to C1 controls.
    writeBytes(archive, archiveBytes({{"a\x81z", ""}, {"b\x7F\x9D.ini", ""}, {"c\x1B[31m", ""}}));
    const CliRun run = big({QStringLiteral("list"), archive});
    EXPECT_EQ(run.exitCode, 0) << run;
    // All three entries are empty and share one data offset; DEL, the C1 controls and ESC are
    // written as lowercase \xNN escapes, so a name cannot send control sequences to a terminal,
    // while '[31m' after ESC stays plain text.
    EXPECT_EQ(QString::fromUtf8(run.out),
              QStringLiteral("BIGF\n67\t0\ta\\x81z\n67\t0\tb\\x7f\\x9d.ini\n67\t0\tc\\x1b[31m\n"));
}

TEST(BigCommands, FailuresAreOneEnglishLineWithTheSystemsReason) {
    TempFolder folder;
    const QString missing = folder.file(QStringLiteral("missing.big"));
    const struct {
        QStringList arguments;
        QString line;
    } cases[] = {
        {{QStringLiteral("list"), missing},
         u"marvok-cli: big list: cannot read " + missing + u": No such file or directory\n"},
        {{QStringLiteral("extract"), missing, folder.file(QStringLiteral("out"))},
         u"marvok-cli: big extract: cannot read " + missing + u": No such file or directory\n"},
        {{QStringLiteral("pack"), folder.path(), folder.file(QStringLiteral("no/such/x.big"))},
         u"marvok-cli: big pack: cannot write " + folder.file(QStringLiteral("no/such/x.big")) +
             u": No such file or directory\n"},
    };
    // Each message is the program name, the subcommand, what failed with which path, and then the
    // system's text for the error.
    for (const auto& c : cases) {
        const CliRun run = big(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run;
        EXPECT_EQ(QString::fromUtf8(run.err), c.line) << run;
    }
}

TEST(BigCommands, UnderAFileSizeLimitPackAndExtractFailWithTheReasonAndLeaveNothingHalfWritten) {
    TempFolder folder;
    const QString source = folder.file(QStringLiteral("src"));
    // a.bin is 200 KiB, above the 64 KiB limit used below; b.ini is small.
    writeBytes(source + QStringLiteral("/a.bin"), QByteArray(200 * 1024, 'a'));
    writeBytes(source + QStringLiteral("/b.ini"), "small");
    const QString archive = folder.file(QStringLiteral("x.big"));

    // A new archive past the limit: no archive, no temporary file.
    CliRun run = bigUnderFileSizeLimit(64, {QStringLiteral("pack"), source, archive});
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(QString::fromUtf8(run.err),
              u"marvok-cli: big pack: cannot write " + archive + u": File too large\n");
    // Only the source tree remains: neither the archive nor a temporary file beside it.
    EXPECT_EQ(everythingBelow(folder.path()),
              (QStringList{QStringLiteral("src"), QStringLiteral("src/a.bin"), QStringLiteral("src/b.ini")}));

    // Extraction skips the entry past the limit, keeps the file it would have replaced, goes on.
    ASSERT_EQ(big({QStringLiteral("pack"), source, archive}).exitCode, 0);
    const QString out = folder.file(QStringLiteral("out"));
    // A user's file sits where a.bin would go; it must survive the failed write.
    writeBytes(out + QStringLiteral("/a.bin"), "the user's file");
    run = bigUnderFileSizeLimit(64, {QStringLiteral("extract"), archive, out});
    EXPECT_EQ(run.exitCode, 1) << run;
    // Only a.bin fails; b.ini is still written.
    EXPECT_EQ(QString::fromUtf8(run.err),
              u"marvok-cli: big extract: skipped the entry \"a.bin\": cannot write " + out +
                  u"/a.bin: File too large\n");
    EXPECT_EQ(everythingBelow(out), (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.ini")}));
    EXPECT_EQ(readBytes(out + QStringLiteral("/a.bin")), "the user's file");
    EXPECT_EQ(readBytes(out + QStringLiteral("/b.ini")), "small");
}

TEST(BigExtract, AnEntryNamedLikeTheArchiveIsSkippedAndTheRestGoesOn) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("mod.big"));
    const QByteArray bytes = archiveBytes({{"MOD.BIG", "not the archive"}, {"readme.txt", "read me"}});
    writeBytes(archive, bytes);
    // Extracting into the archive's own folder: extract reuses a file whose name differs only in
    // case, as tested earlier, so MOD.BIG would land on mod.big itself and is skipped.
    const CliRun run = big({QStringLiteral("extract"), archive, folder.path()});
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(QString::fromUtf8(run.err),
              u"marvok-cli: big extract: skipped the entry \"MOD.BIG\": cannot write " + archive +
                  u": it is the archive being extracted\n");
    // The archive is unchanged and the other entry is still extracted.
    EXPECT_EQ(readBytes(archive), bytes);
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("readme.txt"))), "read me");
}
