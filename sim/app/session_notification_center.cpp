/*
 * Records the name of every posted notification and delivers each one to the handlers registered
 * under that name, later, on the main queue. Handlers are copied while the lock is held, so an
 * observer added during delivery does not join a post that has already begun.
 */
#include "sim/app/session_notification_center.h"

namespace tollwick::sim {

void SessionNotificationCenter::addObserver(const std::string& name,
                                            platform::NotificationHandler handler) {
  std::lock_guard lock(mutex_);
  observers_.emplace_back(name, std::move(handler));
}

void SessionNotificationCenter::post(platform::Notification notification) {
  std::vector<platform::NotificationHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(notification.name);
    for (auto& [name, handler] : observers_)
      if (name == notification.name) handlers.push_back(handler);
  }
  // A name with no matching observer is still kept in posted_, but nothing is queued.
  if (handlers.empty()) return;
  mainQueue_.async([handlers = std::move(handlers), notification = std::move(notification)] {
    for (auto& handler : handlers) handler(notification);
  });
}

std::vector<std::string> SessionNotificationCenter::posted() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

}  // namespace tollwick::sim
