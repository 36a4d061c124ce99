// Settings files that once crashed, hung or exhausted the agent, and the ones
// that always held: none may end it, and none may cost the last good settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "platform/posix/whole_files.h"
#include "sim/files/safe_file.h"
#include "sim/files/unique_fd.h"
#include "sim/hid/hid_journal.h"
#include "sim/session.h"
#include "sim/store/plist_file.h"
#include "sim/store/plist_guard.h"
#include "sim/store/session_defaults.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/hostile_plists.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Array;
using platform::Dict;
using platform::Value;
using testutil::readBytes;
using testutil::TempFolder;
using testutil::writeBytes;

TEST(PlistGuardTest, TextMustBeValidUtf8WithoutNul) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The cases cover valid multibyte text and the empty string, an embedded NUL, overlong forms, a
  // surrogate, a code point past the Unicode range, a truncated sequence and a stray continuation
  // byte.
  const Case cases[] = {
      {"", true},
      {"Enabled", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xB1", true},
      {std::string("a\0b", 3), false},
      {"\xC0\x80", false},          // overlong NUL
      {"\xE0\x80\xAF", false},      // overlong slash
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xC3", false},              // cut short
      {"\x80", false},
  };
  // Streaming c.text prints the offending bytes when a case fails.
  for (const Case& c : cases) EXPECT_EQ(isValidText(c.text), c.valid) << c.text;
}

