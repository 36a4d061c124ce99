/*
 * Tests a property-list defaults store bound to one file path. Typed values round-trip through the
 * file. Observers registered with addObserver hear the store's own setters at once, on the calling
 * thread. Changes another process writes are heard only when poll, synchronize, a later write or
 * the watcher thread rereads the file. A Recorder collects every observation under a mutex so the
 * watcher thread and the test thread can share it, and take hands the batch over and empties it.
 * Corrupt, half-written and unwritable files are checked to leave the last good settings in force.
 */
#include "sim/store/session_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Dict;
using platform::Value;
using testutil::readBytes;
using testutil::TempFolder;
using testutil::writeBytes;

// One observation as delivered: the key path, the new value when the observer asked for it (empty
// otherwise), the context pointer handed back, and the thread it arrived on, so tests can tell
// setter delivery from watcher delivery.
struct Seen {
  std::string keyPath;
  std::optional<Value> newValue;
  void* context;
  std::thread::id thread;
};

class Recorder : public platform::KeyValueObserver {
 public:
  // Runs on whichever thread delivers; the lock guards seen_ against take and waitFor on the test
  // thread, and notify_all wakes a waitFor blocked on a count.
  void observeValue(const std::string& keyPath, const platform::KeyValueChange& change,
                    void* context) override {
    std::lock_guard lock(mutex_);
    seen_.push_back({keyPath, change.newValue, context, std::this_thread::get_id()});
    changed_.notify_all();
  }
  std::vector<Seen> take() {
    std::lock_guard lock(mutex_);
    // std::exchange returns the whole batch and leaves seen_ empty, so each take sees only what
    // arrived since the previous one; tests rely on this to show that a step delivered nothing.
    return std::exchange(seen_, {});
  }
  // Waits until at least count observations arrived; generous, never a fixed sleep.
  bool waitFor(size_t count) {
    std::unique_lock lock(mutex_);
    // The predicate form rechecks the count after each wake-up, spurious ones included; false
    // means the 20 seconds passed with fewer than count entries.
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return seen_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Seen> seen_;
};

struct SessionDefaultsTest : ::testing::Test {
  TempFolder folder;
  std::string path = folder.file("Library/Preferences/org.tollwick.Tollwick.plist");
  Recorder recorder;
  // Each test gets a fresh temporary folder, so the defaults file starts absent; context points at
  // contextTag only to give a distinct pointer the observations can be checked against.
  int contextTag = 0;
  void* context = &contextTag;
};

TEST_F(SessionDefaultsTest, ValuesKeepTheirTypesInTheFile) {
  // Each temporary SessionDefaults writes and is destroyed before the next line, so the reread
  // instance can only see the values through the file, and isBool and isInteger show each kept its
  // own type there.
  SessionDefaults(path).setBool("Enabled", false);
  SessionDefaults(path).setObject("PointerSpeed", Value(2));
  SessionDefaults reread(path);
  auto enabled = reread.objectForKey("Enabled");
  ASSERT_TRUE(enabled && enabled->isBool());
  auto speed = reread.objectForKey("PointerSpeed");
  ASSERT_TRUE(speed && speed->isInteger());
}

TEST_F(SessionDefaultsTest, OwnWritesKeepAnotherProcesssKeyAndReportItsChange) {
  SessionDefaults defaults(path);
  // Only Measure is observed; the other process's write comes through writeKey, a static call that
  // edits the file without going through this instance.
  defaults.addObserver(&recorder, "Measure", platform::kObserveNew, context);
  defaults.setBool("Enabled", false);
  ASSERT_TRUE(SessionDefaults::writeKey(path, "Measure", Value(1)));
  // This write keeps the Measure key written from outside instead of saving over it from the
  // instance's older copy, and it is this write that reports Measure's change.
  defaults.setBool("Scroll", false);

  // The other process's key survives in the file and is seen at once.
  SessionDefaults reread(path);
  EXPECT_EQ(reread.objectForKey("Measure"), std::optional<Value>(Value(1)));
  EXPECT_EQ(reread.objectForKey("Enabled"), std::optional<Value>(Value(false)));
  EXPECT_EQ(defaults.objectForKey("Measure"), std::optional<Value>(Value(1)));
  // Its change is delivered by the write that read it, not lost.
  auto seen = recorder.take();
  // Exactly one, because Enabled and Scroll are not observed keys.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].keyPath, "Measure");
  EXPECT_EQ(seen[0].newValue, std::optional<Value>(Value(1)));
}

// A key-value observed setter notifies on every write, an equal value included.
TEST_F(SessionDefaultsTest, OwnWriteDeliversOnTheCallingThreadEvenForAnEqualValue) {
  SessionDefaults defaults(path);
  defaults.addObserver(&recorder, "PointerSpeed", platform::kObserveNew, context);

  // An own write delivers synchronously: take right after the setter already has it, with the
  // context given to addObserver, on the test's own thread.
  defaults.setObject("PointerSpeed", Value(1.5));
  auto seen = recorder.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].keyPath, "PointerSpeed");
  EXPECT_EQ(seen[0].newValue, std::optional<Value>(Value(1.5)));
  EXPECT_EQ(seen[0].context, context);
  EXPECT_EQ(seen[0].thread, std::this_thread::get_id());

  defaults.setObject("PointerSpeed", Value(1.5));  // the same value again
  seen = recorder.take();
  // Still one notification, so the setter does not compare against the old value.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].newValue, std::optional<Value>(Value(1.5)));

  defaults.setBool("Enabled", false);  // not observed
  defaults.synchronize();              // nothing new in the file
  // Neither an unobserved key nor a synchronize that finds the file as this instance left it
  // produces a notification.
  EXPECT_TRUE(recorder.take().empty());
}

