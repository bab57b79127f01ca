// Benchmarks of marvok-cli, run as a process as a script runs it.
//
//   bench_cli [--benchmark_...]
//     `big list` of an archive of 100,000 entries, its output read whole
//     `big pack` and `big extract` of 20,000 files of 1 to 16 KiB beside `tar -c` and `tar -x` of the
//     same files: each round runs both, in an order that turns from round to round, after a sync;
//     the time is marvok-cli's, and the counters give the medians of both and of the ratio within a
//     round (the figure to hold to 1.1 at most). About a minute in all.
//
// compare_with_tar.sh beside this file does the same from the shell, with cat and the processor
// time too, and the 1.5 GiB case on demand.
#include "bench/support/index_archive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEntries = 100000;

// An archive of kEntries small entries, made once per run.
const QString& listedArchive() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("index.big"));
        marvok::bench::writeIndexArchive(file, kEntries);
        return file;
    }();
    return path;
}

void BM_BigListOf100000Entries(benchmark::State& state) {
    const QString archive = listedArchive();
    qint64 lines = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(MARVOK_CLI), {QStringLiteral("big"), QStringLiteral("list"), archive});
        QByteArray out;
        while (process.waitForReadyRead(-1))
            out += process.readAllStandardOutput();
        process.waitForFinished(-1);
        out += process.readAllStandardOutput();
        if (process.exitCode() != 0)
            state.SkipWithError("marvok-cli big list failed");
        lines = out.count('\n');
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BigListOf100000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20,000 files of 1 to 16 KiB of random bytes (a mod's many small files), and the tar and BIG
// archives of them, made once per run.
struct SmallFiles {
    QTemporaryDir folder;
    QString source = folder.filePath(QStringLiteral("src"));
    QString tarArchive = folder.filePath(QStringLiteral("files.tar"));
    QString bigArchive = folder.filePath(QStringLiteral("files.big"));
    QString output = folder.filePath(QStringLiteral("out"));
    bool made = false;
};

// Runs a program to its end; its wall time in milliseconds, or a negative number when it failed.
double runMs(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

const SmallFiles& smallFiles() {
    static SmallFiles files;
    static const bool once = [] {
        QDir().mkpath(files.source);
        QRandomGenerator random(2024);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); i += 4) {
            const quint32 value = random.generate();
            std::memcpy(block.data() + i, &value, 4);
        }
        for (int k = 0; k < 20000; ++k) {
            QFile file(files.source + QStringLiteral("/f%1.bin").arg(k, 5, 10, QLatin1Char('0')));
            const qint64 size = 1024 + qint64(random.bounded(16384 - 1024 + 1));
            if (!file.open(QIODevice::WriteOnly) || file.write(block.constData() + k % 4096, size) != size)
                return false;
        }
        files.made =
            runMs(QStringLiteral("tar"), {QStringLiteral("-cf"), files.tarArchive, QStringLiteral("-C"),
                                          files.source, QStringLiteral(".")}) >= 0 &&
            runMs(QStringLiteral(MARVOK_CLI),
                  {QStringLiteral("big"), QStringLiteral("pack"), files.source, files.bigArchive}) >= 0;
        return files.made;
    }();
    static_cast<void>(once);
    return files;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

// One side's run, after what the last run left was removed and written back.
using Side = double (*)(const SmallFiles&);

void besideTar(benchmark::State& state, Side tar, Side cli) {
    if (QStandardPaths::findExecutable(QStringLiteral("tar")).isEmpty()) {
        state.SkipWithError("no tar on this machine");
        return;
    }
    const SmallFiles& files = smallFiles();
    if (!files.made) {
        state.SkipWithError("the files could not be made");
        return;
    }
    std::vector<double> tarTimes, cliTimes, ratios;
    const auto clean = [&] {
        QDir(files.output).removeRecursively();
        QFile::remove(files.folder.filePath(QStringLiteral("out.tar")));
        QFile::remove(files.folder.filePath(QStringLiteral("out.big")));
        ::sync();
    };
    for (auto _ : state) {
        double tarMs = 0, cliMs = 0;
        const bool cliFirst = tarTimes.size() % 2 == 1;
        for (int side = 0; side < 2; ++side) {
            clean();
            if ((side == 0) == cliFirst)
                cliMs = cli(files);
            else
                tarMs = tar(files);
        }
        clean();
        if (tarMs < 0 || cliMs < 0) {
            state.SkipWithError(tarMs < 0 ? "tar failed" : "marvok-cli failed");
            return;
        }
        state.SetIterationTime(cliMs / 1000);
        tarTimes.push_back(tarMs);
        cliTimes.push_back(cliMs);
        ratios.push_back(cliMs / tarMs);
    }
    state.counters["tar_ms"] = median(tarTimes);
    state.counters["cli_ms"] = median(cliTimes);
    state.counters["cli_per_tar"] = median(ratios);
}

void BM_PackOf20000SmallFilesBesideTar(benchmark::State& state) {
    besideTar(
        state,
        [](const SmallFiles& files) {
            return runMs(QStringLiteral("tar"),
                         {QStringLiteral("-cf"), files.folder.filePath(QStringLiteral("out.tar")),
                          QStringLiteral("-C"), files.source, QStringLiteral(".")});
        },
        [](const SmallFiles& files) {
            return runMs(QStringLiteral(MARVOK_CLI),
                         {QStringLiteral("big"), QStringLiteral("pack"), files.source,
                          files.folder.filePath(QStringLiteral("out.big"))});
        });
}
BENCHMARK(BM_PackOf20000SmallFilesBesideTar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_ExtractOf20000SmallFilesBesideTar(benchmark::State& state) {
    besideTar(
        state,
        [](const SmallFiles& files) {
            // tar restores no owner, permission or time here, which marvok-cli does not do either.
            QDir().mkpath(files.output);
            return runMs(QStringLiteral("tar"),
                         {QStringLiteral("-xf"), files.tarArchive, QStringLiteral("-C"), files.output,
                          QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions"),
                          QStringLiteral("-m")});
        },
        [](const SmallFiles& files) {
            return runMs(QStringLiteral(MARVOK_CLI),
                         {QStringLiteral("big"), QStringLiteral("extract"), files.bigArchive, files.output});
        });
}
BENCHMARK(BM_ExtractOf20000SmallFilesBesideTar)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

BENCHMARK_MAIN();
