#include "sim/hid/hid_journal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/hid/hid_persistence.h"
#include "sim/session.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/temp_folder.h"
#include "tools/session_controller.h"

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
// is older than the machine file and changes nothing.
TEST_F(HidJournalTest, RecordsAlreadyFoldedInChangeNothing) {
  auto s = open();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(1)));
  std::string stale = journalBytes();
  ASSERT_TRUE(mouse(*s)->setProperty(kCurves, curveSet(2)));
  s->saveMachine();
  EXPECT_TRUE(journalBytes().empty());
  s.reset();
  writeBytes(paths.hidJournal, stale);
  EXPECT_EQ(curves(*open()), curveSet(2));
}

std::string record(const std::string& payload);

// The format before records carried a marker: length, checksum of the payload, payload.
std::string legacyRecord(std::string_view payload) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : payload) h = (h ^ c) * 16777619u;
  std::string out;
  for (std::uint32_t word : {std::uint32_t(payload.size()), h})
    for (int i = 0; i < 4; ++i) out.push_back(char((word >> (8 * i)) & 0xFF));
  return out + std::string(payload);
}

// A torn or damaged record costs only itself: the reader finds the next
// record by its marker, the session reports the loss once, in its log, and
// the fold leaves a clean journal.
TEST_F(HidJournalTest, DamageCostsOnlyTheDamagedRecord) {
  auto s = open();
  // Records of curves 3, a value large enough to be torn at 4,096 bytes, and curves 5.
  const Value large(platform::Data(6000, 0x42));
  std::vector<std::string> records;
  auto journal = [&](const Value& value) {
    std::string before = journalBytes();
    ASSERT_TRUE(mouse(*s)->setProperty(kCurves, value));
    records.push_back(journalBytes().substr(before.size()));
  };
  for (const Value& value : {curveSet(3), large, curveSet(5), curveSet(9)}) journal(value);
  // A record whose value holds the whole record of curves 9, and more.
  const std::string held = records[3] + std::string(16, 'p');
  journal(Value(platform::Data(held.begin(), held.end())));
  s.reset();
  std::string holderBadSum = records[4];
  holderBadSum[8] ^= 0x01;  // its checksum
  std::string bareMarkers;
  for (int i = 0; i < 20000; ++i) bareMarkers += std::string("\xFFTWJ", 4);
  const std::string whole = records[0] + records[1] + records[2];
  auto withSecond = [&](const std::string& second) { return records[0] + second + records[2]; };
  auto lengthSet = [&](std::uint32_t length) {
    std::string r = records[1];
    for (int i = 0; i < 4; ++i) r[4 + i] = char((length >> (8 * i)) & 0xFF);
    return r;
  };
  std::string badSum = records[1], badMarker = records[1];
  badSum.back() ^= 0x01;
  badMarker[1] ^= 0x01;
  // Whole and summed right, but longer than a record may be.
  std::string oversized(HidJournal::kRecordLimit + 1, '\0');
  oversized = record(oversized);
  const std::string payload1 = records[0].substr(12), payload3 = records[2].substr(12);
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Value> read;
    std::size_t damaged;
    std::size_t hidden = 0;  // whole records inside a damaged one, not applied
  };
  const Case cases[] = {
      {"whole", whole, {curveSet(3), large, curveSet(5)}, 0},
      {"torn tail", whole.substr(0, whole.size() - 3), {curveSet(3), large}, 1},
      // Bytes inside a torn record's length are its value: the writer cuts a
      // torn record away before it appends again, so nothing real is there.
      {"torn at 4096, a record inside its length",
       withSecond(records[1].substr(0, 4096 - records[0].size())),
       {curveSet(3)},
       1,
       1},
      {"a record inside a damaged record's value",
       records[0] + holderBadSum + records[2],
       {curveSet(3), curveSet(5)},
       1,
       1},
      {"a record inside a torn record's value",
       records[0] + records[4].substr(0, records[4].size() - 2),
       {curveSet(3)},
       1,
       1},
      {"20,000 bare markers, then a record",
       records[0] + bareMarkers + records[2],
       {curveSet(3), curveSet(5)},
       1},
      {"bad checksum", withSecond(badSum), {curveSet(3), curveSet(5)}, 1},
      {"bad marker", withSecond(badMarker), {curveSet(3), curveSet(5)}, 1},
      {"huge length", withSecond(lengthSet(0xFFFFFFFF)), {curveSet(3), curveSet(5)}, 1},
      // A length that reaches into the next record must not hide it.
      {"length too long",
       withSecond(lengthSet(std::uint32_t(records[1].size()))),
       {curveSet(3), curveSet(5)},
       1},
      {"longer than a record may be", withSecond(oversized), {curveSet(3), curveSet(5)}, 1},
      {"garbage between",
       records[0] + std::string(100, '\xFF') + records[2],
       {curveSet(3), curveSet(5)},
       1},
      // A journal from before the marker still reads; marked records after it too.
      {"old format",
       legacyRecord(payload1) + legacyRecord(payload3),
       {curveSet(3), curveSet(5)},
       0},
      {"old format, damaged, then marked",
       legacyRecord(payload1) + "torn" + records[2],
       {curveSet(3), curveSet(5)},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(paths.hidJournal, c.bytes);
    auto contents = HidJournal::readAll(paths.hidJournal);
    std::vector<Value> read;
    for (auto& change : contents.changes) read.push_back(*change.value);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(contents.damaged, c.damaged);
    EXPECT_EQ(contents.hidden, c.hidden);
    EXPECT_EQ(contents.skipped, 0u);
    EXPECT_TRUE(contents.problem.empty()) << contents.problem;
  }

  // What was lost is said: the records found inside and not applied, and
  // whether the records after were read at all.
  writeBytes(paths.hidJournal, records[0] + holderBadSum + records[2]);
  std::string said = HidJournal::lossReport("j", HidJournal::readAll(paths.hidJournal));
  EXPECT_NE(said.find("1 records found inside them, which were not applied"), std::string::npos)
      << said;
  EXPECT_NE(said.find("the records after them were read"), std::string::npos) << said;
  std::string cut = records[0] + holderBadSum;
  for (std::size_t i = 0; i <= HidJournal::kMaxRecords; ++i) cut += records[2];
  writeBytes(paths.hidJournal, cut);
  said = HidJournal::lossReport("j", HidJournal::readAll(paths.hidJournal));
  EXPECT_EQ(said.find("the records after them were read"), std::string::npos) << said;
  EXPECT_NE(said.find("read no further"), std::string::npos) << said;

  // Nor more records than a journal folded in at its bound ever holds.
  std::string many;
  for (std::size_t i = 0; i <= HidJournal::kMaxRecords; ++i) many += records[0];
  writeBytes(paths.hidJournal, many);
  auto counted = HidJournal::readAll(paths.hidJournal);
  EXPECT_EQ(counted.changes.size(), HidJournal::kMaxRecords);
  EXPECT_NE(counted.problem.find("more than"), std::string::npos) << counted.problem;

  // Nothing past the bound is read, whatever the file holds.
  writeBytes(paths.hidJournal, records[0]);
  ASSERT_EQ(::truncate(paths.hidJournal.c_str(), off_t(HidJournal::kMaxBytes)), 0);
  writeBytes(paths.hidJournal, readBytes(paths.hidJournal) + records[2]);
  auto bounded = HidJournal::readAll(paths.hidJournal);
  ASSERT_EQ(bounded.changes.size(), 1u);
  EXPECT_NE(bounded.problem.find("longer than"), std::string::npos) << bounded.problem;

  auto reports = [](Session& session) {
    std::size_t n = 0;
    for (const auto& m : session.log.messages())
      if (m.find("passed over 1 torn or damaged records") != std::string::npos) ++n;
    return n;
  };
  writeBytes(paths.hidJournal, withSecond(badSum));
  ::testing::internal::CaptureStderr();
  s = open();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(curves(*s), curveSet(5));
  EXPECT_EQ(reports(*s), 1u);
  EXPECT_TRUE(journalBytes().empty());
  s.reset();
  EXPECT_EQ(reports(*open()), 0u);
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

// One journal record around a CBOR payload: marker, length, FNV-1a checksum
// of the length and payload, payload.
std::string record(const std::string& payload) {
  std::string length;
  for (int i = 0; i < 4; ++i) length.push_back(char((payload.size() >> (8 * i)) & 0xFF));
  std::uint32_t h = 2166136261u;
  for (unsigned char c : length + payload) h = (h ^ c) * 16777619u;
  std::string out = "\xFFTWJ" + length;
  for (int i = 0; i < 4; ++i) out.push_back(char((h >> (8 * i)) & 0xFF));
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
      rawRecord(seq + 1, id, kCurves, std::string(100000, '\x81') + "\xF6");  // nested arrays
  // Within the property-list limit alone, but 7 levels deeper in the machine file.
  journal += rawRecord(seq + 1, id, kCurves, std::string(58, '\x81') + "\x01");
  journal += rawRecord(seq + 2, id, "\xC0\x80", curves9);                        // not UTF-8
  journal += rawRecord(seq + 3, id, std::string("Cur\0ves", 7), curves9);        // a NUL
  journal += rawRecord(seq + 4, id, kCurves, "\xA1" + cbor("k\xFF") + cbor(1));  // a key inside
  journal += rawRecord(seq + 5, id, kCurves, "\x9B" + std::string(8, '\x84'));   // 2^64 items
  journal += rawRecord(seq + 6, id, kCurves, curves9);
  writeBytes(paths.hidJournal, journal);

  auto contents = HidJournal::readAll(paths.hidJournal);
  EXPECT_EQ(contents.changes.size(), 2u);
  EXPECT_EQ(contents.skipped, 6u);

  ::testing::internal::CaptureStderr();
  s = open();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(curves(*s), curveSet(9));
  const std::string report = paths.hidJournal + ": skipped 6 bad records";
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

Value nested(std::size_t levels) {
  Value v(std::int64_t(1));
  for (std::size_t i = 0; i < levels; ++i) v = Value(platform::Array{v});
  return v;
}

// The HID part of the machine refuses what its file could not hold, and a
// request that would pass the limit fails alone: what was saved stays
// readable, and the next start finds the permissions and the mice.
TEST_F(HidJournalTest, WhatTheMachineFileCannotHoldIsRefusedWhenAsked) {
  auto s = open();
  tools::SessionController controller(*s);
  ASSERT_EQ(controller.run({"grant", "accessibility"}).status, 0);
  auto service = mouse(*s);
  const std::size_t deepest = PlistLimits::kMaxDepth - HidPersistence::kValueNesting;
  const Value many(platform::Array(150000, Value(std::int64_t(1))));
  // Up to 4 KiB short of the HID part's share, as it stands when written.
  auto nearlyFull = [&] {
    return Value(platform::Data(
        HidPersistence::kMaxBytes - plistCost(Value(s->hid.saveState())).bytes - 4096, 0));
  };
  struct Case {
    const char* name;
    std::string key;
    std::function<Value()> value;
    bool accepted;
  };
  const Case cases[] = {
      {"nesting at its place's limit", "Deep", [&] { return nested(deepest); }, true},
      {"one level deeper", "Deeper", [&] { return nested(deepest + 1); }, false},
      {"150,000 values", "Many", [&] { return many; }, true},
      {"150,000 more", "More", [&] { return many; }, false},
      {"bytes up to the limit", "Big", nearlyFull, true},
      {"one more megabyte", "Bigger", [] { return Value(platform::Data(1 << 20, 0)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value value = c.value();
    EXPECT_EQ(service->setProperty(c.key, value), c.accepted);
    EXPECT_EQ(service->copyProperty(c.key).has_value(), c.accepted);
  }
  // The journal checks a record's value against its place in the machine file.
  HidJournal probe(paths.hidJournal + ".probe");
  EXPECT_TRUE(probe.append({1, 1, "Deep", nested(deepest)}));
  EXPECT_FALSE(probe.append({2, 1, "Deeper", nested(deepest + 1)}));
  EXPECT_FALSE(probe.append({3, 1, "Larger", Value(platform::Data(HidPersistence::kMaxBytes, 0))}));
  const auto before = s->hid.services().size();
  auto refused = controller.run({"connect", "mouse", "--services", "16"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot hold another mouse"), std::string::npos) << refused.err;
  EXPECT_EQ(s->hid.services().size(), before);
  EXPECT_EQ(controller.run({"grant", "input-monitoring"}).status, 0);
  s.reset();

  ::testing::internal::CaptureStderr();
  s = open();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(s->permissions.accessibility());
  EXPECT_TRUE(s->permissions.inputMonitoring());
  EXPECT_EQ(s->hid.services().size(), before);
  EXPECT_TRUE(mouse(*s)->copyProperty("Big").has_value());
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

// The journal takes no more than a read takes in: past it, an append is
// refused (and the session saves the whole machine instead), so no write
// said to be kept is lost at the next load.
TEST_F(HidJournalTest, AJournalThatCannotBeFoldedInGrowsNoFurtherThanAReadTakes) {
  std::string why;
  ASSERT_TRUE(paths.makeFolders(why)) << why;
  const HidDeviceStore::PropertyChange change{1, 3, kCurves, curveSet(1)};
  {
    HidJournal journal(paths.hidJournal);
    for (std::size_t i = 0; i < HidJournal::kMaxRecords; ++i)
      ASSERT_TRUE(journal.append(change)) << i;
    EXPECT_FALSE(journal.append(change));
  }
  // Opened again, as by the next agent whose load could not fold it in.
  HidJournal again(paths.hidJournal);
  EXPECT_FALSE(again.append(change));
  auto contents = HidJournal::readAll(paths.hidJournal);
  EXPECT_EQ(contents.changes.size(), HidJournal::kMaxRecords);
  EXPECT_TRUE(contents.problem.empty()) << contents.problem;
  EXPECT_TRUE(again.compact([] { return true; }));
  EXPECT_TRUE(again.append(change));
}

// A write the disk cut short leaves no torn record for the next one to go
// after: the tear is cut away, so the reader never takes a real record for
// the torn one's value.
TEST_F(HidJournalTest, ATornAppendIsCutAwayBeforeTheNextOne) {
  std::string why;
  ASSERT_TRUE(paths.makeFolders(why)) << why;
  HidJournal journal(paths.hidJournal);
  ASSERT_TRUE(journal.append({1, 3, kCurves, curveSet(1)}));
  const auto whole = std::filesystem::file_size(paths.hidJournal);
  {
    // Room for a few bytes more only, as on a full disk.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = whole + 5;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_FALSE(journal.append({2, 3, kCurves, curveSet(2)}));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_EQ(std::filesystem::file_size(paths.hidJournal), whole);
  ASSERT_TRUE(journal.append({3, 3, kCurves, curveSet(3)}));
  auto contents = HidJournal::readAll(paths.hidJournal);
  ASSERT_EQ(contents.changes.size(), 2u);
  EXPECT_EQ(contents.changes[1].value, curveSet(3));
  EXPECT_EQ(contents.damaged, 0u);
}

}  // namespace
}  // namespace tollwick::sim
