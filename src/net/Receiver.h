#pragma once

#include <memory>
#include <vector>

#include "app/ProgramState.h"
#include "app/Records.h"

// Where the receiver thread hands what it accepted. The main thread owns every
// payload from the moment it is handed over.
class ReceiverSink {
  public:
    virtual ~ReceiverSink() = default;
    // An identity reply, as a new roster entry (UM_USER_ID).
    virtual void PostUserId(std::unique_ptr<UserEntry> entry) = 0;
    // A whole message datagram text with its NUL; message is UM_USER_MSG or UM_USER_TO_MSG.
    virtual void PostUserMessage(int message, std::unique_ptr<char[]> text) = 0;

    // One hand-over: Entry for UM_USER_ID, Text for the two message kinds.
    struct Item {
        int Message = 0;
        std::unique_ptr<UserEntry> Entry;
        std::unique_ptr<char[]> Text;
    };
    // What one batch of datagrams brought, in the order received. A sink that can
    // hand several over at once overrides this; by default each goes on its own.
    virtual void PostBatch(std::vector<Item>& items) {
        for (Item& item : items) {
            if (item.Message == UM_USER_ID) {
                PostUserId(std::move(item.Entry));
            } else {
                PostUserMessage(item.Message, std::move(item.Text));
            }
        }
    }
};

// Starts the receiver thread on State.Socket. False when the thread could not be
// created; GetLastError() then holds the code.
bool StartReceiverThread(ReceiverSink& sink);
// Stops the thread cooperatively and waits for it; does nothing when none runs.
void StopReceiverThread();
