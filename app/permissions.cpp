// AppDelegate's permissions: which one is missing, the ask-once prompt, the
// system's request and the privacy pane of System Settings. Main thread.
#include "app/app_delegate.h"
#include "support/settings.h"

namespace tollwick {

namespace {

const char* askedKey(MissingPermission p) {
  return p == MissingPermission::accessibility ? "AskedAccessibility" : "AskedInputMonitoring";
}

const char* privacyAnchor(MissingPermission p) {
  return p == MissingPermission::accessibility ? "Privacy_Accessibility" : "Privacy_ListenEvent";
}

}  // namespace

MissingPermission AppDelegate::missingPermission() {
  auto& d = os_.defaults;
  if ((readScroll(d) || readButtons(d)) && !tap_.tapRunning())
    return MissingPermission::accessibility;
  if (readEnabled(d) && !inputMonitoringGranted_) return MissingPermission::inputMonitoring;
  return MissingPermission::none;
}

bool AppDelegate::accessibilityGranted() {
  auto& d = os_.defaults;
  // A wanted tap the system refuses is a missing grant, whatever the preflight says.
  if ((readScroll(d) || readButtons(d)) && !tap_.tapRunning()) return false;
  return os_.events.preflightPostEventAccess();
}

void AppDelegate::promptOnce(MissingPermission permission) {
  if (permission == MissingPermission::none) return;
  const bool granted = permission == MissingPermission::accessibility
                           ? accessibilityGranted()
                           : os_.hid.checkAccess(platform::HidRequestType::listenEvent) ==
                                 platform::HidAccessType::granted;
  if (granted) return;
  if (!os_.defaults.boolForKey(askedKey(permission))) requestAccess(permission);
}

void AppDelegate::requestAccess(MissingPermission permission) {
  if (permission == MissingPermission::none) return;
  if (os_.defaults.boolForKey(askedKey(permission))) {
    openPrivacyPane(permission);
    return;
  }
  os_.defaults.setBool(askedKey(permission), true);
  // The system's request shows nothing for a grant it already reports: only
  // the pane, where the user turns it off and on, helps the tap then.
  if (permission == MissingPermission::accessibility && os_.events.preflightPostEventAccess()) {
    openPrivacyPane(permission);
    return;
  }
  os_.application.activate();
  if (permission == MissingPermission::inputMonitoring)
    os_.hid.requestAccess(platform::HidRequestType::listenEvent);
  else
    os_.events.requestPostEventAccess();
}

void AppDelegate::openPrivacyPane(MissingPermission permission) {
  if (permission == MissingPermission::none) return;
  os_.workspace.openURL(std::string("x-apple.systempreferences:com.apple.preference.security?") +
                        privacyAnchor(permission));
}

void AppDelegate::promptIfMissing() {
  MissingPermission missing = missingPermission();
  if (missing != MissingPermission::none) promptOnce(missing);
}

}  // namespace tollwick