// Each sample must fail to parse as a dictionary and must finish within five seconds. A parse that
// loops or balloons therefore fails here instead of hanging the agent.
TEST(PlistGuardTest, HostileBytesAreRejectedBeforeLibplistSeesThem) {
  for (const auto& hostile : testutil::hostilePlists()) {
    SCOPED_TRACE(hostile.name);
    auto start = std::chrono::steady_clock::now();
    auto parsed = parsePlist(hostile.bytes);
    EXPECT_FALSE(parsed && parsed->isDict());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

TEST(PlistGuardTest, SoundListsWithinTheLimitsStillRead) {
  Value deep(1);
  // The leaf is wrapped kMaxDepth - 1 times, the same nesting the next test shows is the deepest
  // that fits inside a dictionary; with kMaxDepth 3 that is 1 → [1] → [[1]].
  for (size_t i = 1; i < PlistLimits::kMaxDepth; ++i) deep = Value(Array{deep});
  Dict dict{{"deep", deep}, {"caf\xC3\xA9", Value("\xE2\x82\xAC")}};
  // Shared references within the limits, as writers of other systems emit them.
  Dict shared{{"k", testutil::sharedReferenceBomb(0)}};
  // Both encodings must round-trip to an equal value, including the non-ASCII key and the nested
  // arrays at the depth limit.
  for (const std::string& bytes : {toBinaryPlist(Value(dict)), toXmlPlist(Value(dict))}) {
    auto back = parsePlist(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value(dict));
  }
  // A small shared-reference sample is within the limits and must still read as a dictionary.
  auto small = parsePlist(testutil::sharedReferenceBomb(3));
  ASSERT_TRUE(small && small->isDict());
  // Two more arrays around deep push it past the depth limit, so both encodings parse to nothing.
  EXPECT_FALSE(parsePlist(toXmlPlist(Value(Array{Array{deep}}))).has_value()) << "too deep";
  EXPECT_FALSE(parsePlist(toBinaryPlist(Value(Array{Array{deep}}))).has_value()) << "too deep";
}

// What the writer accepts, the reader reads back, and the reverse: values
// are counted alike (every dictionary key too), and so are depth and size.
TEST(PlistGuardTest, TheWriterAndTheReaderShareOneLimit) {
  // keys(n) builds n distinct keys, each holding true.
  auto keys = [](std::size_t n) {
    Dict d;
    for (std::size_t i = 0; i < n; ++i) d.emplace("k" + std::to_string(i), Value(true));
    return d;
  };
  // deep(levels) wraps the leaf levels times inside a single dictionary entry.
  auto deep = [](std::size_t levels) {
    Value v(1);
    for (std::size_t i = 0; i < levels; ++i) v = Value(Array{v});
    return Dict{{"d", v}};
  };
  // The root and each key and value count.
  const std::size_t most = (PlistLimits::kMaxObjects - 1) / 2;
  struct Case {
    const char* name;
    Dict dict;
    bool fits;
  };
  const Case cases[] = {
      {"values and keys at the limit", keys(most), true},
      {"one key and value past it", keys(most + 1), false},
      {"nesting at the limit", deep(PlistLimits::kMaxDepth - 1), true},
      {"one level deeper", deep(PlistLimits::kMaxDepth), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // plistValueAcceptable is the writer's check and parsePlist the reader's; each case must get
    // the same answer from both.
    EXPECT_EQ(plistValueAcceptable(Value(c.dict)), c.fits);
    EXPECT_EQ(parsePlist(toBinaryPlist(Value(c.dict))).has_value(), c.fits);
  }

  TempFolder folder;
  PlistFile file(folder.file("machine.plist"));
  // A known file to compare against, so a refused update can be shown to leave the bytes on disk
  // unchanged.
  ASSERT_TRUE(file.replace({{"kept", Value(true)}}));
  const std::string before = readBytes(file.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    // The result has a value only when the write went through; why carries the refusal reason,
    // printed on a mismatch.
    EXPECT_EQ(file.update([&](Dict& d) { d = c.dict; }, {}, &why).has_value(), c.fits) << why;
    if (!c.fits) {
      EXPECT_EQ(readBytes(file.path()), before);
    }
    // The file is reset after each case, because cases that fit overwrote it.
    ASSERT_TRUE(file.replace({{"kept", Value(true)}}));
  }
  std::string why;
  // A data value of kMaxBytes alone must be refused with a "larger than" reason. The file must
  // keep its bytes and must not read as corrupt.
  const Value large(platform::Data(PlistLimits::kMaxBytes, 0));
  EXPECT_FALSE(file.update([&](Dict& d) { d["large"] = large; }, {}, &why));
  EXPECT_NE(why.find("larger than"), std::string::npos) << why;
  EXPECT_EQ(readBytes(file.path()), before);
  EXPECT_FALSE(file.read().corrupt);

  // The cost the HID part is admitted by never falls short of the real size.
  Array distinct;
  // The thousand integers are distinct, so the encoder has no values to share between them.
  for (std::int64_t i = 1; i <= 1000; ++i) distinct.emplace_back(-i);
  for (const Value& v :
       {Value(Dict{{"caf\xC3\xA9", Value("\xE2\x82\xAC\xE2\x82\xAC")}}), Value(distinct),
        Value(std::string(100, 'a') + "\xC3\xA9"),
        Value(Array{Value(2.5), Value(true), Value(platform::Data(300, 1))}), Value(keys(70000))})
    EXPECT_GE(plistCost(v).bytes + PlistLimits::kListBytes, toBinaryPlist(v).size())
        << v.describe();
}

// Settings, the machine and the journal decide what the agent does: a file
// another user owns, or one others may write, is never read as theirs; a
// file of exactly the size limit is read whole.
TEST(SafeOpenTest, FilesOthersCouldHaveWrittenAreRefusedAndTheLimitIsInclusive) {
  TempFolder folder;
  SessionFolder paths(folder.path().string());
  { Session first(SessionOptions::scripted(paths.home)); }
  {
    // A second session writes a default and sets a property on the first HID service, so the
    // settings, machine and journal files all hold something before they are tampered with.
    Session s(SessionOptions::scripted(paths.home));
    ASSERT_TRUE(s.writeDefaultFromOutside("Enabled", Value(false)));
    auto services = s.hid.createSimpleClient()->copyServices();
    ASSERT_TRUE(services && !services->empty());
    ASSERT_TRUE(services->front()->setProperty("Journaled", Value(1)));
  }
  struct File {
    const char* name;
    std::string path;
    // Returns true when the file reads back non-empty, so a refused file shows up as empty.
    std::function<bool()> readsAsOwn;
  };
  const File files[] = {
      {"settings", paths.appDefaults,
       [&] { return !PlistFile(paths.appDefaults).read().dict.empty(); }},
      {"machine", paths.machineState,
       [&] { return !PlistFile(paths.machineState).read().dict.empty(); }},
      {"journal", paths.hidJournal, [&] { return !HidJournal::read(paths.hidJournal).empty(); }},
  };
  struct Hostile {
    const char* name;
    std::function<int(const std::string&)> make;
  };
  // Each make returns the call's result, which must be 0 for the case to count.
  const Hostile hostile[] = {
      {"another user's", [](const std::string& p) { return ::chown(p.c_str(), 65534, 65534); }},
      {"group-writable", [](const std::string& p) { return ::chmod(p.c_str(), 0620); }},
      {"writable by all", [](const std::string& p) { return ::chmod(p.c_str(), 0602); }},
  };
  // Changing a file's owner to another user needs root.
  ASSERT_EQ(::geteuid(), 0u) << "the owner case needs root, as the suite runs";
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    ::testing::internal::CaptureStderr();
    // Stderr is captured because refusals write notes there; the first read must succeed while
    // owner and mode are still normal.
    ASSERT_TRUE(f.readsAsOwn());
    for (const Hostile& h : hostile) {
      SCOPED_TRACE(h.name);
      ASSERT_EQ(h.make(f.path), 0);
      EXPECT_FALSE(f.readsAsOwn());
      // Restoring root ownership and mode 0600 must make the file readable again. This shows the
      // refusal came from the owner or mode alone.
      ASSERT_EQ(::chown(f.path.c_str(), 0, 0), 0);
      ASSERT_EQ(::chmod(f.path.c_str(), 0600), 0);
      EXPECT_TRUE(f.readsAsOwn());
    }
    ::testing::internal::GetCapturedStderr();
  }

  const std::string file = folder.file("Downloads/exact.txt");
  // The limit is 1000 bytes. A 1000-byte file must read ok and a 1001-byte one must not, both by
  // path and relative to Downloads.
  for (std::size_t size : {std::size_t(1000), std::size_t(1001)}) {
    SCOPED_TRACE(size);
    writeBytes(file, std::string(size, 'x'));
    const bool fits = size <= 1000;
    EXPECT_EQ(readRegular(file, 1000).status == ReadFile::Status::ok, fits);
    EXPECT_EQ(readInside(paths.downloads, "exact.txt", 1000).status == ReadFile::Status::ok, fits);
  }
}

struct HostileFileTest : ::testing::Test {
  TempFolder folder;
  // folder is declared first, so it exists when path is built from it.
  std::string path = folder.file("org.tollwick.Tollwick.plist");
  Dict lastGood{{"Enabled", Value(false)}, {"PointerSpeed", Value(2.0)}};
};

TEST_F(HostileFileTest, EachIsKeptAsideAndTheLastGoodSettingsStay) {
  for (const auto& hostile : testutil::hostilePlists()) {
    SCOPED_TRACE(hostile.name);
    // Each sample starts in an emptied folder, so an earlier sample's .corrupt-1 cannot shift the
    // suffix this one gets.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(folder.path());
    ASSERT_TRUE(PlistFile(path).replace(lastGood));
    // defaults is opened while the good file is in place, so it holds lastGood before the hostile
    // bytes overwrite it.
    SessionDefaults defaults(path);
    writeBytes(path, hostile.bytes);

    ::testing::internal::CaptureStderr();
    defaults.poll();
    EXPECT_EQ(defaults.snapshot(), lastGood);
    // A fresh start reads the defaults; the agent's next write merges what it knew.
    EXPECT_TRUE(SessionDefaults(path).snapshot().empty());
    // This write moves the hostile file aside as .corrupt-1 and writes lastGood merged with
    // Scroll, as the two checks below confirm.
    defaults.setBool("Scroll", false);
    std::string note = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(note.find("; kept as " + path + ".corrupt-1"), std::string::npos) << note;
    EXPECT_EQ(readBytes(path + ".corrupt-1"), hostile.bytes);
    Dict expected = lastGood;
    expected["Scroll"] = Value(false);
    EXPECT_EQ(SessionDefaults(path).snapshot(), expected);
  }
}

TEST_F(HostileFileTest, TextLibplistCannotReadBackIsNeverWritten) {
  SessionDefaults defaults(path);
  ::testing::internal::CaptureStderr();
  // Both the overlong key and the text holding NUL are refused with a note, and no file is
  // created.
  defaults.setBool("\xC0\x80", true);
  defaults.setObject("Name", Value(std::string("a\0b", 3)));
  std::string note = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(note.find("cannot write " + path + ": a key or text is not valid"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
  std::string why;
  // The static writeKey refuses the same key and reports the reason through why.
  EXPECT_FALSE(SessionDefaults::writeKey(path, "\xC0\x80", Value(true), {}, &why));
  EXPECT_NE(why.find("not valid"), std::string::npos);
}

TEST_F(HostileFileTest, AFifoAtThePathNeverBlocksAndIsMovedAside) {
  ASSERT_TRUE(PlistFile(path).replace(lastGood));
  SessionDefaults defaults(path);
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

  ::testing::internal::CaptureStderr();
  // poll runs on another thread, so a blocking open shows up as a timeout instead of hanging the
  // test.
  auto polled = std::async(std::launch::async, [&] { defaults.poll(); });
  bool returned = polled.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!returned) {
    // Let the blocked open finish, so the test can end; with no reader left
    // this open fails, and nothing is blocked.
    sim::UniqueFd unblock(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  }
  // The wait comes even on failure, so the thread that uses defaults has finished before the
  // assertions run and before the locals it references go away.
  polled.wait();
  ASSERT_TRUE(returned) << "reading a FIFO blocked";
  EXPECT_EQ(defaults.snapshot(), lastGood);
  defaults.setBool("Scroll", false);
  std::string note = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(note.find(path + " is not a regular file; kept as " + path + ".corrupt-1"),
            std::string::npos)
      << note;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // Three entries: lastGood's two keys plus Scroll.
  EXPECT_EQ(SessionDefaults(path).snapshot().size(), 3u);
}

}  // namespace
}  // namespace tollwick::sim

namespace tollwick::sim {
namespace {

TEST(MachineStateTest, TemporariesOfAKilledWriterAreRemovedAtLoad) {
  TempFolder home;
  SessionFolder paths(home.path().string());
  std::string why;
  ASSERT_TRUE(paths.makeFolders(why)) << why;
  // A file whose name looks temporary but is not the writer's; loading must leave it alone.
  writeBytes(paths.stateFolder + "/other.tmp-keep", "not ours");
  // A writer killed after its bytes were staged, before the rename.
  std::string killed = testutil::runWithDeadline([&] {
    // The callback ends the child with status 0 after the bytes are staged. "exited 0" therefore
    // proves the write was cut off, since finishing normally would have returned 1.
    platform::posix::writeWholeFiles({{paths.machineState, "half a machine"}}, 0600,
                                     [](std::size_t) { ::_exit(0); });
    return 1;
  });
  ASSERT_EQ(killed, "exited 0");
  // Two entries: the foreign file and the killed writer's staged temporary.
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(paths.stateFolder), {}), 2);
  // Loading a session must remove the staged temporary and write the machine state, while keeping
  // the foreign file.
  Session session(SessionOptions::scripted(home.path().string()));
  EXPECT_TRUE(std::filesystem::exists(paths.stateFolder + "/other.tmp-keep"));
  EXPECT_TRUE(std::filesystem::exists(paths.machineState));
  // No entry may still hold the half-written bytes.
  for (const auto& entry : std::filesystem::directory_iterator(paths.stateFolder))
    EXPECT_EQ(readBytes(entry.path().string()).find("half a machine"), std::string::npos)
        << entry.path();
}

}  // namespace
}  // namespace tollwick::sim
