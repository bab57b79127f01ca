// Listing a ShellMap catalogue of 3,000 entries on the ShellMaps page, the file in the page cache.
// Target: at most 0.3 s (the page reads the file once, not once per row).
#include "shellmaps/shellmap_catalogue.h"
#include "shellmaps/shellmaps_page.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace marvok;

namespace {

constexpr int EntryCount = 3000;

// A program folder holding a Generals catalogue of EntryCount entries with every value filled.
const QTemporaryDir& programFolder() {
    static const QTemporaryDir folder = [] {
        QTemporaryDir dir;
        qputenv("MARVOK_HOME", QFile::encodeName(dir.path()));
        QByteArray text = "[Global]\r\nCount=" + QByteArray::number(EntryCount) + "\r\n";
        for (int i = 0; i < EntryCount; ++i) {
            const QByteArray n = QByteArray::number(i);
            text += "[ShellMap" + n +
                    "]\r\nDate=01/02/2024\r\nScreenShot=C:\\Jeux\\Generals\\Maps\\ZephShellMap" + n +
                    "\\shot.jpg\r\nName=ShellMap " + n + "\r\nDescription=" + QByteArray(200, 'd') +
                    "\r\nURL=http://example.org/" + n + "\r\n";
        }
        QFile file(dir.filePath(QStringLiteral("GenShellMaps.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return dir;
    }();
    return folder;
}

void BM_ListCatalogue(benchmark::State& state) {
    programFolder();
    QWidget panel;
    panel.resize(660, 470);
    ShellMapsPage page(&panel);
    for (auto _ : state)
        page.ListShellMaps(Generals);
}
BENCHMARK(BM_ListCatalogue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
