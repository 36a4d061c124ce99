/*
 * Finds the key codes that type "[" and "]" with Command held in the current layout by asking the
 * layout's own translation about each key. The ANSI bracket key is tried first, then codes 0 to
 * 127 are scanned. Both brackets must be found, or the result is none.
 */
#include "input/bracket_keys.h"

namespace tollwick {

namespace {
// The Command modifier bit (cmdKey, 0x100) shifted right by 8.
constexpr std::uint32_t kCommandState = 1;
constexpr std::size_t kRoom = 4;
}  // namespace

std::optional<char16_t> translateKey(platform::TextInput& text, std::uint16_t keyCode,
                                     const platform::Data& layout, std::uint32_t keyboardType) {
  // Dead-key state starts fresh on each call and dead keys are masked off, so no translation
  // depends on an earlier one.
  std::uint32_t deadKeyState = 0;
  auto result =
      text.translate(layout, keyCode, platform::KeyAction::down, kCommandState, keyboardType,
                     platform::kTranslateNoDeadKeysMask, deadKeyState, kRoom);
  // A failing status, or anything other than exactly one UTF-16 unit, counts as no character.
  if (result.status != 0 || result.text.size() != 1) return std::nullopt;
  return result.text[0];
}

std::optional<std::uint16_t> findKeyCode(platform::TextInput& text, char16_t character,
                                         std::uint16_t preferredCode, const platform::Data& layout,
                                         std::uint32_t keyboardType) {
  // The preferred code is checked first, so where several keys type the bracket, the ANSI key
  // still wins.
  if (translateKey(text, preferredCode, layout, keyboardType) == character) return preferredCode;
  for (std::uint16_t code = 0; code < 128; ++code)
    if (translateKey(text, code, layout, keyboardType) == character) return code;
  return std::nullopt;
}

std::optional<Brackets> bracketKeys(platform::TextInput& text, platform::InputSource& source) {
  auto layout = text.unicodeKeyLayoutData(source);
  // Without usable layout data there is nothing to translate.
  if (!layout || layout->empty()) return std::nullopt;
  std::uint32_t keyboardType = text.keyboardType();
  auto back = findKeyCode(text, u'[', platform::key_code::ansiLeftBracket, *layout, keyboardType);
  if (!back) return std::nullopt;
  auto forward =
      findKeyCode(text, u']', platform::key_code::ansiRightBracket, *layout, keyboardType);
  if (!forward) return std::nullopt;
  return Brackets{*back, *forward};
}

}  // namespace tollwick
