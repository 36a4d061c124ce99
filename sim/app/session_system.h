// The session's small system services: the launch Apple event, the main
// bundle (read from an Info.plist), the login item, process and screen
// information. Main thread.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/system_info.h"

namespace tollwick::sim {

class SessionAppleEvents : public platform::AppleEvents {
 public:
  // The launch event: as a login item, or opened by the user.
  void setLaunchedAsLoginItem(bool asLoginItem) { loginItem_ = asLoginItem; }
  // Handled only during the launch; none afterwards.
  void setHandlingLaunch(bool handling) { handling_ = handling; }
  std::shared_ptr<platform::AppleEvent> currentAppleEvent() override;

 private:
  bool loginItem_ = false;
  bool handling_ = false;
};

class SessionBundle : public platform::Bundle {
 public:
  // bundlePath is the .app folder; its Contents/Info.plist is read once.
  explicit SessionBundle(std::string bundlePath, platform::Dict info)
      : path_(std::move(bundlePath)), info_(std::move(info)) {}
  std::optional<platform::Value> infoValue(const std::string& key) override;
  std::string bundlePath() override { return path_; }

 private:
  std::string path_;
  platform::Dict info_;
};

class SessionLoginItems : public platform::LoginItems {
 public:
  platform::LoginItemStatus status() override { return status_.load(); }
  bool registerMainApp() override;
  bool unregisterMainApp() override;
  void openSystemSettingsLoginItems() override { ++settingsOpened_; }

  void setStatus(platform::LoginItemStatus s) { changeStatus(s); }
  // Counts status changes (the machine file keeps the status), whoever made them.
  std::uint64_t changes() const { return changes_.load(); }
  // Called after each status change, on the thread that made it.
  void setChangeListener(std::function<void()> listener) { changeListener_ = std::move(listener); }
  int settingsOpened() const { return settingsOpened_; }
  // The next register or unregister fails and changes nothing.
  void failNext() { failNext_ = true; }

 private:
  void changeStatus(platform::LoginItemStatus s) {
    if (status_.exchange(s) == s) return;
    ++changes_;
    if (changeListener_) changeListener_();
  }
  std::atomic<std::uint64_t> changes_{0};
  // Atomic: a save on another thread reads it.
  std::atomic<platform::LoginItemStatus> status_{platform::LoginItemStatus::notRegistered};
  std::function<void()> changeListener_;
  int settingsOpened_ = 0;
  bool failNext_ = false;
};

class SessionSystemInfo : public platform::SystemInfo {
 public:
  explicit SessionSystemInfo(std::string home) : home_(std::move(home)) {}
  std::string operatingSystemVersion() override { return "Version 15.2 (Build 24C101)"; }
  std::optional<platform::ScreenInfo> mainScreen() override { return screen_; }
  std::string homeDirectory() override { return home_; }
  void setMainScreen(std::optional<platform::ScreenInfo> screen) { screen_ = std::move(screen); }

 private:
  std::string home_;
  std::optional<platform::ScreenInfo> screen_ =
      platform::ScreenInfo{"Built-in Retina Display", 1512, 982, 2, 120};
};

}  // namespace tollwick::sim
