/*
 * Checks the atomic write, copy and tree-removal helpers of core/safe_write against real files in
 * temporary folders. The parameterized suite runs each case once per Way. put routes each run to
 * writeFile, copyFile, or an AtomicFile opened on a folder descriptor. Each case then checks the
 * status, the target, anything outside the folder, and that no "*.marvok-tmp" file is left.
 * Further tests write under a file size limit in a child process and onto a 64 KiB tmpfs, where a
 * failed write must keep the old content and report the system's reason. The last tests cover
 * removeTree with links and the one-line text of Failure::describe.
 */
#include "core/safe_write.h"

#include "tests/support/failing_writes.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace marvok;
using marvok::test::TempFolder;

namespace {

// Targets hold this before a write, so a check that still reads kOld proves the helper left the
// file alone.
const QByteArray kOld = "old content";
// Owner, group and others, without Qt's flags for the current user.
const QFile::Permissions kModeBits(0x7077);
// Twelve bytes repeated 1000 times gives 12,000 bytes, more than the 4096-byte limit in
// AFileSizeLimitIsAFailureWithTheSystemsReason, so writing it there must fail.
const QByteArray kNew = QByteArray("new content ").repeated(1000);

// Our own temporary files, which must never stay behind.
QStringList leftovers(const QString& folder) {
    // QDir::Hidden is in the filter so that a temporary whose name starts with a dot is still
    // counted.
    return QDir(folder).entryList({QStringLiteral("*.marvok-tmp")}, QDir::Files | QDir::Hidden);
}

// The ways in: the whole content at once, a copy of a file holding it (made by sourceIn), or the
// content written by name into a folder open as a descriptor (links are always refused that way).
enum class Way { Write, Copy, WriteInFolder };

// put takes a source for every Way, so each case makes one even though only Way::Copy reads it.
QString sourceIn(const TempFolder& scratch) {
    const QString source = scratch.file(QStringLiteral("source"));
    test::writeBytes(source, kNew);
    return source;
}

// Steps run in the order open, write, commit, and the first failing step's status is returned.
// They live in an immediately called lambda so that ::close runs after any of those returns.
Status writeInFolder(const QString& target) {
    const QFileInfo info(target);
    // O_PATH only names the folder, so AtomicFile gets a descriptor that addresses entries by name
    // but reads nothing itself.
    const int folder = ::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A failure to open the folder reports the folder's path, not the target's.
    if (folder < 0)
        return Failure::fromSystem(FailedAction::Write, info.path(), errno);
    Status written = [&]() -> Status {
        AtomicFile file(folder, QFile::encodeName(info.fileName()), target);
        if (Status opened = file.open(); !opened)
            return opened;
        if (Status wrote = file.write(kNew); !wrote)
            return wrote;
        return file.commit();
    }();
    ::close(folder);
    return written;
}

// Write and Copy pass the link policy through. WriteInFolder ignores it, because that way always
// refuses links. The break keeps a return on every path for the compiler.
Status put(Way way, const QString& source, const QString& target, LinkPolicy links) {
    switch (way) {
    case Way::Write:
        return writeFile(target, kNew, links);
    case Way::Copy:
        return copyFile(source, target, links);
    case Way::WriteInFolder:
        break;
    }
    return writeInFolder(target);
}

// One row of the table in ReplaceOnlyRegularFilesAndNeverWriteThroughALink, set up in fresh
// temporary folders for each Way.
struct Case {
    const char* name;
    // Lays out `folder` and returns the target path.
    std::function<QString(const QString& folder, const QString& outside)> setUp;
    LinkPolicy links;
    // Compared with status.ok(). When false, the status must also carry a non-empty reason and the
    // target's path.
    bool succeeds;
    // What must hold afterwards.
    std::function<void(const QString& target, const QString& outside)> check;
};

class WriteAndCopy : public ::testing::TestWithParam<Way> {};

TEST_P(WriteAndCopy, ReplaceOnlyRegularFilesAndNeverWriteThroughALink) {
    const Case cases[] = {
        {"new file", [](const QString& folder, const QString&) { return folder + u"/new.bin"; },
         LinkPolicy::Refuse, true,
         [](const QString& target, const QString&) { EXPECT_EQ(test::readBytes(target), kNew); }},
        {"existing file keeps its permissions",
         [](const QString& folder, const QString&) {
             const QString target = folder + u"/old.bin";
             test::writeBytes(target, kOld);
             // Owner read and write plus group read, checked afterwards, so a replacement that
             // dropped or widened the mode would show.
             QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
             return target;
         },
         LinkPolicy::Refuse, true,
         [](const QString& target, const QString&) {
             EXPECT_EQ(test::readBytes(target), kNew);
             // The mask drops Qt's flags for the current user, leaving only the mode bits that
             // were set above.
             EXPECT_EQ(QFile::permissions(target) & kModeBits,
                       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
         }},
        {"link to a file outside",
         [](const QString& folder, const QString& outside) {
             test::writeBytes(outside + u"/victim", kOld);
             // With Refuse the write must fail, the link must stay a link, and the file outside
             // must still hold kOld.
             QFile::link(outside + u"/victim", folder + u"/link");
             return folder + u"/link";
         },
         LinkPolicy::Refuse, false,
         [](const QString& target, const QString& outside) {
             EXPECT_TRUE(QFileInfo(target).isSymLink());
             EXPECT_EQ(test::readBytes(outside + u"/victim"), kOld);
         }},
        {"link followed on purpose",
         [](const QString& folder, const QString& outside) {
             test::writeBytes(outside + u"/store", kOld);
             QFile::link(outside + u"/store", folder + u"/link");
             return folder + u"/link";
         },
         LinkPolicy::FollowLink, true,
         [](const QString& target, const QString& outside) {
             EXPECT_TRUE(QFileInfo(target).isSymLink());
             EXPECT_EQ(test::readBytes(outside + u"/store"), kNew);
             EXPECT_TRUE(leftovers(outside).isEmpty());
         }},
        {"link to a folder",
         [](const QString& folder, const QString& outside) {
             // An empty outside folder afterwards proves nothing was created inside the folder the
             // link names.
             QFile::link(outside, folder + u"/link");
             return folder + u"/link";
         },
         LinkPolicy::Refuse, false,
         [](const QString&, const QString& outside) {
             EXPECT_TRUE(
                 QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
         }},
        {"dangling link",
         [](const QString& folder, const QString& outside) {
             // Refusing must not create the missing file the link points at.
             QFile::link(outside + u"/nothing", folder + u"/link");
             return folder + u"/link";
         },
         LinkPolicy::Refuse, false,
         [](const QString& target, const QString& outside) {
             EXPECT_TRUE(QFileInfo(target).isSymLink());
             EXPECT_FALSE(QFileInfo::exists(outside + u"/nothing"));
         }},
        {"a folder in the target's place",
         [](const QString& folder, const QString&) {
             // A folder standing at the target path must fail and still be a folder afterwards.
             QDir().mkpath(folder + u"/taken");
             return folder + u"/taken";
         },
         LinkPolicy::Refuse, false,
         [](const QString& target, const QString&) { EXPECT_TRUE(QFileInfo(target).isDir()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder-descriptor way has no FollowLink choice, so that row is skipped for it.
        if (GetParam() == Way::WriteInFolder && c.links == LinkPolicy::FollowLink)
            continue; // not a choice that way
        // New folders for every case keep one row's files from affecting the next.
        TempFolder folder, outside, scratch;
        const QString target = c.setUp(folder.path(), outside.path());
        const Status status = put(GetParam(), sourceIn(scratch), target, c.links);
        EXPECT_EQ(status.ok(), c.succeeds);
        if (!status.ok()) {
            EXPECT_FALSE(status.failure().reason.isEmpty());
            EXPECT_EQ(status.failure().path, target);
        }
        c.check(target, outside.path());
        // Checked whether the case failed or succeeded, so a failed write must also clean up.
        EXPECT_TRUE(leftovers(folder.path()).isEmpty());
    }
}

TEST_P(WriteAndCopy, AFileSizeLimitIsAFailureWithTheSystemsReason) {
    TempFolder folder, scratch;
    const QString existing = folder.file(QStringLiteral("existing"));
    test::writeBytes(existing, kOld);
    const QString fresh = folder.file(QStringLiteral("fresh"));
    const Way way = GetParam();
    const QString source = sourceIn(scratch);
    // The lambda joins both reasons with '|' so one comparison checks the replaced and the created
    // target together.
    const std::optional<QString> outcome = test::runWithFileSizeLimit(4096, [&]() -> QString {
        const Status replaced = put(way, source, existing, LinkPolicy::Refuse);
        const Status created = put(way, source, fresh, LinkPolicy::Refuse);
        return replaced.failure().reason + u'|' + created.failure().reason;
    });
    // Passing a file size limit raises SIGXFSZ, whose default action ends the process. Only when
    // it is ignored does the write fail with EFBIG, the text compared below.
    ASSERT_TRUE(outcome) << "the child was killed: SIGXFSZ not ignored?";
    const QString tooLarge = systemErrorText(EFBIG);
    EXPECT_EQ(*outcome, tooLarge + u'|' + tooLarge);
    // The refused replacement keeps the old bytes, and the refused creation leaves no file at all.
    EXPECT_EQ(test::readBytes(existing), kOld);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(leftovers(folder.path()).isEmpty());
}

// A small file system of its own, where the machine lets the test mount one (root, as CI runs).
class FullFileSystem : public ::testing::Test {
protected:
    // m_mounted is set only after a successful mount, so TearDown unmounts only what SetUp
    // mounted.
    void SetUp() override {
        if (mount("tmpfs", QFile::encodeName(m_mount.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << strerror(errno);
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted)
            umount(QFile::encodeName(m_mount.path()).constData());
    }
    // TearDown runs before members are destroyed, so the tmpfs is unmounted before TempFolder
    // removes its folder.
    TempFolder m_mount;
    bool m_mounted = false;
};

TEST_F(FullFileSystem, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    const QString target = m_mount.file(QStringLiteral("settings"));
    test::writeBytes(target, kOld);
    // 256 KiB cannot fit in the 64k tmpfs, so the write must run out of space after kOld is
    // already stored.
    const Status status = writeFile(target, QByteArray(256 * 1024, 'x'));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().systemError, ENOSPC);
    EXPECT_EQ(status.failure().reason, systemErrorText(ENOSPC));
    EXPECT_EQ(test::readBytes(target), kOld);
    EXPECT_TRUE(leftovers(m_mount.path()).isEmpty());
}

// Gives each instantiation a readable suffix such as Ways/WriteAndCopy.X/Copy; the switch mirrors
// put.
std::string wayName(const ::testing::TestParamInfo<Way>& info) {
    switch (info.param) {
    case Way::Write:
        return "Write";
    case Way::Copy:
        return "Copy";
    case Way::WriteInFolder:
        break;
    }
    return "WriteInFolder";
}

INSTANTIATE_TEST_SUITE_P(Ways, WriteAndCopy, ::testing::Values(Way::Write, Way::Copy, Way::WriteInFolder),
                         wayName);

// The tree holds a real file and three links: to a folder outside, to a file outside, and to
// nothing. The outside file is made read-only and its mode checked afterwards, so a removal that
// changed permissions through a link would show.
TEST(RemoveTree, RemovesLinksAsLinksAndNothingOutside) {
    TempFolder folder, outside;
    test::writeBytes(outside.file(QStringLiteral("keep/file")), kOld);
    QFile::setPermissions(outside.file(QStringLiteral("keep/file")), QFile::ReadOwner);
    const QString tree = folder.file(QStringLiteral("tree"));
    test::writeBytes(tree + u"/sub/file", kOld);
    QFile::link(outside.file(QStringLiteral("keep")), tree + u"/sub/to-folder");
    QFile::link(outside.file(QStringLiteral("keep/file")), tree + u"/to-file");
    QFile::link(outside.file(QStringLiteral("nothing")), tree + u"/dangling");

    ASSERT_TRUE(removeTree(tree).ok());
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(test::readBytes(outside.file(QStringLiteral("keep/file"))), kOld);
    EXPECT_EQ(QFile::permissions(outside.file(QStringLiteral("keep/file"))) & kModeBits, QFile::ReadOwner);
    // Removing a path that does not exist counts as success.
    EXPECT_TRUE(removeTree(folder.file(QStringLiteral("absent"))).ok());
}

// The text takes the form "cannot <action> <path>: <reason>". For a system failure, the reason is
// systemErrorText of the error number.
TEST(Failure, DescribesItselfInOneEnglishLine) {
    EXPECT_EQ(Failure::fromSystem(FailedAction::Write, QStringLiteral("/x/a.big"), ENOSPC).describe(),
              u"cannot write /x/a.big: " + systemErrorText(ENOSPC));
    EXPECT_EQ(
        Failure::because(FailedAction::Read, QStringLiteral("t.csf"), QStringLiteral("not a string table"))
            .describe(),
        QStringLiteral("cannot read t.csf: not a string table"));
}

} // namespace
