// Benchmarks of the BIG format.
//
//   bench_big [--benchmark_...]           reading and writing indexes of 100,000 entries
//   bench_big make FOLDER COUNT MIN MAX   COUNT files of MIN to MAX bytes, for the comparison script
//   bench_big write ARCHIVE FOLDER [LIST] an archive of the files of FOLDER, as new items: those
//                                         named in LIST (NUL-separated, as cat gets them) or all
//   bench_big rewrite ARCHIVE TARGET      open ARCHIVE and save all its entries as TARGET
//   bench_big extract ARCHIVE FOLDER      every entry of ARCHIVE into FOLDER
//
// The file modes print the time spent and the peak resident memory (VmHWM) before and after, so
// compare_with_cat.sh can set them against cat writing the same bytes.
#include "bench/support/index_archive.h"
#include "big/archive_search.h"
#include "big/big_archive.h"
#include "big/text_entry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace marvok;

namespace {

// This is also the exact count BM_ReadArchiveIndex expects back from every read.
constexpr int kIndexEntries = 100000;

// An archive of kIndexEntries small entries, made once per run.
const QString& indexArchive() {
    // The static folder lives until the program exits, so the archive is written only once, on the
    // first call, and every benchmark shares it.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("index.big"));
        bench::writeIndexArchive(file, kIndexEntries);
        return file;
    }();
    return path;
}

void BM_ReadArchiveIndex(benchmark::State& state) {
    ArchiveEntries index;
    ReadArchiveIndex(indexArchive(), index); // into the page cache
    for (auto _ : state) {
        // A fresh container in each iteration means every read starts empty. A read that does not
        // return Read, or that returns a different count, marks the run as failed.
        ArchiveEntries read;
        if (ReadArchiveIndex(indexArchive(), read) != IndexReadResult::Read || read.size() != kIndexEntries)
            state.SkipWithError("the index was not read");
        benchmark::DoNotOptimize(read.data());
    }
    state.counters["entries"] = kIndexEntries;
}
BENCHMARK(BM_ReadArchiveIndex)->Unit(benchmark::kMillisecond);

void BM_WriteArchiveKeepingEveryEntry(benchmark::State& state) {
    ArchiveEntries index;
    ReadArchiveIndex(indexArchive(), index);
    // kept(k) refers to entry k of the index, so a list of every index writes all entries of the
    // source archive again. Each iteration overwrites the same target.
    SaveList list;
    for (qsizetype k = 0; k < index.size(); ++k)
        list << SaveItem::kept(k);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved.big"));
    for (auto _ : state) {
        if (!WriteArchive(target, list, index, indexArchive(), nullptr).ok())
            state.SkipWithError("the archive was not written");
    }
    state.counters["entries"] = kIndexEntries;
}
BENCHMARK(BM_WriteArchiveKeepingEveryEntry)->Unit(benchmark::kMillisecond);

