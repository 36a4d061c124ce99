// The apply step's decisions as a user sees them: which curves are installed,
// what is retried, what is logged, and which occasions force an installation.
#include <gtest/gtest.h>

#include <functional>

#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using platform::Value;
using testing::kMillis;
using testing::kSeconds;

// Helpers that inspect the HID service whose product is "USB Optical Mouse", reset its curves from
// another client, and grant both permissions.
class ApplyDecisionsTest : public testing::AgentFixture {
 protected:
  std::uint64_t mouseId() {
    for (auto& service : session->hid.services())
      if (service.product == "USB Optical Mouse") return service.deviceId;
    // Zero when no such service is connected.
    return 0;
  }
  Value mouseProperty(const std::string& key) {
    for (auto& service : session->hid.services())
      if (service.product == "USB Optical Mouse")
        if (auto* v = platform::find(service.properties, key)) return *v;
    // An empty Value when the service or the key is missing.
    return {};
  }
  // The "HIDAccelIndex" 65536 curve of the mouse's installed set.
  platform::Dict curveAtOne() {
    auto curves = mouseProperty("UserPointerAccelCurvesKey");
    // When the property is not an array, or when no dictionary in it carries HIDAccelIndex 65536,
    // the result is an empty Dict, which the callers check.
    if (curves.asArray())
      for (auto& curve : *curves.asArray())
        if (auto* d = curve.asDict())
          if (platform::find(*d, "HIDAccelIndex") &&
              *platform::find(*d, "HIDAccelIndex") == Value(65536))
            return *d;
    return {};
  }
  bool curvesInstalled() {
    // A non-empty array counts as installed, so the empty array written by resetCurvesFromOutside
    // counts as not installed.
    auto curves = mouseProperty("UserPointerAccelCurvesKey");
    return curves.asArray() && !curves.asArray()->empty();
  }
  // Another program resets the mouse's curves behind the agent's back.
  void resetCurvesFromOutside() {
    // A separate simple client stands for another program, so the agent does not take part in the
    // change.
    auto client = session->hid.createSimpleClient();
    auto services = client->copyServices();
    for (auto& service : services.value())
      if (service->conformsTo(0x01, 0x02) && !service->conformsTo(0x0D, 0x05))
        service->setProperty("UserPointerAccelCurvesKey", Value(platform::Array{}));
  }
  void grantBoth() {
    session->setPermission(sim::Permission::accessibility, true);
    session->setPermission(sim::Permission::inputMonitoring, true);
  }
};

TEST_F(ApplyDecisionsTest, NoAccelerationInstallsConstantSpeedCurves) {
  // Written before launch, so the first apply already installs the constant-speed set.
  session->writeDefaultFromOutside("NoAcceleration", Value(true));
  launch();
  auto curve = curveAtOne();
  ASSERT_FALSE(curve.empty());
  EXPECT_EQ(*platform::find(curve, "HIDAccelGainLinear"), Value(273067));
  // The constant-speed curve has a linear gain and no parabolic gain at all.
  EXPECT_EQ(platform::find(curve, "HIDAccelGainParabolic"), nullptr);
  EXPECT_EQ(count("switches: Precision off, Scroll Wheel on, Buttons on"), 1);
}

TEST_F(ApplyDecisionsTest, AMouseRefusingOnlyTheClickTimeKeepsTheInstallationPending) {
  auto slow = session->hid.connect(sim::HidDeviceStore::DeviceKind::mouse,
                                   {"Slow Mouse", 1, std::int64_t{400000000}});
  // Only HIDClickTime is refused, and the curves still go in, yet the installation as a whole
  // stays pending.
  session->hid.fault(slow, "HIDClickTime", sim::HidDeviceStore::Fault::refuse);
  launch();
  EXPECT_TRUE(agent->pointerPending());
  session->hid.clearFaults(slow);
  clearLog();
  // Not forced, but the pending flag alone makes it retry the refused property.
  agent->applySwitches(false);  // the menu opening: not forced, but pending
  EXPECT_FALSE(agent->pointerPending());
  EXPECT_EQ(count("set Slow Mouse HIDClickTime = 500000000 accepted=true inPlace=true"), 1);
}

TEST_F(ApplyDecisionsTest, AFailedRestoreIsLoggedAsSuch) {
  launch();
  ASSERT_TRUE(curvesInstalled());
  // Refusing the curves key makes the restore at quit fail. The log says so, and the exit status
  // is still zero.
  session->hid.fault(mouseId(), "UserPointerAccelCurvesKey", sim::HidDeviceStore::Fault::refuse);
  session->application.terminate();
  EXPECT_EQ(count("quit: macOS' own pointer settings back=false"), 1);
  EXPECT_EQ(count("quit: macOS' own pointer settings back=true"), 0);
  EXPECT_EQ(exitStatus, 0);
}

