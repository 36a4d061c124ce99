/*
 * Drives PointerAcceleration against a simulated session: a virtual-time HID store with mice and
 * trackpads, preference and defaults files in a temporary folder, and a log whose lines are
 * compared word for word. Each test connects devices, sets preferences, faults or client refusals,
 * and calls apply with a mode. It then reads back device properties, the event system's click
 * time, the log and the change counter. apply writes the curve list and linear-scaling flag to
 * mice and the click time to mice, trackpads and the event system, and returns false when a write
 * or every client fails. notApplied names the mice whose installations have repeatedly not read
 * back.
 */
#include "pointer/pointer_acceleration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pointer/accel_curve.h"
#include "pointer/curve_description.h"
#include "sim/app/session_log.h"
#include "sim/hid/session_hid.h"
#include "sim/runtime/main_loop.h"
#include "sim/store/session_defaults.h"
#include "sim/store/session_preferences.h"
#include "support/tracking_speed.h"
#include "tests/helpers/full_machine.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick {
namespace {

using platform::Value;
using sim::HidDeviceStore;
using sim::SessionHid;
using Kind = HidDeviceStore::DeviceKind;

constexpr const char* kCurvesKey = "UserPointerAccelCurvesKey";
constexpr const char* kLinearKey = "HIDUseLinearScalingMouseAcceleration";
constexpr const char* kDescribed =
    "(points per count at 1/4/16/64 counts a report, at the slider's position: ";

// Members are built in declaration order, so the HID store, both preference stores and the log
// exist before pointer is given references to them. The app's defaults and the global preferences
// are separate plists under the same temporary folder.
struct PointerAccelerationTest : ::testing::Test {
  testutil::TempFolder folder;
  sim::SessionClock clock{sim::SessionClock::Mode::virtualTime};
  sim::MainLoop loop{clock};
  sim::Permissions permissions;
  SessionHid hid{loop, permissions};
  sim::SessionDefaults defaults{folder.file("Library/Preferences/org.tollwick.Tollwick.plist")};
  sim::SessionPreferences preferences{folder.file("Library/Preferences/.GlobalPreferences.plist")};
  sim::SessionLog log{clock, "Tollwick", "", false};
  PointerAcceleration pointer{hid, preferences, defaults,
                              log.makeLogger("org.tollwick.Tollwick", "Tollwick")};
  // Counts the HID store's change callbacks, which lets a test prove that an apply changed
  // nothing.
  int changes = 0;

  void SetUp() override {
    hid.setChangeListener([this] { ++changes; });
  }

  // Returns a copy of key from the first service of the device that carries it. It gives nullopt
  // when no service carries the key, so a test can assert a property is absent.
  std::optional<Value> property(std::uint64_t deviceId, const std::string& key) {
    for (const auto& service : hid.services())
      if (service.deviceId == deviceId)
        if (const Value* v = platform::find(service.properties, key)) return *v;
    return std::nullopt;
  }
  // Same as property, for the event system's HIDClickTime.
  std::optional<Value> systemClickTime() {
    const auto properties = hid.eventSystemProperties();
    const Value* v = platform::find(properties, "HIDClickTime");
    return v ? std::optional<Value>(*v) : std::nullopt;
  }
  // logged needs an exact line, count counts exact lines, and loggedAbout accepts any line
  // containing the text.
  bool logged(const std::string& line) {
    const auto messages = log.messages();
    return std::find(messages.begin(), messages.end(), line) != messages.end();
  }
  int count(const std::string& line) {
    const auto messages = log.messages();
    return int(std::count(messages.begin(), messages.end(), line));
  }
  bool loggedAbout(const std::string& part) {
    for (const auto& m : log.messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
};

// A mouse that accepts every property write and keeps none.
HidDeviceStore::DeviceOptions stubbornMouse(int services = 1) {
  HidDeviceStore::DeviceOptions options;
  options.product = "Stubborn Mouse";
  options.services = services;
  options.notKept = true;
  return options;
}

// The value apply is expected to install for a mode, built with default tuning.
Value curves(bool accelerated) {
  return curvesValue(makeCurves(accelerated, Tuning{}));
}

// The first apply writes the linear flag before the curves, and the log keeps that order. An
// identical second apply finds both values in place, so it writes nothing: no log line, and the
// change counter stays put.
TEST_F(PointerAccelerationTest, SecondIdenticalApplyWritesAndLogsNothing) {
  const auto mouse = hid.connect(Kind::mouse);
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_EQ(property(mouse, kCurvesKey), curves(true));
  EXPECT_EQ(property(mouse, kLinearKey), Value(0));
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{
                "set USB Optical Mouse HIDUseLinearScalingMouseAcceleration = 0 accepted=true "
                "inPlace=true",
                std::string("set USB Optical Mouse UserPointerAccelCurvesKey ") + kDescribed +
                    "0.28 0.39 0.68 1.18) accepted=true inPlace=true"}));

