/*
 * Checks that values survive the XML and binary property-list encoders and that `parsePlist` reads
 * both back, then exercises `PlistFile` on disk. The disk tests cover owner-only permissions,
 * keeping keys another writer added, concurrent writers, and corrupt files. A corrupt file is kept
 * aside as numbered copies, bounded in count and bytes. `sameTyped` compares more strictly than
 * `Value` equality, and `modeOf` reads permission bits. The fixture gives each test a fresh
 * temporary folder and one `PlistFile` at a path whose folders do not exist yet.
 */
#include "sim/store/plist_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "sim/files/kept_aside.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Array;
using platform::Data;
using platform::Dict;
using platform::Value;
using testutil::readBytes;
using testutil::TempFolder;
using testutil::writeBytes;

// Equal and of the same types throughout (Value's own equality lets 1 == 1.0).
bool sameTyped(const Value& a, const Value& b) {
  // Comparing the variant index first separates `Value(1)` from `Value(1.0)`, which `==` alone
  // would call equal.
  if (a.v.index() != b.v.index()) return false;
  if (auto* x = a.asArray()) {
    // The indexes matched, so `b` holds an array too and the pointer is not checked.
    const Array& y = *b.asArray();
    if (x->size() != y.size()) return false;
    for (size_t i = 0; i < x->size(); ++i) {
      if (!sameTyped((*x)[i], y[i])) return false;
    }
    return true;
  }
  if (auto* x = a.asDict()) {
    const Dict& y = *b.asDict();
    if (x->size() != y.size()) return false;
    // The sizes are equal, so finding each of `x`'s keys in `y` with a same-typed value means both
    // hold the same keys.
    for (const auto& [key, value] : *x) {
      const Value* other = platform::find(y, key);
      if (!other || !sameTyped(value, *other)) return false;
    }
    return true;
  }
  // Scalars here share one alternative, so `==` compares content only.
  return a == b;
}

int modeOf(const std::string& path) {
  struct stat st {};
  // The mask keeps permission, setuid, setgid and sticky bits and drops the file-type bits; a
  // failed stat gives -1, which matches no expected mode.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(PlistValueTest, ValuesKeepTypeAndContentThroughXmlAndBinary) {
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // The edges covered are both int64 limits, a real with no exact binary form, a huge exponent,
  // and 1.0, which must stay a real. They also include an empty string, XML-special and non-ASCII
  // characters, data with 0x00 and 0xff bytes, and empty nested containers.
  const std::vector<Value> values = {
      Value(true),
      Value(false),
      Value(0),
      Value(-7),
      Value(static_cast<long long>(min)),
      Value(static_cast<long long>(max)),
      Value(0.1),
      Value(-2.5e300),
      Value(1.0),
      Value(""),
      Value("a<b & \"c\" é"),
      Value(Data{0, 1, 0x7f, 0xff}),
      Value(Array{Value(1), Value("x"), Value(Array{}), Value(true)}),
      Value(Dict{{"Enabled", Value(false)},
                 {"PointerSpeed", Value(1.5)},
                 {"nested", Value(Dict{{"n", Value(-1)}, {"d", Value(Data{})}})}}),
  };
  for (const Value& value : values) {
    for (bool binary : {false, true}) {
      SCOPED_TRACE(value.describe() + (binary ? " binary" : " xml"));
      // Both encodings go through the one `parsePlist`, so it must tell the formats apart itself.
      std::string bytes = binary ? toBinaryPlist(value) : toXmlPlist(value);
      auto back = parsePlist(bytes);
      ASSERT_TRUE(back.has_value());
      EXPECT_TRUE(sameTyped(*back, value)) << back->describe();
    }
  }
}

TEST(PlistValueTest, DatesReadAsSecondsSince2001AndUidsAsIntegers) {
  auto date = parsePlist(
      R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><date>2001-01-01T00:01:30Z</date></plist>)");
  ASSERT_TRUE(date.has_value());
  ASSERT_TRUE(date->isReal()) << date->describe();
  // 00:01:30 past the 2001 epoch is 90 seconds, read back as a real.
  EXPECT_EQ(*date->asReal(), 90.0);

  // `fromPlist` turns the node made by `plist_new_uid` into a plain integer `Value`.
  PlistHandle uid(plist_new_uid(42));
  auto value = fromPlist(uid.get());
  ASSERT_TRUE(value && value->isInteger());
  EXPECT_EQ(*value->asInteger(), 42);
}

