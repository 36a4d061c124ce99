/*
 * Connects the agent to the system. At launch it builds the menu bar item, gives the tap its first
 * snapshot of switches, and registers workspace, distributed, preference-domain, defaults, device
 * and signal observers before one forced apply step. Every observer ends in applySwitches, which
 * reads the settings once, writes a single Switches snapshot into the tap through copySwitches and
 * update, and installs or retries the pointer mode. It logs each summary text only when that text
 * differs from the last one logged. Defaults changes may arrive on any thread and are passed to
 * the main queue; device arrivals are debounced, while removals, sleep and lock end held states.
 */
#include "app/app_delegate.h"

#include <algorithm>
#include <csignal>
#include <iterator>

#include "input/autoscroll_feel.h"
#include "support/setting_keys.h"
#include "support/settings.h"

namespace tollwick {

namespace {

// Arrivals closer together than 1.5 s restart the timer in scheduleDeviceApply, so a burst of
// matched services gives one forced apply step.
constexpr std::uint64_t kDeviceQuietNanos = 1'500'000'000;
// Half a second between an accessibility notification and its non-forced apply step.
constexpr std::uint64_t kAccessibilityDelayNanos = 500'000'000;
// Observed so that a write from outside is applied as a menu toggle is.
constexpr const char* kSwitchKeys[] = {setting_key::enabled, setting_key::noAcceleration,
                                       setting_key::scroll, setting_key::buttons};
// What the wheel does beyond on and off: a write from outside is applied at once.
constexpr const char* kWheelKeys[] = {setting_key::scrollLines, setting_key::scrollCharacters,
                                      setting_key::controlZoom, setting_key::leftAloneApps,
                                      setting_key::autoscroll};

// System Settings > Accessibility > Zoom, "Use scroll gesture with modifier
// keys to zoom", and the modifiers it takes (Control unless set).
constexpr const char* kUniversalAccess = "com.apple.universalaccess";
constexpr const char* kScrollZoomKey = "closeViewScrollWheelToggle";
// Read only when the toggle is on; a stored mask holding none of kModifierFlags leaves Control in
// force.
constexpr const char* kScrollZoomModifiersKey = "closeViewScrollWheelModifiersInt";
// Masks the stored integer so that no other bit in it reaches the tap's zoom modifiers.
constexpr platform::EventFlags kModifierFlags = platform::flag::shift | platform::flag::control |
                                                platform::flag::alternate | platform::flag::command;

const char* onOff(bool on) {
  return on ? "on" : "off";
}
const char* trueFalse(bool b) {
  return b ? "true" : "false";
}

// A new pointer for each call: each activation is the application's new turn.
std::shared_ptr<const std::string> bundleShared(const std::optional<std::string>& id) {
  // A missing identifier gives a null pointer, which the tap gets as no frontmost application.
  return id ? std::make_shared<const std::string>(*id) : nullptr;
}

}  // namespace

std::string readDisplayName(platform::Bundle& bundle) {
  auto value = bundle.infoValue("CFBundleDisplayName");
  // A value that is present but is not text falls through to the fixed name.
  if (value)
    if (auto* text = value->asString()) return *text;
  return "Tollwick";
}

// Members are built in declaration order: displayName_ and appLogger_ first, then timeBase_, then
// the parts that take the logger and time base.
AppDelegate::AppDelegate(platform::Platform& os)
    : os_(os),
      displayName_(readDisplayName(os.bundle)),
      appLogger_(os.log.makeLogger(kBundleIdentifier, "Tollwick")),
      timeBase_(os.clock),
      pointer_(os.hid, os.preferences, os.defaults, appLogger_),
      tap_(os.events, os.threads, os.textInput, timeBase_, appLogger_),
      probe_(os.events, os.threads, timeBase_, appLogger_),
      measurement_(os, appLogger_) {}

void AppDelegate::applicationDidFinishLaunching() {
  // Made first because settleVisibility and every apply step call into the menu bar item.
  menuBar_ = std::make_unique<MenuBarItem>(*this, os_, displayName_);
  settleVisibility();
  readNaturalScrolling();
  auto app = os_.workspace.frontmostApplication();
  frontmost_ = app ? app->bundleIdentifier() : std::nullopt;
  // The tap gets the frontmost application, origin mark and bracket keys before any observer below
  // can call into it.
  tap_.setOriginMark(&os_.panels.originMark(), os_.mainQueue);
  Switches switches = tap_.copySwitches();
  switches.frontmostApp = bundleShared(frontmost_);
  tap_.update(std::move(switches));
  tap_.refreshBrackets();
  // Latency measuring is started only here, from the setting at launch; measurePointer is not
  // among the keys observed below.
  if (os_.defaults.boolForKey(setting_key::measurePointer)) {
    probe_.start();
    tap_.setMeasuresLatency(true);
  }
  registerObservers();
  watchDevices();
  catchSignals();
  os_.defaults.addObserver(this, setting_key::pointerSpeed, 0, nullptr);
  os_.defaults.addObserver(this, setting_key::speedScale, 0, nullptr);
  // Only measure asks for the new value, so observeValue can tell a write from a removal; the
  // pointerSpeed and speedScale keys fall to its forced branch.
  os_.defaults.addObserver(this, setting_key::measure, platform::kObserveNew, nullptr);
  for (const char* key : kSwitchKeys) os_.defaults.addObserver(this, key, 0, nullptr);
  for (const char* key : kWheelKeys) os_.defaults.addObserver(this, key, 0, nullptr);
  // Forced, so the pointer mode is installed and appliedSwitches_ is recorded for switchesChanged
  // to compare with later.
  applySwitches(true);
  promptIfMissing();
}

void AppDelegate::settleVisibility() {
  // A hidden icon stays hidden only when the launch came as a login item; any other launch clears
  // the setting and shows the icon.
  if (os_.defaults.boolForKey(setting_key::hiddenFromMenuBar)) {
    auto event = os_.appleEvents.currentAppleEvent();
    bool loginItem = event && event->enumParameter(platform::keyAEPropData) ==
                                  platform::keyAELaunchedAsLogInItem;
    if (!loginItem) {
      os_.defaults.setBool(setting_key::hiddenFromMenuBar, false);
      menuBar_->setVisible(true);
    }
  }
  // Runs in both cases, so visibility ends up as the negation of the stored flag.
  menuBar_->setVisible(!os_.defaults.boolForKey(setting_key::hiddenFromMenuBar));
}

void AppDelegate::registerObservers() {
  auto& workspace = os_.workspace.notificationCenter();
  workspace.addObserver(platform::kWorkspaceDidActivateApplication,
                        [this](const platform::Notification& n) { appActivated(n); });
  workspace.addObserver(platform::kWorkspaceDidWake, [this](auto&) { reapply(); });
  workspace.addObserver(platform::kWorkspaceWillSleep, [this](auto&) { endHeldStates(); });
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
  distributed.addObserver(platform::kScreenIsLocked, [this](auto&) { endHeldStates(); });
  // The system's zoom is switched in System Settings or by any other writer:
  // followed at once, not only at the next apply step.
  os_.preferences.observeDomain(kUniversalAccess, [this] {
    Switches switches = tap_.copySwitches();
    switches.systemZoomModifiers = readSystemZoom();
    tap_.update(std::move(switches));
  });
}

// Example: Enabled on, session active and NoAcceleration on gives constant; Enabled off or the
// user switched out gives system, whatever NoAcceleration holds.
PointerMode AppDelegate::chosenMode() {
  if (!readEnabled(os_.defaults) || !loginSessionActive_) return PointerMode::system;
  return readNoAcceleration(os_.defaults) ? PointerMode::constant : PointerMode::precision;
}

// force true also rereads the display rate, reinstalls the pointer mode and records
// appliedSwitches_; false refreshes the tap's switches and retries only a pointer apply that
// failed before.
void AppDelegate::applySwitches(bool force) {
  auto& defaults = os_.defaults;
  // Read once, so that the tap and the logged text agree.
  const bool scroll = readScroll(defaults);
  const bool buttons = readButtons(defaults);
  const CountReading linesRead = readScrollCount(defaults, setting_key::scrollLines);
  const CountReading charactersRead = readScrollCount(defaults, setting_key::scrollCharacters);
  noteCount(setting_key::scrollLines, linesRead, loggedLines_);
  noteCount(setting_key::scrollCharacters, charactersRead, loggedCharacters_);
  const int lines = linesRead.value;
  const int characters = charactersRead.value;
  const bool controlZoom = readControlZoom(defaults);
  LeftAloneApps leftAlone = readLeftAloneApps(defaults);
  const std::size_t leftAloneCount = leftAlone.apps.size();
  const bool autoscroll = readAutoscroll(defaults);
  // One snapshot: the tap never sees one switch changed without the others.
  Switches switches = tap_.copySwitches();
  switches.scroll = scroll;
  switches.buttons = buttons;
  switches.scrollLines = lines;
  switches.scrollCharacters = characters;
  switches.controlZoom = controlZoom;
  // The tap never autoscrolls while the master switch is off, even with its own setting on; the
  // logged text below uses the setting alone.
  switches.autoscroll = autoscroll && readEnabled(defaults);
  switches.leftAloneApps = std::move(leftAlone.apps);
  switches.systemZoomModifiers = readSystemZoom();
  tap_.update(std::move(switches));
  if (force) {
    // Autoscroll posts one event a frame of the display the user looks at.
    auto screen = os_.system.mainScreen();
    // With no main screen, autoscrollFrameNanos gets 0 frames per second.
    tap_.setFrameNanos(autoscrollFrameNanos(screen ? screen->framesPerSecond : 0));
  }
  tap_.update();
  // apply reports success, so pointerPending_ turns true after a failure and a later non-forced
  // step, such as a wheel key write or an accessibility notification, retries it.
  if (force || pointerPending_) pointerPending_ = !pointer_.apply(chosenMode());
  // Recorded only on forced steps, so switchesChanged and observeValue compare against what the
  // last forced step acted on.
  if (force) appliedSwitches_ = readSwitchSettings(defaults);

  std::string switchesText =
      modeLabel(defaults) + ", Scroll Wheel " + onOff(scroll) + ", Buttons " + onOff(buttons);
  // The wheel's own settings are named only when they differ from their defaults.
  if (lines != kDefaultScrollCount) switchesText += ", ScrollLines " + std::to_string(lines);
  if (characters != kDefaultScrollCount)
    switchesText += ", ScrollCharacters " + std::to_string(characters);
  if (!controlZoom) switchesText += ", ControlZoom off";
  if (!autoscroll) switchesText += ", Autoscroll off";
  if (leftAloneCount != 0) switchesText += ", LeftAloneApps " + std::to_string(leftAloneCount);
  // The notice is logged when the list becomes cut; the flag is reset without a message when it is
  // no longer cut, so a repeated apply does not repeat the notice.
  if (leftAlone.cut != loggedListCut_) {
    loggedListCut_ = leftAlone.cut;
    if (leftAlone.cut)
      appLogger_->info(
          "LeftAloneApps: kept %ld bundle identifiers, dropped the rest (not text, or beyond %ld "
          "entries of %ld characters)",
          {std::int64_t(leftAloneCount), std::int64_t(LeftAloneApps::kMaxApps),
           std::int64_t(LeftAloneApps::kMaxLength)});
  }
  // Logged only on change, so the many forced steps from wake, devices and settings do not repeat
  // the same line.
  if (switchesText != loggedSwitches_) {
    loggedSwitches_ = switchesText;
    appLogger_->info("switches: %{public}s", {switchesText});
  }
  menuBar_->showEnabled(readEnabled(defaults));
  menuBar_->showNotApplied(pointer_.notApplied());

  // Checked on every step and cached for missingPermission and accessInForce, which read the field
  // instead of asking the system.
  inputMonitoringGranted_ = os_.hid.checkAccess(platform::HidRequestType::listenEvent) ==
                            platform::HidAccessType::granted;
  std::string access = std::string("tap=") + trueFalse(tap_.tapRunning()) +
                       " inputMonitoring=" + trueFalse(inputMonitoringGranted_);
  if (access != loggedAccess_) {
    loggedAccess_ = access;
    appLogger_->info("permissions: %{public}s", {access});
  }
  // An open menu and the icon's mark follow what this step found.
  menuBar_->refreshRows();
}

// An empty storedAs logs nothing but still becomes the last value said, so a later return of the
// same mismatch is logged again.
void AppDelegate::noteCount(const char* key, const CountReading& reading, std::string& logged) {
  if (reading.storedAs == logged) return;
  logged = reading.storedAs;
  if (!reading.storedAs.empty())
    appLogger_->info("%{public}s: read %{public}s, in force %ld",
                     {std::string(key), reading.storedAs, std::int64_t(reading.value)});
}

AccessInForce AppDelegate::accessInForce() {
  return {tap_.tapRunning(), inputMonitoringGranted_};
}

void AppDelegate::switchesChanged() {
  // Copied before the forced apply overwrites appliedSwitches_; the prompt runs only when both
  // values exist and turnedOn holds for them.
  const auto before = appliedSwitches_;
  applySwitches(true);
  if (before && appliedSwitches_ && turnedOn(*before, *appliedSwitches_)) promptIfMissing();
  menuBar_->refreshRows();
}

void AppDelegate::readNaturalScrolling() {
  // Synchronize first, so a value written in another process is seen; a missing or non-boolean
  // value counts as natural scrolling on.
  os_.preferences.synchronize();
  auto value = os_.preferences.copyAppValue("com.apple.swipescrolldirection");
  bool natural = true;
  if (value)
    if (const bool* b = value->asBool()) natural = *b;
  Switches switches = tap_.copySwitches();
  switches.naturalScrolling = natural;
  tap_.update(std::move(switches));
}

// Example: toggle on with a stored mask holding only Option gives Option; toggle on with no mask,
// or with none of the four modifiers, gives Control; toggle off or missing gives 0.
platform::EventFlags AppDelegate::readSystemZoom() {
  auto on = os_.preferences.copyDomainValue(kUniversalAccess, kScrollZoomKey);
  const bool* zooms = on ? on->asBool() : nullptr;
  platform::EventFlags modifiers = 0;
  if (zooms && *zooms) {
    modifiers = platform::flag::control;
    auto stored = os_.preferences.copyDomainValue(kUniversalAccess, kScrollZoomModifiersKey);
    if (const std::int64_t* mask = stored ? stored->asInteger() : nullptr)
      if (platform::EventFlags held = platform::EventFlags(*mask) & kModifierFlags)
        modifiers = held;
  }
  return modifiers;
}

// Held autoscroll ends and the tap stops before the system pointer mode is put back; the result is
// logged, not retried.
void AppDelegate::applicationWillTerminate() {
  endHeldStates();
  tap_.stop();
  bool back = pointer_.apply(PointerMode::system);
  appLogger_->info("quit: macOS' own pointer settings back=%{bool}d", {back});
}

// --- System observers ---

void AppDelegate::appActivated(const platform::Notification& notification) {
  // A notification without the application entry, or with a null application, leaves identifier
  // empty and the tap gets no frontmost application.
  std::optional<std::string> identifier;
  auto entry = notification.userInfo.find(platform::kWorkspaceApplicationKey);
  if (entry != notification.userInfo.end()) {
    if (auto* app = std::get_if<std::shared_ptr<platform::RunningApplication>>(&entry->second))
      if (*app) identifier = (*app)->bundleIdentifier();
  }
  // Only a switch from System Settings to another application rereads natural scrolling, forces
  // the apply step and offers the prompt; other switches only update the frontmost identifier.
  bool leavingSettings = frontmost_ == kSystemSettings && identifier != kSystemSettings;
  frontmost_ = identifier;
  Switches switches = tap_.copySwitches();
  switches.frontmostApp = bundleShared(identifier);
  tap_.update(std::move(switches));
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
  loginSessionActive_ = true;
  readNaturalScrolling();
  applySwitches(true);
}

// Held states end before the flag drops; the forced apply then picks PointerMode::system through
// chosenMode.
void AppDelegate::sessionResigned() {
  endHeldStates();
  loginSessionActive_ = false;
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
  tap_.refreshBrackets();
}

void AppDelegate::endHeldStates() {
  tap_.endAutoscroll();
}

void AppDelegate::observeValue(const std::string& keyPath, const platform::KeyValueChange& change,
                               void*) {
  // Any thread: only note what changed and hand the work to the main thread.
  bool isMeasure = keyPath == setting_key::measure;
  // Only the key's kind and whether a new value exists cross to the main queue; the change object
  // itself is not captured.
  bool isSwitch =
      std::find(std::begin(kSwitchKeys), std::end(kSwitchKeys), keyPath) != std::end(kSwitchKeys);
  bool isWheel =
      std::find(std::begin(kWheelKeys), std::end(kWheelKeys), keyPath) != std::end(kWheelKeys);
  bool hasNew = change.newValue && !change.newValue->isNull();
  os_.mainQueue.async([this, isMeasure, isSwitch, isWheel, hasNew] {
    if (isWheel) {
      applySwitches(false);
    } else if (isSwitch) {
      // A menu row has applied its own write already; one from outside has not.
      if (readSwitchSettings(os_.defaults) != appliedSwitches_) switchesChanged();
    } else if (!isMeasure) {
      // pointerSpeed, speedScale and any other observed key land here and force a full apply.
      applySwitches(true);
    } else if (hasNew) {
      // A measurement starts only when measure was written with a present, non-null value.
      measurement_.start(modeLabel(os_.defaults));
    }
  });
}

bool AppDelegate::applicationShouldHandleReopen(bool) {
  // A hidden icon is shown and clicked in a later main-queue turn, not in this call; a visible
  // icon is clicked at once.
  if (os_.defaults.boolForKey(setting_key::hiddenFromMenuBar)) {
    os_.defaults.setBool(setting_key::hiddenFromMenuBar, false);
    menuBar_->setVisible(true);
    os_.mainQueue.async([this] { menuBar_->click(); });
  } else {
    menuBar_->click();
  }
  return false;
}

// --- Device arrival and termination signals ---

void AppDelegate::watchDevices() {
  auto port = os_.hid.notificationPortCreate();
  // Without a port no device notification is registered, and device arrivals never schedule an
  // apply step.
  if (!port) return;
  port->setDispatchQueueMain();
  devicePort_ = port;
  auto matching = os_.hid.serviceMatching("IOHIDEventService");
  os_.hid.addMatchingNotification(*devicePort_, platform::kFirstMatchNotification, matching,
                                  &AppDelegate::deviceMatched, this, &deviceIterator_);
  // Draining releases every service already matched, so devices present at launch cause no apply
  // step here.
  drainDevices(deviceIterator_);
  // Removal runs no apply step; it ends what the device was holding.
  os_.hid.addMatchingNotification(*devicePort_, platform::kTerminatedNotification, matching,
                                  &AppDelegate::deviceTerminated, this, &goneIterator_);
  drainDevices(goneIterator_);
}

// Each object is released as soon as it is taken; only the arrival or removal matters, not which
// device.
void AppDelegate::drainDevices(platform::IoIterator iterator) {
  while (platform::IoObject object = os_.hid.iteratorNext(iterator)) os_.hid.objectRelease(object);
}

void AppDelegate::deviceMatched(void* refCon, platform::IoIterator iterator) {
  // refCon is the this passed to addMatchingNotification in watchDevices.
  auto* self = static_cast<AppDelegate*>(refCon);
  if (!self) return;
  self->drainDevices(iterator);
  self->scheduleDeviceApply();
}

void AppDelegate::deviceTerminated(void* refCon, platform::IoIterator iterator) {
  auto* self = static_cast<AppDelegate*>(refCon);
  if (!self) return;
  self->drainDevices(iterator);
  self->endHeldStates();
}

void AppDelegate::scheduleDeviceApply() {
  // Example: three services matched 0.2 s apart cancel the first two tasks, so one forced apply
  // runs 1.5 s after the last.
  if (pendingDevices_) pendingDevices_->cancel();
  pendingDevices_ = os_.mainQueue.after(kDeviceQuietNanos, [this] { applySwitches(true); });
}

void AppDelegate::catchSignals() {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    // The default action is ignored so that the dispatch source receives the signal and turns it
    // into an application terminate instead of an immediate exit.
    os_.signals.ignore(signo);
    auto source = os_.signals.makeSource(signo, [this] { os_.application.terminate(); });
    source->resume();
    // Kept in signals_ so that each source stays alive for the life of the delegate.
    signals_.push_back(source);
  }
}

}  // namespace tollwick