  log.clear();
  const int before = changes;
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(log.messages().empty());
  EXPECT_EQ(changes, before);
}

// System mode installs an empty list rather than deleting the key, and the log describes it as
// (none).
TEST_F(PointerAccelerationTest, ModesReplaceTheCurvesAndSystemRestoresTheEmptyList) {
  const auto mouse = hid.connect(Kind::mouse);
  ASSERT_TRUE(pointer.apply(PointerMode::precision));
  ASSERT_TRUE(pointer.apply(PointerMode::constant));
  EXPECT_EQ(property(mouse, kCurvesKey), curves(false));
  log.clear();
  EXPECT_TRUE(pointer.apply(PointerMode::system));
  EXPECT_EQ(property(mouse, kCurvesKey), Value(platform::Array{}));
  EXPECT_EQ(
      log.messages(),
      std::vector<std::string>{
          "set USB Optical Mouse UserPointerAccelCurvesKey (none) accepted=true inPlace=true"});
}

// The linear flag is still written as 0 even though no curves are.
TEST_F(PointerAccelerationTest, SystemOnAMouseThatNeverHadTheCurvesWritesNoCurves) {
  const auto mouse = hid.connect(Kind::mouse);
  EXPECT_TRUE(pointer.apply(PointerMode::system));
  EXPECT_FALSE(property(mouse, kCurvesKey));
  EXPECT_FALSE(loggedAbout(kCurvesKey));
  EXPECT_EQ(property(mouse, kLinearKey), Value(0));
}

// With com.apple.mouse.linear true, system mode writes 1 and both active modes write 0.
// Alternating modes makes every apply a change.
TEST_F(PointerAccelerationTest, SystemLinearScalingFollowsThePreferenceOnlyInSystemMode) {
  const auto mouse = hid.connect(Kind::mouse);
  preferences.set("com.apple.mouse.linear", Value(true));
  const std::pair<PointerMode, int> steps[] = {{PointerMode::system, 1},
                                               {PointerMode::precision, 0},
                                               {PointerMode::system, 1},
                                               {PointerMode::constant, 0}};
  for (const auto& [mode, expected] : steps) {
    EXPECT_TRUE(pointer.apply(mode));
    EXPECT_EQ(property(mouse, kLinearKey), Value(expected));
  }
  // Stored false, or not a boolean: macOS' own acceleration comes back.
  for (const Value& stored : {Value(false), Value(1)}) {
    SCOPED_TRACE(stored.describe());
    preferences.set("com.apple.mouse.linear", stored);
    // Switching to precision first gives the following system apply something to change.
    EXPECT_TRUE(pointer.apply(PointerMode::precision));
    EXPECT_TRUE(pointer.apply(PointerMode::system));
    EXPECT_EQ(property(mouse, kLinearKey), Value(0));
  }
}

// The mouse starts at 123, so every write shows. System mode passes the threshold through as
// nanoseconds, clamped: 0.01 gives 50000000 and 25 gives 10000000000. The active modes map it into
// 200000000..900000000, so 0.3 becomes 328571429. A missing or non-numeric threshold gives
// 500000000 everywhere.
TEST_F(PointerAccelerationTest, ClickTimeFollowsTheDoubleClickThreshold) {
  const auto mouse = hid.connect(Kind::mouse, {.product = "", .services = 1, .clickTime = 123});
  struct Case {
    std::optional<Value> threshold;
    std::int64_t active, system;
  } cases[] = {
      {std::nullopt, 500000000, 500000000},  {Value(0.5), 500000000, 500000000},
      {Value(0.3), 328571429, 300000000},    {Value(0.01), 200000000, 50000000},
      {Value(5.0), 900000000, 5000000000},   {Value(25), 900000000, 10000000000},
      {Value("fast"), 500000000, 500000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold ? c.threshold->describe() : "missing");
    if (c.threshold)
      preferences.set("com.apple.mouse.doubleClickThreshold", *c.threshold);
    else
      preferences.remove("com.apple.mouse.doubleClickThreshold");
    // Each mode must set both the event system's value and the device's.
    for (auto [mode, expected] :
         {std::pair{PointerMode::precision, c.active}, std::pair{PointerMode::system, c.system},
          std::pair{PointerMode::constant, c.active}}) {
      EXPECT_TRUE(pointer.apply(mode));
      EXPECT_EQ(systemClickTime(), Value(expected));
      EXPECT_EQ(property(mouse, "HIDClickTime"), Value(expected));
    }
  }
}

// The precision apply writes 328571429 and records it as lastGlobalClickTime. After the event
// system's value is removed again, that recorded value counts as the current one, so the same
// apply finds nothing to write and stays silent.
TEST_F(PointerAccelerationTest, WithoutTheEventSystemsClickTimeTheLastAcceptedOneStandsIn) {
  preferences.set("com.apple.mouse.doubleClickThreshold", Value(0.3));
  hid.setEventSystemProperty("HIDClickTime", std::nullopt);
  EXPECT_TRUE(pointer.apply(PointerMode::system));  // compared with the unmapped threshold
  EXPECT_FALSE(systemClickTime());
  EXPECT_TRUE(log.messages().empty());

  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(logged("set event system HIDClickTime = 328571429 accepted=true"));
  EXPECT_EQ(pointer.lastGlobalClickTime(), 328571429);

  hid.setEventSystemProperty("HIDClickTime", std::nullopt);
  log.clear();
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(log.messages().empty());
}

// A refused global write is logged with accepted=false, yet apply still returns true and no click
// time is recorded.
TEST_F(PointerAccelerationTest, EventSystemRefusingTheClickTimeIsLoggedAndDoesNotFailApply) {
  preferences.set("com.apple.mouse.doubleClickThreshold", Value(0.3));
  hid.fault(HidDeviceStore::kEventSystem, "HIDClickTime", HidDeviceStore::Fault::refuse);
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(logged("set event system HIDClickTime = 328571429 accepted=false"));
  EXPECT_FALSE(pointer.lastGlobalClickTime());
}

// The trackpad gets neither curves nor the linear flag, only the click time, which replaces
// 400000000 with the default 500000000.
TEST_F(PointerAccelerationTest, ATrackpadAloneGetsOnlyTheClickTime) {
  const auto trackpad =
      hid.connect(Kind::trackpad, {.product = "", .services = 1, .clickTime = 400000000});
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_FALSE(property(trackpad, kCurvesKey));
  EXPECT_FALSE(property(trackpad, kLinearKey));
  EXPECT_EQ(property(trackpad, "HIDClickTime"), Value(500000000));
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{
                "set Apple Internal Trackpad HIDClickTime = 500000000 accepted=true inPlace=true"});
}

