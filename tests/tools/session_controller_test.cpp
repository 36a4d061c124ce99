#include "tools/session_controller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/session.h"
#include "support/temp_folder.h"

namespace tollwick::tools {
namespace {

class SessionControllerTest : public ::testing::Test {
 protected:
  testutil::TempFolder home;
  sim::Session session{sim::SessionOptions::scripted(home.path().string())};
  SessionController controller{session};
};

TEST_F(SessionControllerTest, MalformedCommandsAreRefusedWithOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fly"},
      {"app"},
      {"grant", "camera"},
      {"defaults", "write", "Enabled", "-date", "now"},
      {"defaults", "write", "Enabled", "-bool", "maybe"},
      {"defaults", "write", "Enabled"},
      {"pref", "write", "com.apple.mouse.scaling", "-string", "fast"},
      {"scroll"},
      {"scroll", "--spin", "0", "1"},
      {"scroll", "down"},
      {"natural-scrolling", "sideways"},
      {"disable-tap", "x", "timeout"},
      {"connect", "printer"},
      {"connect", "mouse", "--services"},
      {"fault", "refuse", "3"},
      {"quit", "now"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    auto result = controller.run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), std::string::npos);
  }
}

TEST_F(SessionControllerTest, CommandsChangeTheMachineAndStateShowsIt) {
  EXPECT_EQ(controller.run({"app", "com.apple.Safari"}).status, 0);
  EXPECT_EQ(controller.run({"grant", "input-monitoring"}).status, 0);
  EXPECT_EQ(controller.run({"defaults", "write", "Scroll", "-bool", "NO"}).status, 0);
  auto added = controller.run({"connect", "mouse", "--product", "Travel Mouse"});
  ASSERT_EQ(added.status, 0);

  auto state = nlohmann::json::parse(controller.run({"state", "--json"}).out);
  EXPECT_EQ(state["frontmost"], "com.apple.Safari");
  EXPECT_EQ(state["permissions"]["inputMonitoring"], true);
  EXPECT_EQ(state["permissions"]["accessibility"], false);
  EXPECT_EQ(state["defaults"]["Scroll"], false);
  ASSERT_EQ(state["devices"].size(), 4u);
  EXPECT_EQ(state["devices"][3]["product"], "Travel Mouse");
  EXPECT_EQ(std::to_string(state["devices"][3]["id"].get<int>()) + "\n", added.out);

  EXPECT_EQ(controller.run({"disconnect", "99"}).status, 1);
  EXPECT_EQ(controller.run({"layout", "Klingon"}).status, 1);
}

TEST_F(SessionControllerTest, MachineStateOutlivesTheSession) {
  controller.run({"app", "none"});
  controller.run({"grant", "accessibility"});
  controller.run({"connect", "trackpad"});
  sim::Session again{sim::SessionOptions::scripted(home.path().string())};
  EXPECT_EQ(again.workspace.frontmost(), std::nullopt);
  EXPECT_TRUE(again.permissions.accessibility());
  EXPECT_EQ(again.hid.services().size(), 4u);
}

}  // namespace
}  // namespace tollwick::tools
