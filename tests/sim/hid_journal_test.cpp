#include "sim/hid/hid_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>

#include "sim/session.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Value;
using testutil::readBytes;
using testutil::writeBytes;

constexpr const char* kCurves = "UserPointerAccelCurvesKey";

struct HidJournalTest : ::testing::Test {
  testutil::TempFolder home;
  SessionFolder paths{home.path().string()};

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

// One journal record around a CBOR payload: length, FNV-1a checksum, payload.
std::string record(const std::string& payload) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : payload) h = (h ^ c) * 16777619u;
  std::string out;
  for (std::uint32_t word : {std::uint32_t(payload.size()), h})
    for (int i = 0; i < 4; ++i) out.push_back(char((word >> (8 * i)) & 0xFF));
  return out + payload;
}

std::string cbor(const nlohmann::json& j) {
  std::string out;
  nlohmann::json::to_cbor(j, out);
  return out;
}

// A record whose value is given as raw CBOR, so that it can be anything.
std::string rawRecord(std::uint64_t sequence, std::uint64_t service, const std::string& key,
                      const std::string& value) {
  return record("\xA4" + cbor("sequence") + cbor(sequence) + cbor("service") + cbor(service) +
                cbor("key") + cbor(key) + cbor("value") + value);
}

// Whole records that the machine file could not hold, or that nest without
// bound, are skipped one by one: the records after them still count, they are
// reported once, they are gone after the fold, and later saves still work.
TEST_F(HidJournalTest, ABadRecordIsSkippedReportedOnceAndDropped) {
  auto s = open();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(1)));
  s.reset();
  auto first = HidJournal::read(paths.hidJournal);
  ASSERT_EQ(first.size(), 1u);
  const auto seq = first[0].sequence, id = first[0].serviceId;
  const std::string curves9 = cbor(nlohmann::json::array({{{"mouseAccel", 9}}}));
  std::string journal = journalBytes();
  journal +=
      rawRecord(seq + 1, id, kCurves, std::string(100000, '\x81') + "\xF6");     // nested arrays
  journal += rawRecord(seq + 2, id, "\xC0\x80", curves9);                        // not UTF-8
  journal += rawRecord(seq + 3, id, std::string("Cur\0ves", 7), curves9);        // a NUL
  journal += rawRecord(seq + 4, id, kCurves, "\xA1" + cbor("k\xFF") + cbor(1));  // a key inside
  journal += rawRecord(seq + 5, id, kCurves, "\x9B" + std::string(8, '\x84'));   // 2^64 items
  journal += rawRecord(seq + 6, id, kCurves, curves9);
  writeBytes(paths.hidJournal, journal);

  auto contents = HidJournal::readAll(paths.hidJournal);
  EXPECT_EQ(contents.changes.size(), 2u);
  EXPECT_EQ(contents.skipped, 5u);

  ::testing::internal::CaptureStderr();
  s = open();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(curves(*s), curveSet(9));
  const std::string report = paths.hidJournal + ": skipped 5 bad records";
  ASSERT_NE(said.find(report), std::string::npos) << said;
  EXPECT_EQ(said.find(report, said.find(report) + 1), std::string::npos) << said;
  EXPECT_TRUE(journalBytes().empty());
  s->bringToFront("com.apple.Safari");
  EXPECT_TRUE(s->saveMachine());
  s.reset();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(curves(*open()), curveSet(9));
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("skipped"), std::string::npos);
}

// A FIFO at the journal's name is never opened for a read that waits: the
// session starts, keeps it aside at the fold, and a read-only look ends too.
TEST_F(HidJournalTest, AFifoAtTheJournalIsNeitherWaitedOnNorWritten) {
  open().reset();
  ASSERT_EQ(::mkfifo(paths.hidJournal.c_str(), 0600), 0);
  EXPECT_EQ(testutil::runWithDeadline([&] {
              open(true).reset();
              return HidJournal::readAll(paths.hidJournal).problem.empty() ? 1 : 0;
            }),
            "exited 0");
  EXPECT_EQ(testutil::runWithDeadline([&] {
              auto s = open();
              return mouse(*s)->setProperty(kCurves, curveSet(3)) && s->saveMachine() ? 0 : 1;
            }),
            "exited 0");
  struct stat st {};
  ASSERT_EQ(::lstat(paths.hidJournal.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  ASSERT_EQ(::lstat((paths.hidJournal + ".corrupt-1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(curves(*open()), curveSet(3));
}

}  // namespace
}  // namespace tollwick::sim