TEST(PlistValueTest, NullsAreLeftOutAndJunkIsNoPropertyList) {
  // A null value encodes to nothing at all.
  EXPECT_EQ(toXmlPlist(Value()), "");
  // Null entries are dropped: key "a" vanishes, and the array under "b" becomes empty.
  auto back = parsePlist(toBinaryPlist(Value(Dict{{"a", Value()}, {"b", Value(Array{Value()})}})));
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(sameTyped(*back, Value(Dict{{"b", Value(Array{})}})));
  // The junk is empty input, plain text, unterminated XML, and a binary header followed by too few
  // bytes.
  for (std::string junk : {"", "defaults", "<plist><dict><key>a</key>", "bplist00\x01\x02"}) {
    EXPECT_FALSE(parsePlist(junk).has_value()) << junk;
  }
}

struct PlistFileTest : ::testing::Test {
  TempFolder folder;
  // Library/Preferences does not exist yet, so the first write must create both folders.
  std::string path = folder.file("Library/Preferences/org.tollwick.Tollwick.plist");
  PlistFile file{path};

  // The key and value are copied into the lambda, and `insert_or_assign` overwrites a key already
  // present.
  static std::function<void(Dict&)> set(std::string key, Value value) {
    return [=](Dict& d) { d.insert_or_assign(key, value); };
  }
};

TEST_F(PlistFileTest, MissingFileIsEmptyAndWritesCreateOwnerOnlyFoldersAndFiles) {
  // A missing file reads as an empty dictionary, not as a corrupt one.
  auto read = file.read();
  EXPECT_TRUE(read.dict.empty());
  EXPECT_FALSE(read.corrupt);

  ASSERT_TRUE(file.update(set("Scroll", Value(false))));
  // Both created folders and the file are owner-only, and the file is written in binary form (the
  // "bplist" magic).
  EXPECT_EQ(modeOf(folder.file("Library/Preferences")), 0700);
  EXPECT_EQ(modeOf(folder.file("Library")), 0700);
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_EQ(readBytes(path).substr(0, 6), "bplist");

  // A file someone left readable by all is replaced by an owner-only one.
  ::chmod(path.c_str(), 0644);
  // `replace` writes the whole dictionary, dropping "Scroll", and the mode goes back to 0600
  // although the old file was 0644.
  ASSERT_TRUE(file.replace(Dict{{"Buttons", Value(true)}}));
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_TRUE(sameTyped(Value(file.read().dict), Value(Dict{{"Buttons", Value(true)}})));
}

TEST_F(PlistFileTest, AKeyAnotherWriterAddedBetweenTwoWritesSurvives) {
  ASSERT_TRUE(file.update(set("Enabled", Value(true))));
  ASSERT_TRUE(PlistFile(path).update(set("PointerSpeed", Value(2.0))));  // the other writer
  // The update re-reads the file before applying its change, so the `PointerSpeed` key that the
  // other `PlistFile` wrote is kept; the returned dictionary is what was written.
  auto written = file.update(set("Enabled", Value(false)));
  ASSERT_TRUE(written);
  Dict expected{{"Enabled", Value(false)}, {"PointerSpeed", Value(2.0)}};
  EXPECT_TRUE(sameTyped(Value(*written), Value(expected)));
  EXPECT_TRUE(sameTyped(Value(file.read().dict), Value(expected)));
}

TEST_F(PlistFileTest, ConcurrentWritersOfDifferentKeysLoseNothing) {
  // Each thread has its own PlistFile, as separate processes would.
  constexpr int writers = 4, rounds = 25;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    // A lost update would show as a missing key or as a value below `rounds` at the end.
    threads.emplace_back([&, w] {
      PlistFile own(path);
      // Each round's result is ignored; only the final file is checked.
      for (int r = 1; r <= rounds; ++r) own.update(set("key" + std::to_string(w), Value(r)));
    });
  }
  for (auto& t : threads) t.join();
  Dict dict = file.read().dict;
  ASSERT_EQ(dict.size(), static_cast<size_t>(writers));
  for (int w = 0; w < writers; ++w) {
    const Value* v = platform::find(dict, "key" + std::to_string(w));
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, Value(rounds));
  }
}

