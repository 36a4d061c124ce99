// What the wheel-and-buttons tap acts on. Plain records copied by value: the
// main thread writes one field at a time under the tap's lock, the tap thread
// copies the whole record under it once per event.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/events.h"

namespace tollwick {

// The key codes that type "[" and "]" in the current layout.
struct Brackets {
  std::uint16_t back = platform::key_code::ansiLeftBracket;
  std::uint16_t forward = platform::key_code::ansiRightBracket;
  bool operator==(const Brackets&) const = default;
};

struct Switches {
  bool naturalScrolling = true;
  bool scroll = true;
  bool buttons = true;
  // Bundle identifier of the frontmost application, or none (null). Shared
  // and immutable, so that copying the record allocates nothing.
  std::shared_ptr<const std::string> frontmostApp;
  std::optional<Brackets> brackets = Brackets{};
};

}  // namespace tollwick
