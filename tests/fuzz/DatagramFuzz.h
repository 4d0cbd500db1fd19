/*
 * Checks invariants of datagram parsing for arbitrary bytes. The text must be the bytes before the
 * first NUL or the whole buffer, and each recognised kind must start with its keyword. A split may
 * be refused only when too few line feeds are present, and accepted fields must survive a
 * build-and-split round trip. An Unknown datagram may start with none of the keywords.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "net/Datagram.h"

// Feeds one received datagram, exactly as many bytes as arrived, to recognition
// and splitting, and checks what must hold for any input. Returns the broken
// rule, or null when all hold. Shared by the fuzz target and the corpus replay.
inline const char* CheckDatagram(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string_view text = DatagramText(bytes, size);
    // The text must begin at the datagram's first byte and be no longer than it.
    if (text.data() != bytes || text.size() > size) return "text outside the datagram";
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) return "NUL inside the text";
    // A text shorter than the datagram must stop at a NUL; with the check above, the text is
    // exactly the bytes before the first NUL.
    if (text.size() < size && bytes[text.size()] != '\0') return "text cut before its end";

    // Counted once over the whole text, keyword included.
    const auto lineFeeds = std::count(text.begin(), text.end(), '\n');
    switch (RecognizeDatagram(text)) {
        case DatagramKind::QueryUserId:
            if (!text.starts_with(kQueryUserId)) return "query without its keyword";
            break;
        case DatagramKind::SendUserId: {
            if (!text.starts_with(kSendUserId)) return "reply without its keyword";
            const auto fields = SplitUserId(text);
            if (!fields) {
                // Three line feeds are enough for a reply, so a refusal breaks the rule; with
                // fewer, a refusal is correct and the check ends.
                if (lineFeeds >= 3) return "reply with three line feeds refused";
                break;
            }
            if (lineFeeds < 3) return "reply with too few line feeds accepted";
            // Only name and system are checked for line feeds; status and info may hold them.
            if (fields->Name.find('\n') != std::string_view::npos ||
                fields->System.find('\n') != std::string_view::npos) {
                return "line feed inside name or system";
            }
            // The round trip builds a reply from the fields, takes its text as a received datagram
            // would be taken and splits it again; all four fields must come back equal.
            const std::string again =
                BuildUserId(fields->Name, fields->System, fields->Status, fields->Info);
            const auto back = SplitUserId(DatagramText(again.data(), again.size()));
            if (!back || back->Name != fields->Name || back->System != fields->System ||
                back->Status != fields->Status || back->Info != fields->Info) {
                return "reply fields do not survive a rebuild";
            }
            // Built for a fixed address; the entry must keep the name and info and give that
            // address as dotted text.
            const auto entry = UserEntryFromReply(text, 0x0100007Fu, 1);
            if (!entry || entry->Name != fields->Name || entry->Info != fields->Info ||
                entry->Address != "127.0.0.1") {
                return "roster entry differs from the fields";
            }
            break;
        }
        case DatagramKind::SendUserMsg:
        case DatagramKind::SendUserToMsg: {
            // Taken again because this case covers two kinds, and the rebuild must keep the one it
            // was.
            const auto kind = RecognizeDatagram(text);
            const auto fields = SplitUserMessage(text);
            if (!fields) {
                // Two line feeds are enough for a message, so a refusal breaks the rule.
                if (lineFeeds >= 2) return "message with two line feeds refused";
                break;
            }
            if (fields->Sender.find('\n') != std::string_view::npos) return "line feed in sender";
            const std::string again = BuildUserMessage(kind, fields->Sender, fields->Text);
            const std::string_view againText = DatagramText(again.data(), again.size());
            // A rebuilt message must not turn from one message kind into the other.
            if (RecognizeDatagram(againText) != kind) return "message kind lost in a rebuild";
            const auto back = SplitUserMessage(againText);
            if (!back || back->Sender != fields->Sender || back->Text != fields->Text) {
                return "message fields do not survive a rebuild";
            }
            break;
        }
        case DatagramKind::Unknown:
            // No text that starts with a keyword may fall through to Unknown.
            for (const std::string_view keyword :
                 {kQueryUserId, kSendUserId, kSendUserMsg, kSendUserToMsg}) {
                if (text.starts_with(keyword)) return "keyword not recognised";
            }
            break;
    }
    return nullptr;
}