// One refused key on one device makes apply false, but the device's other keys and the other
// device are still written. Because the failed installation is not taken as done, the apply after
// the faults are cleared writes again instead of being skipped as identical.
TEST_F(PointerAccelerationTest, ARefusedPropertyFailsApplySoTheNextOneInstallsAgain) {
  const auto refusing =
      hid.connect(Kind::mouse, {.product = "Refusing Mouse", .services = 1, .clickTime = 1});
  const auto other = hid.connect(Kind::mouse);
  hid.fault(refusing, kCurvesKey, HidDeviceStore::Fault::refuse);
  hid.fault(refusing, "HIDClickTime", HidDeviceStore::Fault::refuse);
  EXPECT_FALSE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(logged(std::string("set Refusing Mouse UserPointerAccelCurvesKey ") + kDescribed +
                     "0.28 0.39 0.68 1.18) accepted=false inPlace=false"));
  EXPECT_TRUE(logged("set Refusing Mouse HIDClickTime = 500000000 accepted=false inPlace=false"));
  EXPECT_EQ(property(refusing, kLinearKey), Value(0)) << "the other property is still written";
  EXPECT_EQ(property(other, kCurvesKey), curves(true)) << "the other device is still written";

  hid.clearFaults(refusing);
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_EQ(property(refusing, kCurvesKey), curves(true));
  EXPECT_EQ(property(refusing, "HIDClickTime"), Value(500000000));
}

// Acceptance and read-back are reported apart: the log shows inPlace=false and the property is
// absent, but apply returns true.
TEST_F(PointerAccelerationTest, AnAcceptedValueThatIsNotKeptStillCountsAsAccepted) {
  const auto mouse = hid.connect(Kind::mouse);
  hid.fault(mouse, kCurvesKey, HidDeviceStore::Fault::notKept);
  EXPECT_TRUE(pointer.apply(PointerMode::constant));
  EXPECT_TRUE(logged(std::string("set USB Optical Mouse UserPointerAccelCurvesKey ") + kDescribed +
                     "0.50 0.50 0.50 0.50) accepted=true inPlace=false"));
  EXPECT_FALSE(property(mouse, kCurvesKey));
}

