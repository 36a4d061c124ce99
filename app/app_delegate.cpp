#include "app/app_delegate.h"

#include <algorithm>
#include <csignal>
#include <iterator>

#include "app/settings.h"

namespace tollwick {

namespace {

constexpr std::uint64_t kDeviceQuietNanos = 1'500'000'000;
constexpr std::uint64_t kAccessibilityDelayNanos = 500'000'000;
// Observed so that a write from outside is applied as a menu toggle is.
constexpr const char* kSwitchKeys[] = {"Enabled", "NoAcceleration", "Scroll", "Buttons"};

const char* onOff(bool on) {
  return on ? "on" : "off";
}
const char* trueFalse(bool b) {
  return b ? "true" : "false";
}

}  // namespace

std::string readDisplayName(platform::Bundle& bundle) {
  auto value = bundle.infoValue("CFBundleDisplayName");
  if (value)
    if (auto* text = value->asString()) return *text;
  return "Tollwick";
}

AppDelegate::AppDelegate(platform::Platform& os)
    : os_(os),
      displayName_(readDisplayName(os.bundle)),
      appLogger_(os.log.makeLogger(kBundleIdentifier, "Tollwick")),
      timeBase_(os.clock),
      pointer(os.hid, os.preferences, os.defaults, appLogger_),
      tap(os.events, os.threads, os.textInput, timeBase_, appLogger_),
      probe(os.events, os.threads, timeBase_, appLogger_),
      measurement(os, appLogger_) {}

void AppDelegate::applicationDidFinishLaunching() {
  menuBar = std::make_unique<MenuBarItem>(*this, os_, displayName_);
  settleVisibility();
  readNaturalScrolling();
  auto app = os_.workspace.frontmostApplication();
  frontmost = app ? app->bundleIdentifier() : std::nullopt;
  tap.setFrontmostApp(frontmost);
  tap.refreshBrackets();
  if (os_.defaults.boolForKey("MeasurePointer")) {
    probe.start();
    tap.measuresLatency = true;
  }
  registerObservers();
  watchDevices();
  catchSignals();
  os_.defaults.addObserver(this, "PointerSpeed", 0, nullptr);
  os_.defaults.addObserver(this, "SpeedScale", 0, nullptr);
  os_.defaults.addObserver(this, "Measure", platform::kObserveNew, nullptr);
  for (const char* key : kSwitchKeys) os_.defaults.addObserver(this, key, 0, nullptr);
  applySwitches(true);
  promptIfMissing();
}

void AppDelegate::settleVisibility() {
  if (os_.defaults.boolForKey("HiddenFromMenuBar")) {
    auto event = os_.appleEvents.currentAppleEvent();
    bool loginItem = event && event->enumParameter(platform::keyAEPropData) ==
                                  platform::keyAELaunchedAsLogInItem;
    if (!loginItem) {
      os_.defaults.setBool("HiddenFromMenuBar", false);
      menuBar->setVisible(true);
    }
  }
  menuBar->setVisible(!os_.defaults.boolForKey("HiddenFromMenuBar"));
}

void AppDelegate::registerObservers() {
  auto& workspace = os_.workspace.notificationCenter();
  workspace.addObserver(platform::kWorkspaceDidActivateApplication,
                        [this](const platform::Notification& n) { appActivated(n); });
  workspace.addObserver(platform::kWorkspaceDidWake, [this](auto&) { reapply(); });
  workspace.addObserver(platform::kWorkspaceSessionDidBecomeActive,
                        [this](auto&) { sessionActivated(); });
  workspace.addObserver(platform::kWorkspaceSessionDidResignActive,
                        [this](auto&) { sessionResigned(); });
  auto& distributed = os_.distributedCenter;
  distributed.addObserver("SwipeScrollDirectionDidChangeNotification",
                          [this](auto&) { naturalScrollingChanged(); });
  distributed.addObserver("com.apple.accessibility.api", [this](auto&) { accessibilityChanged(); });
  distributed.addObserver(platform::kSelectedKeyboardInputSourceChanged,
                          [this](auto&) { keyboardLayoutChanged(); });
}

PointerMode AppDelegate::chosenMode() {
  if (!readEnabled(os_.defaults) || !sessionActive) return PointerMode::system;
  return readNoAcceleration(os_.defaults) ? PointerMode::constant : PointerMode::precision;
}

void AppDelegate::applySwitches(bool force) {
  auto& defaults = os_.defaults;
  // Read once, so that the tap and the logged text agree.
  const bool scroll = readScroll(defaults);
  const bool buttons = readButtons(defaults);
  tap.setScroll(scroll);
  tap.setButtons(buttons);
  tap.update();
  if (force || pointerPending) pointerPending = !pointer.apply(chosenMode());
  if (force) appliedSwitches = readSwitchSettings(defaults);

  std::string switchesText =
      modeLabel(defaults) + ", Scroll Wheel " + onOff(scroll) + ", Buttons " + onOff(buttons);
  if (switchesText != loggedSwitches) {
    loggedSwitches = switchesText;
    appLogger_->info("switches: %{public}s", {switchesText});
  }
  menuBar->showEnabled(readEnabled(defaults));

  inputMonitoringGranted = os_.hid.checkAccess(platform::HidRequestType::listenEvent) ==
                           platform::HidAccessType::granted;
  std::string access = std::string("tap=") + trueFalse(tap.tapRunning()) +
                       " inputMonitoring=" + trueFalse(inputMonitoringGranted);
  if (access != loggedAccess) {
    loggedAccess = access;
    appLogger_->info("permissions: %{public}s", {access});
  }
}

void AppDelegate::switchesChanged() {
  const auto before = appliedSwitches;
  applySwitches(true);
  if (before && appliedSwitches && turnedOn(*before, *appliedSwitches)) promptIfMissing();
  menuBar->refreshRows();
}

void AppDelegate::readNaturalScrolling() {
  os_.preferences.synchronize();
  auto value = os_.preferences.copyAppValue("com.apple.swipescrolldirection");
  bool natural = true;
  if (value)
    if (const bool* b = value->asBool()) natural = *b;
  tap.setNaturalScrolling(natural);
}

void AppDelegate::applicationWillTerminate() {
  tap.stop();
  bool back = pointer.apply(PointerMode::system);
  appLogger_->info("quit: macOS' own pointer settings back=%{bool}d", {back});
}

// --- System observers ---

void AppDelegate::appActivated(const platform::Notification& notification) {
  std::optional<std::string> identifier;
  auto entry = notification.userInfo.find(platform::kWorkspaceApplicationKey);
  if (entry != notification.userInfo.end()) {
    if (auto* app = std::get_if<std::shared_ptr<platform::RunningApplication>>(&entry->second))
      if (*app) identifier = (*app)->bundleIdentifier();
  }
  bool leavingSettings = frontmost == kSystemSettings && identifier != kSystemSettings;
  frontmost = identifier;
  tap.setFrontmostApp(identifier);
  if (!leavingSettings) return;
  readNaturalScrolling();
  applySwitches(true);
  promptIfMissing();
}

void AppDelegate::reapply() {
  readNaturalScrolling();
  applySwitches(true);
}

void AppDelegate::sessionActivated() {
  sessionActive = true;
  readNaturalScrolling();
  applySwitches(true);
}

void AppDelegate::sessionResigned() {
  sessionActive = false;
  applySwitches(true);
}

void AppDelegate::naturalScrollingChanged() {
  readNaturalScrolling();
}

void AppDelegate::accessibilityChanged() {
  // Not kept: two notifications give two applies.
  os_.mainQueue.after(kAccessibilityDelayNanos, [this] { applySwitches(false); });
}

void AppDelegate::keyboardLayoutChanged() {
  tap.refreshBrackets();
}

void AppDelegate::observeValue(const std::string& keyPath, const platform::KeyValueChange& change,
                               void*) {
  // Any thread: only note what changed and hand the work to the main thread.
  bool isMeasure = keyPath == "Measure";
  bool isSwitch =
      std::find(std::begin(kSwitchKeys), std::end(kSwitchKeys), keyPath) != std::end(kSwitchKeys);
  bool hasNew = change.newValue && !change.newValue->isNull();
  os_.mainQueue.async([this, isMeasure, isSwitch, hasNew] {
    if (isSwitch) {
      // A menu row has applied its own write already; one from outside has not.
      if (readSwitchSettings(os_.defaults) != appliedSwitches) switchesChanged();
    } else if (!isMeasure) {
      applySwitches(true);
    } else if (hasNew) {
      measurement.start(modeLabel(os_.defaults));
    }
  });
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
  if (os_.defaults.boolForKey("HiddenFromMenuBar")) {
    os_.defaults.setBool("HiddenFromMenuBar", false);
    menuBar->setVisible(true);
    os_.mainQueue.async([this] { menuBar->click(); });
  } else {
    menuBar->click();
  }
  return false;
}

// --- Device arrival and termination signals ---

void AppDelegate::watchDevices() {
  auto port = os_.hid.notificationPortCreate();
  if (!port) return;
  port->setDispatchQueueMain();
  devicePort = port;
  auto matching = os_.hid.serviceMatching("IOHIDEventService");
  os_.hid.addMatchingNotification(*devicePort, platform::kFirstMatchNotification, matching,
                                  &AppDelegate::deviceMatched, this, &deviceIterator);
  drainDevices(deviceIterator);
}

void AppDelegate::drainDevices(platform::IoIterator iterator) {
  while (platform::IoObject object = os_.hid.iteratorNext(iterator)) os_.hid.objectRelease(object);
}

void AppDelegate::deviceMatched(void* refCon, platform::IoIterator iterator) {
  auto* self = static_cast<AppDelegate*>(refCon);
  if (!self) return;
  self->drainDevices(iterator);
  self->scheduleDeviceApply();
}

void AppDelegate::scheduleDeviceApply() {
  if (pendingDevices) pendingDevices->cancel();
  pendingDevices = os_.mainQueue.after(kDeviceQuietNanos, [this] { applySwitches(true); });
}

void AppDelegate::catchSignals() {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    os_.signals.ignore(signo);
    auto source = os_.signals.makeSource(signo, [this] { os_.application.terminate(); });
    source->resume();
    signals.push_back(source);
  }
}

}  // namespace tollwick
