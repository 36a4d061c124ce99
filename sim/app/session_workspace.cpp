/*
 * Keeps the running applications and the frontmost one under a single mutex. activate and restore
 * change them, count each change in changes_ and call the change listener; activate and rollBack
 * then post the activation notification through center_ with no lock held. openURL keeps a bounded
 * history and sends settings URLs on to activate.
 */
#include "sim/app/session_workspace.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace tollwick::sim {

namespace {
class App : public platform::RunningApplication {
 public:
  explicit App(std::optional<std::string> id) : id_(std::move(id)) {}
  std::optional<std::string> bundleIdentifier() const override { return id_; }
  // The session's applications are named as on a Mac when they are known,
  // else by the last part of their identifier.
  std::optional<std::string> localizedName() const override {
    // An application without a bundle identifier has no name.
    if (!id_) return std::nullopt;
    static const std::map<std::string, std::string, std::less<>> kNames = {
        {"com.apple.Safari", "Safari"},
        {"com.apple.finder", "Finder"},
        {"com.apple.systempreferences", "System Settings"},
        {"com.apple.Preview", "Preview"},
        {"com.apple.TextEdit", "TextEdit"},
        {"com.apple.dt.Xcode", "Xcode"},
        {"com.google.Chrome", "Google Chrome"},
        {"com.microsoft.Word", "Microsoft Word"},
    };
    if (auto known = kNames.find(*id_); known != kNames.end()) return known->second;
    auto dot = id_->rfind('.');
    std::string name = dot == std::string::npos ? *id_ : id_->substr(dot + 1);
    // An identifier ending in a dot leaves nothing after it and gives no name; "com.acme.Tool"
    // gives "Tool".
    if (name.empty()) return std::nullopt;
    return name;
  }

 private:
  std::optional<std::string> id_;
};
}  // namespace

// A session starts with Finder as the only running application, and frontmost.
SessionWorkspace::SessionWorkspace(platform::MainQueue& mainQueue)
    : center_(mainQueue), running_{std::string(kFinder)}, frontmost_(std::string(kFinder)) {}

std::shared_ptr<platform::RunningApplication> SessionWorkspace::frontmostApplication() {
  std::lock_guard lock(mutex_);
  if (running_.empty()) return nullptr;
  return std::make_shared<App>(frontmost_);
}

bool SessionWorkspace::openURL(const std::string& url) {
  if (url.empty()) return false;
  const std::string_view scheme(kSettingsScheme);
  // A prefix comparison; a URL shorter than the scheme never matches.
  const bool settings = url.compare(0, scheme.size(), scheme) == 0;
  {
    std::lock_guard lock(mutex_);
    openedURLs_.push_back(url);
    // The oldest URL is dropped once there are more than 64, so only the latest 64 remain.
    if (openedURLs_.size() > kMaxOpenedURLs) openedURLs_.erase(openedURLs_.begin());
    // The section is whatever follows the scheme: "x-apple.systempreferences:General" gives
    // "General".
    if (settings) settingsSection_ = url.substr(scheme.size());
  }
  // As on macOS, System Settings comes to the front at that section.
  if (settings) activate(std::string(kSystemSettings));
  return true;
}

std::string SessionWorkspace::settingsSection() const {
  std::lock_guard lock(mutex_);
  return settingsSection_;
}

void SessionWorkspace::activate(const std::optional<std::string>& bundleId) {
  bool launched = false;
  bool broughtForward = false;
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    // nullopt counts as an application too, one without a bundle identifier, and is launched once
    // like any other.
    if (std::find(running_.begin(), running_.end(), bundleId) == running_.end()) {
      running_.push_back(bundleId);
      launched = true;
    }
    if (frontmost_ != bundleId) {
      frontmost_ = bundleId;
      broughtForward = true;
    }
    // When nothing changed, there is no count, no listener call and no notification.
    if (!launched && !broughtForward) return;
    ++changes_;  // after the change, so a save that counted it also holds it
    // The listener is copied under the lock and called after it is released, so it may call back
    // into this workspace.
    listener = changeListener_;
  }
  if (listener) listener();
  // Launching an application that is already frontmost calls the listener but posts no activation.
  if (!broughtForward) return;
  platform::Notification note{platform::kWorkspaceDidActivateApplication, {}};
  note.userInfo.emplace(
      platform::kWorkspaceApplicationKey,
      std::shared_ptr<platform::RunningApplication>(std::make_shared<App>(bundleId)));
  center_.post(std::move(note));
}

void SessionWorkspace::rollBack(std::vector<std::optional<std::string>> running,
                                std::optional<std::string> frontmost) {
  // Compared before restore, which takes the lock separately; only a change of frontmost
  // application is announced.
  const bool moved = this->frontmost() != frontmost;
  restore(std::move(running), frontmost);
  if (!moved) return;
  platform::Notification note{platform::kWorkspaceDidActivateApplication, {}};
  note.userInfo.emplace(
      platform::kWorkspaceApplicationKey,
      std::shared_ptr<platform::RunningApplication>(std::make_shared<App>(frontmost)));
  center_.post(std::move(note));
}

void SessionWorkspace::setChangeListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  changeListener_ = std::move(listener);
}

std::optional<std::string> SessionWorkspace::frontmost() const {
  std::lock_guard lock(mutex_);
  return frontmost_;
}

std::string SessionWorkspace::frontmostBundle() const {
  std::lock_guard lock(mutex_);
  // Empty for an application without a bundle identifier.
  return frontmost_.value_or("");
}

std::vector<std::optional<std::string>> SessionWorkspace::runningApplications() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::vector<std::string> SessionWorkspace::openedURLs() const {
  std::lock_guard lock(mutex_);
  return openedURLs_;
}

void SessionWorkspace::restore(std::vector<std::optional<std::string>> running,
                               std::optional<std::string> frontmost) {
  std::lock_guard lock(mutex_);
  running_ = std::move(running);
  frontmost_ = std::move(frontmost);
  // Counted even when the values are the same as before.
  ++changes_;
  // Keeps the frontmost application among the running ones; an empty list ends up holding just
  // that application.
  if (std::find(running_.begin(), running_.end(), frontmost_) == running_.end())
    running_.push_back(frontmost_);
}

}  // namespace tollwick::sim
