// Benchmarks of the BIG page and its preview, on Qt's offscreen platform.
//
//   bench_big_page [--benchmark_...]
//
// Opening: an archive of 100,000 entries with names of about 40 characters read and shown as a tree
// (in 500 folders, as a game's archives are, and all in one folder), and one of 1,000,000 entries
// (target: at most 2 s, at most 300 MB more memory; the growth of the resident size is a counter). Saving:
// 100,000 entries of the open archive saved as a new archive on the page, beside `marvok-cli big
// pack` of the same entries as files (target: the page at most twice the CLI). Preview: a click on
// a 1024 x 1024 Targa entry, from the extraction to the thumbnail (target: 200 ms); a click on a 10 MB INI
// entry (target: 500 ms), and a key typed into it. Filter: one keystroke in the filter box (target:
// 100 ms). Search: Enter in the search window over the text entries of a 100 MB archive, hits listed
// (target: 2 s).
#include "app/demo/big_demo.h"
#include "big/big_archive.h"
#include "big/big_editor_page.h"
#include "big/form6.h"
#include "big/search_window.h"
#include "big/text_entry_view.h"
#include "controls/vorn_controls.h"
#include "core/dialog_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace marvok;

namespace {

constexpr int kEntries = 100000;

QTemporaryDir& scratch() {
    static QTemporaryDir folder;
    return folder;
}

QByteArray bigEndian(quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

// An archive of (name, data) pairs in the games' layout.
QString writeArchive(const QString& fileName, const QList<std::pair<QByteArray, QByteArray>>& entries) {
    quint32 firstData = 24;
    for (const auto& [name, data] : entries)
        firstData += quint32(name.size()) + 9;
    QByteArray index;
    QByteArray payload;
    for (const auto& [name, data] : entries) {
        index +=
            bigEndian(firstData + quint32(payload.size())) + bigEndian(quint32(data.size())) + name + '\0';
        payload += data;
    }
    const QString path = scratch().filePath(fileName);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write("BIGF    " + bigEndian(quint32(entries.size())) + bigEndian(firstData - 1) + index +
                  QByteArray("L225\0\0\0\0", 8) + payload) < 0)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return path;
}

const QString& largeArchive(bool oneFolder) {
    static const QString spread = [] {
        QList<std::pair<QByteArray, QByteArray>> entries;
        for (int k = 0; k < kEntries; ++k)
            entries.append({"Data\\INI\\Object\\Set" + QByteArray::number(100 + k / 1000) + "\\Group" +
                                QByteArray::number(k / 200 % 5) + "\\Unit" + QByteArray::number(100000 + k) +
                                ".ini",
                            QByteArray::number(k)});
        return writeArchive(QStringLiteral("spread.big"), entries);
    }();
    static const QString flat = [] {
        QList<std::pair<QByteArray, QByteArray>> entries;
        for (int k = 0; k < kEntries; ++k)
            entries.append(
                {"Data\\INI\\Object\\Infantry\\Soldier" + QByteArray::number(100000 + k) + ".ini", "x"});
        return writeArchive(QStringLiteral("flat.big"), entries);
    }();
    return oneFolder ? flat : spread;
}

void BM_OpenArchiveOnThePage(benchmark::State& state) {
    const QString& path = largeArchive(state.range(0) == 1);
    QWidget panel;
    panel.resize(660, 470);
    BigEditorPage page(&panel);
    panel.show();
    page.openArchive(path); // into the page cache
    for (auto _ : state) {
        page.openArchive(path);
        // The tree as it is painted.
        page.archiveTree()->viewport()->repaint();
    }
    if (page.archiveTree()->topLevelItemCount() != 1)
        state.SkipWithError("the archive was not shown");
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_OpenArchiveOnThePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The resident size now: the archive's own making has raised the peak before the page opens it.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void BM_OpenMillionEntriesOnThePage(benchmark::State& state) {
    static const QString path = [] {
        QList<std::pair<QByteArray, QByteArray>> entries;
        entries.reserve(1000000);
        for (int k = 0; k < 1000000; ++k)
            entries.append({"Data\\Art\\Textures\\Set" + QByteArray::number(k / 1000) + "\\Texture" +
                                QByteArray::number(1000000 + k) + ".dds",
                            {}});
        return writeArchive(QStringLiteral("million.big"), entries);
    }();
    QWidget panel;
    panel.resize(660, 470);
    BigEditorPage page(&panel);
    panel.show();
    const qint64 before = residentKiB();
    for (auto _ : state) {
        page.openArchive(path);
        page.archiveTree()->viewport()->repaint();
    }
    if (page.archiveTree()->topLevelItemCount() != 1)
        state.SkipWithError("the archive was not shown");
    state.counters["entries"] = 1000000;
    state.counters["resident_growth_MiB"] = double(residentKiB() - before) / 1024;
}
BENCHMARK(BM_OpenMillionEntriesOnThePage)->Unit(benchmark::kMillisecond)->Iterations(3);

// Answers the page's save dialog with one path, and nothing else.
class SaveTo : public DialogService {
public:
    explicit SaveTo(QString path)
        : m_path(std::move(path)) {
        setDialogService(this);
    }
    ~SaveTo() override { setDialogService(nullptr); }
    int messageBox(int, const QString&, int, const QString&) override { return 0; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return m_path; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&) override { return {}; }
    int runModal(QDialog&) override { return 0; }

private:
    QString m_path;
};

constexpr int kSavedEntries = 100000;

// kSavedEntries small files in a folder, and the archive marvok-cli packs of them.
const QString& savedSources() {
    static const QString folder = [] {
        const QString path = scratch().filePath(QStringLiteral("sources"));
        for (int k = 0; k < kSavedEntries; ++k) {
            const QString sub = path + QStringLiteral("/Set%1").arg(k / 1000);
            if (k % 1000 == 0)
                QDir().mkpath(sub);
            QFile file(sub + QStringLiteral("/Unit%1.ini").arg(k));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(64 + k % 512, 'x')) < 0)
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        }
        return path;
    }();
    return folder;
}

