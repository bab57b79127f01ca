#include "big/big_archive.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace marvok::fuzz {
namespace {

// Enough entries to reach every kind of record; extracting thousands would only slow the fuzzer.
constexpr qsizetype MaxEntriesExtracted = 64;

bool liesInside(const ArchiveEntry& entry, qsizetype fileLength) {
    return quint64(entry.Offset) + entry.Size <= quint64(fileLength);
}

} // namespace

void bigArchive(QByteArrayView input) {
    const QString folder = freshScratchFolder();
    const QString archive = folder + u"/input.big";
    writeInput(archive, input);

    ArchiveEntries index{{QStringLiteral("kept"), 1, 2}};
    const ArchiveEntries before = index;
    Failure failure;
    const IndexReadResult read = ReadArchiveIndex(archive, index, &failure);
    if (read != IndexReadResult::Read) {
        require(index == before, "a refused index leaves the old index as it was");
        require(read == IndexReadResult::NotAnArchive || !failure.reason.isEmpty(), "a failed read says why");
        return;
    }
    // Every record takes at least 8 bytes after the 16 of the header.
    require(index.size() <= std::max<qsizetype>(0, input.size() - 16) / 8, "no more entries than records");

    const QString out = folder + u"/out";
    QDir().mkpath(out);
    const qsizetype extracted = std::min(index.size(), MaxEntriesExtracted);
    QList<qsizetype> chosen;
    for (qsizetype k = 0; k < extracted; ++k)
        chosen.append(k);
    // The page's layout: every file directly in the folder.
    const ExtractionReport flat = ExtractEntries(index, chosen, archive, out, ExtractionLayout::Flat);
    require(flat.extracted + flat.skipped.size() == chosen.size(), "every entry is extracted or reported");
    for (const SkippedEntry& skipped : flat.skipped) {
        const ArchiveEntry& entry = index[skipped.entryNumber];
        // Outside the file, no file name, or a name the file system refuses (too long, or a later
        // entry that needs a folder where an earlier one put a file).
        require(!liesInside(entry, input.size()) || extractionFileName(entry.Name).isEmpty() ||
                    skipped.failure.systemError != 0 || !skipped.failure.reason.isEmpty(),
                "a skipped entry says why");
    }
    for (qsizetype k = 0; k < extracted; ++k) {
        const ArchiveEntry& entry = index[k];
        if (!liesInside(entry, input.size()))
            require(std::any_of(flat.skipped.begin(), flat.skipped.end(),
                                [&](const SkippedEntry& s) { return s.entryNumber == k; }),
                    "an entry outside the file is refused");
    }
    for (const QString& path : treeBelow(folder))
        require(path == u"input.big" || path == u"out" || (path.startsWith(u"out/") && path.count(u'/') == 1),
                "extraction writes nothing but files in the target folder");
    // marvok-cli's layout: folders kept, nothing outside the folder.
    const QString kept = folder + u"/kept";
    QDir().mkpath(kept);
    const ExtractionReport folders = ExtractEntries(index, chosen, archive, kept, ExtractionLayout::Folders);
    require(folders.extracted + folders.skipped.size() == chosen.size(),
            "every entry is extracted or reported");
    for (const QString& path : treeBelow(folder))
        require(path == u"input.big" || path == u"out" || path.startsWith(u"out/") || path == u"kept" ||
                    path.startsWith(u"kept/"),
                "extraction writes nothing outside the target folder");
    for (const QString& path : treeBelow(folder))
        require(!path.contains(u".marvok-tmp"), "no temporary file is left");

    // Saving the archive again, as the BIG page does, gives the same entries.
    if (index.size() > MaxEntriesExtracted ||
        !std::all_of(index.begin(), index.end(),
                     [&](const ArchiveEntry& e) { return liesInside(e, input.size()); }))
        return;
    SaveList list;
    for (qsizetype k = 0; k < index.size(); ++k)
        list.append(SaveItem::kept(k));
    const QString rewritten = folder + u"/rewritten.big";
    require(WriteArchive(rewritten, list, index, archive, nullptr).ok(), "a read archive can be saved again");
    ArchiveEntries reread;
    require(ReadArchiveIndex(rewritten, reread) == IndexReadResult::Read && reread.size() == index.size(),
            "the saved archive reads back");
    for (qsizetype k = 0; k < index.size(); ++k) {
        require(reread[k].Name == index[k].Name && reread[k].Size == index[k].Size,
                "the saved archive keeps names and sizes");
    }
    const QByteArray saved = fileBytes(rewritten);
    for (qsizetype k = 0; k < index.size(); ++k) {
        require(QByteArrayView(saved).sliced(reread[k].Offset, reread[k].Size) ==
                    input.sliced(index[k].Offset, index[k].Size),
                "the saved archive keeps every entry's data");
    }
}

} // namespace marvok::fuzz