TEST_F(ApplyDecisionsTest, ServicesPresentAtLaunchAreNotArrivals) {
  launch();
  // A double-click speed written behind the agent's back is taken only by a
  // forced apply; no arrival may bring one.
  const Value before = mouseProperty("HIDClickTime");
  // Five seconds pass without any apply taking the new threshold; only the forced apply below
  // picks it up.
  session->systemSettings.set("com.apple.mouse.doubleClickThreshold", Value(0.3));
  session->advance(5 * kSeconds);
  EXPECT_EQ(mouseProperty("HIDClickTime"), before);
  agent->applySwitches(true);
  EXPECT_NE(mouseProperty("HIDClickTime"), before);  // the probe can tell
}

TEST_F(ApplyDecisionsTest, TheScrollSettingOffStopsTheWheelRewrite) {
  grantBoth();
  launch();
  session->bringToFront("com.apple.Safari");
  // Turned off after launch, so the non-forced apply below has to carry it to the tap.
  session->writeDefaultFromOutside("Scroll", Value(false));
  clearLog();
  agent->applySwitches(false);
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel off, Buttons on"), 1);
  session->windowServer.devices().scrollWheel(-1, 0);
  auto received = session->windowServer.received().events("com.apple.Safari");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].deltaAxis1, 1) << "the system's own notch, reversed by natural scrolling";
}

TEST_F(ApplyDecisionsTest, BothPermissionsGrantedAreLogged) {
  grantBoth();
  launch();
  EXPECT_EQ(count("permissions: tap=true inputMonitoring=true"), 1);
}

TEST_F(ApplyDecisionsTest, ReopenClicksAShownItemInALaterTask) {
  launch();
  session->writeDefaultFromOutside("HiddenFromMenuBar", Value(true));
  // Reopen returns false and does not open the menu at once; the click happens only after drain
  // runs the queued task.
  EXPECT_FALSE(agent->applicationShouldHandleReopen(false));
  EXPECT_EQ(session->statusBar.item()->menuOpenings(), 0);
  session->drain();
  EXPECT_EQ(session->statusBar.item()->menuOpenings(), 1);
}

TEST_F(ApplyDecisionsTest, RewritingATuningValueUnchangedStillRunsAForcedApply) {
  launch();
  session->writeDefaultFromOutside("SpeedScale", Value(2.0));
  session->drain();
  resetCurvesFromOutside();
  // The same value again, after an outside reset: the write alone must force an apply that puts
  // the curves back.
  session->writeDefaultFromOutside("SpeedScale", Value(2.0));
  session->drain();
  EXPECT_TRUE(curvesInstalled());
}

TEST_F(ApplyDecisionsTest, AfterQuitAMouseIsBackWhereTheSystemStartedIt) {
  session->systemSettings.set("com.apple.mouse.linear", Value(true));
  session->systemSettings.set("com.apple.mouse.doubleClickThreshold", Value(0.3));
  session->hid.connect(sim::HidDeviceStore::DeviceKind::mouse, {"Travel Mouse", 1, std::nullopt});
  auto properties = [&] {
    auto value = [](const platform::Dict& d, const char* key) {
      auto* v = platform::find(d, key);
      return v ? *v : Value();
    };
    for (auto& service : session->hid.services())
      if (service.product == "Travel Mouse")
        return std::pair(value(service.properties, "HIDUseLinearScalingMouseAcceleration"),
                         value(service.properties, "HIDClickTime"));
    return std::pair(Value(), Value());
  };
  const auto started = properties();
  // The 0.3 second threshold appears as 300000000 on the service, and linear scaling true appears
  // as 1.
  EXPECT_EQ(started, std::pair(Value(1), Value(300000000)));
  launch();
  // The agent's own values while it runs.
  EXPECT_EQ(properties(), std::pair(Value(0), Value(328571429)));
  session->application.terminate();
  // Quitting writes back the values that were on the service before launch.
  EXPECT_EQ(properties(), started);
}

// Which occasions re-read natural scrolling and whether they force an
// installation: the preference changes with no notification, and the curves
// are reset behind the agent's back, so only a forced apply puts them back.
struct Occasion {
  const char* name;
  bool rereadsNaturalScrolling;
  bool forces;
  std::function<void(sim::Session&)> happen;
};

// Runs the check below once for each Occasion listed in the instantiation.
class OccasionTest : public ApplyDecisionsTest, public ::testing::WithParamInterface<Occasion> {};

TEST_P(OccasionTest, RereadsAndForcesAsTollwickPromises) {
  grantBoth();
  launch();
  // Brought to the front first, so that the "LeavingSystemSettings" occasion has something to
  // leave.
  session->bringToFront("com.apple.systempreferences");
  session->drain();
  // Written by System Settings; the agent sees it only after a synchronise.
  session->systemSettings.set("com.apple.swipescrolldirection", Value(false));
  resetCurvesFromOutside();
  GetParam().happen(*session);
  session->drain();
  // Time enough for any delayed re-read to run before the checks.
  session->advance(600 * kMillis);
  // The preference was set to false, so a re-read shows up as naturalScrolling being false.
  EXPECT_EQ(!agent->mouseTap().copySwitches().naturalScrolling, GetParam().rereadsNaturalScrolling);
  EXPECT_EQ(curvesInstalled(), GetParam().forces);
}

