#include "app/cli/big_commands.h"

#include "big/big_archive.h"
#include "core/paths.h"
#include "core/safe_write.h"
#include "core/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace marvok::cli {
namespace {

const QString kList = QStringLiteral("big list");
const QString kExtract = QStringLiteral("big extract");
const QString kPack = QStringLiteral("big pack");

// Tabs, line breaks and other control characters in a name (C1 ones included: the bytes
// Windows-1252 leaves undefined) would break the lines of the listing or drive the terminal.
bool isControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

QString printable(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString shown;
    for (QChar c : text) {
        if (isControl(c))
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            shown += c;
    }
    return shown;
}

void appendPrintable(QByteArray& out, const QString& text) {
    out += printable(text).toUtf8();
}

// A failure as marvok-cli prints it, with the names in it made printable.
QString described(const Failure& failure) {
    Failure shown = failure;
    shown.path = printable(shown.path);
    shown.reason = printable(shown.reason);
    return shown.describe();
}

// The index, or a message on standard error.
std::optional<ArchiveEntries> readIndex(const QString& words, const QString& archive, int* status) {
    ArchiveEntries index;
    Failure failure;
    switch (ReadArchiveIndex(archive, index, &failure)) {
    case IndexReadResult::Read:
        return index;
    case IndexReadResult::NotAnArchive:
        *status = fail(words, printable(archive) +
                                  QStringLiteral(" is not a BIG archive (it does not begin with \"BIG\")"));
        return std::nullopt;
    case IndexReadResult::Failed:
        break;
    }
    *status = fail(words, described(failure));
    return std::nullopt;
}

int listArchive(const Arguments& arguments) {
    const QString& archive = arguments.operands[0];
    int status = Failed;
    const std::optional<ArchiveEntries> index = readIndex(kList, archive, &status);
    if (!index)
        return status;
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return fail(kList, described(Failure::because(FailedAction::Read, archive, file.errorString())));
    QByteArray out;
    appendPrintable(out, decodeWindows1252(file.read(4)));
    out += '\n';
    for (const ArchiveEntry& entry : *index) {
        out += QByteArray::number(entry.Offset) + '\t' + QByteArray::number(entry.Size) + '\t';
        appendPrintable(out, entry.Name);
        out += '\n';
    }
    writeOutput(out);
    return flushOutput() ? Success : fail(kList, QStringLiteral("cannot write to standard output"));
}

// A name as the user may give it: "\\" and "/" alike, empty parts dropped, case ignored.
QString matchKey(QString name) {
    name.replace(u'\\', u'/');
    return name.split(u'/', Qt::SkipEmptyParts).join(u'/').toCaseFolded();
}

int extractArchive(const Arguments& arguments) {
    const QString& archive = arguments.operands[0];
    const QString& folder = arguments.operands[1];
    int status = Failed;
    const std::optional<ArchiveEntries> index = readIndex(kExtract, archive, &status);
    if (!index)
        return status;

    // The entries asked for, checked before anything is written.
    QList<qsizetype> chosen;
    if (arguments.operands.size() == 2) {
        for (qsizetype k = 0; k < index->size(); ++k)
            chosen << k;
    } else {
        QHash<QString, bool> wanted;
        for (qsizetype k = 2; k < arguments.operands.size(); ++k)
            wanted.insert(matchKey(arguments.operands[k]), false);
        for (qsizetype k = 0; k < index->size(); ++k) {
            const auto found = wanted.find(matchKey((*index)[k].Name));
            if (found != wanted.end()) {
                found.value() = true;
                chosen << k;
            }
        }
        for (qsizetype k = 2; k < arguments.operands.size(); ++k) {
            if (!wanted.value(matchKey(arguments.operands[k])))
                return fail(kExtract, QStringLiteral("%1 has no entry named \"%2\"")
                                          .arg(printable(archive), printable(arguments.operands[k])));
        }
    }

    const QFileInfo target(folder);
    if (target.exists() && !target.isDir())
        return fail(kExtract, printable(folder) + QStringLiteral(" is not a folder"));
    if (Status made = makeFolder(folder); !made)
        return fail(kExtract, described(made.failure()));

    TerminalProgress progress(QStringLiteral("Extracting"));
    const ExtractionReport report =
        ExtractEntries(*index, chosen, archive, folder, ExtractionLayout::Folders, &progress);
    progress.hide();
    // One line per skipped entry, after the others were extracted.
    for (const SkippedEntry& skipped : report.skipped) {
        // A refusal of the name itself says only why; any other failure names its file too.
        const QString why = skipped.failure.path == skipped.name ? printable(skipped.failure.reason)
                                                                 : described(skipped.failure);
        warn(kExtract, QStringLiteral("skipped the entry \"%1\": %2").arg(printable(skipped.name), why));
    }
    return report.skipped.isEmpty() ? Success : Failed;
}

// WriteArchive reports the positions of the page's window: 20 once the index is written, then 50
// to 60 through the entries. The bar shows the entries' part across its whole width.
class PackProgress : public ArchiveProgress {
public:
    void show(const QString& title, const QString& text) override { m_bar.show(title, text); }
    void text(const QString&) override {}
    void change(int position) override {
        if (position >= 50)
            m_bar.change((position - 50) * 10);
    }
    void hide() override { m_bar.hide(); }

private:
    TerminalProgress m_bar{QStringLiteral("Packing")};
};

struct PackedFile {
    QString path;
    QString name; // relative to the packed folder, "\" between folders
    QString key;  // the name case-folded, for the order
};

// Every file below `folder` (hidden ones too, through links; a folder reached again through a link
// is not walked twice, whatever path leads to it: its device and inode are compared), with its name
// in the archive. One pass of readdir per folder, the type of each entry taken from the listing
// itself; only a link, or an entry of a file system that does not give types, costs a stat. The
// order is made once, for all the names, afterwards.
QList<PackedFile> filesBelow(const QString& folder, const QString& archive) {
    // An archive written into the folder it packs is not part of itself.
    struct stat archiveStatus {};
    const bool archiveExists = ::stat(QFile::encodeName(archive).constData(), &archiveStatus) == 0;
    const QByteArray archiveName = QFile::encodeName(QFileInfo(archive).fileName());

    struct Pending {
        QString path;
        QString prefix; // its name in the archive and a "\", empty for `folder` itself
    };
    std::vector<Pending> pending{{QDir(folder).path(), {}}};
    std::set<std::pair<dev_t, ino_t>> walked;
    QList<PackedFile> files;
    while (!pending.empty()) {
        const Pending current = std::move(pending.back());
        pending.pop_back();
        // A folder that cannot be read holds nothing to pack, as for ls -R.
        DIR* listing = ::opendir(QFile::encodeName(current.path).constData());
        if (!listing)
            continue;
        const int descriptor = ::dirfd(listing);
        struct stat own {};
        if (fstat(descriptor, &own) != 0 || !walked.insert({own.st_dev, own.st_ino}).second) {
            ::closedir(listing);
            continue;
        }
        while (const dirent* entry = ::readdir(listing)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            struct stat status {};
            bool known = false;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                // Followed; a dangling link is a file that cannot be read, which the packing reports.
                known = fstatat(descriptor, name, &status, 0) == 0;
                isFolder = known && S_ISDIR(status.st_mode);
            }
            const QString fileName = QFile::decodeName(name);
            QString path = joinPath(current.path, fileName);
            if (isFolder) {
                pending.push_back({std::move(path), current.prefix + fileName + u'\\'});
                continue;
            }
            if (archiveExists && archiveName == name) {
                if (!known)
                    known = fstatat(descriptor, name, &status, 0) == 0;
                if (known && status.st_dev == archiveStatus.st_dev && status.st_ino == archiveStatus.st_ino)
                    continue;
            }
            QString relative = current.prefix + fileName;
            QString key = relative.toCaseFolded();
            files.append({std::move(path), std::move(relative), std::move(key)});
        }
        ::closedir(listing);
    }
    // lessIgnoringCase, with each name folded once instead of at every comparison: the same order
    // for every name an archive can hold (Windows-1252 has no character that folds to two).
    std::sort(files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    return files;
}

int packFolder(const Arguments& arguments) {
    const QString& folder = arguments.operands[0];
    const QString& archive = arguments.operands[1];
    if (!QFileInfo(folder).isDir())
        return fail(kPack, printable(folder) + QStringLiteral(" is not a folder"));
    const QList<PackedFile> files = filesBelow(folder, archive);
    SaveList list;
    list.reserve(files.size());
    for (const PackedFile& file : files)
        list << SaveItem::fromFile(file.path, file.name);

    PackProgress progress;
    const ArchiveMagic magic =
        arguments.has(QStringLiteral("--big4")) ? ArchiveMagic::Big4 : ArchiveMagic::BigF;
    const Status written = WriteArchive(archive, list, {}, {}, &progress, magic);
    if (written)
        return Success;
    return fail(kPack, described(written.failure()));
}

} // namespace