// An archive of 2,000 INI entries of 50 KiB each, 100 MB of text, made once per run.
const QString& textArchive() {
    static QTemporaryDir folder;
    static const QString path = [] {
        constexpr int kTexts = 2000;
        constexpr int kTextSize = 50 * 1024;
        QList<QByteArray> names;
        for (int k = 0; k < kTexts; ++k)
            names << "Data\\INI\\Object\\Set" + QByteArray::number(k) + ".ini";
        // The header takes 16 bytes, and each index record takes 4 offset bytes, 4 size bytes, the
        // name and a NUL, hence the name plus 9. "Data\INI\Object\Set0.ini" has 24 characters, so
        // its record takes 33 bytes.
        quint32 firstData = 16;
        for (const QByteArray& name : names)
            firstData += quint32(name.size()) + 9;
        const auto bigEndian = [](quint32 value) {
            const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
            return QByteArray(bytes, 4);
        };
        // The header is "BIGF", four zero bytes, the entry count in big-endian order, and
        // firstData minus one.
        QByteArray head = "BIGF" + QByteArray(4, '\0') + bigEndian(kTexts) + bigEndian(firstData - 1);
        QByteArray data;
        for (int k = 0; k < kTexts; ++k) {
            QByteArray text;
            // Units are appended until the text holds at least 50 KiB, and the truncate then cuts
            // it to exactly kTextSize, possibly in the middle of a unit, so it matches the size
            // written in its record.
            for (int unit = 0; text.size() < kTextSize; ++unit)
                text += "Object Set" + QByteArray::number(k) + "Unit" + QByteArray::number(unit) +
                        "\r\n  ; comment\r\n  Speed = 30\r\n  DisplayName = \"OBJECT:Unit\"\r\nEnd\r\n";
            text.truncate(kTextSize);
            // The offset of entry k is firstData plus the bytes of all earlier texts, so entry 1
            // starts at firstData + 51200.
            head += bigEndian(firstData + quint32(data.size())) + bigEndian(kTextSize) + names[k] + '\0';
            data += text;
        }
        const QString file = folder.filePath(QStringLiteral("texts.big"));
        QFile out(file);
        // A failed write is only printed. The path is still returned, and the benchmark then fails
        // on reading it.
        if (!out.open(QIODevice::WriteOnly) || out.write(head + data) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return file;
    }();
    return path;
}

// A search over every text entry of a 100 MB archive (target: 2 s), as a plain text and as an
// expression, with a handful of hits.
void BM_SearchTextEntries(benchmark::State& state) {
    ArchiveEntries index;
    if (ReadArchiveIndex(textArchive(), index) != IndexReadResult::Read)
        state.SkipWithError("the archive was not read");
    // Arg 0 runs the plain-text search, and Arg 1 runs the regular expression.
    const bool expression = state.range(0) != 0;
    // Both patterns aim at entry 1999. The expression asks for unit numbers 10 to 19, and the
    // plain text ends in "\r" so that only unit 1 itself fits.
    const QString pattern =
        expression ? QStringLiteral("^Object Set1999Unit1\\d\\b") : QStringLiteral("set1999unit1\r");
    qsizetype hits = 0;
    for (auto _ : state)
        hits = searchArchive(index, textArchive(), {.pattern = pattern, .regularExpression = expression})
                   .hits.size();
    // Only the count from the last iteration is checked and reported.
    if (hits == 0)
        state.SkipWithError("nothing was found");
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_SearchTextEntries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A line such as "VmHWM:    123456 kB" yields 123456. The result is -1 when /proc/self/status
// cannot be opened or has no such line.
qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// It always returns 1, so each caller can return it directly as the exit status.
int fail(const QString& what, const Failure& failure = {}) {
    std::fprintf(stderr, "bench_big: %s %s\n", qPrintable(what), qPrintable(failure.describe()));
    return 1;
}

// It prints one line per mode for the comparison script, and the peak after is read at the moment
// of printing. It always returns 0.
int report(const char* mode, const QElapsedTimer& timer, qint64 peakBefore, qsizetype entries) {
    std::printf("%s entries=%lld ms=%lld vmhwm_before_kb=%lld vmhwm_after_kb=%lld\n", mode, qint64(entries),
                timer.elapsed(), peakBefore, peakResidentKiB());
    return 0;
}

int makeFiles(const QString& folder, int count, qint64 least, qint64 most) {
    QDir().mkpath(folder);
    // The fixed seed makes every run produce the same bytes, so repeated comparisons write
    // identical files.
    QRandomGenerator random(2024);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); i += 4) {
        const quint32 value = random.generate();
        std::memcpy(block.data() + i, &value, 4);
    }
    // The numbers are padded to the width of the count, so with a count of 1000 the names run from
    // f0000 to f0999 and sort by name in creation order.
    const int width = QString::number(count).size();
    for (int k = 0; k < count; ++k) {
        QFile file(folder + QStringLiteral("/f%1.bin").arg(k, width, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return fail(file.fileName());
        // The size is drawn uniformly from the range least to most, both ends included.
        qint64 left = least + qint64(random.bounded(quint64(most - least + 1)));
        while (left > 0) {
            // File k reads the block starting at offset k % 4096, so files do not begin with the
            // same bytes. Each chunk ends at the end of the block and the next starts again at the
            // same offset.
            const qint64 part = std::min<qint64>(left, block.size() - k % 4096);
            if (file.write(block.constData() + k % 4096, part) != part)
                return fail(file.fileName());
            left -= part;
        }
    }
    return 0;
}

QStringList namesIn(const QString& folder, const QString& listFile) {
    if (listFile.isEmpty())
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    // Empty pieces are dropped, such as the one after a trailing NUL. An unreadable list gives no
    // names, and so an archive with no items.
    for (const QByteArray& name : list.readAll().split('\0')) {
        if (!name.isEmpty())
            names << QFile::decodeName(name);
    }
    return names;
}

int writeFolder(const QString& archive, const QString& folder, const QString& listFile) {
    const qint64 peakBefore = peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    SaveList list;
    for (const QString& name : namesIn(folder, listFile))
        list << SaveItem::fromFile(folder + u'/' + name, u"Data\\" + name);
    if (const Status written = WriteArchive(archive, list, {}, {}, nullptr); !written)
        return fail(archive, written.failure());
    return report("write", timer, peakBefore, list.size());
}

int rewrite(const QString& archive, const QString& target) {
    QElapsedTimer timer;
    timer.start();
    ArchiveEntries index;
    Failure failure;
    // The index is read before the peak is sampled, so the "before" figure already includes the
    // index. The timer, though, includes the reading.
    if (ReadArchiveIndex(archive, index, &failure) != IndexReadResult::Read)
        return fail(archive, failure);
    const qint64 peakBefore = peakResidentKiB();
    SaveList list;
    for (qsizetype k = 0; k < index.size(); ++k)
        list << SaveItem::kept(k);
    if (const Status written = WriteArchive(target, list, index, archive, nullptr); !written)
        return fail(target, written.failure());
    return report("rewrite", timer, peakBefore, index.size());
}

int extractAll(const QString& archive, const QString& folder) {
    QElapsedTimer timer;
    timer.start();
    ArchiveEntries index;
    Failure failure;
    if (ReadArchiveIndex(archive, index, &failure) != IndexReadResult::Read)
        return fail(archive, failure);
    const qint64 peakBefore = peakResidentKiB();
    QDir().mkpath(folder);
    QList<qsizetype> chosen;
    for (qsizetype k = 0; k < index.size(); ++k)
        chosen << k;
    // Every entry is chosen, and the Flat layout is used.
    const ExtractionReport extracted = ExtractEntries(index, chosen, archive, folder, ExtractionLayout::Flat);
    // Only the first skipped entry is reported, and the run then fails.
    if (!extracted.skipped.isEmpty())
        return fail(extracted.skipped.first().name, extracted.skipped.first().failure);
    return report("extract", timer, peakBefore, index.size());
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    // The file modes are matched before the benchmark library starts, so their arguments never
    // reach it. A mode with the wrong number of arguments falls through, and
    // ReportUnrecognizedArguments then returns 1.
    if (mode == u"make" && argc == 6)
        return makeFiles(arg(2), arg(3).toInt(), arg(4).toLongLong(), arg(5).toLongLong());
    if (mode == u"write" && (argc == 4 || argc == 5))
        return writeFolder(arg(2), arg(3), argc == 5 ? arg(4) : QString());
    if (mode == u"rewrite" && argc == 4)
        return rewrite(arg(2), arg(3));
    if (mode == u"extract" && argc == 4)
        return extractAll(arg(2), arg(3));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
