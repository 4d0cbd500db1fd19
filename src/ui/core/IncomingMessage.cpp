#include "ui/core/IncomingMessage.h"

#include <string_view>

std::optional<IncomingMessage> SplitIncomingMessage(const char* payload) {
    if (payload == nullptr) return std::nullopt;
    const std::string_view text(payload);
    const size_t first = text.find('\n');
    if (first == std::string_view::npos) return std::nullopt;
    const size_t second = text.find('\n', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    IncomingMessage message;
    message.Sender.assign(text.substr(first + 1, second - first - 1));
    message.Text.assign(text.substr(second + 1));
    return message;
}
