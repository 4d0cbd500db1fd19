#include "net/Receiver.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "net/Datagram.h"
#include "platform/UdpSocket.h"
#include "platform/WinError.h"

namespace {

// Datagrams taken from the socket with one call when a burst waits there.
constexpr int kBatch = 64;
// One receive buffer per datagram of a batch, one byte beyond the largest datagram
// that stays zero, so that a datagram filling all 1024 bytes still reads as a
// terminated text.
constexpr size_t kSlotBytes = kMaxDatagram + 1;

// Everything the running thread needs besides the program state; made by
// StartReceiverThread and destroyed by StopReceiverThread after the join.
struct ReceiverControl {
    ReceiverSink* Sink = nullptr;
    WakeEvent Wake;
    std::atomic<bool> Stop{false};
    std::thread Thread;
    // The receive buffers, zero bytes before every receive.
    std::unique_ptr<char[]> Buffers = std::make_unique<char[]>(kBatch * kSlotBytes);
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

// Answers a query at once; adds what goes to the main thread to the batch.
void HandleDatagram(std::vector<ReceiverSink::Item>& batch, const char* text, size_t length,
                    const PeerAddress& from) {
    const DatagramKind kind = RecognizeDatagram(std::string_view(text, length));
    switch (kind) {
        case DatagramKind::QueryUserId:
            AnswerQuery(from);
            break;
        case DatagramKind::SendUserId:
            if (auto entry =
                    UserEntryFromReply(std::string_view(text, length), from.Address,
                                       State.RefreshCount.load(std::memory_order_relaxed))) {
                batch.push_back({UM_USER_ID, std::move(entry), nullptr});
            }
            break;
        case DatagramKind::SendUserMsg:
        case DatagramKind::SendUserToMsg:
            // The copy runs to the text's NUL, whether or not the datagram carried one.
            batch.push_back({kind == DatagramKind::SendUserMsg ? UM_USER_MSG : UM_USER_TO_MSG,
                             nullptr, DupString(text)});
            break;
        case DatagramKind::Unknown:
            break;
    }
}

void ReceiverThread(ReceiverControl& control) {
    DatagramSlot slots[kBatch];
    for (int k = 0; k < kBatch; ++k) {
        slots[k].Data = control.Buffers.get() + k * kSlotBytes;
        slots[k].Capacity = kMaxDatagram;
    }
    std::vector<ReceiverSink::Item> batch;
    batch.reserve(kBatch);
    while (!control.Stop.load(std::memory_order_acquire)) {
        const WaitResult wait = WaitForDatagram(State.Socket, &control.Wake, -1);
        if (wait == WaitResult::Woken) continue;
        if (wait == WaitResult::Failed) {
            // A closed or broken socket: wait for the stop instead of spinning.
            WaitForDatagram(-1, &control.Wake, -1);
            continue;
        }
        // Whatever waits, up to a batch, with one call: a burst is drained faster
        // than one datagram per wake-up would drain it.
        const int received = ReceiveBatch(State.Socket, slots, kBatch);
        if (received <= 0) continue;  // errors are skipped unseen
        if (control.Stop.load(std::memory_order_acquire)) break;
        for (int k = 0; k < received; ++k) {
            DatagramSlot& slot = slots[k];
            // A datagram longer than the buffer was dropped whole; so is one from
            // this machine's own addresses.
            if (slot.Length >= 0 && !IsOwnAddress(slot.From.Address)) {
                const std::string_view text =
                    DatagramText(slot.Data, static_cast<size_t>(slot.Length));
                try {
                    HandleDatagram(batch, text.data(), text.size(), slot.From);
                } catch (const std::bad_alloc&) {
                    // Out of memory for the entry or the copy: the datagram is dropped.
                }
            }
            // The buffer is all zero bytes again for its next receive.
            std::memset(slot.Data, 0,
                        slot.Length < 0 ? slot.Capacity : static_cast<size_t>(slot.Length));
        }
        if (!batch.empty()) {
            control.Sink->PostBatch(batch);
            batch.clear();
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
