// The roster at the size of a large network: 1,000 peers answering one refresh
// filed into the roster, and one refresh over 1,000 listed users (kept, and all
// dropped at once). The window is a stand-in that keeps the rows as a list box
// does and the pane lines as texts; ui_chat_bench measures the real window.
// Then the cost of one filed reply as the roster grows (1,000 and 10,000 users),
// and one refresh that drops 50,000 silent users, over a window that only counts
// its calls, so that the figures are the roster's own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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

// A window that only counts what it is asked to do: no rows kept, so neither the
// insertions nor the deletions cost more with the roster's size.
class CountingView final : public ChatView {
  public:
    void ShowLine(const std::string&, const std::string&, const std::string&) override { ++Lines; }
    void InsertRosterRow(int32_t, const std::string&) override { ++Inserted; }
    void DeleteRosterRow(int32_t) override { ++Deleted; }
    bool IsRosterRowSelected(int32_t) const override { return false; }
    int32_t SelectedRosterRowCount() const override { return 0; }
    void UpdateTrayHint(int32_t) override {}

    int64_t Lines = 0, Inserted = 0, Deleted = 0;
};

// The reply of peer i among many: a 15-byte name, a 40-byte system and an
// 80-byte information text, one in two Online and the rest Away, addresses
// spread over a /16.
std::unique_ptr<UserEntry> LargeReply(int i, uint32_t lastSeen, int16_t status) {
    auto entry = std::make_unique<UserEntry>();
    char name[24];
    std::snprintf(name, sizeof name, "Workstation%04d", i % 10000);
    entry->Name = name;
    entry->Address = "10.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
    entry->System = "Unknow v6.1 build 0 (Linux 6.1.0-18-amd)";
    entry->Status = status;
    entry->Info = std::string(80, 'i');
    entry->LastSeen = lastSeen;
    return entry;
}

int16_t LargeStatus(int i) {
    return static_cast<int16_t>(i % 2 == 0 ? 0 : 1);
}

void FillRoster(ChatView& view, int users, uint32_t lastSeen) {
    FreeState();
    InitState();
    State.UserList = std::make_unique<GrowList<UserEntry>>(10);
    CreateSeparators(view);
    for (int i = 0; i < users; ++i) HandleUserId(view, LargeReply(i, lastSeen, LargeStatus(i)));
}

// Every listed user answers a refresh and is confirmed in place: the main
// thread's cost per filed reply, which should not grow with the roster. The
// replies are made in handfuls just before they are filed, as the receiver
// thread hands them over, in the order the network delivers them.
void FileKnownReply(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    constexpr int kHandful = 64;
    CountingView view;
    FillRoster(view, users, 1);
    std::vector<std::unique_ptr<UserEntry>> replies;
    int64_t filed = 0;
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        replies.clear();
        for (int k = 0; k < kHandful; ++k, ++next) {
            const int i = static_cast<int>((int64_t{next} * 7919) % users);
            replies.push_back(LargeReply(i, 2, LargeStatus(i)));
        }
        state.ResumeTiming();
        for (auto& reply : replies) HandleUserId(view, std::move(reply));
        filed += kHandful;
    }
    state.counters["users"] = State.UserList->GetCount() - 2;
    state.counters["per_reply"] = benchmark::Counter(
        static_cast<double>(filed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FreeState();
}
BENCHMARK(FileKnownReply)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A hundred newcomers filed into a roster of the given size, each with its line
// and its row; they are taken out again untimed so the roster keeps its size.
void FileNewReply(benchmark::State& state) {
    const int users = static_cast<int>(state.range(0));
    constexpr int kNew = 100;
    CountingView view;
    FillRoster(view, users, 1);
    std::vector<std::unique_ptr<UserEntry>> replies;
    int64_t filed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        replies.clear();
        for (int k = 0; k < kNew; ++k) {
            auto reply = LargeReply(users + k, 1, LargeStatus(k));
            reply->Name = "Newcomer" + std::to_string(k);
            replies.push_back(std::move(reply));
        }
        state.ResumeTiming();
        for (auto& reply : replies) HandleUserId(view, std::move(reply));
        filed += kNew;
        state.PauseTiming();
        State.RefreshCount = 3;  // only the newcomers (stamped 1) are old enough
        for (int32_t i = State.UserList->GetCount() - 1; i > 0; --i) {
            if (State.UserList->GetAt(i)->Name.rfind("Newcomer", 0) == 0) RemoveUserAt(view, i);
        }
        state.ResumeTiming();
    }
    state.counters["users"] = State.UserList->GetCount() - 2;
    state.counters["per_reply"] = benchmark::Counter(
        static_cast<double>(filed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    FreeState();
}
BENCHMARK(FileNewReply)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One refresh that finds 50,000 listed users silent: a line and a removal each,
// in roster order.
void ExpireFiftyThousand(benchmark::State& state) {
    constexpr int kUsers = 50000;
    CountingView view;
    QuerySink sink, sender;
    int64_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view = CountingView();
        FillRoster(view, kUsers, 1);
        State.Socket = sender.Fd;
        State.Port = SocketPort(sink.Fd);
        State.RefreshCount = 100;
        state.ResumeTiming();
        RefreshUserList(view);
        removed += view.Deleted;
    }
    state.counters["removed"] =
        benchmark::Counter(static_cast<double>(removed), benchmark::Counter::kAvgIterations);
    State.Socket = 0;
    FreeState();
}
BENCHMARK(ExpireFiftyThousand)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
