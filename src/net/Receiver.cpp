#include "net/Receiver.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "net/Datagram.h"
#include "platform/UdpSocket.h"
#include "platform/WinError.h"

namespace {

// Everything the running thread needs besides the program state; made by
// StartReceiverThread and destroyed by StopReceiverThread after the join.
struct ReceiverControl {
    ReceiverSink* Sink = nullptr;
    WakeEvent Wake;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

std::unique_ptr<ReceiverControl> gReceiver;

bool IsOwnAddress(uint32_t address) {
    const GrowList<uint32_t>& list = *State.LocalAddressList;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (*list.GetAt(i) == address) return true;
    }
    return false;
}

void AnswerQuery(const PeerAddress& from) {
    const std::string reply =
        BuildUserId(CurrentNameText(), State.SystemText,
                    State.Status.load(std::memory_order_relaxed), State.UserInfo);
    // Nobody waits for a reply; a lost one is made good by a later refresh.
    SendTo(State.Socket, reply.data(), reply.size(), from);
}

void HandleDatagram(ReceiverSink& sink, const char* text, size_t length, const PeerAddress& from) {
    const DatagramKind kind = RecognizeDatagram(std::string_view(text, length));
    switch (kind) {
        case DatagramKind::QueryUserId:
            AnswerQuery(from);
            break;
        case DatagramKind::SendUserId:
            if (auto entry =
                    UserEntryFromReply(std::string_view(text, length), from.Address,
                                       State.RefreshCount.load(std::memory_order_relaxed))) {
                sink.PostUserId(std::move(entry));
            }
            break;
        case DatagramKind::SendUserMsg:
        case DatagramKind::SendUserToMsg:
            // The copy runs to the text's NUL, whether or not the datagram carried one.
            sink.PostUserMessage(kind == DatagramKind::SendUserMsg ? UM_USER_MSG : UM_USER_TO_MSG,
                                 DupString(text));
            break;
        case DatagramKind::Unknown:
            break;
    }
}

void ReceiverThread(ReceiverControl& control) {
    // One byte beyond the largest datagram stays zero, so a datagram that fills all
    // 1024 bytes still reads as a terminated text.
    char buffer[kMaxDatagram + 1];
    while (!control.Stop.load(std::memory_order_acquire)) {
        const WaitResult wait = WaitForDatagram(State.Socket, &control.Wake, -1);
        if (wait == WaitResult::Woken) continue;
        if (wait == WaitResult::Failed) {
            // A closed or broken socket: wait for the stop instead of spinning.
            WaitForDatagram(-1, &control.Wake, -1);
            continue;
        }
        std::memset(buffer, 0, sizeof buffer);
        PeerAddress from;
        const int length = ReceiveFrom(State.Socket, buffer, kMaxDatagram, from);
        if (length < 0) continue;  // errors and oversized datagrams are dropped unseen
        if (control.Stop.load(std::memory_order_acquire)) break;
        if (IsOwnAddress(from.Address)) continue;
        const std::string_view text = DatagramText(buffer, static_cast<size_t>(length));
        try {
            HandleDatagram(*control.Sink, text.data(), text.size(), from);
        } catch (const std::bad_alloc&) {
            // Out of memory for the entry or the copy: the datagram is dropped.
        }
    }
}

}  // namespace

bool StartReceiverThread(ReceiverSink& sink) {
    if (gReceiver) return true;
    auto control = std::make_unique<ReceiverControl>();
    if (!control->Wake.Valid()) return false;  // the event set GetLastError()
    control->Sink = &sink;
    try {
        ReceiverControl& running = *control;
        control->Thread = std::thread([&running] { ReceiverThread(running); });
    } catch (const std::system_error& error) {
        const int code = error.code().value();
        // The original system reports a thread it cannot make as short of memory.
        SetLastError(code == EAGAIN || code == ENOMEM ? 8 : FileErrorFromErrno(code));
        return false;
    }
    gReceiver = std::move(control);
    return true;
}

void StopReceiverThread() {
    if (!gReceiver) return;
    gReceiver->Stop.store(true, std::memory_order_release);
    gReceiver->Wake.Signal();
    if (gReceiver->Thread.joinable()) gReceiver->Thread.join();
    gReceiver.reset();
}