// The refusal is the first line logged, then the simple client does the writing.
TEST_F(PointerAccelerationTest, ARefusedMonitorClientFallsBackToTheSimpleOne) {
  const auto mouse = hid.connect(Kind::mouse);
  hid.setMonitorClientRefused(true);
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  ASSERT_FALSE(log.messages().empty());
  EXPECT_EQ(log.messages().front(), "monitor HID client refused, using a simple one");
  EXPECT_EQ(property(mouse, kCurvesKey), curves(true));
}

// A system without the typed-client call is not a refusal: its own line, and
// the simple client straight away.
TEST_F(PointerAccelerationTest, WithoutTheTypedClientCallTheSimpleOneIsUsedWithItsOwnLine) {
  const auto mouse = hid.connect(Kind::mouse);
  hid.setTypedClientsMissing(true);
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  ASSERT_FALSE(log.messages().empty());
  EXPECT_EQ(log.messages().front(),
            "no typed HID client on this system (private call missing), using a simple one");
  EXPECT_EQ(property(mouse, kCurvesKey), curves(true));
}

// With both clients refused, no device state changes and the fallback notice is the only line.
// apply returns false, and the threshold set before produces no recorded click time.
TEST_F(PointerAccelerationTest, WithoutAnyClientApplyFailsAndTouchesNothing) {
  hid.connect(Kind::mouse, {.product = "", .services = 1, .clickTime = 1});
  preferences.set("com.apple.mouse.doubleClickThreshold", Value(0.3));
  hid.setMonitorClientRefused(true);
  hid.setSimpleClientRefused(true);
  const auto before = hid.saveState();
  EXPECT_FALSE(pointer.apply(PointerMode::precision));
  EXPECT_EQ(hid.saveState(), before);
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"monitor HID client refused, using a simple one"});
  EXPECT_FALSE(pointer.lastGlobalClickTime());
}

// SpeedScale and PointerSpeed in the app's defaults become the tuning, so the installed row must
// match the accel curve test's Tuning{2, 1.5} numbers.
TEST_F(PointerAccelerationTest, TuningSettingsReachTheInstalledCurves) {
  const auto mouse = hid.connect(Kind::mouse);
  defaults.setObject("SpeedScale", Value(2.0));
  defaults.setObject("PointerSpeed", Value(1.5));
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  auto installed = property(mouse, kCurvesKey);
  ASSERT_TRUE(installed && installed->asArray() && installed->asArray()->size() == 10u);
  // The 1.0 slider row, as the tuning table gives it for "SpeedScale" 2 and "PointerSpeed" 1.5.
  const Value& row = (*installed->asArray())[5];
  EXPECT_EQ(row, Value(platform::Dict{{"HIDAccelIndex", Value(65536)},
                                      {"HIDAccelTangentSpeedLinear", Value(380109)},
                                      {"HIDAccelTangentSpeedParabolicRoot", Value(655360000)},
                                      {"HIDAccelGainLinear", Value(197645)},
                                      {"HIDAccelGainParabolic", Value(84697)},
                                      {"HIDAccelGainCubic", Value(-42346)},
                                      {"HIDAccelGainQuartic", Value(26761)}}));
}

// The slider comes from com.apple.mouse.scaling. When missing or not a number it gives the same
// text as slider 0.6875, and trackingSpeed reads an integer 3 as 3.0.
TEST_F(PointerAccelerationTest, DescribeValueReadsTheSliderThroughThePreferences) {
  const Value accelerated = curves(true);
  const std::string atDefault = std::string(kDescribed) + "0.28 0.39 0.68 1.18)";
  EXPECT_EQ(describeValue(accelerated, preferences), atDefault);  // slider missing
  preferences.set("com.apple.mouse.scaling", Value("fast"));
  EXPECT_EQ(describeValue(accelerated, preferences), atDefault);  // not a number
  preferences.set("com.apple.mouse.scaling", Value(1.25));
  EXPECT_EQ(describeValue(accelerated, preferences),
            std::string(kDescribed) + "0.57 0.77 1.36 2.36)");
  EXPECT_EQ(trackingSpeed(preferences), 1.25);
  preferences.set("com.apple.mouse.scaling", Value(3));
  EXPECT_EQ(trackingSpeed(preferences), 3.0);
  EXPECT_EQ(describeValue(Value(platform::Array{}), preferences), "(none)");
  EXPECT_EQ(describeValue(Value(0), preferences), "= 0");
}

constexpr const char* kStubbornNotApplied =
    "pointer settings not applied to Stubborn Mouse: 2 installations in a row did not read back "
    "(refused, or taken and not kept)";

