// The chat path through the real main window on the offscreen platform:
// 1,000 peers' identity replies posted by the receiver side and filed in the
// roster and its list box, and the latency from a peer's sendto of a message to
// its line being written to the log, against a plain UDP echo in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/ui/support/FormControls.h"
#include "app/ProgramState.h"
#include "config/Settings.h"
#include "net/Datagram.h"
#include "net/Endpoint.h"
#include "net/Roster.h"
#include "platform/Resolver.h"
#include "platform/Sockets.h"
#include "platform/UdpSocket.h"
#include "ui/AppEvents.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"

namespace {

constexpr int kPeers = 1000;

uint16_t FreePort() {
    const int fd = OpenUdpSocket();
    BindSocket(fd, InetAddr("127.0.0.1"), 0);
    const uint16_t port = SocketPort(fd);
    closesocket(fd);
    return port;
}

// The program as its entry starts it, in a temporary directory with logging on.
class Program {
  public:
    Program() {
        const std::string ini =
            "[Main]\nUserName=Mira\n[Settings]\nPort=" + std::to_string(FreePort()) +
            "\nInsertTime=0\nEnableLog=1\nIntervalBroadcast=0\n";
        std::ofstream(Dir() + "vostel.ini") << ini;
        InitState();
        WSAStartup(0x0101);
        State.ExeDir = Dir();
        ReadSettings();
        Up = InitNetwork() != 0;
        if (!Up) return;
        Form = std::make_unique<TMainForm>();
        Form->VostelFormCreate();
        Form->show();
        QCoreApplication::processEvents();
    }
    ~Program() {
        if (Form) Form->VostelFormClose();
        Form.reset();
        if (State.Socket != 0) closesocket(State.Socket);
        State.Socket = 0;
        WSACleanup();
        FreeState();
    }
    std::string Dir() const { return TempDir.path().toStdString() + "/"; }

