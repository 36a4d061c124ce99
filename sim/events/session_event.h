// One window-server event of the simulated session: every field by number,
// with an integer and a double view kept in step. A plain value, small enough
// to copy per delivery: only the fields written are kept, the first kInline of
// them in place (no event the session makes has more); past that they go to
// the heap. Owned by whoever holds it; not shared between threads.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/events.h"

namespace tollwick::sim {

class SessionEvent : public platform::Event {
 public:
  // Fields kept in place; more go to the heap.
  static constexpr std::size_t kInline = 24;

  SessionEvent() = default;
  // Copies only the fields in use (a move is a copy).
  SessionEvent(const SessionEvent& other);
  SessionEvent& operator=(const SessionEvent& other);
  ~SessionEvent() override = default;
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
  struct Field {
    std::uint32_t number;
    std::int64_t integer;
    double real;
  };
  // The field's entry, made (zero) when `make`; null for one never written.
  Field* find(std::uint32_t field, bool make);
  const Field* find(std::uint32_t field) const;

  std::size_t used_ = 0;  // of inline_
  std::array<Field, kInline> inline_;
  std::vector<Field> more_;  // past kInline, in the order written
};

}  // namespace tollwick::sim
