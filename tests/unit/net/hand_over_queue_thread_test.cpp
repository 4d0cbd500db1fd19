#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgramState.h"
#include "net/Datagram.h"
#include "net/Endpoint.h"
#include "net/HandOverQueue.h"
#include "net/Receiver.h"
#include "platform/Sockets.h"
#include "udp_support.h"

using namespace std::string_literals;
using Item = HandOverQueue::Item;

namespace {

// A message item whose text is its number.
Item Numbered(int n) {
    const std::string text = std::to_string(n);
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return {UM_USER_MSG, nullptr, std::move(copy)};
}

std::vector<Item> Batch(int first, int count) {
    std::vector<Item> items;
    for (int n = first; n < first + count; ++n) items.push_back(Numbered(n));
    return items;
}

std::vector<int> Numbers(const std::vector<Item>& items) {
    std::vector<int> numbers;
    for (const Item& item : items) numbers.push_back(std::stoi(item.Text.get()));
    return numbers;
}

std::vector<int> Range(int first, int count) {
    std::vector<int> numbers;
    for (int n = first; n < first + count; ++n) numbers.push_back(n);
    return numbers;
}

}  // namespace

TEST(HandOverQueueTest, KeepsOrderUpToItsCapacityAndCountsWhatItDrops) {
    HandOverQueue queue(10);
    std::vector<Item> batch = Batch(0, 4);
    EXPECT_TRUE(queue.Push(batch)) << "the first item wakes the consumer";
    EXPECT_TRUE(batch.empty());
    batch = Batch(4, 9);  // 6 fit, 3 do not
    EXPECT_FALSE(queue.Push(batch)) << "a wake-up is already pending";
    EXPECT_EQ(Numbers(batch), Range(10, 3)) << "the tail of the batch is what is dropped";
    EXPECT_EQ(queue.Dropped(), 3u);
    EXPECT_EQ(queue.Size(), 10u);
    batch = Batch(13, 2);
    EXPECT_FALSE(queue.Push(batch));
    EXPECT_EQ(queue.Dropped(), 5u);

    std::vector<Item> out;
    EXPECT_TRUE(queue.Take(out, 3));
    EXPECT_EQ(Numbers(out), Range(0, 3));
    // Room again, across the ring's end.
    batch = Batch(20, 3);
    EXPECT_FALSE(queue.Push(batch));
    EXPECT_TRUE(batch.empty());
    out.clear();
    EXPECT_FALSE(queue.Take(out, 100)) << "emptied";
    std::vector<int> expected = Range(3, 7);
    for (int n : Range(20, 3)) expected.push_back(n);
    EXPECT_EQ(Numbers(out), expected);
    EXPECT_EQ(queue.Dropped(), 5u);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(HandOverQueueTest, WakesTheConsumerOnlyWhenItHasNoWakeUpPending) {
    HandOverQueue queue(4);
    std::vector<Item> out;
    struct Step {
        const char* what;
        int push;     // items pushed, or 0 for a take
        size_t take;  // items taken
        bool result;  // Push: wake the consumer; Take: items remain
    };
    const Step steps[] = {
        {"first push wakes", 1, 0, true},
        {"second push does not", 1, 0, false},
        {"a take that leaves items keeps the wake-up", 0, 1, true},
        {"so a push does not wake", 1, 0, false},
        {"the emptying take ends the wake-up", 0, 10, false},
        {"the next push wakes again", 1, 0, true},
        {"a full queue drops", 9, 0, false},
        {"an empty take of a full queue keeps it", 0, 0, true},
        {"emptied again", 0, 4, false},
        {"a push that drops everything does not wake", 0, 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.push > 0) {
            std::vector<Item> batch = Batch(0, step.push);
            EXPECT_EQ(queue.Push(batch), step.result);
        } else {
            EXPECT_EQ(queue.Take(out, step.take), step.result);
        }
    }
    std::vector<Item> none;
    EXPECT_FALSE(queue.Push(none));
    EXPECT_EQ(queue.Dropped(), 6u);
}

// The receiver and the main thread at once: batches of every size against takes
// of every size, the consumer sleeping until woken as the event loop does. Every
// item arrives once, in order, or is counted as dropped; no wake-up is lost (a
// lost one leaves the consumer asleep with items waiting, and the wait times out).
TEST(HandOverQueueThreadTest, ProducerAndSlicedConsumerLoseNothingUncounted) {
    constexpr int kItems = 200000;
    HandOverQueue queue(256);
    std::mutex lock;
    std::condition_variable woken;
    int wakeUps = 0;  // posted and not yet delivered
    std::atomic<bool> producing{true};

    std::thread producer([&] {
        std::mt19937 random(7);
        int next = 0;
        while (next < kItems) {
            const int count = std::min<int>(kItems - next, 1 + static_cast<int>(random() % 64));
            std::vector<Item> batch = Batch(next, count);
            next += count;
            if (queue.Push(batch)) {
                std::lock_guard<std::mutex> hold(lock);
                ++wakeUps;
                woken.notify_one();
            }
        }
        producing.store(false);
        std::lock_guard<std::mutex> hold(lock);
        woken.notify_one();
    });

    std::vector<int> received;
    std::mt19937 random(11);
    bool lost = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock);
            if (!woken.wait_for(hold, std::chrono::seconds(10),
                                [&] { return wakeUps > 0 || !producing.load(); })) {
                lost = true;
                break;
            }
            if (wakeUps == 0) break;  // the producer is done and nothing is owed
            --wakeUps;
        }
        // One delivered wake-up: slices until empty, sometimes yielding in between
        // with a wake-up of its own, as the main thread does when its time is up.
        std::vector<Item> out;
        for (;;) {
            const bool more = queue.Take(out, 1 + random() % 40);
            for (int n : Numbers(out)) received.push_back(n);
            out.clear();
            if (!more) break;
            if (random() % 4 == 0) {
                std::lock_guard<std::mutex> hold(lock);
                ++wakeUps;
                break;
            }
        }
    }
    producer.join();
    ASSERT_FALSE(lost) << "the consumer was never woken for waiting items";
    EXPECT_EQ(queue.Size(), 0u) << "items left unseen after the last wake-up";
    EXPECT_EQ(received.size() + queue.Dropped(), static_cast<size_t>(kItems));
    for (size_t k = 1; k < received.size(); ++k) {
        ASSERT_LT(received[k - 1], received[k]) << "out of order at " << k;
    }
}

