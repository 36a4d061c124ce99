// What the agent does when the system tells it something.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/helpers/agent_fixture.h"

namespace tollwick {
namespace {

using platform::Value;
using testing::kMillis;

class ObserversTest : public testing::AgentFixture {
 protected:
  // Grants only Accessibility before launch, then clears the log, so the counts start after
  // launch.
  void SetUp() override {
    session->setPermission(sim::Permission::accessibility, true);
    launch();
    clearLog();
  }

  // The first USB mouse's installed curve set.
  platform::Value mouseCurves() {
    for (auto& service : session->hid.services())
      if (service.product == "USB Optical Mouse")
        if (auto* v = platform::find(service.properties, "UserPointerAccelCurvesKey")) return *v;
    return {};
  }

  // Another program resets the mouse's curves behind the agent's back.
  void resetCurvesFromOutside() {
    // Uses a separate HID client to write an empty curve array to each service that conforms to
    // the first usage pair and not the second. The next forced apply then has something to
    // reinstall.
    auto client = session->hid.createSimpleClient();
    auto services = client->copyServices();
    for (auto& service : services.value())
      if (service->conformsTo(0x01, 0x02) && !service->conformsTo(0x0D, 0x05))
        service->setProperty("UserPointerAccelCurvesKey", Value(platform::Array{}));
  }

  // Maps an unset frontmost app to "(none)", so the checks can compare plain strings.
  std::string frontmostSwitch() {
    auto app = agent->mouseTap().copySwitches().frontmostApp;
    return app ? *app : "(none)";
  }

  // Counts only the exact line for an accepted, in-place write to the USB mouse. A refused write
  // has a different line and is not counted here.
  int curveWrites() { return count(curveLine_); }
  // Installed means a non-empty array. A missing value fails the assertion rather than counting as
  // not installed.
  void expectCurvesInstalled(bool installed) {
    auto curves = mouseCurves();
    ASSERT_TRUE(curves.asArray());
    EXPECT_EQ(curves.asArray()->empty(), !installed);
  }

