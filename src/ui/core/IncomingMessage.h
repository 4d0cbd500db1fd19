#pragma once

#include <optional>
#include <string>

// A message datagram's text split into its parts: keyword line, sender line, and
// the text after the second line feed (further line feeds included).
struct IncomingMessage {
    std::string Sender;
    std::string Text;
};

// Empty when the payload has fewer than two line feeds. The keyword is not
// looked at again; the receiver has already recognised it.
std::optional<IncomingMessage> SplitIncomingMessage(const char* payload);