    QTemporaryDir TempDir;
    std::unique_ptr<TMainForm> Form;
    bool Up = false;
};

// Runs the event loop until the condition holds; false after two seconds.
template <class Condition>
bool SpinUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The median and 90th percentile of the single measurements, in microseconds.
void ReportPercentiles(benchmark::State& state, std::vector<double> samples) {
    if (samples.empty()) return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
    state.counters["p90_us"] = samples[samples.size() * 9 / 10] * 1e6;
}

std::unique_ptr<UserEntry> PeerReply(int i) {
    auto entry = std::make_unique<UserEntry>();
    entry->Name = "peer" + std::to_string(i);
    entry->Address = "10.0." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
    entry->System = "Unknow v6.1 build 0 (Linux 6.1.0-18-amd64)";
    entry->Status = static_cast<int16_t>(i % 2 == 0 ? 0 : 1 + i % 3 / 2);
    entry->Info = "desk " + std::to_string(i);
    entry->LastSeen = State.RefreshCount.load();
    return entry;
}

// 1,000 answers posted at once as the receiver thread posts them, then handled by
// the window: roster entries, list box rows and "has connected" lines (logged).
void FileThousandRepliesInWindow(benchmark::State& state) {
    Program program;
    if (!program.Up) {
        state.SkipWithError("endpoint not opened");
        return;
    }
    TMainForm& form = *program.Form;
    const QListWidget* list = ListBox1(form);
    for (auto _ : state) {
        for (int i = 0; i < kPeers; ++i) {
            QCoreApplication::postEvent(QCoreApplication::instance(),
                                        new UserIdEvent(PeerReply(i)));
        }
        if (!SpinUntil([&] { return list->count() == kPeers + 2; })) {
            state.SkipWithError("replies not filed");
            break;
        }
        state.PauseTiming();
        for (int32_t i = State.UserList->GetCount() - 1; i >= 0; --i) {
            if (State.UserList->GetAt(i)->Status != SeparatorStatus) RemoveUserAt(form, i);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(FileThousandRepliesInWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Stands in front of the window's hook for the message events: hands each to
// the window's own HandleAppMessage, as its filter does, and notes the moment it
// returned, that is when the line has been shown and written to the log. The
// repaint that follows is not on the way to the log.
class HandledClock final : public QObject {
  public:
    explicit HandledClock(TMainForm& form) : Form(form) {}
    std::chrono::steady_clock::time_point Handled, Arrived;
    int Count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (static_cast<int>(event->type()) != UM_USER_MSG) return false;
        Arrived = std::chrono::steady_clock::now();
        Form.HandleAppMessage(event);
        Handled = std::chrono::steady_clock::now();
        ++Count;
        return true;
    }

  private:
    TMainForm& Form;
};

// A peer on another loopback address sends "SendUserMsg"; the time until the
// window has written its line to the log.
void MessageToLogLine(benchmark::State& state) {
    Program program;
    if (!program.Up) {
        state.SkipWithError("endpoint not opened");
        return;
    }
    HandledClock clock(*program.Form);
    qApp->installEventFilter(&clock);
    const int peer = OpenUdpSocket();
    BindSocket(peer, InetAddr("127.0.0.2"), 0);
    const PeerAddress to{InetAddr("127.0.0.1"), Htons(State.Port)};
    const std::string logPath = State.LogFile;
    std::vector<double> samples, handling;
    int n = 0;
    for (auto _ : state) {
        const std::string datagram =
            BuildUserMessage(DatagramKind::SendUserMsg, "peer", "message " + std::to_string(n++));
        const int before = clock.Count;
        const auto sent = std::chrono::steady_clock::now();
        SendTo(peer, datagram.data(), datagram.size(), to);
        if (!SpinUntil([&] { return clock.Count > before; })) {
            state.SkipWithError("message not shown");
            break;
        }
        const double seconds = std::chrono::duration<double>(clock.Handled - sent).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        handling.push_back(std::chrono::duration<double>(clock.Handled - clock.Arrived).count());
        // Let the window repaint before the next message, as between chat lines.
        QCoreApplication::processEvents();
    }
    ReportPercentiles(state, samples);
    // Of which the window's own handling, from the event to the written line.
    if (!handling.empty()) {
        std::sort(handling.begin(), handling.end());
        state.counters["handling_median_us"] = handling[handling.size() / 2] * 1e6;
    }
    qApp->removeEventFilter(&clock);
    closesocket(peer);
    std::ifstream log(logPath);
    std::string line, last;
    while (std::getline(log, line)) last = line;
    if (n > 0 && last != "(peer): message " + std::to_string(n - 1)) {
        state.SkipWithError("the log does not end with the last message");
    }
}
BENCHMARK(MessageToLogLine)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The baseline: a datagram to a thread that sends it straight back, both ends
// waiting in the same calls the receiver thread uses.
void PlainUdpEcho(benchmark::State& state) {
    const int echo = OpenUdpSocket();
    BindSocket(echo, InetAddr("127.0.0.1"), 0);
    const PeerAddress to{InetAddr("127.0.0.1"), Htons(SocketPort(echo))};
    WakeEvent wake;
    std::atomic<bool> stop{false};
    std::thread echoer([&] {
        char buffer[kMaxDatagram];
        while (!stop.load()) {
            if (WaitForDatagram(echo, &wake, -1) != WaitResult::Readable) continue;
            PeerAddress from;
            const int length = ReceiveFrom(echo, buffer, sizeof buffer, from);
            if (length >= 0) SendTo(echo, buffer, static_cast<size_t>(length), from);
        }
    });
    const int client = OpenUdpSocket();
    BindSocket(client, InetAddr("127.0.0.2"), 0);
    const std::string datagram = BuildUserMessage(DatagramKind::SendUserMsg, "peer", "message");
    char buffer[kMaxDatagram];
    std::vector<double> samples;
    for (auto _ : state) {
        const auto sent = std::chrono::steady_clock::now();
        SendTo(client, datagram.data(), datagram.size(), to);
        if (WaitForDatagram(client, nullptr, 2000) != WaitResult::Readable) {
            state.SkipWithError("no echo");
            break;
        }
        PeerAddress from;
        ReceiveFrom(client, buffer, sizeof buffer, from);
        samples.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
    }
    ReportPercentiles(state, samples);
    stop.store(true);
    wake.Signal();
    echoer.join();
    closesocket(client);
    closesocket(echo);
}
BENCHMARK(PlainUdpEcho)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
