#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/core/IncomingMessage.h"

namespace {

TEST(IncomingMessageTest, SplitsSenderAndText) {
    struct Case {
        const char* payload;
        const char* sender;
        const char* text;
    };
    const Case cases[] = {
        {"SendUserMsg\nMira\nhello", "Mira", "hello"},
        {"SendUserToMsg\nOlek\nhi all", "Olek", "hi all"},
        {"SendUserMsg\n\nfrom nobody", "", "from nobody"},
        {"SendUserMsg\nMira\n", "Mira", ""},
        {"SendUserMsg\nMira\ntwo\nlines\n", "Mira", "two\nlines\n"},
        // The keyword is not looked at again.
        {"anything\nMira\nx", "Mira", "x"},
        {"\n\n", "", ""},
        {"SendUserMsg\n\x8e\x99\x9a\n\x80\xff", "\x8e\x99\x9a", "\x80\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const std::optional<IncomingMessage> message = SplitIncomingMessage(c.payload);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->Sender, c.sender);
        EXPECT_EQ(message->Text, c.text);
    }
}

TEST(IncomingMessageTest, FewerThanTwoLineFeedsIsNoMessage) {
    for (const char* payload : {"", "SendUserMsg", "SendUserMsg\nMira", "SendUserMsg\n"}) {
        SCOPED_TRACE(payload);
        EXPECT_FALSE(SplitIncomingMessage(payload).has_value());
    }
    EXPECT_FALSE(SplitIncomingMessage(nullptr).has_value());
}

}  // namespace