void BM_SaveOnThePage(benchmark::State& state) {
    const QString packed = scratch().filePath(QStringLiteral("packed.big"));
    if (QProcess::execute(QStringLiteral(MARVOK_CLI),
                          {QStringLiteral("big"), QStringLiteral("pack"), savedSources(), packed}) != 0)
        state.SkipWithError("marvok-cli could not pack the files");
    QWidget panel;
    panel.resize(660, 470);
    BigEditorPage page(&panel);
    panel.show();
    const QString target = scratch().filePath(QStringLiteral("saved-on-page.big"));
    SaveTo answers(target);
    for (auto _ : state) {
        state.PauseTiming();
        page.openArchive(packed);
        state.ResumeTiming();
        QMetaObject::invokeMethod(page.findChild<QWidget*>(QStringLiteral("cmdBSave")), "Click");
    }
    if (QFileInfo(target).size() != QFileInfo(packed).size())
        state.SkipWithError("the page did not save the archive");
    state.counters["entries"] = kSavedEntries;
}
BENCHMARK(BM_SaveOnThePage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PackWithTheCli(benchmark::State& state) {
    const QString packed = scratch().filePath(QStringLiteral("packed-again.big"));
    for (auto _ : state) {
        if (QProcess::execute(QStringLiteral(MARVOK_CLI),
                              {QStringLiteral("big"), QStringLiteral("pack"), savedSources(), packed}) != 0)
            state.SkipWithError("marvok-cli could not pack the files");
    }
    state.counters["entries"] = kSavedEntries;
}
BENCHMARK(BM_PackWithTheCli)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke in the filter box on an archive of 100,000 entries (target: 100 ms): the text
// grows by a letter, then is emptied again, as typing and clearing do.
void BM_FilterKeystroke(benchmark::State& state) {
    const QString& path = largeArchive(false);
    QWidget panel;
    panel.resize(660, 470);
    BigEditorPage page(&panel);
    panel.show();
    page.openArchive(path);
    auto* filter = page.findChild<QLineEdit*>(QStringLiteral("txtFilter"));
    const QString typed = QStringLiteral("unit1234");
    int length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        filter->setText(typed.left(length));
        page.archiveTree()->viewport()->repaint();
    }
    filter->clear();
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_PreviewOfALargeTarga(benchmark::State& state) {
    const QString path = writeArchive(QStringLiteral("picture.big"),
                                      {{"Art\\Textures\\Large.tga", demoTgaPicture(1024, 1024)}});
    if (ReadArchiveIndex(path) != IndexReadResult::Read)
        state.SkipWithError("the archive was not read");
    CurrentArchivePath() = path;
    QWidget main;
    main.resize(660, 470);
    Form6 preview(&main);
    preview.show();
    const PreviewNode node{PreviewNode::Entry, QStringLiteral("Large.tga"), 0, {}, {}};
    for (auto _ : state) {
        preview.ShowPreview(node);
        preview.repaint();
    }
    if (preview.findChild<QWidget*>(QStringLiteral("Image2"))->width() != Form6::ThumbnailBox)
        state.SkipWithError("no thumbnail was shown");
}
BENCHMARK(BM_PreviewOfALargeTarga)->Unit(benchmark::kMillisecond);

// A click on a 10 MB INI entry, from reading it to the text shown (target: 500 ms).
void BM_PreviewOfALargeText(benchmark::State& state) {
    QByteArray text;
    for (int k = 0; text.size() < 10 * 1024 * 1024; ++k)
        text += "Object Unit" + QByteArray::number(k) +
                "\r\n  ; a comment\r\n  Speed = " + QByteArray::number(k % 97) +
                ".5\r\n  DisplayName = \"OBJECT:Unit\"\r\nEnd\r\n";
    const QString path = writeArchive(QStringLiteral("text.big"), {{"Data\\INI\\Huge.ini", text}});
    if (ReadArchiveIndex(path) != IndexReadResult::Read)
        state.SkipWithError("the archive was not read");
    CurrentArchivePath() = path;
    QWidget main;
    main.resize(660, 470);
    Form6 preview(&main);
    preview.show();
    const PreviewNode node{PreviewNode::Entry, QStringLiteral("Huge.ini"), 0, {}, {}};
    for (auto _ : state) {
        preview.ShowPreview(node);
        preview.repaint();
    }
    if (!preview.textView()->isVisible())
        state.SkipWithError("no text was shown");
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_PreviewOfALargeText)->Unit(benchmark::kMillisecond);

// 2,000 INI entries of 50 KiB each: 100 MB of text.
const QString& textArchive() {
    static const QString path = [] {
        QList<std::pair<QByteArray, QByteArray>> entries;
        for (int k = 0; k < 2000; ++k) {
            QByteArray text;
            for (int unit = 0; text.size() < 50 * 1024; ++unit)
                text += "Object Set" + QByteArray::number(k) + "Unit" + QByteArray::number(unit) +
                        "\r\n  ; comment\r\n  Speed = 30\r\n  DisplayName = \"OBJECT:Unit\"\r\nEnd\r\n";
            text.truncate(50 * 1024);
            entries.append({"Data\\INI\\Object\\Set" + QByteArray::number(k) + ".ini", text});
        }
        return writeArchive(QStringLiteral("texts.big"), entries);
    }();
    return path;
}

// One INI entry of 10 MB.
const QString& oneLargeTextArchive() {
    static const QString path = [] {
        QByteArray text;
        for (int k = 0; text.size() < 10 * 1024 * 1024; ++k)
            text += "Object Unit" + QByteArray::number(k) + "\r\n  Speed = 30\r\nEnd\r\n";
        return writeArchive(QStringLiteral("one-text.big"), {{"Data\\INI\\Huge.ini", text}});
    }();
    return path;
}

// Enter in the search window on a 100 MB archive (target: 2 s), from the search to the hits listed:
// a plain text and an expression with a handful of hits, and a text on every fifth line, which
// fills the list up to its cap; and an expression matching every line of one 10 MB entry.
void BM_SearchOnThePage(benchmark::State& state) {
    QWidget panel;
    panel.resize(660, 470);
    BigEditorPage page(&panel);
    panel.show();
    page.openArchive(state.range(0) == 3 ? oneLargeTextArchive() : textArchive());
    BigSearchWindow* search = page.searchWindow();
    search->open();
    const QString patterns[] = {QStringLiteral("set1999unit1\r"),
                                QStringLiteral("^Object Set1999Unit1\\d\\b"), QStringLiteral("speed"),
                                QStringLiteral(".*")};
    search->searchBox()->setText(patterns[state.range(0)]);
    search->regexBox()->setValue(state.range(0) % 2 == 1 ? 1 : 0);
    for (auto _ : state) {
        search->search();
        search->hitList()->viewport()->repaint();
    }
    const int hits = search->hitList()->topLevelItemCount();
    if (hits == 0)
        state.SkipWithError("nothing was found");
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SearchOnThePage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// One key typed into a 10 MB text shown in the preview, from the key to the text painted again and
// the change handed to the page.
void BM_TypingInALargeText(benchmark::State& state) {
    QByteArray text;
    for (int k = 0; text.size() < 10 * 1024 * 1024; ++k)
        text += "Object Unit" + QByteArray::number(k) + "\r\n  Speed = " + QByteArray::number(k % 97) +
                "\r\nEnd\r\n";
    const QString path = writeArchive(QStringLiteral("typed.big"), {{"Data\\INI\\Huge.ini", text}});
    if (ReadArchiveIndex(path) != IndexReadResult::Read)
        state.SkipWithError("the archive was not read");
    CurrentArchivePath() = path;
    QWidget main;
    main.resize(660, 470);
    Form6 preview(&main);
    preview.show();
    EditedText kept;
    QObject::connect(&preview, &Form6::entryTextEdited,
                     [&kept](qsizetype, const EditedText& edited) { kept = edited; });
    preview.ShowPreview({PreviewNode::Entry, QStringLiteral("Huge.ini"), 0, {}, {}});
    preview.showLine(150000);
    for (auto _ : state) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(preview.textView(), &typed);
        preview.textView()->viewport()->repaint();
    }
    if (kept.text.size() <= text.size())
        state.SkipWithError("nothing was typed");
}
BENCHMARK(BM_TypingInALargeText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The page reads the user's documents folder from a settings store: an empty one of its own.
    qputenv("MARVOK_REGISTRY", (scratch().path() + QStringLiteral("/registry.reg")).toLocal8Bit());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
