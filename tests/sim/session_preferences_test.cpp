#include "sim/store/session_preferences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Value;

TEST(SessionPreferencesTest, ReadersSeeAnotherWritersChangeOnlyAfterSynchronize) {
  testutil::TempFolder folder;
  std::string path = folder.file("Library/Preferences/.GlobalPreferences.plist");
  SessionPreferences reader(path);
  SessionPreferences settings(path);  // plays System Settings
  EXPECT_FALSE(reader.copyAppValue("com.apple.swipescrolldirection").has_value());

  ASSERT_TRUE(settings.set("com.apple.swipescrolldirection", Value(false)));
  ASSERT_TRUE(settings.set("com.apple.mouse.scaling", Value(1.5)));
  EXPECT_EQ(settings.copyAppValue("com.apple.mouse.scaling"), std::optional<Value>(Value(1.5)));
  EXPECT_FALSE(reader.copyAppValue("com.apple.swipescrolldirection").has_value());

  reader.synchronize();
  auto natural = reader.copyAppValue("com.apple.swipescrolldirection");
  ASSERT_TRUE(natural && natural->isBool());
  EXPECT_FALSE(*natural->asBool());

  ASSERT_TRUE(reader.remove("com.apple.swipescrolldirection"));
  settings.synchronize();
  EXPECT_FALSE(settings.copyAppValue("com.apple.swipescrolldirection").has_value());
  EXPECT_EQ(settings.copyAppValue("com.apple.mouse.scaling"), std::optional<Value>(Value(1.5)));
}

}  // namespace
}  // namespace tollwick::sim
