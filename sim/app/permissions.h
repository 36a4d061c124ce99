// The session's privacy permissions, as only the user can grant them.
// Any thread; listeners are called on the thread that made the change.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace tollwick::sim {

enum class Permission { accessibility, inputMonitoring };

class Permissions {
 public:
  using Listener = std::function<void(Permission, bool granted)>;

  bool accessibility() const { return accessibility_.load(); }
  bool inputMonitoring() const { return inputMonitoring_.load(); }
  bool granted(Permission p) const {
    return p == Permission::accessibility ? accessibility() : inputMonitoring();
  }

  // Listeners run after the change, only when the value really changed.
  void set(Permission p, bool granted) {
    auto& flag = p == Permission::accessibility ? accessibility_ : inputMonitoring_;
    if (flag.exchange(granted) == granted) return;
    ++changes_;
    std::vector<Listener> listeners;
    {
      std::lock_guard lock(mutex_);
      listeners = listeners_;
    }
    for (auto& l : listeners) l(p, granted);
  }

  void addListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
  }

  // The system's request dialog was shown; the user answers it later (for
  // Accessibility, as on macOS, by granting it in System Settings).
  void noteRequest(Permission p) {
    ++(p == Permission::accessibility ? accessibilityRequests : inputMonitoringRequests);
    ++changes_;
    Listener onRequest;
    {
      std::lock_guard lock(mutex_);
      onRequest = onRequest_;
    }
    if (onRequest) onRequest(p, granted(p));
  }
  void setRequestListener(Listener listener) {
    std::lock_guard lock(mutex_);
    onRequest_ = std::move(listener);
  }

  // The system refuses an event tap although Accessibility is granted and the
  // post-event preflight says yes, as macOS does with a grant it no longer
  // honours for the tap (one left from an earlier build of the application).
  bool tapRefused() const { return tapRefused_.load(); }
  void setTapRefused(bool refused) {
    if (tapRefused_.exchange(refused) != refused) ++changes_;
  }

  // Counts grants, withdrawals and requests shown (the machine file keeps them).
  std::uint64_t changes() const { return changes_.load(); }

  // Times the system's request was shown, for each permission.
  std::atomic<int> accessibilityRequests{0};
  std::atomic<int> inputMonitoringRequests{0};

 private:
  std::atomic<bool> accessibility_{false};
  std::atomic<bool> inputMonitoring_{false};
  std::atomic<bool> tapRefused_{false};
  std::atomic<std::uint64_t> changes_{0};
  std::mutex mutex_;
  std::vector<Listener> listeners_;
  Listener onRequest_;
};

}  // namespace tollwick::sim
