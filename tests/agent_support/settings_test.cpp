/*
 * Checks the readers in support/settings.h against session defaults stored in a plist in a
 * temporary folder. Each test writes raw values into the file with the static writeKey and then
 * calls synchronize on one long-lived defaults object before reading. This lets a single table of
 * cases run through the same object. The readers under test cover the on/off switches, the mode
 * label, the clamped wheel counts and the bounded LeftAloneApps list. A stub that returns one held
 * value for any key feeds the list reader bytes that the plist backend would not produce.
 */
#include "support/settings.h"

#include <gtest/gtest.h>

#include "sim/store/session_defaults.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick {
namespace {

using platform::Value;

// One stored value, written under every key the test reads, together with what each reader should
// make of it.
struct ReaderCase {
  const char* name;
  std::optional<Value> stored;
  bool readSwitch;
  bool readNoAcceleration;
  bool boolForKey;
};

TEST(SettingsTest, ReadersApplyTheirDefaultsAndTypeRules) {
  // Trace for "number 0": readSwitch still says on, because only the boolean false turns it off.
  // readNoAcceleration says off, because only the boolean true turns it on. boolForKey is false,
  // though it does take the number 1 and the text YES as true.
  const ReaderCase cases[] = {
      {"absent", std::nullopt, true, false, false},
      {"true", Value(true), true, true, true},
      {"false", Value(false), false, false, false},
      {"string NO", Value("NO"), true, false, false},
      {"string YES", Value("YES"), true, false, true},
      {"number 0", Value(0), true, false, false},
      {"number 1", Value(1), true, false, true},
      {"string Tuesday", Value("Tuesday"), true, false, false},
  };
  testutil::TempFolder home;
  std::string path = home.file("defaults.plist");
  // Opened once for all cases, so every case overwrites the same keys rather than starting from an
  // empty file.
  sim::SessionDefaults defaults(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same value goes under all three keys, so one case checks all three readers at once;
    // std::nullopt stands for the key being absent.
    for (const char* key : {"Enabled", "NoAcceleration", "HiddenFromMenuBar"})
      sim::SessionDefaults::writeKey(path, key, c.stored);
    // The file was changed behind the object, through writeKey, so it re-reads before the checks.
    defaults.synchronize();
    EXPECT_EQ(readSwitch(defaults, "Enabled"), c.readSwitch);
    // readEnabled has to agree with readSwitch on "Enabled" in every case.
    EXPECT_EQ(readEnabled(defaults), c.readSwitch);
    EXPECT_EQ(readNoAcceleration(defaults), c.readNoAcceleration);
    EXPECT_EQ(defaults.boolForKey("HiddenFromMenuBar"), c.boolForKey);
  }
}

// Enabled read as off gives "Motion off" whatever NoAcceleration holds. Otherwise NoAcceleration
// decides, and only the boolean true counts. So the texts "NO" and "YES" leave Enabled on and
// NoAcceleration off, which gives "Precision on".
TEST(SettingsTest, ModeLabelNamesWhatTheSettingsAskFor) {
  struct Case {
    std::optional<Value> enabled, noAcceleration;
    const char* label;
  } cases[] = {
      {std::nullopt, std::nullopt, "Precision on"}, {Value(false), Value(false), "Motion off"},
      {Value(false), Value(true), "Motion off"},    {Value(true), Value(true), "Precision off"},
      {Value("NO"), Value("YES"), "Precision on"},
  };
  testutil::TempFolder home;
  std::string path = home.file("defaults.plist");
  sim::SessionDefaults defaults(path);
  for (const auto& c : cases) {
    sim::SessionDefaults::writeKey(path, "Enabled", c.enabled);
    sim::SessionDefaults::writeKey(path, "NoAcceleration", c.noAcceleration);
    defaults.synchronize();
    EXPECT_EQ(modeLabel(defaults), c.label);
  }
}

// A count in force and what the log says was read when it is not simply that
// count: a real with an integral value and a whole decimal text count as the
// integer, anything else is 3.
TEST(SettingsTest, WheelCountsAreClampedWholeNumbersAndControlZoomDefaultsOn) {
  struct Case {
    const char* name;
    std::optional<Value> stored;
    int count;
    const char* storedAs;
    bool controlZoom;
  } cases[] = {
      {"absent", std::nullopt, 3, "", true},
      {"5", Value(5), 5, "", true},
      {"0", Value(0), 1, "0", true},
      {"-7", Value(-7), 1, "-7", true},
      {"101", Value(101), 100, "101", true},
      {"huge", Value(1LL << 62), 100, "4611686018427387904", true},
      {"real 5.0", Value(5.0), 5, "the real 5.0", true},
      {"real 250.0", Value(250.0), 100, "the real 250.0", true},
      {"real 5.5", Value(5.5), 3, "the real 5.5", true},
      {"real 1e300", Value(1e300), 3, "the real 1e+300", true},
      {"string 5", Value("5"), 5, "the text \"5\"", true},
      {"string 05", Value("05"), 5, "the text \"05\"", true},
      {"string 5 lines", Value("5 lines"), 3, "the text \"5 lines\"", true},
      {"string lots", Value("lots"), 3, "the text \"lots\"", true},
      {"string empty", Value(""), 3, "the text \"\"", true},
      {"long string", Value(std::string(500, '9')), 3,
       "the text \"9999999999999999999999999999999999999999\u2026\"", true},
      {"false", Value(false), 3, "the boolean false", false},
      {"true", Value(true), 3, "the boolean true", true},
  };
  // Traces from the table: -7 is clamped up to 1 and 101 down to 100, and both are logged as
  // stored. 250.0 is integral, so it counts and clamps to 100. 5.5 and 1e300 fall back to 3. "05"
  // is whole decimal text, so it reads as 5. ControlZoom is off only for the boolean false.
  testutil::TempFolder home;
  std::string path = home.file("defaults.plist");
  sim::SessionDefaults defaults(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* key : {"ScrollLines", "ScrollCharacters", "ControlZoom"})
      sim::SessionDefaults::writeKey(path, key, c.stored);
    defaults.synchronize();
    // Lines and characters follow the same rules, so both are checked against one expected count.
    EXPECT_EQ(readScrollLines(defaults), c.count);
    EXPECT_EQ(readScrollCharacters(defaults), c.count);
    // storedAs stays empty only when the stored value is an integer used as it is, or when the key
    // is absent.
    EXPECT_EQ(readScrollCount(defaults, "ScrollLines").storedAs, c.storedAs);
    EXPECT_EQ(readControlZoom(defaults), c.controlZoom);
  }
}