TEST_F(PlistFileTest, XmlWrittenByHandIsReadAndAnEmptyFileIsNoDictionaryButNotKeptAside) {
  // `writeBytes` writes straight to the path, so the folders must already exist.
  file.makeFolder();
  writeBytes(path, toXmlPlist(Value(Dict{{"MeasurePointer", Value(true)}})));
  auto read = file.read();
  EXPECT_FALSE(read.corrupt);
  EXPECT_TRUE(sameTyped(Value(read.dict), Value(Dict{{"MeasurePointer", Value(true)}})));

  // What a writer that fills the file in place shows while it has just created it.
  writeBytes(path, "");
  ::testing::internal::CaptureStderr();
  // An empty file reads as corrupt and empty, but leaves no note on stderr and no kept copy.
  read = file.read();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(read.corrupt);
  EXPECT_TRUE(read.dict.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
}

TEST_F(PlistFileTest, BadFileIsKeptAsideWithANoteAndNeverOverwritten) {
  // The bad inputs are text, a binary plist cut in half, and a well-formed plist whose top level
  // is an array rather than a dictionary.
  const std::string binary = toBinaryPlist(Value(Dict{{"Enabled", Value(true)}}));
  const std::vector<std::string> bad = {"not a plist", binary.substr(0, binary.size() / 2),
                                        toXmlPlist(Value(Array{Value(1)}))};
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    file.makeFolder();
    writeBytes(path, bad[i]);
    // Earlier copies stay, so the i-th bad content becomes copy number i + 1.
    std::string aside = path + ".corrupt-" + std::to_string(i + 1);

    ::testing::internal::CaptureStderr();
    auto read = file.read();
    std::string note = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(read.corrupt);
    EXPECT_TRUE(read.dict.empty());
    EXPECT_EQ(note,
              "tollwick session: " + path + " is not a property list; kept as " + aside + "\n");
    EXPECT_EQ(readBytes(aside), bad[i]);
    // Kept as a copy: a writer may still be filling the file in place.
    EXPECT_EQ(readBytes(path), bad[i]);
    ::testing::internal::CaptureStderr();
    // Reading the same bad bytes again still reports corruption, but adds no note and no copy.
    EXPECT_TRUE(file.read().corrupt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the same bad bytes are kept once";

    // Over a bad file the update starts from an empty dictionary, so only the new key is written,
    // and the kept copy is left as it was.
    auto written = file.update(set("Enabled", Value(false)));
    ASSERT_TRUE(written);
    EXPECT_TRUE(sameTyped(Value(*written), Value(Dict{{"Enabled", Value(false)}})));
    EXPECT_EQ(readBytes(aside), bad[i]);
  }
  // Every earlier copy is still there as it was.
  EXPECT_EQ(readBytes(path + ".corrupt-1"), bad[0]);
}

// Every different bad file gets a copy, but the copies are bounded in number
// and in bytes: the oldest go first and the newest always stays.
TEST_F(PlistFileTest, KeptCopiesAreBoundedAndTheOldestGoFirst) {
  struct Case {
    std::string name;
    int files;
    std::size_t bytes;
    // For FIFOs the test deletes and recreates the FIFO before each update.
    bool asFifo;          // moved aside whole instead of copied
    std::string planted;  // the number of a copy planted before, if any
  };
  // Three times `kMaxKept` small files test the count bound, and 3 MiB files test the byte bound.
  // FIFOs test moving aside, and planted copies with huge numbers test numbering past them.
  const Case cases[] = {
      {"many small bad files", 3 * KeptAside::kMaxKept, 100, false, ""},
      {"large bad files", KeptAside::kMaxKept, 3 << 20, false, ""},
      {"FIFOs moved aside", 2 * KeptAside::kMaxKept, 0, true, ""},
      {"a planted copy numbered past what a long holds", 3 * KeptAside::kMaxKept, 1 << 20, false,
       "999999999"},
      {"a planted copy with a number of forty digits", 3 * KeptAside::kMaxKept, 100, false,
       std::string(40, '9')},
  };
  // Numbers of any length, in their order.
  auto before = [](const std::string& a, const std::string& b) {
    // Ordering by length first sorts "9" before "10" and compares forty-digit numbers without
    // parsing them.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder scratch;
    const std::string bad = scratch.file("settings.plist");
    PlistFile settings(bad);
    settings.makeFolder();
    // The planted copy has `c.bytes` bytes, so it counts toward the byte total.
    if (!c.planted.empty()) writeBytes(bad + ".corrupt-" + c.planted, std::string(c.bytes, 'p'));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < c.files; ++i) {
      if (c.asFifo) {
        // `mkfifo` fails on an existing path, and the previous update left a regular file there.
        std::filesystem::remove(bad);
        ASSERT_EQ(::mkfifo(bad.c_str(), 0600), 0);
        ASSERT_TRUE(settings.update(set("Scroll", Value(true))));
      } else {
        // Each content starts with "bad i " so the newest copy can be recognised; `resize` pads it
        // with 'x' up to `c.bytes`.
        std::string bytes = "bad " + std::to_string(i) + " ";
        bytes.resize(c.bytes, 'x');
        writeBytes(bad, bytes);
        // Each read of new bad bytes makes a new copy, pruning older ones as needed.
        EXPECT_TRUE(settings.read().corrupt);
      }
    }
    ::testing::internal::GetCapturedStderr();
    std::size_t count = 0, total = 0;
    std::vector<std::string> numbers;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("settings.plist.corrupt-", 0) != 0) continue;
      ++count;
      // A FIFO counts as zero bytes, so only the count bound limits FIFOs.
      total += entry.is_regular_file() ? entry.file_size() : 0;
      numbers.push_back(name.substr(name.rfind('-') + 1));
    }
    std::sort(numbers.begin(), numbers.end(), before);
    EXPECT_LE(count, std::size_t(KeptAside::kMaxKept));
    EXPECT_LE(total, KeptAside::kMaxKeptBytes);
    ASSERT_FALSE(numbers.empty());
    const std::string newest = "bad " + std::to_string(c.files - 1) + " ";
    if (!c.asFifo) {
      // The copy with the highest number holds the last content written; FIFOs are skipped because
      // they hold no bytes.
      EXPECT_EQ(readBytes(bad + ".corrupt-" + numbers.back()).substr(0, newest.size()), newest);
    }
    if (c.planted.empty()) {
      // The newest are the ones kept, numbered on from the last.
      EXPECT_EQ(numbers.back(), std::to_string(c.files));
      EXPECT_EQ(numbers.front(), std::to_string(c.files - int(count) + 1));
    } else {
      // Numbered on from the planted one, which went first.
      EXPECT_TRUE(before(c.planted, numbers.front()));
    }
  }
}

