// What each application received from the window server: the frontmost
// application at delivery gets the event, and keeps its most recent kKept
// events, oldest first, and the count of all it received.
// Any thread; the frontmost function is called outside the lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/events.h"
#include "sim/events/session_event.h"

namespace tollwick::sim {

// What an application received of one event.
struct ReceivedEvent {
  platform::EventType type = 0;
  platform::EventFlags flags = 0;
  std::uint64_t timestamp = 0;
  std::int64_t buttonNumber = 0;     // field 3
  std::int64_t keyCode = 0;          // field 9
  std::int64_t deltaAxis1 = 0;       // field 11
  std::int64_t deltaAxis2 = 0;       // field 12
  std::int64_t isContinuous = 0;     // field 88
  std::int64_t pointDeltaAxis1 = 0;  // field 96
  std::int64_t pointDeltaAxis2 = 0;  // field 97
  std::int64_t scrollPhase = 0;      // field 99
  std::int64_t momentumPhase = 0;    // field 123
  double fixedPtDeltaAxis1 = 0;      // field 93
  double fixedPtDeltaAxis2 = 0;      // field 94
};

class ReceivedEventLog {
 public:
  static constexpr std::size_t kKept = 1000;

  // The session's frontmost application: its bundle identifier, "" for none.
  void setFrontmost(std::function<std::string()> frontmost);
  // The event as the frontmost application received it.
  void record(const SessionEvent& event);
  std::vector<ReceivedEvent> events(const std::string& bundleId) const;
  std::uint64_t count(const std::string& bundleId) const;
  void clear();

 private:
  // A ring of the most recent events, and the count of all.
  struct Received {
    std::vector<ReceivedEvent> ring;
    std::size_t next = 0;  // where the next event goes once the ring is full
    std::uint64_t total = 0;
  };

  mutable std::mutex mutex_;  // guards everything below
  std::function<std::string()> frontmost_;
  std::map<std::string, Received, std::less<>> received_;
};

}  // namespace tollwick::sim
