// Which permission is missing, the ask-once prompt across launches, the
// request from the menu and the privacy pane.
#include <gtest/gtest.h>

#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using sim::Permission;

// These are the exact URLs expected to be opened for the Accessibility and Input Monitoring panes.
constexpr const char* kAccessibilityPane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
constexpr const char* kInputMonitoringPane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";

class PermissionsTest : public testing::AgentFixture {
 protected:
  void grant(Permission p) { session->setPermission(p, true); }
  // Reads the simulated system's request counters for the given permission.
  int requests(Permission p) {
    return p == Permission::accessibility ? session->permissions.accessibilityRequests.load()
                                          : session->permissions.inputMonitoringRequests.load();
  }
  // Reads the ask-once flags that the agent stores in its defaults.
  bool asked(const char* key) { return session->defaults.boolForKey(key); }
  std::vector<std::string> urls() { return session->workspace.openedURLs(); }
};

// One table row: the three switches, the two grants, and the permission reported as missing.
struct MissingCase {
  bool scroll, buttons, enabled, accessibility, inputMonitoring;
  MissingPermission expected;
};

class MissingPermissionTable : public PermissionsTest,
                               public ::testing::WithParamInterface<MissingCase> {};

// The switches are stored before launch, so the agent judges the missing permission from them at
// launch.
TEST_P(MissingPermissionTable, AccessibilityFirstJudgedByTheTap) {
  const auto& c = GetParam();
  session->defaults.setBool("Scroll", c.scroll);
  session->defaults.setBool("Buttons", c.buttons);
  session->defaults.setBool("Enabled", c.enabled);
  if (c.accessibility) grant(Permission::accessibility);
  if (c.inputMonitoring) grant(Permission::inputMonitoring);
  launch();
  EXPECT_EQ(agent->missingPermission(), c.expected);
}

// Scroll or Buttons on needs the tap, so Accessibility is missing until granted and is reported
// before Input Monitoring, as the first row shows. Enabled off drops Input Monitoring.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingPermissionTable,
    ::testing::Values(
        MissingCase{true, false, true, false, false, MissingPermission::accessibility},
        MissingCase{false, true, false, false, true, MissingPermission::accessibility},
        // Nothing needs the tap: Input Monitoring even without Accessibility.
        MissingCase{false, false, true, false, false, MissingPermission::inputMonitoring},
        MissingCase{true, true, true, true, false, MissingPermission::inputMonitoring},
        // Motion off: Input Monitoring is not wanted.
        MissingCase{true, true, false, true, false, MissingPermission::none},
        MissingCase{false, false, false, false, false, MissingPermission::none},
        MissingCase{true, true, true, true, true, MissingPermission::none}));

// The first launch makes one request, stores its flag and activates once without opening any pane.
// After a restart, the count stays at 1, and the menu item opens the Accessibility section in
// System Settings instead of asking again.
TEST_F(PermissionsTest, FirstLaunchAsksOnceAndTheNextLaunchOnlyOffersThePane) {
  launch();
  EXPECT_EQ(requests(Permission::accessibility), 1);
  EXPECT_TRUE(asked("AskedAccessibility"));
  EXPECT_EQ(session->application.activations(), 1);
  EXPECT_TRUE(urls().empty());

  quitAndRestartSession();
  launch();
  EXPECT_EQ(requests(Permission::accessibility), 1);  // the saved machine's count
  EXPECT_TRUE(urls().empty());
  auto item = session->statusBar.item();
  item->performClick();
  ASSERT_EQ(item->chooseItem("Allow Accessibility Access\u2026"),
            sim::SessionStatusItem::Outcome::done);
  session->drain();
  EXPECT_EQ(requests(Permission::accessibility), 1);
  EXPECT_EQ(urls(), std::vector<std::string>{kAccessibilityPane});
  EXPECT_EQ(session->workspace.frontmost(), "com.apple.systempreferences");
  EXPECT_EQ(session->workspace.settingsSection(),
            "com.apple.preference.security?Privacy_Accessibility");
}