TEST_F(SessionDefaultsTest, OutsideWritesAndRemovalsAreDeliveredByPoll) {
  SessionDefaults defaults(path);
  defaults.addObserver(&recorder, "Measure", platform::kObserveNew, context);
  Recorder plain;
  // Options 0 registers without kObserveNew, so this observer is notified with no new value, as
  // plainSeen checks below.
  defaults.addObserver(&plain, "Measure", 0, nullptr);

  ASSERT_TRUE(SessionDefaults::writeKey(path, "Measure", Value(false)));
  EXPECT_TRUE(recorder.take().empty());  // not before the file is read again
  // poll rereads the file and notifies both observers of Measure's outside change.
  defaults.poll();
  auto seen = recorder.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].newValue, std::optional<Value>(Value(false)));
  auto plainSeen = plain.take();
  ASSERT_EQ(plainSeen.size(), 1u);
  EXPECT_FALSE(plainSeen[0].newValue.has_value());

  // nullopt removes the key from the file; the observer sees the removal as a present but null
  // value, while objectForKey reports the key absent.
  ASSERT_TRUE(SessionDefaults::writeKey(path, "Measure", std::nullopt));
  defaults.poll();
  seen = recorder.take();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(seen[0].newValue.has_value());
  EXPECT_TRUE(seen[0].newValue->isNull());
  EXPECT_FALSE(defaults.objectForKey("Measure").has_value());

  defaults.poll();  // nothing new in the file
  EXPECT_TRUE(recorder.take().empty());
  defaults.removeObject("Measure");  // already absent: the setter still notifies
  seen = recorder.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].newValue && seen[0].newValue->isNull());
}

TEST_F(SessionDefaultsTest, ACorruptFileKeepsTheLastGoodSettingsAndACopyAside) {
  // The constructor reads a valid file first; then text the store rejects as a property list is
  // written over it.
  ASSERT_TRUE(SessionDefaults::writeKey(path, "Enabled", Value(false)));
  SessionDefaults defaults(path);
  defaults.addObserver(&recorder, "Enabled", platform::kObserveNew, context);
  writeBytes(path, "{ Enabled = 0; }");

  ::testing::internal::CaptureStderr();
  // synchronize reports the bad file on stderr and names the copy kept aside with a .corrupt-1
  // suffix; the in-memory value stays, and with nothing changed no observer hears anything.
  defaults.synchronize();
  std::string note = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(note.find("is not a property list; kept as " + path + ".corrupt-1"), std::string::npos);
  EXPECT_EQ(defaults.objectForKey("Enabled"), std::optional<Value>(Value(false)));
  EXPECT_TRUE(recorder.take().empty());

  // The next write replaces the corrupt file with the last good settings plus Scroll, while the
  // corrupt bytes stay in the copy aside.
  defaults.setBool("Scroll", false);
  EXPECT_EQ(readBytes(path + ".corrupt-1"), "{ Enabled = 0; }");
  SessionDefaults reread(path);
  EXPECT_EQ(reread.objectForKey("Scroll"), std::optional<Value>(Value(false)));
  EXPECT_EQ(reread.objectForKey("Enabled"), std::optional<Value>(Value(false)));
}

