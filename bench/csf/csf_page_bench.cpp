// Targets: ReadCsf of a 20,000-row table and filling List1 with it, at most 200 ms; a row of 2,000,000
// characters (with or without blanks) shown and the window answering within 0.5 s of the click; one
// keystroke in the search box on 20,000 rows at most 50 ms, the list repainted.
#include "bench/csf/game_sized_table.h"
#include "csf/csf_editor_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <benchmark/benchmark.h>

using namespace marvok;
using marvok::bench::BenchRows;
using marvok::bench::gameSizedTable;

namespace {

// From "Choisir" to a list that is laid out and painted, as the user sees it.
void BM_OpenCsf20000RowsOnThePage(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.csf"));
    if (!WriteCsf(path, gameSizedTable(), 3).ok()) {
        state.SkipWithError("could not write the table");
        return;
    }
    QWidget panel;
    panel.resize(660, 470);
    auto* page = new CsfEditorPage(&panel);
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("List1"));
    panel.show();
    for (auto _ : state) {
        page->OpenCsf(path);
        list->repaint();
        if (list->count() != BenchRows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_OpenCsf20000RowsOnThePage)->Unit(benchmark::kMillisecond);

// A click on a line with a 2,000,000-character text, until Text5 has painted it and the window's
// pending events have run. Argument: 1 with a blank every eight characters, 0 without any blank.
void BM_ClickOnA2000000CharacterRow(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.csf"));
    QString text = QString(2000000, QChar(u'x'));
    if (state.range(0) == 1) {
        for (qsizetype i = 7; i < text.size(); i += 8)
            text[i] = u' ';
    }
    const CsfTable table{{QStringLiteral("LONG:ROW"), text, false, {}},
                         {QStringLiteral("SHORT"), QStringLiteral("s"), false, {}}};
    if (!WriteCsf(path, table, 0).ok()) {
        state.SkipWithError("could not write the table");
        return;
    }
    QWidget panel;
    panel.resize(660, 470);
    auto* page = new CsfEditorPage(&panel);
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("List1"));
    auto* value = panel.findChild<QPlainTextEdit*>(QStringLiteral("Text5"));
    panel.show();
    page->OpenCsf(path);
    QApplication::processEvents();
    for (auto _ : state) {
        list->setCurrentRow(0);
        value->viewport()->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        if (value->document()->characterCount() < 2000000)
            state.SkipWithError("the text is not shown whole");
        list->setCurrentRow(1);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickOnA2000000CharacterRow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One key typed at the end of a 2,000,000-character row: the row takes the text, the window answers.
void BM_KeystrokeInA2000000CharacterRow(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.csf"));
    if (!WriteCsf(path, {{QStringLiteral("LONG:ROW"), QString(2000000, QChar(u'x')), false, {}}}, 0).ok()) {
        state.SkipWithError("could not write the table");
        return;
    }
    QWidget panel;
    panel.resize(660, 470);
    auto* page = new CsfEditorPage(&panel);
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("List1"));
    auto* value = panel.findChild<QPlainTextEdit*>(QStringLiteral("Text5"));
    panel.show();
    page->OpenCsf(path);
    list->setCurrentRow(0);
    value->moveCursor(QTextCursor::End);
    QApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(value, &press);
        QApplication::sendEvent(value, &release);
        value->viewport()->repaint();
        QApplication::processEvents();
    }
    if (!page->table()[0].Value.endsWith(u'a'))
        state.SkipWithError("the key did not reach the row");
}
BENCHMARK(BM_KeystrokeInA2000000CharacterRow)->Unit(benchmark::kMillisecond);

// One keystroke in the search box: the filter over 20,000 labels and texts and the list repainted.
void BM_SearchKeystroke20000Rows(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.csf"));
    if (!WriteCsf(path, gameSizedTable(), 3).ok()) {
        state.SkipWithError("could not write the table");
        return;
    }
    QWidget panel;
    panel.resize(660, 470);
    auto* page = new CsfEditorPage(&panel);
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("List1"));
    auto* search = panel.findChild<QLineEdit*>(QStringLiteral("txtCSearch"));
    panel.show();
    page->OpenCsf(path);
    QApplication::processEvents();
    // What a translator types, one key at a time, then erases.
    const QString word = QStringLiteral("ÉLITE N° 1999");
    qsizetype typed = 0;
    bool erasing = false;
    for (auto _ : state) {
        typed += erasing ? -1 : 1;
        search->setText(word.left(typed));
        list->viewport()->repaint();
        if (typed == word.size())
            erasing = true;
        else if (typed == 0)
            erasing = false;
    }
}
BENCHMARK(BM_SearchKeystroke20000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
