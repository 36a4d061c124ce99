// One window-server event of the simulated session: every field by number,
// with an integer and a double view kept in step. A plain value; field access
// never touches the heap. Owned by whoever holds it; not shared between threads.
#pragma once

#include <array>
#include <cstdint>

#include "platform/events.h"

namespace tollwick::sim {

class SessionEvent : public platform::Event {
 public:
  SessionEvent() = default;
  SessionEvent(platform::EventType type, std::uint64_t timestamp, platform::Point location = {},
               platform::EventFlags flags = 0);
  // Copies every field of any event through its interface.
  static SessionEvent copyOf(const platform::Event& event);

  platform::EventType type() const override { return type_; }
  void setType(platform::EventType type) { type_ = type; }
  // Field numbers outside platform::field::count read 0 and ignore writes.
  std::int64_t integerField(std::uint32_t field) const override;
  double doubleField(std::uint32_t field) const override;
  // Also sets the double view to the same value.
  void setIntegerField(std::uint32_t field, std::int64_t value) override;
  // Also sets the integer view, truncated toward zero; a non-finite value gives 0.
  void setDoubleField(std::uint32_t field, double value) override;
  // A pointer delta as the system writes it: the double view exact, the
  // integer view rounded to the nearest whole point.
  void setDeltaField(std::uint32_t field, double value);
  // Both views of a field exactly as given (putting back what was read).
  void restoreField(std::uint32_t field, std::int64_t integer, double real);
  std::uint64_t timestamp() const override { return timestamp_; }
  void setTimestamp(std::uint64_t timestamp) { timestamp_ = timestamp; }
  platform::Point location() const override { return location_; }
  void setLocation(platform::Point location) { location_ = location; }
  platform::EventFlags flags() const override { return flags_; }
  void setFlags(platform::EventFlags flags) override { flags_ = flags; }

 private:
  platform::EventType type_ = 0;
  std::uint64_t timestamp_ = 0;
  platform::Point location_{};
  platform::EventFlags flags_ = 0;
  std::array<std::int64_t, platform::field::count> integers_{};
  std::array<double, platform::field::count> doubles_{};
};

}  // namespace tollwick::sim
