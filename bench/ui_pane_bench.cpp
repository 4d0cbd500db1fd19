// Cost of putting a line on top of the message pane as it fills up, with and
// without painting after every line, and the memory each line takes. The pane is
// shown at its layout size on the offscreen platform.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/MessagePane.h"

namespace {

// Chat lines of 20 to 100 bytes, as a busy day brings them.
std::vector<std::string> MakeLines(size_t count) {
    std::vector<std::string> lines;
    lines.reserve(count);
    uint32_t seed = 12345;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const size_t length = 20 + (seed >> 16) % 81;
        std::string line = "09:05 (Mira): ";
        while (line.size() < length) line += "word ";
        line.resize(length);
        lines.push_back(std::move(line));
    }
    return lines;
}

const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = MakeLines(4096);
    return lines;
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Fills a pane with count lines and reports what they cost in memory.
void Fill(MessagePane& pane, size_t count, benchmark::State& state) {
    const std::vector<std::string>& lines = Lines();
    size_t textBytes = 0;
    const size_t before = HeapInUse();
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i % lines.size()];
        textBytes += line.size();
        pane.InsertUtf8Line(line);
    }
    const size_t after = HeapInUse();
    state.counters["text_bytes_per_line"] = static_cast<double>(textBytes) / count;
    state.counters["heap_bytes_per_line"] = static_cast<double>(after - before) / count;
    state.counters["overhead_bytes_per_line"] =
        (static_cast<double>(after - before) - static_cast<double>(textBytes)) / count;
    state.counters["store_bytes_per_line"] = static_cast<double>(pane.MemoryBytes()) / count;
}

void ShowAtLayoutSize(QWidget& widget) {
    widget.resize(300, 205);
    widget.show();
    QApplication::processEvents();
}

// A line on top and a pass of the event loop after it, which paints what changed
// and puts it on the screen: the worst case, every line in a pass of its own.
void PaneInsertAndPaint(benchmark::State& state) {
    MessagePane pane;
    ShowAtLayoutSize(pane);
    Fill(pane, static_cast<size_t>(state.range(0)), state);
    QApplication::processEvents();
    const std::vector<std::string>& lines = Lines();
    size_t i = 0;
    for (auto _ : state) {
        pane.InsertUtf8Line(lines[i++ % lines.size()]);
        QApplication::processEvents();
    }
    state.counters["lines"] = pane.LineCount();
}
BENCHMARK(PaneInsertAndPaint)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// A line on top and a full repaint of every line in view, as after a resize.
void PaneInsertAndFullRepaint(benchmark::State& state) {
    MessagePane pane;
    ShowAtLayoutSize(pane);
    Fill(pane, static_cast<size_t>(state.range(0)), state);
    pane.viewport()->repaint();
    const std::vector<std::string>& lines = Lines();
    size_t i = 0;
    for (auto _ : state) {
        pane.InsertUtf8Line(lines[i++ % lines.size()]);
        pane.viewport()->repaint();
    }
    state.counters["lines"] = pane.LineCount();
}
BENCHMARK(PaneInsertAndFullRepaint)
    ->Arg(1000)
    ->Arg(1000000)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// The line on top alone; the repaint waits for the event loop.
void PaneInsert(benchmark::State& state) {
    MessagePane pane;
    ShowAtLayoutSize(pane);
    Fill(pane, static_cast<size_t>(state.range(0)), state);
    const std::vector<std::string>& lines = Lines();
    size_t i = 0;
    for (auto _ : state) pane.InsertUtf8Line(lines[i++ % lines.size()]);
    state.counters["lines"] = pane.LineCount();
}
BENCHMARK(PaneInsert)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// For comparison: a plain text control taking each line at the start of its document.
void PlainTextInsertAtTop(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    ShowAtLayoutSize(edit);
    const std::vector<std::string>& lines = Lines();
    for (int64_t i = 0; i < state.range(0); ++i) {
        edit.appendPlainText(QString::fromStdString(lines[static_cast<size_t>(i) % lines.size()]));
    }
    size_t i = 0;
    for (auto _ : state) {
        QTextCursor cursor(edit.document());
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(QString::fromStdString(lines[i++ % lines.size()]) + QChar('\n'));
        edit.viewport()->repaint();
    }
}
BENCHMARK(PlainTextInsertAtTop)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        // Font and glyph caches are made once per process; keep them out of the
        // per-line figures.
        MessagePane warmUp;
        ShowAtLayoutSize(warmUp);
        for (const std::string& line : Lines()) warmUp.InsertUtf8Line(line);
        warmUp.viewport()->repaint();
        QApplication::processEvents();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
