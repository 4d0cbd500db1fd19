// Cost of turning a typed line into OEM bytes, as every send and every log line
// does: plain ASCII, a Cyrillic line with exact forms, and a line of characters
// that take their best fit or none.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/OemCodePage.h"

namespace {

std::string Repeat(const std::string& piece, size_t bytes) {
    std::string text;
    while (text.size() + piece.size() <= bytes) text += piece;
    return text;
}

void Convert(benchmark::State& state, int page, const std::string& piece) {
    SetOemCodePage(page);
    const std::string text = Repeat(piece, static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CharToOem(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SetOemCodePage(0);
}

void AsciiLine(benchmark::State& state) {
    Convert(state, 437, "lunch at noon? ");
}
BENCHMARK(AsciiLine)->Arg(120)->Arg(512);

void CyrillicLine(benchmark::State& state) {
    Convert(state, 866, "\u041f\u0440\u0438\u0432\u0435\u0442 ok ");
}
BENCHMARK(CyrillicLine)->Arg(120)->Arg(512);

void QuotesAndDashes(benchmark::State& state) {
    Convert(state, 850, "\u201cquoted\u201d \u2013 \u017c\u0142\u0107 \u2122 ");
}
BENCHMARK(QuotesAndDashes)->Arg(120)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
