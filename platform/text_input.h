// Keyboard input sources and key translation (Carbon text input).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/value.h"

namespace tollwick::platform {

class InputSource {
 public:
  virtual ~InputSource() = default;
};

enum class KeyAction { down = 0, up = 1, autoKey = 2, display = 3 };
inline constexpr std::uint32_t kTranslateNoDeadKeysMask = 1;

struct KeyTranslation {
  int status = 0;  // 0 is noErr
  std::u16string text;
};

class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual std::unique_ptr<InputSource> copyCurrentKeyboardLayoutInputSource() = 0;
  virtual std::unique_ptr<InputSource> copyCurrentASCIICapableKeyboardLayoutInputSource() = 0;
  // kTISPropertyUnicodeKeyLayoutData: none when the source has no layout data.
  virtual std::optional<Data> unicodeKeyLayoutData(InputSource& source) = 0;
  // LMGetKbdType.
  virtual std::uint32_t keyboardType() = 0;
  // UCKeyTranslate with room for maxLength UTF-16 units.
  virtual KeyTranslation translate(const Data& layout, std::uint16_t keyCode, KeyAction action,
                                   std::uint32_t modifierKeyState, std::uint32_t keyboardType,
                                   std::uint32_t options, std::uint32_t& deadKeyState,
                                   std::size_t maxLength) = 0;
};

}  // namespace tollwick::platform