QList<Command> bigCommands() {
    return {
        {kList,
         QStringLiteral("ARCHIVE"),
         QStringLiteral(
             "Prints the magic of a BIG archive (\"BIGF\", \"BIG4\"), then one line per entry in\n"
             "the order of its index: offset, size and name, separated by tabs. Names are\n"
             "printed in UTF-8; a control character in a name (C0, DEL or C1) is shown as \\xNN.\n"),
         {},
         1,
         1,
         listArchive},
        {kExtract,
         QStringLiteral("ARCHIVE DIR [NAME...]"),
         QStringLiteral("Extracts every entry of a BIG archive, or only the entries named (compared\n"
                        "without regard to case, \"\\\" and \"/\" alike), into DIR, which is created when\n"
                        "missing. The folders of each name are kept: \"Data\\INI\\Weapon.ini\" becomes\n"
                        "DIR/Data/INI/Weapon.ini. An existing file or folder whose name differs only in\n"
                        "case is used. Nothing is written outside DIR: an entry whose name has a part\n"
                        "\".\" or \"..\", that would be written through a symbolic link or over the\n"
                        "archive itself, or that cannot be written (a name too long, a full disk), is\n"
                        "skipped with a message; the other entries go on, and the exit status is then\n"
                        "1. Each file is written under a temporary name and renamed once complete. A\n"
                        "named entry that the archive does not hold is an error before anything is\n"
                        "written.\n"),
         {},
         2,
         -1,
         extractArchive},
        {kPack,
         QStringLiteral("DIR ARCHIVE [--big4]"),
         QStringLiteral("Writes a new BIG archive of every file below DIR (hidden ones too, through\n"
                        "symbolic links), each named by its path relative to DIR with \"\\\" between\n"
                        "folders, in ascending order without regard to case. The archive replaces\n"
                        "ARCHIVE only once it is complete; names must fit Windows-1252 and the archive\n"
                        "4 GiB.\n\n"
                        "  --big4   write the magic \"BIG4\" of The Battle for Middle-earth instead of\n"
                        "           \"BIGF\", which Generals and Zero Hour require\n"),
         {{QStringLiteral("--big4"), false}},
         2,
         2,
         packFolder},
    };
}

} // namespace marvok::cli
