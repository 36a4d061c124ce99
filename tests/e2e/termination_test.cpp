// How the agent process ends: the termination signals give every mouse the
// system's own pointer settings back; SIGKILL leaves Tollwick's curves in
// place until the next launch applies what the settings ask.
#include <csignal>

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

TEST_P(TerminationSignal, EndsThroughNormalTermination) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ASSERT_TRUE(client({"connect", "mouse", "--product", "Travel Mouse"}).status == 0);
  ASSERT_TRUE(eventually([&] {
    return curvesInstalled(clientJson({"hid", "--json"}));
  })) << clientJson({"hid", "--json"}).dump(2);

  ASSERT_TRUE(agent->signal(GetParam().signo));
  EXPECT_EQ(agent->wait(kDeadline), 0) << agent->err();
  EXPECT_EQ(countMessage(agent->err(), kQuit), 1) << agent->err();
  EXPECT_EQ(countMessage(systemLog(), kQuit), 1);
  EXPECT_TRUE(systemSettingsBack(clientJson({"hid", "--json"})));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
                         ::testing::Values(SignalCase{"TERM", SIGTERM}, SignalCase{"INT", SIGINT},
                                           SignalCase{"HUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

using Killed = SessionFolderFixture;

TEST_F(Killed, LeavesCurvesUntilTheNextLaunchAppliesTheSettings) {
  auto agent = startAgent();
  ASSERT_TRUE(waitUntilReady(*agent));
  ASSERT_TRUE(agent->signal(SIGKILL));
  EXPECT_EQ(agent->wait(kDeadline), 128 + SIGKILL);
  EXPECT_EQ(countMessage(systemLog(), kQuit), 0);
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
