// A burst of identity replies, as one refresh sent to a broadcast address brings
// them: 10,000 distinct replies sent as fast as one socket can, from 127.0.0.2
// (never 127.0.0.1, which a machine without a network card lists as its own
// address), to the receiver thread on the program's endpoint, which hands them
// over to this thread, which files them into the roster as the main thread would.
// Reports per run the datagrams sent, handed over, filed and dropped by the kernel
// (the RcvbufErrors count of /proc/net/snmp, which covers the whole network
// namespace: run it on a quiet machine), and the receive buffer the system granted.
// Argument 0: the buffer the program asks for; 1: the stock cap of an ordinary user.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "net/ChatView.h"
#include "net/Endpoint.h"
#include "net/Receiver.h"
#include "net/Roster.h"
#include "platform/Resolver.h"
#include "platform/Sockets.h"
#include "platform/UdpSocket.h"

namespace {

constexpr int kReplies = 10000;

class QuietView final : public ChatView {
  public:
    void ShowLine(const std::string&, const std::string&, const std::string&) override {}
    void InsertRosterRow(int32_t, const std::string&) override {}
    void DeleteRosterRow(int32_t) override {}
    bool IsRosterRowSelected(int32_t) const override { return false; }
    int32_t SelectedRosterRowCount() const override { return 0; }
    void UpdateTrayHint(int32_t) override {}
};

// The hand-over: a queue that this thread empties, as the main thread's events.
class QueueSink final : public ReceiverSink {
  public:
    void PostUserId(std::unique_ptr<UserEntry> entry) override {
        std::lock_guard<std::mutex> hold(Lock);
        Entries.push_back(std::move(entry));
        Handed.fetch_add(1, std::memory_order_relaxed);
    }
    void PostUserMessage(int, std::unique_ptr<char[]>) override {}

    std::vector<std::unique_ptr<UserEntry>> Take() {
        std::lock_guard<std::mutex> hold(Lock);
        std::vector<std::unique_ptr<UserEntry>> taken;
        taken.swap(Entries);
        return taken;
    }

    std::atomic<int64_t> Handed{0};

  private:
    std::mutex Lock;
    std::vector<std::unique_ptr<UserEntry>> Entries;
};

class SilentBoxes final : public BoxPresenter {
  public:
    void ShowError(const std::string&) override {}
    void ShowMessage(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// The UDP RcvbufErrors counter of this network namespace; -1 when unreadable.
int64_t UdpReceiveBufferErrors() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values;
    while (std::getline(snmp, names)) {
        if (names.rfind("Udp:", 0) != 0) continue;
        if (!std::getline(snmp, values)) return -1;
        std::istringstream n(names), v(values);
        std::string name, value;
        while (n >> name && v >> value) {
            if (name == "RcvbufErrors") return std::stoll(value);
        }
        return -1;
    }
    return -1;
}

uint16_t FreePort() {
    const int fd = OpenUdpSocket();
    BindSocket(fd, InetAddr("127.0.0.1"), 0);
    const uint16_t port = SocketPort(fd);
    closesocket(fd);
    return port;
}

void BurstOfReplies(benchmark::State& state) {
    SilentBoxes boxes;
    SetBoxPresenter(&boxes);
    std::vector<std::string> replies;
    for (int i = 0; i < kReplies; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "SendUserId\nU%06d\nOS\n0\ni", i);
        replies.emplace_back(text, std::strlen(text) + 1);  // the NUL travels too
    }
    int64_t sent = 0, handed = 0, filed = 0, dropped = 0, granted = 0;
    for (auto _ : state) {
        InitState();
        State.Port = FreePort();
        if (InitNetwork() != 1) {
            state.SkipWithError("endpoint not opened");
            break;
        }
        State.UserList = std::make_unique<GrowList<UserEntry>>(10);
        QuietView view;
        CreateSeparators(view);
        // With argument 1 the buffer is what an ordinary process gets on a stock
        // system (208 KiB counted), whatever this machine would grant.
        if (state.range(0) == 1) SetReceiveBuffer(State.Socket, 212992 / 2);
        QueueSink sink;
        StartReceiverThread(sink);
        granted = ReceiveBufferSize(State.Socket);

        const int peer = OpenUdpSocket();
        BindSocket(peer, InetAddr("127.0.0.2"), 0);
        const PeerAddress to{InetAddr("127.0.0.1"), Htons(State.Port)};
        const int64_t errorsBefore = UdpReceiveBufferErrors();
        const auto start = std::chrono::steady_clock::now();
        int64_t ok = 0;
        for (const std::string& reply : replies) {
            if (SendTo(peer, reply.data(), reply.size(), to) > 0) ++ok;
        }
        // File what comes until nothing more has come for a while.
        auto lastSeen = std::chrono::steady_clock::now();
        auto lastArrival = lastSeen;
        int64_t seen = 0;
        while (std::chrono::steady_clock::now() - lastSeen < std::chrono::milliseconds(300)) {
            for (auto& entry : sink.Take()) HandleUserId(view, std::move(entry));
            const int64_t now = sink.Handed.load(std::memory_order_relaxed);
            if (now != seen) {
                seen = now;
                lastSeen = lastArrival = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (auto& entry : sink.Take()) HandleUserId(view, std::move(entry));
        state.SetIterationTime(std::chrono::duration<double>(lastArrival - start).count());
        const int64_t errorsAfter = UdpReceiveBufferErrors();

        StopReceiverThread();
        closesocket(peer);
        closesocket(State.Socket);
        State.Socket = 0;
        sent += ok;
        handed += sink.Handed.load();
        filed += State.UserList->GetCount() - 2;
        dropped += errorsBefore < 0 ? 0 : errorsAfter - errorsBefore;
        FreeState();
    }
    using benchmark::Counter;
    state.counters["sent"] = Counter(static_cast<double>(sent), Counter::kAvgIterations);
    state.counters["handed"] = Counter(static_cast<double>(handed), Counter::kAvgIterations);
    state.counters["filed"] = Counter(static_cast<double>(filed), Counter::kAvgIterations);
    state.counters["kernel_drops"] = Counter(static_cast<double>(dropped), Counter::kAvgIterations);
    state.counters["rcvbuf"] = static_cast<double>(granted);
    SetBoxPresenter(nullptr);
}
BENCHMARK(BurstOfReplies)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
