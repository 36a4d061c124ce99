// What one rule of the wheel-and-buttons tap answers for one event. The tap
// runs its rules in a fixed order; a rule that neither passes nor changes the
// event decides it.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace tollwick {

// One key typed with these flags (Control and Command pressed around it
// when the user does not hold them).
struct Keystroke {
  std::uint16_t key = 0;
  platform::EventFlags flags = 0;
  bool operator==(const Keystroke&) const = default;
};

struct RuleVerdict {
  enum class Kind : std::uint8_t {
    pass,    // left as it came, for the next rule
    change,  // changed in place, for the next rule
    drop,    // kept from the application
    post,    // kept from the application, and `keys` typed instead
  };
  Kind kind = Kind::pass;
  Keystroke keys;

  static RuleVerdict pass() { return {}; }
  static RuleVerdict change() { return {Kind::change, {}}; }
  static RuleVerdict drop() { return {Kind::drop, {}}; }
  static RuleVerdict post(Keystroke keys) { return {Kind::post, keys}; }
  // The event still goes on to the application.
  bool passes() const { return kind == Kind::pass || kind == Kind::change; }
  bool operator==(const RuleVerdict&) const = default;
};

}  // namespace tollwick
