#include "sim/events/session_event.h"

#include <cmath>
#include <limits>

namespace tollwick::sim {

namespace {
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

SessionEvent SessionEvent::copyOf(const platform::Event& event) {
  if (auto* same = dynamic_cast<const SessionEvent*>(&event)) return *same;
  SessionEvent copy(event.type(), event.timestamp(), event.location(), event.flags());
  for (std::uint32_t f = 0; f < platform::field::count; ++f) {
    copy.integers_[f] = event.integerField(f);
    copy.doubles_[f] = event.doubleField(f);
  }
  return copy;
}

std::int64_t SessionEvent::integerField(std::uint32_t field) const {
  return field < platform::field::count ? integers_[field] : 0;
}

double SessionEvent::doubleField(std::uint32_t field) const {
  return field < platform::field::count ? doubles_[field] : 0.0;
}

void SessionEvent::setIntegerField(std::uint32_t field, std::int64_t value) {
  if (field >= platform::field::count) return;
  integers_[field] = value;
  doubles_[field] = static_cast<double>(value);
}

void SessionEvent::setDoubleField(std::uint32_t field, double value) {
  if (field >= platform::field::count) return;
  doubles_[field] = value;
  integers_[field] = toInteger(value);
}

void SessionEvent::setDeltaField(std::uint32_t field, double value) {
  if (field >= platform::field::count) return;
  doubles_[field] = std::isfinite(value) ? value : 0.0;
  integers_[field] = toInteger(std::round(doubles_[field]));
}

void SessionEvent::restoreField(std::uint32_t field, std::int64_t integer, double real) {
  if (field >= platform::field::count) return;
  integers_[field] = integer;
  doubles_[field] = real;
}

}  // namespace tollwick::sim