// A writer that fills the file in place, caught half-way by the agent.
TEST_F(SessionDefaultsTest, AWriterCaughtHalfWayLosesNothing) {
  // Many keys, then Key0 changed to 100, give the finished file a difference the store must pick
  // up once the writer completes.
  Dict many;
  for (int i = 0; i < 52; ++i) many["Key" + std::to_string(i)] = Value(i);
  ASSERT_TRUE(PlistFile(path).replace(many));
  SessionDefaults defaults(path);
  many["Key0"] = Value(100);
  // toBinaryPlist gives the exact bytes the writer will put down in two halves.
  std::string bytes = toBinaryPlist(Value(many));

  // The pause: half the bytes are in the file; the writer keeps its descriptor.
  std::ofstream writer(path, std::ios::binary | std::ios::trunc);
  // trunc empties the file first and only the first half is flushed, so the poll sees a cut-off
  // binary property list while the writer still holds the file open.
  writer << bytes.substr(0, bytes.size() / 2) << std::flush;
  ::testing::internal::CaptureStderr();
  // The half file is refused, with stderr captured to keep its note out of the log, and the 52
  // earlier keys stay.
  defaults.poll();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(defaults.snapshot().size(), 52u) << "the last good settings stay in force";
  writer << bytes.substr(bytes.size() / 2) << std::flush;
  writer.close();
  // With the rest written and the file closed, poll reads the full dictionary including Key0's
  // 100, and a fresh instance reads the same from the file.
  defaults.poll();
  EXPECT_EQ(defaults.snapshot(), many);
  EXPECT_EQ(SessionDefaults(path).snapshot(), many);

  // Another writer has truncated the file and not yet written: the agent's own
  // write goes on from what it knew.
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  // The file is empty now; the store's write starts from its in-memory settings, so the saved file
  // holds all 52 keys plus Scroll, not Scroll alone.
  defaults.setBool("Scroll", false);
  Dict expected = many;
  expected["Scroll"] = Value(false);
  EXPECT_EQ(SessionDefaults(path).snapshot(), expected);
}

TEST_F(SessionDefaultsTest, AWriteThatFailsChangesNothingAndDeliversNothing) {
  // The folder the file should live in is a plain file: nothing can be written.
  std::string blocked = folder.file("Library");
  // A plain file named Library makes every folder below it impossible to create.
  writeBytes(blocked, "in the way");
  SessionDefaults defaults(blocked + "/Preferences/org.tollwick.Tollwick.plist");
  defaults.addObserver(&recorder, "Enabled", platform::kObserveNew, context);
  ::testing::internal::CaptureStderr();
  // The failed write prints a note with the program's prefix, leaves the in-memory value unset and
  // notifies nobody.
  defaults.setBool("Enabled", false);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("tollwick session: cannot"),
            std::string::npos);
  EXPECT_FALSE(defaults.objectForKey("Enabled").has_value());
  EXPECT_TRUE(recorder.take().empty());
}

TEST_F(SessionDefaultsTest, TheWatcherDeliversAnOutsideWriteOnItsOwnThread) {
  SessionDefaults defaults(path);
  defaults.addObserver(&recorder, "PointerSpeed", platform::kObserveNew, context);
  // startWatching delivers outside changes from another thread, so the test waits with waitFor
  // rather than reading with take straight away.
  ASSERT_TRUE(defaults.startWatching());

  ASSERT_TRUE(SessionDefaults::writeKey(path, "PointerSpeed", Value(3.0)));
  ASSERT_TRUE(recorder.waitFor(1));
  ASSERT_TRUE(SessionDefaults::writeKey(path, "PointerSpeed", std::nullopt));
  ASSERT_TRUE(recorder.waitFor(2));
  // Stopping before take means no late watcher delivery can slip in after the batch is read.
  defaults.stopWatching();

  auto seen = recorder.take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].newValue, std::optional<Value>(Value(3.0)));
  EXPECT_NE(seen[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(seen[1].newValue && seen[1].newValue->isNull());

  // Stopped: nothing more arrives, and the next poll still reports the change.
  ASSERT_TRUE(SessionDefaults::writeKey(path, "PointerSpeed", Value(4.0)));
  // With the watcher stopped, the outside write of 4.0 waits in the file until poll, which
  // delivers it on the test's own thread.
  defaults.poll();
  seen = recorder.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace tollwick::sim
