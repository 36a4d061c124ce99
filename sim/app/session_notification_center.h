// A notification centre of the session (the workspace's or the distributed
// one). Observers run on the main queue, in the order they were added.
// post() from any thread.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"
#include "platform/workspace.h"

namespace tollwick::sim {

class SessionNotificationCenter : public platform::NotificationCenter {
 public:
  explicit SessionNotificationCenter(platform::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

  void addObserver(const std::string& name, platform::NotificationHandler handler) override;

  void post(platform::Notification notification);
  void post(const std::string& name) { post(platform::Notification{name, {}}); }

  // Names posted so far, in order (for the session's inspection).
  std::vector<std::string> posted() const;

 private:
  platform::MainQueue& mainQueue_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, platform::NotificationHandler>> observers_;
  std::vector<std::string> posted_;
};

}  // namespace tollwick::sim
