// A receiver's queue runs what it held as its run began; what comes during the
// run waits for the next one, so a run loop can give another source's earlier
// work its turn in between.
#include "sim/delivery/receiver_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "sim/delivery/hid_report_queue.h"
#include "sim/delivery/tap_queue.h"
#include "sim/events/session_event.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {
namespace {

class NeverLate : public TapQueue::Runner {
 public:
  std::uint64_t now() override { return 0; }
  std::uint64_t timeout() override { return 1'000'000'000; }
  bool disable() override { return false; }
};

TEST(ReceiverQueue, ARunTakesOnlyWhatWasQueuedAsItBegan) {
  struct Tap {
    TapQueue* queue = nullptr;
    int calls = 0;
  } tap;
  TapQueue taps(
      [](platform::TapProxy, platform::EventType, platform::Event* e, void* info) {
        auto* t = static_cast<Tap*>(info);
        // An event handed while the first one runs.
        if (++t->calls == 1)
          t->queue->pushEvent(SessionEvent(platform::event_type::mouseMoved, 2, {1, 1}), 2);
        return e;
      },
      &tap, {}, 4);
  tap.queue = &taps;
  NeverLate runner;
  ASSERT_EQ(taps.pushEvent(SessionEvent(platform::event_type::mouseMoved, 1, {0, 0}), 1),
            TapQueue::Pushed::queued);
  taps.run(runner);
  EXPECT_EQ(tap.calls, 1);
  EXPECT_TRUE(taps.doneWith(1));
  EXPECT_FALSE(taps.doneWith(2));
  taps.run(runner);
  EXPECT_EQ(tap.calls, 2);
  EXPECT_TRUE(taps.doneWith(2));

  struct Manager {
    HidReportQueue queue;
    int values = 0;
  } manager;
  const platform::HidValue x{1, 0x30, 1, 10}, y{1, 0x31, 1, 10};
  auto callback = [](void* context, int, void*, const platform::HidValue& value) {
    auto* m = static_cast<Manager*>(context);
    if (++m->values == 1) m->queue.push(value, value);
  };
  ASSERT_EQ(manager.queue.push(x, y), 1u);
  manager.queue.run(callback, &manager, nullptr);
  EXPECT_EQ(manager.values, 2);
  EXPECT_FALSE(manager.queue.doneWith(2));
  manager.queue.run(callback, &manager, nullptr);
  EXPECT_EQ(manager.values, 4);
  EXPECT_TRUE(manager.queue.doneWith(2));
}

// The one queue itself: a step may run its entry again; a close during a
// step lets the rest go at once and the running entry when its step returns;
// admit refuses without taking a number; a reopened queue takes entries again.
TEST(ReceiverQueue, ACloseDuringAStepLetsTheRestGoAndTheRunningOneWhenItReturns) {
  using Queue = ReceiverQueue<int>;
  Queue queue(4);
  auto fill = [](int value) { return [value](int& entry) { entry = value; }; };
  auto roomy = [](const SlotRing<int>& entries) { return entries.size() < 2; };
  ASSERT_EQ(queue.push(roomy, fill(1)), Queue::Pushed::queued);
  ASSERT_EQ(queue.push(roomy, fill(2)), Queue::Pushed::queued);
  EXPECT_EQ(queue.push(roomy, fill(3)), Queue::Pushed::refused);
  EXPECT_EQ(queue.handed(), 2u);

  std::string ran;
  queue.run([&](int& entry) {
    ran += std::to_string(entry);
    if (entry == 1) {
      entry = 10;  // changed into another entry, run next
      return Queue::Ran::again;
    }
    queue.close();
    // The one let go counts at once, the running one when its step returns.
    EXPECT_TRUE(queue.doneWith(1));
    EXPECT_FALSE(queue.doneWith(2));
    return Queue::Ran::done;
  });
  EXPECT_EQ(ran, "110");
  EXPECT_TRUE(queue.doneWith(2));
  EXPECT_EQ(queue.push(roomy, fill(4)), Queue::Pushed::closed);
  queue.reopen();
  std::uint64_t sequence = 0;
  EXPECT_EQ(queue.push(roomy, fill(5), &sequence), Queue::Pushed::queued);
  EXPECT_EQ(sequence, 3u);
}

// A source of the loop that notes its name each time it is performed.
class Noting : public AttachableSource {
 public:
  Noting(char name, std::string& seen) : name_(name), seen_(seen) {}
  void attached(const std::shared_ptr<platform::RunLoop>&) override {}
  void detached() override {}
  void perform() override { seen_ += name_; }

 private:
  const char name_;
  std::string& seen_;
};

// Sources take their turns in the order of their latest signal: one signalled
// again goes behind those signalled since (its earlier work may have been run
// by a perform that began after that signal).
TEST(ReceiverQueue, ALoopPerformsItsSourcesInTheOrderOfTheirLatestSignal) {
  auto loop = std::make_shared<ThreadRunLoop>();
  std::string seen;  // the loop's thread, until it has ended
  auto a = std::make_shared<Noting>('a', seen);
  auto b = std::make_shared<Noting>('b', seen);
  auto c = std::make_shared<Noting>('c', seen);
  for (const auto& source : {a, b, c}) loop->addSource(source, platform::RunLoopMode::defaultMode);
  std::thread thread([&] { loop->run(); });
  std::promise<void> busy, release;
  loop->perform([&] {
    busy.set_value();
    release.get_future().wait();
  });
  busy.get_future().wait();
  for (const auto* source : {a.get(), b.get(), c.get(), a.get()}) EXPECT_TRUE(loop->signal(source));
  release.set_value();
  loop->perform([&] { loop->stop(); });
  thread.join();
  EXPECT_EQ(seen, "bca");
}

}  // namespace
}  // namespace tollwick::sim