// Enabled is off so the launch prompts for nothing. The first request asks the system and stores
// only AskedInputMonitoring, and the second opens the pane without a new request.
TEST_F(PermissionsTest, RequestAccessAsksFirstThenOpensThePane) {
  session->defaults.setBool("Enabled", false);  // nothing to prompt for at launch
  grant(Permission::accessibility);
  launch();
  ASSERT_EQ(requests(Permission::inputMonitoring), 0);
  agent->requestAccess(MissingPermission::inputMonitoring);
  EXPECT_EQ(requests(Permission::inputMonitoring), 1);
  EXPECT_TRUE(asked("AskedInputMonitoring"));
  EXPECT_FALSE(asked("AskedAccessibility"));
  EXPECT_TRUE(urls().empty());
  agent->requestAccess(MissingPermission::inputMonitoring);
  EXPECT_EQ(requests(Permission::inputMonitoring), 1);
  EXPECT_EQ(urls(), std::vector<std::string>{kInputMonitoringPane});
}

// With both permissions granted, promptOnce makes no request and sets neither flag.
TEST_F(PermissionsTest, AGrantedPermissionIsNeverRequested) {
  grant(Permission::accessibility);
  grant(Permission::inputMonitoring);
  launch();
  agent->promptOnce(MissingPermission::accessibility);
  agent->promptOnce(MissingPermission::inputMonitoring);
  EXPECT_EQ(requests(Permission::accessibility), 0);
  EXPECT_EQ(requests(Permission::inputMonitoring), 0);
  EXPECT_FALSE(asked("AskedAccessibility"));
  EXPECT_FALSE(asked("AskedInputMonitoring"));
}

// Input Monitoring is revoked after launch. Arriving at System Settings asks nothing, and leaving
// it makes exactly one request and stores the flag.
TEST_F(PermissionsTest, LeavingSystemSettingsPromptsForWhatIsStillMissing) {
  grant(Permission::accessibility);
  grant(Permission::inputMonitoring);
  launch();
  session->setPermission(Permission::inputMonitoring, false);
  session->bringToFront(std::string("com.apple.systempreferences"));
  session->drain();
  EXPECT_EQ(requests(Permission::inputMonitoring), 0);  // arriving there asks nothing
  session->bringToFront(std::string("com.apple.Safari"));
  session->drain();
  EXPECT_EQ(requests(Permission::inputMonitoring), 1);
  EXPECT_TRUE(asked("AskedInputMonitoring"));
}

// The log line for a tap refused while the preflight reports Accessibility as granted.
constexpr const char* kRefusedDespiteGrant =
    "event tap refused although Accessibility access is granted (turn Tollwick off and on again "
    "in Privacy & Security, Accessibility)";

// The preflight says yes and the system still refuses the tap (a grant it no
// longer honours for the tap): Accessibility is missing all the same. The log
// says so once, the first launch opens the pane where the user turns it off
// and on (the system's request would show nothing), the menu offers the item,
// and the next apply step makes the tap.
TEST_F(PermissionsTest, ATapRefusedWhileThePreflightSaysYesIsAMissingGrant) {
  grant(Permission::accessibility);
  grant(Permission::inputMonitoring);
  // The tap is made to fail while the preflight still answers yes, as the next line asserts.
  session->permissions.setTapRefused(true);
  ASSERT_TRUE(session->windowServer.preflightPostEventAccess());
  launch();
  EXPECT_FALSE(agent->mouseTap().tapRunning());
  EXPECT_EQ(agent->missingPermission(), MissingPermission::accessibility);
  EXPECT_EQ(count(kRefusedDespiteGrant), 1);
  EXPECT_EQ(count("event tap refused (no Accessibility access)"), 0);
  EXPECT_TRUE(asked("AskedAccessibility"));
  EXPECT_EQ(urls(), std::vector<std::string>{kAccessibilityPane});
  // The pane is opened instead of a system request, so the request count stays 0 while the flag is
  // still stored.
  EXPECT_EQ(requests(Permission::accessibility), 0);

  auto item = session->statusBar.item();
  item->performClick();
  EXPECT_EQ(item->canChoose("Allow Accessibility Access\u2026"),
            sim::SessionStatusItem::Outcome::done);
  item->closeMenu();
  // A further apply with the tap still refused does not repeat the despite-grant line.
  agent->applySwitches(false);
  EXPECT_EQ(count(kRefusedDespiteGrant), 1) << "said once, not at every apply step";

  // Once the refusal is lifted, an unforced apply makes the tap, logs "event tap on" and reports
  // nothing missing.
  session->permissions.setTapRefused(false);
  agent->applySwitches(false);
  EXPECT_TRUE(agent->mouseTap().tapRunning());
  EXPECT_EQ(agent->missingPermission(), MissingPermission::none);
  EXPECT_EQ(count("event tap on"), 1);
}

}  // namespace
}  // namespace tollwick