namespace {

// A sink over a queue that nobody drains, as when the main thread is busy.
class StuckSink final : public ReceiverSink {
  public:
    explicit StuckSink(size_t capacity) : Queue(capacity) {}
    void PostUserId(std::unique_ptr<UserEntry>) override {}
    void PostUserMessage(int, std::unique_ptr<char[]>) override {}
    void PostBatch(std::vector<Item>& items) override { Queue.Push(items); }
    HandOverQueue Queue;
};

}  // namespace

// The receiver keeps draining the socket into a full queue, and stops at once.
TEST(HandOverQueueThreadTest, AFullQueueNeitherBlocksTheReceiverNorItsStop) {
    InitState();
    State.Port = FreeUdpPort();
    ASSERT_EQ(InitNetwork(), 1);
    State.LocalAddressList->Clear();
    StuckSink sink(100);
    ASSERT_TRUE(StartReceiverThread(sink));

    TestSocket peer(Loopback(2));
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        for (int i = 0; flooding.load(); ++i) {
            peer.SendTo(State.Port, "SendUserMsg\nP\nm" + std::to_string(i) + "\0"s);
        }
    });
    // The receiver goes on answering once the queue is full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sink.Queue.Dropped() < 1000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    TestSocket asker(Loopback(3));
    asker.SendTo(State.Port, BuildQueryUserId());
    const bool answered = asker.Receive(std::chrono::seconds(10)).has_value();

    const auto start = std::chrono::steady_clock::now();
    StopReceiverThread();
    const auto stopped = std::chrono::steady_clock::now() - start;
    flooding.store(false);
    flood.join();

    EXPECT_GE(sink.Queue.Dropped(), 1000u);
    EXPECT_TRUE(answered) << "a query went unanswered behind the full queue";
    EXPECT_EQ(sink.Queue.Size(), 100u);
    EXPECT_LT(stopped, std::chrono::seconds(2));
    std::vector<Item> kept;
    sink.Queue.Take(kept, 100);
    // The first messages are those kept, in order.
    ASSERT_EQ(kept.size(), 100u);
    for (size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(std::string(kept[k].Text.get()), "SendUserMsg\nP\nm" + std::to_string(k));
    }
    closesocket(State.Socket);
    State.Socket = 0;
    FreeState();
}
