// Cost of building and splitting one datagram of each kind.
#include <benchmark/benchmark.h>

#include <string>

#include "net/Datagram.h"

namespace {

// Built once before any benchmark runs, so the recognize-and-split loops time only the parsing of
// these bytes and not their building.
const std::string kReply =
    BuildUserId("Lab3", "Unknow v6.1 build 0 (Linux 6.1.0-18-amd64)", 1, "2nd floor, room 12");
const std::string kMessage =
    BuildUserMessage(DatagramKind::SendUserMsg, "Lab3", std::string(120, 'm'));
const std::string kLongMessage =
    BuildUserMessage(DatagramKind::SendUserToMsg, "Lab3", std::string(512, 'm'));

void BuildQuery(benchmark::State& state) {
    // DoNotOptimize keeps the built datagram from being discarded, so the whole build stays inside
    // the timed loop.
    for (auto _ : state) benchmark::DoNotOptimize(BuildQueryUserId());
}
BENCHMARK(BuildQuery);

void BuildReply(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildUserId("Lab3", "Unknow v6.1 build 0 (Linux 6.1.0-18-amd64)",
                                             1, "2nd floor, room 12"));
    }
}
BENCHMARK(BuildReply);

void BuildMessage(benchmark::State& state) {
    // The text is made once outside the loop, so only BuildUserMessage is timed; the arguments 120
    // and 512 give its length.
    const std::string text(static_cast<size_t>(state.range(0)), 'm');
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildUserMessage(DatagramKind::SendUserMsg, "Lab3", text));
    }
}
BENCHMARK(BuildMessage)->Arg(120)->Arg(512);

void RecognizeAndSplitReply(benchmark::State& state) {
    for (auto _ : state) {
        const std::string_view text = DatagramText(kReply.data(), kReply.size());
        // SplitUserId runs only when the bytes are recognized as SendUserId.
        if (RecognizeDatagram(text) == DatagramKind::SendUserId) {
            benchmark::DoNotOptimize(SplitUserId(text));
        }
    }
}
BENCHMARK(RecognizeAndSplitReply);

// What the receiver thread does with a reply: split it and fill a roster entry.
void ReplyToRosterEntry(benchmark::State& state) {
    for (auto _ : state) {
        const std::string_view text = DatagramText(kReply.data(), kReply.size());
        benchmark::DoNotOptimize(UserEntryFromReply(text, 0x0100007Fu, 3));
    }
}
BENCHMARK(ReplyToRosterEntry);

void RecognizeAndSplitMessage(benchmark::State& state) {
    // Argument 0 picks the 120-byte SendUserMsg datagram; argument 1 picks the 512-byte
    // SendUserToMsg datagram.
    const std::string& bytes = state.range(0) == 0 ? kMessage : kLongMessage;
    for (auto _ : state) {
        const std::string_view text = DatagramText(bytes.data(), bytes.size());
        // Any recognized kind is split, so both message kinds take the same path here.
        if (RecognizeDatagram(text) != DatagramKind::Unknown) {
            benchmark::DoNotOptimize(SplitUserMessage(text));
        }
    }
}
BENCHMARK(RecognizeAndSplitMessage)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