  const std::string curveLine_ =
      "set USB Optical Mouse UserPointerAccelCurvesKey (points per count at 1/4/16/64 counts a "
      "report, at the slider's position: 0.28 0.39 0.68 1.18) accepted=true inPlace=true";
};

// Switching out leaves empty curves and marks the session inactive. A preference changed while out
// is read on switching in, the curves return, and no switches line appears because the tollwick
// switches did not change.
TEST_F(ObserversTest, SwitchingTheUserOutRestoresTheSystemAndBackInReinstalls) {
  session->switchOut();
  session->drain();
  expectCurvesInstalled(false);
  EXPECT_FALSE(agent->loginSessionActive());

  session->preferences.set("com.apple.swipescrolldirection", Value(false));
  session->switchIn();
  session->drain();
  expectCurvesInstalled(true);
  EXPECT_FALSE(agent->mouseTap().copySwitches().naturalScrolling);
  for (auto& m : messages()) EXPECT_EQ(m.rfind("switches:", 0), std::string::npos) << m;
}

// Arriving at System Settings applies nothing. Leaving it for Safari forces one reinstall and
// updates the frontmost switch.
TEST_F(ObserversTest, OnlyLeavingSystemSettingsRunsAForcedApply) {
  session->bringToFront("com.apple.systempreferences");
  session->drain();
  resetCurvesFromOutside();
  session->bringToFront("com.apple.Safari");
  session->drain();
  EXPECT_EQ(curveWrites(), 1);
  EXPECT_EQ(frontmostSwitch(), "com.apple.Safari");

  // The moves to Mail, to none and then to System Settings never leave System Settings, so the
  // count stays 1 even though the curves were reset.
  resetCurvesFromOutside();
  session->bringToFront("com.apple.mail");
  session->bringToFront(std::nullopt);
  session->bringToFront("com.apple.systempreferences");
  session->drain();
  EXPECT_EQ(curveWrites(), 1);
  EXPECT_EQ(agent->frontmostApp(), "com.apple.systempreferences");

  // Leaving System Settings for no application still forces an apply, so the count reaches 2.
  session->bringToFront(std::nullopt);  // none counts as another application
  session->drain();
  EXPECT_EQ(curveWrites(), 2);
  EXPECT_EQ(frontmostSwitch(), "(none)");
}

// A SpeedScale written from outside reaches the agent after a drain, and the first curve's linear
// tangent speed comes out as 380109.
TEST_F(ObserversTest, TuningChangedFromOutsideInstallsNewCurves) {
  session->writeDefaultFromOutside("SpeedScale", Value(2.0));
  session->drain();
  auto curves = mouseCurves();
  ASSERT_TRUE(curves.asArray() && !curves.asArray()->empty());
  auto& first = *curves.asArray()->front().asDict();
  EXPECT_EQ(*platform::find(first, "HIDAccelTangentSpeedLinear")->asInteger(), 380109);
}

TEST_F(ObserversTest, EachAccessibilityNotificationAppliesHalfASecondLater) {
  // A refused property keeps the installation pending, so every apply,
  // forced or not, tries again and logs the refusal.
  resetCurvesFromOutside();
  std::uint64_t mouse = 0;
  for (auto& service : session->hid.services())
    if (service.product == "USB Optical Mouse") mouse = service.deviceId;
  session->hid.fault(mouse, "UserPointerAccelCurvesKey", sim::HidDeviceStore::Fault::refuse);
  agent->applySwitches(true);
  ASSERT_TRUE(agent->pointerPending());
  clearLog();
  const std::string refused =
      "set USB Optical Mouse UserPointerAccelCurvesKey (points per count at 1/4/16/64 counts a "
      "report, at the slider's position: 0.28 0.39 0.68 1.18) accepted=false inPlace=false";

  // Posts come at 0 and 200 ms. Nothing has happened at 499 ms, one refusal appears by 501, and a
  // second by 701 (501 after the second post). Each post gets its own apply 500 ms later rather
  // than being merged.
  session->distributed.post("com.apple.accessibility.api");
  session->advance(200 * kMillis);
  session->distributed.post("com.apple.accessibility.api");
  session->advance(299 * kMillis);
  EXPECT_EQ(count(refused), 0);
  session->advance(2 * kMillis);
  EXPECT_EQ(count(refused), 1);
  session->advance(200 * kMillis);
  EXPECT_EQ(count(refused), 2);
}

// With Accessibility revoked, a wheel delta of -1 reaches Safari as 1, untouched by the tap, and
// nothing is logged at once. 500 ms later the next apply logs the refused tap and then the
// permissions line.
TEST_F(ObserversTest, RevokedAccessibilityLeavesInputFlowingAndIsLoggedByTheNextApply) {
  session->bringToFront("com.apple.Safari");
  session->setPermission(sim::Permission::accessibility, false);
  session->windowServer.devices().scrollWheel(-1, 0);
  auto received = session->windowServer.received().events("com.apple.Safari");
  ASSERT_EQ(received.size(), 1u);
  // Untouched, not frozen: the system's own delta, reversed by its natural scrolling.
  EXPECT_EQ(received[0].deltaAxis1, 1);
  EXPECT_TRUE(messages().empty());
  session->advance(500 * kMillis);
  EXPECT_EQ(messages(), (std::vector<std::string>{"event tap refused (no Accessibility access)",
                                                  "permissions: tap=false inputMonitoring=false"}));
}

// Natural scrolling is turned off and then its key is removed. The notification makes the agent
// reread the preference, and an absent key reads as true.
TEST_F(ObserversTest, NaturalScrollingNotificationRereadsThePreference) {
  session->setNaturalScrolling(false);
  session->drain();
  EXPECT_FALSE(agent->mouseTap().copySwitches().naturalScrolling);
  session->preferences.remove("com.apple.swipescrolldirection");
  session->distributed.post("SwipeScrollDirectionDidChangeNotification");
  session->drain();
  EXPECT_TRUE(agent->mouseTap().copySwitches().naturalScrolling);
}

// Sleep stops the tap and wake plus a drain restarts it. A -1 wheel delta then arrives as -3,
// unlike the untouched 1 seen when the tap is refused.
TEST_F(ObserversTest, WakeRepairsATapThatSleepDisabled) {
  session->sleep();
  ASSERT_FALSE(agent->mouseTap().tapRunning());
  session->wake();
  session->drain();
  EXPECT_TRUE(agent->mouseTap().tapRunning());
  session->bringToFront("com.apple.Safari");
  session->windowServer.devices().scrollWheel(-1, 0);
  auto received = session->windowServer.received().events("com.apple.Safari");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].deltaAxis1, -3);
}