// Wake and leaving System Settings both re-read and force. The accessibility notification and
// Measure do neither. PointerSpeed and SpeedScale force without re-reading.
INSTANTIATE_TEST_SUITE_P(
    Occasions, OccasionTest,
    ::testing::Values(
        Occasion{"Wake", true, true,
                 [](sim::Session& s) {
                   s.sleep();
                   s.wake();
                 }},
        Occasion{"LeavingSystemSettings", true, true,
                 [](sim::Session& s) { s.bringToFront("com.apple.Safari"); }},
        Occasion{"Accessibility", false, false,
                 [](sim::Session& s) { s.distributed.post("com.apple.accessibility.api"); }},
        Occasion{"Measure", false, false,
                 [](sim::Session& s) { s.writeDefaultFromOutside("Measure", Value(true)); }},
        Occasion{"PointerSpeed", false, true,
                 [](sim::Session& s) { s.writeDefaultFromOutside("PointerSpeed", Value(1.5)); }},
        Occasion{"SpeedScale", false, true,
                 [](sim::Session& s) { s.writeDefaultFromOutside("SpeedScale", Value(2.0)); }}),
    [](const ::testing::TestParamInfo<Occasion>& tested) {
      // The occasion's name becomes the suffix of the test's name.
      return std::string(tested.param.name);
    });

}  // namespace
}  // namespace tollwick

namespace tollwick {
namespace {

// The wheel's settings at the apply step: the switches text names only what
// differs from its default, a cut list is said once, and the system's own
// scroll-gesture zoom is read from its domain and followed when the user
// comes back from System Settings.
TEST_F(ApplyDecisionsTest, WheelSettingsReachTheSwitchesAndTheSystemZoomIsFollowed) {
  grantBoth();
  launch();
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on"), 1);
  auto switches = [&] { return agent->mouseTap().copySwitches(); };
  EXPECT_EQ(switches().systemZoomModifiers, 0u);

  // The number is dropped and the one text kept, so the list is reported as cut.
  platform::Array list{Value(1), Value("com.example.Game")};
  clearLog();
  ASSERT_TRUE(session->writeDefaultFromOutside("LeftAloneApps", Value(list)));
  ASSERT_TRUE(session->writeDefaultFromOutside("ControlZoom", Value(false)));
  session->drain();
  const std::string cut =
      "LeftAloneApps: kept 1 bundle identifiers, dropped the rest (not text, or beyond 256 "
      "entries of 255 characters)";
  EXPECT_EQ(count(cut), 1);
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on, ControlZoom off, "
                  "LeftAloneApps 1"),
            1);
  EXPECT_FALSE(switches().controlZoom);
  session->bringToFront("com.example.Game");
  session->drain();
  EXPECT_TRUE(switches().leftAlone);
  agent->applySwitches(false);
  EXPECT_EQ(count(cut), 1);  // once, not at every apply

  // Autoscroll goes with its own setting and with "Enabled"; sleep ends a run.
  EXPECT_TRUE(switches().autoscroll);
  ASSERT_TRUE(session->writeDefaultFromOutside("Enabled", Value(false)));
  session->drain();
  EXPECT_FALSE(switches().autoscroll);
  ASSERT_TRUE(session->writeDefaultFromOutside("Enabled", Value(true)));
  ASSERT_TRUE(session->writeDefaultFromOutside("Autoscroll", Value(false)));
  session->drain();
  EXPECT_FALSE(switches().autoscroll);
  EXPECT_EQ(count("switches: Precision on, Scroll Wheel on, Buttons on, ControlZoom off, "
                  "Autoscroll off, LeftAloneApps 1"),
            1);
  const auto ends = switches().autoscrollEnds;
  // Sleep ends an autoscroll run, counted as exactly one more end.
  session->sleep(1'000'000'000);
  session->drain();
  EXPECT_EQ(switches().autoscrollEnds, ends + 1);
  session->wake();
  session->drain();

  // The zoom toggle and its modifier mask in the universal access domain, and the flags the tap
  // should expect to be held.
  struct Step {
    std::optional<Value> on, modifiers;
    platform::EventFlags held;
  } steps[] = {
      {Value(true), std::nullopt, platform::flag::control},
      {Value(true), Value(0x100000), platform::flag::command},
      {Value(true), Value(0x40000 | 0x80000), platform::flag::control | platform::flag::alternate},
      {Value(false), Value(0x40000), 0},
      {Value("yes"), std::nullopt, 0},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(session->systemSettings.setDomainValue("com.apple.universalaccess",
                                                       "closeViewScrollWheelToggle", step.on));
    ASSERT_TRUE(session->systemSettings.setDomainValue(
        "com.apple.universalaccess", "closeViewScrollWheelModifiersInt", step.modifiers));
    // Leaving System Settings for another app is the occasion that re-reads the domain, so the new
    // values take effect only after this switch.
    session->bringToFront("com.apple.systempreferences");
    session->bringToFront("com.apple.Safari");
    session->drain();
    EXPECT_EQ(switches().systemZoomModifiers, step.held);
  }
}

}  // namespace
}  // namespace tollwick
