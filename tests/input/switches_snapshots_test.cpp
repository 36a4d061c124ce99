// The switches in force: a snapshot a reader holds is never written until the
// reader's thread has turned, the ring's memory is all there is, and a
// publish with no free slot waits for that turn.
#include "input/switches_snapshots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tollwick {
namespace {

SwitchesInForce withLines(int lines) {
  SwitchesInForce in;
  in.switches.scrollLines = lines;
  return in;
}

TEST(SwitchesSnapshotsTest, AHeldSnapshotStaysAsItWasUntilItsReaderTurns) {
  SwitchesSnapshots snapshots;
  snapshots.publish(withLines(1), true);
  const SwitchesInForce& held = snapshots.current();  // as the tap thread holds it
  std::uint64_t last = 0;
  // Every slot but the held one and the first, retired before it, is used.
  for (int i = 2; i < int(SwitchesSnapshots::kSlots); ++i) {
    last = snapshots.publish(withLines(i), true);
    EXPECT_NE(&snapshots.current(), &held);
    EXPECT_EQ(held.switches.scrollLines, 1);
    EXPECT_EQ(snapshots.current().switches.scrollLines, i);
  }
  // The turn after the last publish frees them all, the held one with them.
  snapshots.turned(last);
  bool reused = false;
  for (int i = 1; i < int(SwitchesSnapshots::kSlots); ++i) {
    snapshots.publish(withLines(100 + i), true);
    reused = reused || &snapshots.current() == &held;
  }
  EXPECT_TRUE(reused);
}

TEST(SwitchesSnapshotsTest, WithoutATapThreadTheReplacedSnapshotIsFreeAtOnce) {
  SwitchesSnapshots snapshots;
  // Far more publishes than slots, and none waits.
  for (int i = 0; i < 1000; ++i) snapshots.publish(withLines(i), false);
  EXPECT_EQ(snapshots.current().switches.scrollLines, 999);
}

TEST(SwitchesSnapshotsTest, APublishWithNoFreeSlotWaitsForTheReadersTurn) {
  SwitchesSnapshots snapshots;
  std::uint64_t last = 0;
  for (int i = 1; i < int(SwitchesSnapshots::kSlots); ++i)
    last = snapshots.publish(withLines(i), true);
  std::atomic<bool> published{false};
  std::thread writer([&] {
    snapshots.publish(withLines(42), true);
    published = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(published.load());  // every slot is retired or in force
  snapshots.turned(last);          // the reader's thread turns
  writer.join();
  EXPECT_TRUE(published.load());
  EXPECT_EQ(snapshots.current().switches.scrollLines, 42);
}

}  // namespace
}  // namespace tollwick