TEST(SettingsTest, LeftAloneAppsKeepsBoundedStringsAndSaysWhenItCut) {
  using List = std::vector<std::string>;
  // Exactly kMaxLength characters is kept, and one character more is dropped.
  const std::string longest(LeftAloneApps::kMaxLength, 'a');
  // Two bytes a character: counted as the characters the log names.
  std::string accented;
  // Each é is two bytes, so the string has kMaxLength characters but twice as many bytes. Keeping
  // it shows that the limit counts characters.
  for (std::size_t i = 0; i < LeftAloneApps::kMaxLength; ++i) accented += "\xC3\xA9";
  platform::Array many;
  // Five more entries than kMaxApps, so the list itself overflows.
  for (std::size_t i = 0; i < LeftAloneApps::kMaxApps + 5; ++i)
    many.push_back(Value("app." + std::to_string(i)));
  // A non-list gives no apps without setting cut. A repeated name is dropped silently.
  // Non-strings, the empty string and over-long names set cut.
  struct Case {
    const char* name;
    std::optional<Value> stored;
    List apps;
    bool cut;
  } cases[] = {
      {"absent", std::nullopt, {}, false},
      {"not a list", Value("com.apple.Safari"), {}, false},
      {"two, one repeated",
       Value(platform::Array{Value("a.b"), Value("c.d"), Value("a.b")}),
       {"a.b", "c.d"},
       false},
      {"non-strings dropped",
       Value(platform::Array{Value(1), Value("a.b"), Value(platform::Array{}), Value("")}),
       {"a.b"},
       true},
      {"a huge string dropped, the longest kept",
       Value(platform::Array{Value(longest + "a"), Value(longest)}),
       {longest},
       true},
      {"a name of the most characters beyond ASCII kept, one more dropped",
       Value(platform::Array{Value(accented), Value(accented + "\xC3\xA9")}),
       {accented},
       true},
  };
  testutil::TempFolder home;
  std::string path = home.file("defaults.plist");
  sim::SessionDefaults defaults(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SessionDefaults::writeKey(path, "LeftAloneApps", c.stored);
    defaults.synchronize();
    auto read = readLeftAloneApps(defaults);
    EXPECT_EQ(read.apps, c.apps);
    EXPECT_EQ(read.cut, c.cut);
  }
  sim::SessionDefaults::writeKey(path, "LeftAloneApps", Value(many));
  defaults.synchronize();
  auto read = readLeftAloneApps(defaults);
  // The first kMaxApps entries are kept in order, so the last one kept is "app." followed by
  // kMaxApps - 1, and the five after it are lost.
  ASSERT_EQ(read.apps.size(), LeftAloneApps::kMaxApps);
  EXPECT_EQ(read.apps.back(), "app." + std::to_string(LeftAloneApps::kMaxApps - 1));
  EXPECT_TRUE(read.cut);
}

// Defaults that hand back the bytes they hold unchecked, as no backend does
// today: a name that is not UTF-8 text has no characters to count.
class HeldDefaults : public platform::UserDefaults {
 public:
  explicit HeldDefaults(Value held) : held_(std::move(held)) {}
  // Every key gives the same held value; the remaining overrides are inert so the list reader only
  // ever sees that value.
  std::optional<Value> objectForKey(const std::string&) override { return held_; }
  bool boolForKey(const std::string&) override { return false; }
  double doubleForKey(const std::string&) override { return 0; }
  void setBool(const std::string&, bool) override {}
  void setObject(const std::string&, const Value&) override {}
  void removeObject(const std::string&) override {}
  void synchronize() override {}
  void addObserver(platform::KeyValueObserver*, const std::string&, unsigned, void*) override {}

 private:
  Value held_;
};

TEST(SettingsTest, LeftAloneAppsDropsNamesThatAreNotUtf8) {
  // Only continuation bytes, and more of them than kMaxLength, so the name has no character to
  // count.
  const std::string continuations(LeftAloneApps::kMaxLength + 100, '\x80');
  HeldDefaults defaults(Value(platform::Array{
      Value("\xC3"),              // cut short
      Value("a\xFF.b"),           // never a lead byte
      Value("\xC0\xAF"),          // overlong "/"
      Value("\xED\xA0\x80"),      // a surrogate
      Value("\xF4\x90\x80\x80"),  // past U+10FFFF
      Value(continuations),       // no characters at all, many bytes
      Value("app.\xE2\x82\xAC"),  // "app.€"
  }));
  auto read = readLeftAloneApps(defaults);
  // Only the valid name survives, and the six dropped entries set cut.
  EXPECT_EQ(read.apps, std::vector<std::string>{"app.\xE2\x82\xAC"});
  EXPECT_TRUE(read.cut);
}

}  // namespace
}  // namespace tollwick
