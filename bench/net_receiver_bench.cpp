// Query-to-reply round trip through the receiver thread, against a plain UDP echo
// between two sockets on the same machine in the same run. Both answer from a
// thread that waits with the same calls, so the difference is the receiver's own
// work: the own-address filter, recognition and building the reply.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "net/Datagram.h"
#include "net/Endpoint.h"
#include "net/Receiver.h"
#include "platform/Resolver.h"
#include "platform/Sockets.h"
#include "platform/UdpSocket.h"

namespace {

const uint32_t kLoopback = InetAddr("127.0.0.1");

class DroppingSink : public ReceiverSink {
  public:
    void PostUserId(std::unique_ptr<UserEntry>) override {}
    void PostUserMessage(int, std::unique_ptr<char[]>) override {}
};

int BoundSocket() {
    const int fd = OpenUdpSocket();
    BindSocket(fd, kLoopback, 0);
    return fd;
}

uint16_t FreePort() {
    const int fd = BoundSocket();
    const uint16_t port = SocketPort(fd);
    closesocket(fd);
    return port;
}

// Sends the query and waits for the answer; false when none came.
bool RoundTrip(int client, const std::string& query, const PeerAddress& to) {
    SendTo(client, query.data(), query.size(), to);
    if (WaitForDatagram(client, nullptr, 2000) != WaitResult::Readable) return false;
    char buffer[kMaxDatagram];
    PeerAddress from;
    return ReceiveFrom(client, buffer, sizeof buffer, from) > 0;
}

void ReceiverRoundTrip(benchmark::State& state) {
    InitState();
    State.Port = FreePort();
    State.UserName = "Lab3";
    State.CurrentName = State.UserName.c_str();
    State.SystemText = "Unknow v6.1 build 0 (Linux 6.1.0-18-amd64)";
    State.UserInfo = "2nd floor";
    if (InitNetwork() != 1) {
        state.SkipWithError("endpoint not opened");
        return;
    }
    DroppingSink sink;
    StartReceiverThread(sink);
    const int client = BoundSocket();
    const PeerAddress to{kLoopback, Htons(State.Port)};
    const std::string query = BuildQueryUserId();
    for (auto _ : state) {
        if (!RoundTrip(client, query, to)) {
            state.SkipWithError("no reply");
            break;
        }
    }
    StopReceiverThread();
    closesocket(client);
    closesocket(State.Socket);
    State.Socket = 0;
    FreeState();
}
BENCHMARK(ReceiverRoundTrip)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);

void PlainEchoRoundTrip(benchmark::State& state) {
    const int echo = BoundSocket();
    const PeerAddress to{kLoopback, Htons(SocketPort(echo))};
    WakeEvent wake;
    std::atomic<bool> stop{false};
    std::thread echoer([&] {
        char buffer[kMaxDatagram + 1];
        while (!stop.load()) {
            if (WaitForDatagram(echo, &wake, -1) != WaitResult::Readable) continue;
            PeerAddress from;
            const int length = ReceiveFrom(echo, buffer, kMaxDatagram, from);
            if (length >= 0) SendTo(echo, buffer, static_cast<size_t>(length), from);
        }
    });
    const int client = BoundSocket();
    const std::string query = BuildQueryUserId();
    for (auto _ : state) {
        if (!RoundTrip(client, query, to)) {
            state.SkipWithError("no echo");
            break;
        }
    }
    stop.store(true);
    wake.Signal();
    echoer.join();
    closesocket(client);
    closesocket(echo);
}
BENCHMARK(PlainEchoRoundTrip)->UseRealTime()->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
