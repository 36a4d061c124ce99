// The session's workspace: running applications, the frontmost one, its
// notification centre and the URLs opened. Main thread, except frontmostBundle()
// which any thread may ask (the window server does).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/workspace.h"
#include "sim/app/session_notification_center.h"

namespace tollwick::sim {

class SessionWorkspace : public platform::Workspace {
 public:
  static constexpr const char* kFinder = "com.apple.finder";
  static constexpr std::size_t kMaxOpenedURLs = 64;  // the latest are kept
  static constexpr const char* kSystemSettings = "com.apple.systempreferences";
  // Settings URLs open System Settings at a section; others only are recorded.
  static constexpr const char* kSettingsScheme = "x-apple.systempreferences:";

  explicit SessionWorkspace(platform::MainQueue& mainQueue);

  std::shared_ptr<platform::RunningApplication> frontmostApplication() override;
  platform::NotificationCenter& notificationCenter() override { return center_; }
  bool openURL(const std::string& url) override;

  // Brings an application to the front (none: one without a bundle identifier),
  // launching it when needed, and posts the activation notification. Nothing
  // is posted when it already is frontmost.
  void activate(const std::optional<std::string>& bundleId);
  std::optional<std::string> frontmost() const;
  // "" for none, for the window server's recipient lookup.
  std::string frontmostBundle() const;
  std::vector<std::optional<std::string>> runningApplications() const;
  std::vector<std::string> openedURLs() const;
  // The section System Settings was last opened at, empty when never.
  std::string settingsSection() const;

  void postWake() { center_.post(platform::kWorkspaceDidWake); }
  void postWillSleep() { center_.post(platform::kWorkspaceWillSleep); }
  void postLoginSessionActive() { center_.post(platform::kWorkspaceSessionDidBecomeActive); }
  void postLoginSessionResigned() { center_.post(platform::kWorkspaceSessionDidResignActive); }

  // Machine state: running applications and the frontmost one.
  // Counts changes of the running applications or the frontmost one (the
  // machine file keeps them), whoever made them.
  std::uint64_t changes() const { return changes_.load(); }
  // Called after each such change, on the thread that made it, no lock held.
  void setChangeListener(std::function<void()> listener);
  void restore(std::vector<std::optional<std::string>> running,
               std::optional<std::string> frontmost);
  // As restore, for a change that could not be kept: an application that
  // comes to the front again is announced, as any activation is.
  void rollBack(std::vector<std::optional<std::string>> running,
                std::optional<std::string> frontmost);

 private:
  SessionNotificationCenter center_;
  mutable std::mutex mutex_;
  std::atomic<std::uint64_t> changes_{0};
  std::vector<std::optional<std::string>> running_;
  std::optional<std::string> frontmost_;
  std::function<void()> changeListener_;
  std::vector<std::string> openedURLs_;
  std::string settingsSection_;
};

}  // namespace tollwick::sim