// The system's zoom switched outside System Settings (another process, the
// defaults tool) is followed at once: no sleep, no trip to System Settings,
// no change of Tollwick's settings.
TEST_F(ObserversTest, TheSystemsZoomIsFollowedAsItsDomainChanges) {
  session->bringToFront("com.apple.Safari");
  session->drain();
  auto& devices = session->windowServer.devices();
  devices.setHeldModifiers(platform::flag::control);
  // Clears what Safari received, scrolls up once with Control held, and reports whether an
  // ansiEqual keyDown arrived.
  const auto zoomedIn = [&] {
    session->windowServer.received().clear();
    devices.scrollWheel(1, 0);
    for (const auto& e : session->windowServer.received().events("com.apple.Safari"))
      if (e.type == platform::event_type::keyDown && e.keyCode == platform::key_code::ansiEqual)
        return true;
    return false;
  };
  ASSERT_TRUE(zoomedIn());
  // Changes the universal access domain value directly and drains, so the agent's observer has run
  // before the next zoomedIn check.
  const auto setZoom = [&](bool on) {
    ASSERT_TRUE(session->systemSettings.setDomainValue("com.apple.universalaccess",
                                                       "closeViewScrollWheelToggle", Value(on)));
    session->drain();
  };
  setZoom(true);
  EXPECT_FALSE(zoomedIn()) << "the system's zoom takes Control and the wheel";
  setZoom(false);
  EXPECT_TRUE(zoomedIn());
}

// A held state ends when its source goes, not only on the user's own end
// (release, Escape, a click, another application: the tap's own table).
TEST_F(ObserversTest, AutoscrollEndsAndItsMarkGoesWhenItsSourceGoes) {
  // One frame is 20 ms, so each wait of 5 frames is 100 ms of simulated time.
  const std::uint64_t frame = 20 * kMillis;
  const auto scrolls = [&] {
    int n = 0;
    for (const auto& e : session->windowServer.received().events("com.apple.Safari"))
      n += e.type == platform::event_type::scrollWheel;
    return n;
  };
  // Each end pairs an action with the undo that restores the session, so the cases can run one
  // after another in a single test.
  struct End {
    const char* name;
    std::function<void()> act, undo;
  };
  const std::vector<End> ends{
      {"sleep", [&] { session->sleep(); }, [&] { session->wake(); }},
      {"the mouse unplugged",
       [&] { ASSERT_TRUE(session->hid.disconnect(session->hid.firstMouse())); },
       [&] { session->hid.connect(sim::HidDeviceStore::DeviceKind::mouse); }},
      {"the user switched out", [&] { session->switchOut(); }, [&] { session->switchIn(); }},
      {"the screen locked", [&] { session->lockScreen(); }, [&] { session->unlockScreen(); }},
  };
  session->bringToFront("com.apple.Safari");
  session->drain();
  auto& devices = session->windowServer.devices();
  // The origin is read before the middle button goes down, and the mark must appear exactly there
  // once scrolling has begun.
  for (const End& end : ends) {
    SCOPED_TRACE(end.name);
    const platform::Point origin = devices.cursor();
    devices.buttonDown(2);
    devices.moveMouse(0, 200);
    session->advance(5 * frame);
    ASSERT_GT(scrolls(), 0);
    EXPECT_EQ(session->panels.markShownAt(), origin);

    // After the source goes, autoscroll must be off and the mark hidden. A full second with the
    // cleared buffer must produce no further scroll events.
    end.act();
    session->drain();
    session->advance(5 * frame);
    EXPECT_FALSE(agent->mouseTap().autoscrolling());
    EXPECT_FALSE(session->panels.markShownAt());
    session->windowServer.received().clear();
    session->advance(1'000 * kMillis);
    EXPECT_EQ(scrolls(), 0);

    // The undo, the button release, a 2 s wait and a warp to (300, 300) reset the state before the
    // next case starts autoscroll again.
    end.undo();
    devices.buttonUp(2);
    session->drain();
    session->advance(2'000 * kMillis);
    devices.warpCursor({300, 300});
  }
}

}  // namespace
}  // namespace tollwick
