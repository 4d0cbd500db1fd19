// The roster at the size of a large network: 1,000 peers answering one refresh
// filed into the roster, and one refresh over 1,000 listed users (kept, and all
// dropped at once). The window is a stand-in that keeps the rows as a list box
// does and the pane lines as texts; ui_chat_bench measures the real window.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "net/ChatView.h"
#include "net/Discovery.h"
#include "net/Roster.h"
#include "platform/Resolver.h"
#include "platform/Sockets.h"
#include "platform/UdpSocket.h"

namespace {

constexpr int kPeers = 1000;

class RowsView final : public ChatView {
  public:
    void ShowLine(const std::string& name, const std::string& text,
                  const std::string& addressee) override {
        Lines.push_back("(" + name + ")" + (addressee.empty() ? "" : "(" + addressee + ")") + ": " +
                        text);
    }
    void InsertRosterRow(int32_t index, const std::string& windowText) override {
        Rows.insert(Rows.begin() + index, windowText);
    }
    void DeleteRosterRow(int32_t index) override { Rows.erase(Rows.begin() + index); }
    bool IsRosterRowSelected(int32_t) const override { return false; }
    int32_t SelectedRosterRowCount() const override { return 0; }
    void UpdateTrayHint(int32_t) override {}

    std::vector<std::string> Rows;
    std::vector<std::string> Lines;
};

// The replies of one refresh: one in two Online, the rest Away or DND, stamped
// as the receiver thread stamps them.
std::vector<std::unique_ptr<UserEntry>> Replies(uint32_t lastSeen) {
    std::vector<std::unique_ptr<UserEntry>> replies;
    for (int i = 0; i < kPeers; ++i) {
        auto entry = std::make_unique<UserEntry>();
        entry->Name = "peer" + std::to_string(i);
        entry->Address = "10.0." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
        entry->System = "Unknow v6.1 build 0 (Linux 6.1.0-18-amd64)";
        entry->Status = static_cast<int16_t>(i % 2 == 0 ? 0 : 1 + i % 3 / 2);
        entry->Info = "desk " + std::to_string(i);
        entry->LastSeen = lastSeen;
        replies.push_back(std::move(entry));
    }
    return replies;
}

void FreshRoster(RowsView& view) {
    FreeState();
    InitState();
    State.UserList = std::make_unique<GrowList<UserEntry>>(10);
    view = RowsView();
    CreateSeparators(view);
}

// All 1,000 answers to one refresh, each new, filed with its row and its line.
void FileThousandReplies(benchmark::State& state) {
    RowsView view;
    for (auto _ : state) {
        state.PauseTiming();
        FreshRoster(view);
        auto replies = Replies(1);
        state.ResumeTiming();
        for (auto& reply : replies) HandleUserId(view, std::move(reply));
        benchmark::DoNotOptimize(view.Rows.data());
    }
    state.counters["users"] = State.UserList->GetCount() - 2;
    FreeState();
}
BENCHMARK(FileThousandReplies)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same answers once more: every user confirmed in place (the steady state).
void ConfirmThousandReplies(benchmark::State& state) {
    RowsView view;
    FreshRoster(view);
    for (auto& reply : Replies(1)) HandleUserId(view, std::move(reply));
    for (auto _ : state) {
        state.PauseTiming();
        auto replies = Replies(2);
        state.ResumeTiming();
        for (auto& reply : replies) HandleUserId(view, std::move(reply));
    }
    FreeState();
}
BENCHMARK(ConfirmThousandReplies)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A socket on loopback that takes the queries (and drops what it cannot hold).
struct QuerySink {
    QuerySink() {
        Fd = OpenUdpSocket();
        BindSocket(Fd, InetAddr("127.0.0.1"), 0);
    }
    ~QuerySink() { closesocket(Fd); }
    int Fd;
};

// One refresh over 1,000 listed users who all answered lately: the expiry pass
// keeps everyone, then the query goes to the host list's one broadcast-like address.
void RefreshThousandListed(benchmark::State& state) {
    RowsView view;
    QuerySink sink, sender;
    FreshRoster(view);
    for (auto& reply : Replies(1)) HandleUserId(view, std::move(reply));
    State.Socket = sender.Fd;
    State.Port = SocketPort(sink.Fd);
    State.HostList->Append(std::make_unique<HostEntry>(HostEntry{"127.0.0.1"}));
    for (auto _ : state) {
        state.PauseTiming();
        State.RefreshCount = 2;  // everyone fresh
        state.ResumeTiming();
        RefreshUserList(view);
    }
    State.Socket = 0;
    FreeState();
}
BENCHMARK(RefreshThousandListed)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One refresh that finds all 1,000 silent: a line and a removal each.
void RefreshThousandExpire(benchmark::State& state) {
    RowsView view;
    QuerySink sink, sender;
    for (auto _ : state) {
        state.PauseTiming();
        FreshRoster(view);
        for (auto& reply : Replies(1)) HandleUserId(view, std::move(reply));
        State.Socket = sender.Fd;
        State.Port = SocketPort(sink.Fd);
        State.RefreshCount = 100;
        state.ResumeTiming();
        RefreshUserList(view);
    }
    State.Socket = 0;
    FreeState();
}
BENCHMARK(RefreshThousandExpire)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