TEST_F(PlistFileTest, UpdateAndReplaceKeepABadFileAsideBeforeWriting) {
  file.makeFolder();
  writeBytes(path, "garbage one");
  ::testing::internal::CaptureStderr();
  // The update keeps "garbage one" aside as copy 1 and writes from an empty dictionary; `replace`
  // then keeps "garbage two" as copy 2.
  auto written = file.update(set("Scroll", Value(true)));
  writeBytes(path, "garbage two");
  bool replaced = file.replace(Dict{{"Buttons", Value(false)}});
  ::testing::internal::GetCapturedStderr();

  ASSERT_TRUE(written);
  EXPECT_TRUE(sameTyped(Value(*written), Value(Dict{{"Scroll", Value(true)}})));
  EXPECT_TRUE(replaced);
  // The write went on from the last good content its caller knew.
  writeBytes(path, "garbage three");
  ::testing::internal::CaptureStderr();
  // The second argument is the last good content the caller knew. Over a bad file the change is
  // applied to it rather than to an empty dictionary, which gives both keys.
  written = file.update(set("Scroll", Value(false)), Dict{{"Buttons", Value(false)}});
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written);
  EXPECT_TRUE(
      sameTyped(Value(*written), Value(Dict{{"Buttons", Value(false)}, {"Scroll", Value(false)}})));
  EXPECT_EQ(readBytes(path + ".corrupt-3"), "garbage three");
  // This `replace` finds a good file, so it makes no copy, and the earlier copies stay as they
  // were.
  file.replace(Dict{{"Buttons", Value(false)}});
  EXPECT_TRUE(sameTyped(Value(file.read().dict), Value(Dict{{"Buttons", Value(false)}})));
  EXPECT_EQ(readBytes(path + ".corrupt-1"), "garbage one");
  EXPECT_EQ(readBytes(path + ".corrupt-2"), "garbage two");
}

}  // namespace
}  // namespace tollwick::sim
