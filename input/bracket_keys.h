// Which keys type "[" and "]" with Command held in a keyboard layout, read
// through the layout's own key translation. Main thread.
#pragma once

#include <cstdint>
#include <optional>

#include "input/switches.h"
#include "platform/text_input.h"

namespace tollwick {

// None when the source has no layout data or no key for either bracket.
std::optional<Brackets> bracketKeys(platform::TextInput& text, platform::InputSource& source);
// preferredCode when it types `character`, else the lowest key code 0-127 that does.
std::optional<std::uint16_t> findKeyCode(platform::TextInput& text, char16_t character,
                                         std::uint16_t preferredCode, const platform::Data& layout,
                                         std::uint32_t keyboardType);
// The one UTF-16 unit the key types with Command held; none for zero or more units.
std::optional<char16_t> translateKey(platform::TextInput& text, std::uint16_t keyCode,
                                     const platform::Data& layout, std::uint32_t keyboardType);

}  // namespace tollwick
