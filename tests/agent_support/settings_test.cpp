#include "support/settings.h"

#include <gtest/gtest.h>

#include "sim/store/session_defaults.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick {
namespace {

using platform::Value;

struct ReaderCase {
  const char* name;
  std::optional<Value> stored;
  bool readSwitch;
  bool readNoAcceleration;
  bool boolForKey;
};

TEST(SettingsTest, ReadersApplyTheirDefaultsAndTypeRules) {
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
  sim::SessionDefaults defaults(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* key : {"Enabled", "NoAcceleration", "HiddenFromMenuBar"})
      sim::SessionDefaults::writeKey(path, key, c.stored);
    defaults.synchronize();
    EXPECT_EQ(readSwitch(defaults, "Enabled"), c.readSwitch);
    EXPECT_EQ(readEnabled(defaults), c.readSwitch);
    EXPECT_EQ(readNoAcceleration(defaults), c.readNoAcceleration);
    EXPECT_EQ(defaults.boolForKey("HiddenFromMenuBar"), c.boolForKey);
  }
}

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

}  // namespace
}  // namespace tollwick
