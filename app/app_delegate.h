// The application delegate: owns every long-lived object of the agent, listens
// to the system and funnels every change into the apply step.
// Main thread only, except observeValue (any thread), which only hands work on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/missing_permission.h"
#include "app/settings.h"
#include "input/mouse_tap.h"
#include "input/pointer_probe.h"
#include "input/time_base.h"
#include "measurement/pointer_measurement.h"
#include "menubar/menu_bar_item.h"
#include "platform/platform.h"
#include "pointer/pointer_acceleration.h"

namespace tollwick {

inline constexpr const char* kBundleIdentifier = "org.tollwick.Tollwick";
inline constexpr const char* kSystemSettings = "com.apple.systempreferences";

class AppDelegate : public platform::ApplicationDelegate, public platform::KeyValueObserver {
 public:
  explicit AppDelegate(platform::Platform& os);

  void applicationDidFinishLaunching() override;
  void applicationWillTerminate() override;
  bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

  void applySwitches(bool force);
  // One path for a switch written by a menu row or from outside: the forced
  // apply step, the ask-once prompt when a feature turned on, fresh rows.
  void switchesChanged();
  void readNaturalScrolling();

  // System observers.
  void appActivated(const platform::Notification& notification);
  void reapply();
  void sessionActivated();
  void sessionResigned();
  void naturalScrollingChanged();
  void accessibilityChanged();
  void keyboardLayoutChanged();
  void observeValue(const std::string& keyPath, const platform::KeyValueChange& change,
                    void* context) override;

  // Permissions.
  MissingPermission missingPermission();
  void promptOnce(MissingPermission permission);
  void requestAccess(MissingPermission permission);
  void openPrivacyPane(MissingPermission permission);

  // Device arrival and termination signals.
  void watchDevices();
  static void deviceMatched(void* refCon, platform::IoIterator iterator);
  void scheduleDeviceApply();
  void catchSignals();

  const std::string& displayName() const { return displayName_; }
  platform::Logger& logger() { return *appLogger_; }

 private:
  platform::Platform& os_;
  // Made once, before any owned object that logs.
  std::string displayName_;
  std::shared_ptr<platform::Logger> appLogger_;
  // The clock and time base every latency statistic reads.
  TimeBase timeBase_;

 public:
  // Fields, in order.
  PointerAcceleration pointer;
  MouseTap tap;
  PointerProbe probe;
  PointerMeasurement measurement;
  std::unique_ptr<MenuBarItem> menuBar;
  std::optional<std::string> frontmost;
  bool pointerPending = false;
  bool sessionActive = true;
  std::shared_ptr<platform::NotificationPort> devicePort;
  platform::IoIterator deviceIterator = 0;
  std::vector<std::shared_ptr<platform::SignalSource>> signals;
  std::string loggedAccess;
  std::string loggedSwitches;
  bool inputMonitoringGranted = false;
  std::shared_ptr<platform::Task> pendingDevices;
  // The switches the last forced apply step acted on; none before launch.
  std::optional<SwitchSettings> appliedSwitches;

 private:
  void drainDevices(platform::IoIterator iterator);
  void settleVisibility();
  void promptIfMissing();
  void registerObservers();
  PointerMode chosenMode();
};

// "CFBundleDisplayName" when it is text, else "Tollwick".
std::string readDisplayName(platform::Bundle& bundle);

}  // namespace tollwick
