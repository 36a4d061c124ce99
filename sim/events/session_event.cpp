/*
 * Stores each written field as an integer view and a double view, in a small inline array that
 * spills to a vector once kInline entries are in use. Every setter goes through restoreField,
 * which finds or appends the field's entry. Readers search the inline entries, then the overflow
 * entries, and return 0 for a field never written. copyOf builds an event from any platform::Event
 * by probing every field number.
 */
#include "sim/events/session_event.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tollwick::sim {

namespace {
// A non-finite value gives 0, and other values truncate toward zero, saturating at the int64
// range: 1e19 gives INT64_MAX and -2.7 gives -2.
std::int64_t toInteger(double value) {
  if (!std::isfinite(value)) return 0;
  // Saturate rather than overflow the conversion.
  constexpr double kMax = 9223372036854774784.0;  // largest double below 2^63
  if (value >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kMax) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}
}  // namespace

SessionEvent::SessionEvent(platform::EventType type, std::uint64_t timestamp,
                           platform::Point location, platform::EventFlags flags)
    : type_(type), timestamp_(timestamp), location_(location), flags_(flags) {}

SessionEvent::SessionEvent(const SessionEvent& other)
    : platform::Event(other),
      type_(other.type_),
      timestamp_(other.timestamp_),
      location_(other.location_),
      flags_(other.flags_),
      used_(other.used_),
      more_(other.more_) {
  // Only the used_ inline slots are copied; the rest of inline_ is left unset and never read,
  // because lookups stop at used_.
  std::copy_n(other.inline_.begin(), used_, inline_.begin());
}

SessionEvent& SessionEvent::operator=(const SessionEvent& other) {
  if (this == &other) return *this;
  type_ = other.type_;
  timestamp_ = other.timestamp_;
  location_ = other.location_;
  flags_ = other.flags_;
  used_ = other.used_;
  std::copy_n(other.inline_.begin(), used_, inline_.begin());
  more_ = other.more_;  // empty to empty, or within its capacity: no heap
  return *this;
}

SessionEvent SessionEvent::copyOf(const platform::Event& event) {
  // An event that is already a SessionEvent is copied directly, keeping only the fields it has
  // written.
  if (auto* same = dynamic_cast<const SessionEvent*>(&event)) return *same;
  SessionEvent copy(event.type(), event.timestamp(), event.location(), event.flags());
  // Every field number below count is probed, because another implementation's written fields
  // cannot be listed; both views are restored as read, not recomputed one from the other.
  for (std::uint32_t f = 0; f < platform::field::count; ++f) {
    const std::int64_t integer = event.integerField(f);
    const double real = event.doubleField(f);
    // Unwritten fields read zero either way; -0.0 is kept as written.
    if (integer != 0 || std::bit_cast<std::uint64_t>(real) != 0)
      copy.restoreField(f, integer, real);
  }
  return copy;
}

// Linear search, inline entries first and then overflow entries in the order written; each number
// appears at most once, because entries are only made by find when it finds none.
const SessionEvent::Field* SessionEvent::find(std::uint32_t field) const {
  for (std::size_t i = 0; i < used_; ++i)
    if (inline_[i].number == field) return &inline_[i];
  for (const Field& f : more_)
    if (f.number == field) return &f;
  return nullptr;
}

SessionEvent::Field* SessionEvent::find(std::uint32_t field, bool make) {
  // Numbers out of range never get an entry, so restoreField drops the write and readers return 0.
  if (field >= platform::field::count) return nullptr;
  if (auto* found = static_cast<const SessionEvent*>(this)->find(field))
    return const_cast<Field*>(found);
  if (!make) return nullptr;
  // A new entry starts at zero in both views; inline slots fill first, and only the 25th distinct
  // field goes to more_.
  if (used_ < kInline) return &(inline_[used_++] = Field{field, 0, 0.0});
  return &more_.emplace_back(Field{field, 0, 0.0});
}

std::int64_t SessionEvent::integerField(std::uint32_t field) const {
  const Field* f = find(field);
  return f ? f->integer : 0;
}

double SessionEvent::doubleField(std::uint32_t field) const {
  const Field* f = find(field);
  return f ? f->real : 0.0;
}

void SessionEvent::setIntegerField(std::uint32_t field, std::int64_t value) {
  // Converting int64 to double can round magnitudes above 2^53, so the double view may then differ
  // slightly from the integer view.
  restoreField(field, value, static_cast<double>(value));
}

void SessionEvent::setDoubleField(std::uint32_t field, double value) {
  restoreField(field, toInteger(value), value);
}

void SessionEvent::setDeltaField(std::uint32_t field, double value) {
  const double real = std::isfinite(value) ? value : 0.0;
  restoreField(field, toInteger(std::round(real)), real);
}

// Both views are written as given, without keeping them in step, so whatever was read through
// integerField and doubleField comes back out unchanged.
void SessionEvent::restoreField(std::uint32_t field, std::int64_t integer, double real) {
  Field* f = find(field, true);
  if (!f) return;
  f->integer = integer;
  f->real = real;
}

}  // namespace tollwick::sim
