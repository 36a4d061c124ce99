// The application delegate: owns every long-lived object of the agent, listens
// to the system and funnels every change into the apply step.
// Main thread only, except observeValue (any thread), which only hands work on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/mouse_tap.h"
#include "input/pointer_probe.h"
#include "input/time_base.h"
#include "measurement/pointer_measurement.h"
#include "menubar/menu_bar_app.h"
#include "menubar/menu_bar_item.h"
#include "platform/platform.h"
#include "pointer/pointer_acceleration.h"
#include "support/bundle_identifier.h"
#include "support/missing_permission.h"
#include "support/settings.h"

namespace tollwick {

inline constexpr const char* kSystemSettings = "com.apple.systempreferences";

class AppDelegate : public platform::ApplicationDelegate,
                    public platform::KeyValueObserver,
                    public MenuBarApp {
 public:
  explicit AppDelegate(platform::Platform& os);

  void applicationDidFinishLaunching() override;
  void applicationWillTerminate() override;
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

  void applySwitches(bool force) override;
  // One path for a switch written by a menu row or from outside: the forced
  // apply step, the ask-once prompt when a feature turned on, fresh rows.
  void switchesChanged() override;
  void readNaturalScrolling();
  // The system's accessibility zoom with the wheel: the modifiers it takes
  // (none when it is off).
  platform::EventFlags readSystemZoom();

  // System observers.
  void appActivated(const platform::Notification& notification);
  void reapply();
  void sessionActivated();
  void sessionResigned();
  void naturalScrollingChanged();
  void accessibilityChanged();
  void keyboardLayoutChanged();
  // What the user holds through Tollwick (a hold or run of autoscroll) ends
  // when its source goes: the machine sleeps, the mouse is unplugged, the
  // user switches out, the screen locks, Tollwick quits.
  void endHeldStates();
  void observeValue(const std::string& keyPath, const platform::KeyValueChange& change,
                    void* context) override;

  // Permissions.
  MissingPermission missingPermission() override;
  AccessInForce accessInForce() override;
  void promptOnce(MissingPermission permission);
  void requestAccess(MissingPermission permission) override;
  void openPrivacyPane(MissingPermission permission);
  // Judged by the tap when one is wanted, else by the post-event preflight.
  bool accessibilityGranted();

  // Device arrival and termination signals.
  void watchDevices();
  static void deviceMatched(void* refCon, platform::IoIterator iterator);
  // A HID event service went (a device unplugged): held states end.
  static void deviceTerminated(void* refCon, platform::IoIterator iterator);
  void scheduleDeviceApply();
  void catchSignals();

  const std::string& displayName() const { return displayName_; }
  platform::Logger& logger() { return *appLogger_; }

  // What the agent's parts and state show; main thread.
  const MouseTap& mouseTap() const { return tap_; }
  PointerMeasurement& measurement() { return measurement_; }
  // None before launch.
  MenuBarItem* menuBar() { return menuBar_.get(); }
  const std::optional<std::string>& frontmostApp() const { return frontmost_; }
  bool loginSessionActive() const { return loginSessionActive_; }
  // The last pointer apply failed and the next apply step retries it.
  bool pointerPending() const { return pointerPending_; }

 private:
  platform::Platform& os_;
  // Made once, before any owned object that logs.
  std::string displayName_;
  std::shared_ptr<platform::Logger> appLogger_;
  // The clock and time base every latency statistic reads.
  TimeBase timeBase_;
  // Fields, in order.
  PointerAcceleration pointer_;
  MouseTap tap_;
  PointerProbe probe_;
  PointerMeasurement measurement_;
  std::unique_ptr<MenuBarItem> menuBar_;
  std::optional<std::string> frontmost_;
  bool pointerPending_ = false;
  bool loginSessionActive_ = true;
  std::shared_ptr<platform::NotificationPort> devicePort_;
  platform::IoIterator deviceIterator_ = 0;
  platform::IoIterator goneIterator_ = 0;
  std::vector<std::shared_ptr<platform::SignalSource>> signals_;
  std::string loggedAccess_;
  std::string loggedSwitches_;
  // The stored list of applications left alone was last found cut.
  bool loggedListCut_ = false;
  // What was last said of a stored count that is not the count in force.
  std::string loggedLines_;
  std::string loggedCharacters_;
  bool inputMonitoringGranted_ = false;
  std::shared_ptr<platform::Task> pendingDevices_;
  // The switches the last forced apply step acted on; none before launch.
  std::optional<SwitchSettings> appliedSwitches_;

  void drainDevices(platform::IoIterator iterator);
  // Logs once, when it changes, a stored count that is not the one in force.
  void noteCount(const char* key, const CountReading& reading, std::string& logged);
  void settleVisibility();
  void promptIfMissing();
  void registerObservers();
  PointerMode chosenMode();
};

// "CFBundleDisplayName" when it is text, else "Tollwick".
std::string readDisplayName(platform::Bundle& bundle);

}  // namespace tollwick
