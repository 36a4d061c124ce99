// The workspace (frontmost application, its notifications, opening URLs) and
// the distributed notification centre. Observers are called on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/value.h"

namespace tollwick::platform {

class RunningApplication {
 public:
  virtual ~RunningApplication() = default;
  // None for an application without a bundle identifier.
  virtual std::optional<std::string> bundleIdentifier() const = 0;
  // The name the Dock and the menu bar show; none when it has none.
  virtual std::optional<std::string> localizedName() const = 0;
};

using UserInfoEntry = std::variant<Value, std::shared_ptr<RunningApplication>>;

struct Notification {
  std::string name;
  std::map<std::string, UserInfoEntry, std::less<>> userInfo;
};

inline constexpr const char* kWorkspaceApplicationKey = "NSWorkspaceApplicationKey";
inline constexpr const char* kWorkspaceDidActivateApplication =
    "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* kWorkspaceDidWake = "NSWorkspaceDidWakeNotification";
inline constexpr const char* kWorkspaceWillSleep = "NSWorkspaceWillSleepNotification";
inline constexpr const char* kWorkspaceSessionDidBecomeActive =
    "NSWorkspaceSessionDidBecomeActiveNotification";
inline constexpr const char* kWorkspaceSessionDidResignActive =
    "NSWorkspaceSessionDidResignActiveNotification";
inline constexpr const char* kSelectedKeyboardInputSourceChanged =
    "com.apple.Carbon.TISNotifySelectedKeyboardInputSourceChanged";
// Distributed notifications the system posts as the screen locks and unlocks.
inline constexpr const char* kScreenIsLocked = "com.apple.screenIsLocked";
inline constexpr const char* kScreenIsUnlocked = "com.apple.screenIsUnlocked";

using NotificationHandler = std::function<void(const Notification&)>;

// Main thread. Observers are never removed.
class NotificationCenter {
 public:
  virtual ~NotificationCenter() = default;
  virtual void addObserver(const std::string& name, NotificationHandler handler) = 0;
};

class Workspace {
 public:
  virtual ~Workspace() = default;
  virtual std::shared_ptr<RunningApplication> frontmostApplication() = 0;
  virtual NotificationCenter& notificationCenter() = 0;
  // True when the URL was opened.
  virtual bool openURL(const std::string& url) = 0;
};

}  // namespace tollwick::platform
