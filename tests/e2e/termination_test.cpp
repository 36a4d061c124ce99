// How the agent process ends: the termination signals give every mouse the
// system's own pointer settings back and end main normally; SIGKILL leaves
// Tollwick's curves (and its socket) in place until the next launch applies
// what the settings ask.
#include <csignal>
#include <filesystem>

#include "tests/e2e/session_folder_fixture.h"

namespace tollwick::e2e {
namespace {

constexpr const char* kQuit = "quit: macOS' own pointer settings back=true";

// The "UserPointerAccelCurvesKey" of every mouse service in the saved (or
// running) machine; null where a mouse has none.
std::vector<nlohmann::json> mouseCurves(const nlohmann::json& hid) {
  std::vector<nlohmann::json> out;
  for (auto& service : hid["services"])
    if (service["kind"] == "mouse")
      out.push_back(service["properties"].value("UserPointerAccelCurvesKey", nlohmann::json()));
  return out;
}

::testing::AssertionResult curvesInstalled(const nlohmann::json& hid) {
  auto curves = mouseCurves(hid);
  if (curves.empty()) return ::testing::AssertionFailure() << "no mouse in " << hid.dump();
  for (auto& c : curves)
    if (!c.is_array() || c.empty()) return ::testing::AssertionFailure() << "curves " << c.dump();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult systemSettingsBack(const nlohmann::json& hid) {
  auto curves = mouseCurves(hid);
  if (curves.empty()) return ::testing::AssertionFailure() << "no mouse in " << hid.dump();
  for (auto& c : curves)
    if (!(c.is_null() || (c.is_array() && c.empty())))
      return ::testing::AssertionFailure() << "curves still installed: " << c.dump();
  return ::testing::AssertionSuccess();
}

struct SignalCase {
  const char* name;
  int signo;
};

class TerminationSignal : public SessionFolderFixture,
                          public ::testing::WithParamInterface<SignalCase> {};

// Every mouse's linear-scaling switch and click time; the event system's click time.
::testing::AssertionResult pointerProperties(const nlohmann::json& hid, int linear,
                                             std::int64_t clickTime) {
  for (auto& service : hid["services"]) {
    if (service["kind"] != "mouse") continue;
    auto& p = service["properties"];
    if (p.value("HIDUseLinearScalingMouseAcceleration", -1) != linear ||
        p.value("HIDClickTime", std::int64_t{-1}) != clickTime)
      return ::testing::AssertionFailure() << service.dump();
  }
  if (hid["eventSystem"].value("HIDClickTime", std::int64_t{-1}) != clickTime)
    return ::testing::AssertionFailure() << hid["eventSystem"].dump();
  return ::testing::AssertionSuccess();
}

TEST_P(TerminationSignal, EndsThroughNormalTermination) {
  // The system's own settings differ from Tollwick's in every property.
  ASSERT_EQ(client({"pref", "write", "com.apple.mouse.linear", "-bool", "true"}).status, 0);
  ASSERT_EQ(
      client({"pref", "write", "com.apple.mouse.doubleClickThreshold", "-float", "0.3"}).status, 0);
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ASSERT_TRUE(client({"connect", "mouse", "--product", "Travel Mouse", "--click-time", "300000000"})
                  .status == 0);
  ASSERT_TRUE(eventually([&] {
    auto hid = clientJson({"hid", "--json"});
    return curvesInstalled(hid) && pointerProperties(hid, 0, 328571429);
  })) << clientJson({"hid", "--json"}).dump(2);

  ASSERT_TRUE(agent->signal(GetParam().signo));
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
  EXPECT_EQ(countMessage(agent->err(), kQuit), 1) << agent->err();
  EXPECT_EQ(countMessage(systemLog(), kQuit), 1);
  auto hid = clientJson({"hid", "--json"});
  EXPECT_TRUE(systemSettingsBack(hid));
  EXPECT_TRUE(pointerProperties(hid, 1, 300000000));
  // Removed by the control server's destructor only: main has ended normally.
  EXPECT_FALSE(std::filesystem::exists(controlSocket()));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
                         ::testing::Values(SignalCase{"TERM", SIGTERM}, SignalCase{"INT", SIGINT},
                                           SignalCase{"HUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& tested) {
                           return std::string(tested.param.name);
                         });

using Killed = SessionFolderFixture;

TEST_F(Killed, LeavesCurvesUntilTheNextLaunchAppliesTheSettings) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ASSERT_TRUE(agent->signal(SIGKILL));
  EXPECT_EQ(agent->wait(kDeadline), 128 + SIGKILL);
  EXPECT_EQ(countMessage(systemLog(), kQuit), 0);
  EXPECT_TRUE(std::filesystem::exists(controlSocket()));
  EXPECT_TRUE(curvesInstalled(clientJson({"hid", "--json"})));

  auto off = client({"defaults", "write", "Enabled", "-bool", "false"});
  ASSERT_EQ(off.status, 0) << off.err;
  auto next = startAgent();
  ASSERT_TRUE(waitUntilReady(*next));
  EXPECT_TRUE(systemSettingsBack(clientJson({"hid", "--json"})));
  ASSERT_EQ(client({"quit"}).status, 0);
  EXPECT_EQ(next->wait(kDeadline), 0) << next->err();
}

}  // namespace
}  // namespace tollwick::e2e