// A mouse that takes every write and keeps none: the result stays "accepted",
// the mouse is named after its second installation in a row, and the log says
// so once for each change, not at every installation.
TEST_F(PointerAccelerationTest, AMouseThatKeepsNothingIsNamedOnceAfterItsSecondInstallation) {
  const auto stubborn = hid.connect(Kind::mouse, stubbornMouse(2));
  hid.connect(Kind::mouse);  // keeps what it is given
  // The first installation is one miss for each stubborn service, so nothing is named yet. The
  // constant apply is the second miss in a row, which names the mouse.
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(pointer.notApplied().empty());
  EXPECT_TRUE(pointer.apply(PointerMode::constant));
  EXPECT_EQ(pointer.notApplied(), std::vector<std::string>{"Stubborn Mouse"});
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  // The two further precision applies keep it named without logging the warning again.
  EXPECT_EQ(count(kStubbornNotApplied), 1);

  hid.clearFaults(stubborn);
  // After the faults are cleared this installation reads back, which empties the list and logs the
  // recovery line once. The precision apply after it adds no warning.
  EXPECT_TRUE(pointer.apply(PointerMode::constant));
  EXPECT_TRUE(pointer.notApplied().empty());
  EXPECT_EQ(count("pointer settings applied to Stubborn Mouse again: they read back"), 1);
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_EQ(count(kStubbornNotApplied), 1);

  // Unplugged while named: gone from the list at the next installation.
  hid.fault(stubborn, HidDeviceStore::kEveryKey, HidDeviceStore::Fault::notKept);
  // Two not-kept installations in a row name the mouse again.
  pointer.apply(PointerMode::constant);
  pointer.apply(PointerMode::constant);
  ASSERT_EQ(pointer.notApplied(), std::vector<std::string>{"Stubborn Mouse"});
  hid.disconnect(stubborn);
  // This installation no longer sees the mouse, so it is dropped from the list and the gone line
  // is logged once.
  pointer.apply(PointerMode::precision);
  EXPECT_TRUE(pointer.notApplied().empty());
  EXPECT_EQ(count("pointer settings: Stubborn Mouse is gone"), 1);
}

// An installation that cannot see the mice says nothing about them.
TEST_F(PointerAccelerationTest, AnInstallationWithoutTheServiceListKeepsTheNamedMice) {
  hid.connect(Kind::mouse, stubbornMouse());
  pointer.apply(PointerMode::precision);
  pointer.apply(PointerMode::constant);
  // With the service list failing, apply returns false and the named mice stay as they were.
  hid.setSystemFault(HidDeviceStore::SystemFault::serviceList, true);
  EXPECT_FALSE(pointer.apply(PointerMode::precision));
  EXPECT_EQ(pointer.notApplied(), std::vector<std::string>{"Stubborn Mouse"});
}

// At the machine file's limit the curves are refused: the installation stays
// pending, and its retry names the mouse as a write not kept would. The mouse
// keeps its constant curves meanwhile, while the switches say Precision.
TEST_F(PointerAccelerationTest, CurvesRefusedAtTheMachineFilesLimitNameTheMouse) {
  const auto mouse = hid.connect(Kind::mouse);
  const auto pad = hid.connect(Kind::trackpad);
  ASSERT_TRUE(pointer.apply(PointerMode::constant));
  // The helper fills the machine file so that the curve write that follows is refused.
  ASSERT_TRUE(testutil::fillMachineFile(hid, 64));
  EXPECT_FALSE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(logged(std::string("set USB Optical Mouse UserPointerAccelCurvesKey ") + kDescribed +
                     "0.28 0.39 0.68 1.18) accepted=false inPlace=false"));
  // One refused installation is a single miss, so nothing is named yet. The retry makes it two and
  // names the mouse.
  EXPECT_TRUE(pointer.notApplied().empty());
  EXPECT_FALSE(pointer.apply(PointerMode::precision));  // the pending retry
  EXPECT_EQ(pointer.notApplied(), std::vector<std::string>{"USB Optical Mouse"});
  EXPECT_EQ(property(mouse, kCurvesKey), curves(false)) << "the mouse kept the constant curves";

  // Once the trackpad is disconnected, the precision apply succeeds, clears the name and installs
  // the accelerated curves.
  hid.disconnect(pad);
  EXPECT_TRUE(pointer.apply(PointerMode::precision));
  EXPECT_TRUE(pointer.notApplied().empty());
  EXPECT_EQ(property(mouse, kCurvesKey), curves(true));
}

}  // namespace
}  // namespace tollwick
