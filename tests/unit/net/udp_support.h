#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/ErrorBox.h"
#include "net/Receiver.h"
#include "platform/UdpSocket.h"

// Real UDP sockets on the loopback network for the endpoint and receiver tests.

// 127.0.0.1, 127.0.0.2, ... in network byte order.
uint32_t Loopback(uint8_t last = 1);

// A UDP port that was free a moment ago (host byte order).
uint16_t FreeUdpPort();

struct ReceivedDatagram {
    std::string Bytes;
    PeerAddress From;
};

// A peer's socket bound to a loopback address and a port of its own.
class TestSocket {
  public:
    explicit TestSocket(uint32_t address = Loopback());
    ~TestSocket();
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    // Sends the bytes as one datagram to the port on 127.0.0.1.
    void SendTo(uint16_t port, const std::string& bytes) const;
    // The next datagram, or nothing when none came within the time.
    std::optional<ReceivedDatagram> Receive(
        std::chrono::milliseconds wait = std::chrono::seconds(5)) const;
    uint16_t Port() const { return PortNumber; }

  private:
    int Fd = -1;
    uint16_t PortNumber = 0;
};

// Collects what the receiver thread hands over.
class CollectingSink : public ReceiverSink {
  public:
    struct Message {
        int Kind;
        std::string Text;
    };

    void PostUserId(std::unique_ptr<UserEntry> entry) override;
    void PostUserMessage(int message, std::unique_ptr<char[]> text) override;

    // Waits until at least count items of each kind have arrived (or the time is up)
    // and returns copies.
    std::vector<UserEntry> UserIds(size_t count);
    std::vector<Message> Messages(size_t count);

  private:
    std::mutex Lock;
    std::condition_variable Arrived;
    std::vector<UserEntry> Entries;
    std::vector<Message> Texts;
};

// Records error boxes instead of showing them.
class BoxRecorder : public BoxPresenter {
  public:
    BoxRecorder() { SetBoxPresenter(this); }
    ~BoxRecorder() override { SetBoxPresenter(nullptr); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void ShowMessage(const std::string& text, const std::string&) override {
        Errors.push_back(text);
    }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    std::vector<std::string> Errors;
};
