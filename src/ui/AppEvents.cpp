/*
 * Hands receiver results to the main thread through a bounded queue, and posts one wake event
 * whenever Push reports that the queue should be woken. Single results go through the same queue
 * as one-item batches.
 */
#include "ui/AppEvents.h"

#include <utility>

QEvent::Type HandOverEventType() {
    // The type is registered on the first call and reused after that, so every wake event has the
    // same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

void Wake() {
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(HandOverEventType()));
}

}  // namespace

void PostingReceiverSink::PostUserId(std::unique_ptr<UserEntry> entry) {
    std::vector<Item> one;
    one.push_back({UM_USER_ID, std::move(entry), nullptr});
    PostBatch(one);
}

void PostingReceiverSink::PostUserMessage(int message, std::unique_ptr<char[]> text) {
    std::vector<Item> one;
    one.push_back({message, nullptr, std::move(text)});
    PostBatch(one);
}

void PostingReceiverSink::PostBatch(std::vector<Item>& items) {
    if (Waiting.Push(items)) Wake();
}

void PostingReceiverSink::Rewake() {
    Wake();
}
