#include "net/Sending.h"

#include <cstdint>
#include <memory>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "app/SentHistory.h"
#include "app/Texts.h"
#include "net/Datagram.h"
#include "platform/OemCodePage.h"
#include "platform/Resolver.h"
#include "platform/UdpSocket.h"

InputLineAfterSend SendInputLine(ChatView& view, SendMode mode, const std::string& input) {
    if (input.empty()) return InputLineAfterSend::Untouched;
    const std::string oemText = CharToOem(input);
    const std::string datagram = BuildUserMessage(
        mode == SendMode::Selected ? DatagramKind::SendUserToMsg : DatagramKind::SendUserMsg,
        CurrentNameText(), oemText);
    if (mode == SendMode::Selected && view.SelectedRosterRowCount() <= 0) {
        ResourceErrorBox(TextId::NoSelectedUsers);
        return InputLineAfterSend::Untouched;
    }

    int32_t reached = 0;
    std::string firstName;
    // An error box keeps the window's events flowing, so a refresh may shorten
    // the roster while it is open: the count is read again at every step.
    for (int32_t i = 0; i < State.UserList->GetCount(); ++i) {
        const UserEntry* entry = State.UserList->GetAt(i);
        if (entry == nullptr || entry->Status == SeparatorStatus) continue;
        if (mode == SendMode::Selected && !view.IsRosterRowSelected(i)) continue;
        const std::string name = entry->Name;
        const PeerAddress to{InetAddr(entry->Address), Htons(State.Port)};
        const int sent = SendTo(State.Socket, datagram.data(), datagram.size(), to);
        if (sent < 0) {
            ResourceErrorBox(TextId::SendToError);
            continue;
        }
        // The name is kept now: the entry itself may be gone after a later box.
        if (reached == 0) firstName = name;
        ++reached;
    }
    if (reached == 0) return InputLineAfterSend::Focus;

    std::string addressee;
    if (mode == SendMode::Selected) addressee = reached == 1 ? firstName : "*";
    view.ShowLine(CurrentNameText(), oemText, addressee);
    RememberSentLine(input);
    return State.ClearInput != 0 ? InputLineAfterSend::ClearAndFocus : InputLineAfterSend::Focus;
}
