#include "sim/hid_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "sim/session.h"
#include "support/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Value;
using testutil::readBytes;
using testutil::writeBytes;

constexpr const char* kCurves = "UserPointerAccelCurvesKey";

struct HidJournalTest : ::testing::Test {
  testutil::TempFolder home;
  SessionPaths paths{home.path().string()};

  std::unique_ptr<Session> open(bool readOnly = false) {
    auto options = SessionOptions::scripted(home.path().string());
    options.readOnly = readOnly;
    return std::make_unique<Session>(options);
  }
  // The first mouse's first service, through the client the agent uses.
  static std::shared_ptr<platform::HidServiceClient> mouse(Session& s) {
    auto services = s.hid.createSimpleClient()->copyServices();
    for (auto& service : *services)
      if (service->conformsTo(0x01, 0x02) && !service->conformsTo(0x0D, 0x05)) return service;
    return nullptr;
  }
  static std::optional<Value> curves(Session& s) { return mouse(s)->copyProperty(kCurves); }
  static Value curveSet(std::int64_t n) {
    return Value(platform::Array{Value(platform::Dict{{"mouseAccel", Value(n)}})});
  }
  std::string machineBytes() { return readBytes(paths.machineState); }
  std::string journalBytes() { return readBytes(paths.hidJournal); }
};

// A write goes to the journal alone; a session opened afterwards (as after a
// killed agent) finds it, and folds the journal into the machine file.
TEST_F(HidJournalTest, WritesAreJournaledAndFoldedInAtTheNextLoad) {
  auto s = open();
  std::string machine = machineBytes();
  ASSERT_FALSE(machine.empty());
  EXPECT_TRUE(journalBytes().empty());
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(1)));
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(2)));
  ASSERT_TRUE(s->hid.createSimpleClient()->setProperty("HIDClickTime", Value(std::int64_t(7))));
  EXPECT_EQ(machineBytes(), machine);  // nothing rewritten per write
  EXPECT_EQ(HidJournal::read(paths.hidJournal).size(), 3u);
  s.reset();  // no clean exit: the journal is all there is

  auto again = open();
  EXPECT_EQ(curves(*again), curveSet(2));
  EXPECT_EQ(*again->hid.createSimpleClient()->copyProperty("HIDClickTime"), Value(std::int64_t(7)));
  EXPECT_TRUE(journalBytes().empty());
  EXPECT_NE(machineBytes(), machine);
  again.reset();
  EXPECT_EQ(curves(*open()), curveSet(2));
}

// A record that was already folded in (the journal survived its compaction)
// is older than the machine file and changes nothing; a torn or damaged tail
// is ignored while the whole records before it count.
TEST_F(HidJournalTest, OldRecordsAndATornTailAreIgnored) {
  auto s = open();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(1)));
  std::string stale = journalBytes();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(2)));
  s->saveMachine();
  EXPECT_TRUE(journalBytes().empty());
  s.reset();
  writeBytes(paths.hidJournal, stale);
  EXPECT_EQ(curves(*open()), curveSet(2));

  s = open();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(3)));
  std::string whole = journalBytes();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(4)));
  std::string two = journalBytes();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(5)));
  s.reset();
  std::string bytes = journalBytes();
  std::string torn = bytes.substr(0, bytes.size() - 3);
  std::string damaged = bytes;
  damaged[two.size() - 1] ^= 0x01;  // the second record's last byte: 4 reads as 5
  EXPECT_EQ(HidJournal::read(paths.hidJournal).size(), 3u);
  writeBytes(paths.hidJournal, torn);
  EXPECT_EQ(HidJournal::read(paths.hidJournal).size(), 2u);
  writeBytes(paths.hidJournal, damaged);
  EXPECT_EQ(HidJournal::read(paths.hidJournal).size(), 1u);
  EXPECT_EQ(curves(*open()), curveSet(3));
}

// A long journal is folded into the machine file as it reaches its bound.
TEST_F(HidJournalTest, ALongJournalIsFoldedIn) {
  auto s = open();
  auto service = mouse(*s);
  for (std::size_t i = 1; i < HidJournal::kCompactAfter; ++i)
    ASSERT_TRUE(service->setProperty(kCurves, curveSet(std::int64_t(i))));
  EXPECT_EQ(HidJournal::read(paths.hidJournal).size(), HidJournal::kCompactAfter - 1);
  ASSERT_TRUE(service->setProperty(kCurves, curveSet(0)));
  EXPECT_TRUE(journalBytes().empty());
  s.reset();
  EXPECT_EQ(curves(*open()), curveSet(0));
}

// Inspection reads the machine and its journal and writes neither.
TEST_F(HidJournalTest, AReadOnlySessionWritesNothing) {
  auto s = open();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(1)));
  s.reset();
  std::string machine = machineBytes(), journal = journalBytes();
  struct stat before {};
  ASSERT_EQ(::stat(paths.machineState.c_str(), &before), 0);

  auto look = open(true);
  EXPECT_EQ(curves(*look), curveSet(1));
  look->bringToFront("com.apple.Safari");
  look->saveMachine();
  look.reset();
  struct stat after {};
  ASSERT_EQ(::stat(paths.machineState.c_str(), &after), 0);
  EXPECT_EQ(machineBytes(), machine);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(journalBytes(), journal);
}

}  // namespace
}  // namespace tollwick::sim
