// System Settings and the agent each have their own view of the
// any-application preferences; the live natural-scrolling setting follows the
// system's own change, not a bare edit of the preference file.
#include <gtest/gtest.h>

#include "sim/session.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::sim {
namespace {

using platform::Value;

struct SystemSettingsTest : ::testing::Test {
  testutil::TempFolder home;
  Session session{SessionOptions::scripted(home.path().string())};

  std::int64_t notchAsReceived() {
    session.windowServer.received().clear();
    session.windowServer.devices().scrollWheel(1, 0);
    auto received = session.windowServer.received().events("com.apple.finder");
    return received.empty() ? 0 : received.back().deltaAxis1;
  }
};

TEST_F(SystemSettingsTest, TheAgentsViewChangesOnlyWhenItSynchronises) {
  ASSERT_TRUE(session.systemSettings.set("com.apple.mouse.linear", Value(true)));
  EXPECT_FALSE(session.preferences.copyAppValue("com.apple.mouse.linear"));
  session.preferences.synchronize();
  EXPECT_EQ(session.preferences.copyAppValue("com.apple.mouse.linear"), Value(true));
}

TEST_F(SystemSettingsTest, OnlyTheSystemsOwnChangeMovesLiveNaturalScrolling) {
  EXPECT_EQ(notchAsReceived(), -1) << "natural scrolling is on out of the box";
  session.systemSettings.set("com.apple.swipescrolldirection", Value(false));
  EXPECT_EQ(notchAsReceived(), -1) << "a bare file edit leaves the live setting";
  session.setNaturalScrolling(false);
  EXPECT_EQ(notchAsReceived(), 1);
  EXPECT_EQ(session.systemSettings.copyAppValue("com.apple.swipescrolldirection"), Value(false));

  // The next login reads the file.
  session.systemSettings.set("com.apple.swipescrolldirection", Value(true));
  Session next(SessionOptions::scripted(home.path().string()));
  EXPECT_TRUE(next.naturalScrolling());
}

}  // namespace
}  // namespace tollwick::sim
