/*
 * Tests SessionPreferences, with two instances on one global preferences path standing in for
 * separate processes. A global write reaches the file, but another instance keeps its earlier view
 * until it calls synchronize. Values in a named domain come from that domain's own file on each
 * read, so no synchronize is needed. Domain names that are empty, hidden, path-like or hold a
 * control character are refused for both writes and reads.
 */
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
  // The writer sees its own change at once, but the reader's earlier view stands until it
  // synchronizes.
  EXPECT_FALSE(reader.copyAppValue("com.apple.swipescrolldirection").has_value());

  reader.synchronize();
  auto natural = reader.copyAppValue("com.apple.swipescrolldirection");
  ASSERT_TRUE(natural && natural->isBool());
  EXPECT_FALSE(*natural->asBool());

  // A removal travels the other way: settings loses the key only after its own synchronize, and
  // the untouched mouse scaling value survives it.
  ASSERT_TRUE(reader.remove("com.apple.swipescrolldirection"));
  settings.synchronize();
  EXPECT_FALSE(settings.copyAppValue("com.apple.swipescrolldirection").has_value());
  EXPECT_EQ(settings.copyAppValue("com.apple.mouse.scaling"), std::optional<Value>(Value(1.5)));
}

TEST(SessionPreferencesTest, AnotherDomainIsItsOwnFileAndOnlyPlainNamesAreRead) {
  testutil::TempFolder folder;
  std::string path = folder.file("Library/Preferences/.GlobalPreferences.plist");
  SessionPreferences reader(path);
  SessionPreferences settings(path);
  const std::string domain = "com.apple.universalaccess";
  EXPECT_FALSE(reader.copyDomainValue(domain, "closeViewScrollWheelToggle").has_value());
  ASSERT_TRUE(settings.setDomainValue(domain, "closeViewScrollWheelToggle", Value(true)));
  // Read afresh, no synchronize needed; the global domain is untouched.
  EXPECT_EQ(reader.copyDomainValue(domain, "closeViewScrollWheelToggle"),
            std::optional<Value>(Value(true)));
  EXPECT_FALSE(reader.copyAppValue("closeViewScrollWheelToggle").has_value());
  // Passing nullopt as the value deletes the key.
  ASSERT_TRUE(settings.setDomainValue(domain, "closeViewScrollWheelToggle", std::nullopt));
  EXPECT_FALSE(reader.copyDomainValue(domain, "closeViewScrollWheelToggle").has_value());

  std::string why;
  for (const char* bad :
       {"", ".GlobalPreferences", "../../etc", "a/b", "org.tollwick.Tollwick\n"}) {
    EXPECT_FALSE(settings.setDomainValue(bad, "k", Value(1), &why)) << bad;
    EXPECT_FALSE(reader.copyDomainValue(bad, "k").has_value()) << bad;
  }
}

}  // namespace
}  // namespace tollwick::sim
