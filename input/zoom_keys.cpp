/*
 * Finds the key codes for zoom in and zoom out by translating characters through the source's
 * Unicode key layout.
 */
#include "input/zoom_keys.h"

#include "input/bracket_keys.h"

namespace tollwick {

std::optional<ZoomKeys> zoomKeys(platform::TextInput& text, platform::InputSource& source) {
  auto layout = text.unicodeKeyLayoutData(source);
  if (!layout || layout->empty()) return std::nullopt;
  // The keyboard type is read once and used for all three lookups.
  std::uint32_t keyboardType = text.keyboardType();
  auto in = findKeyCode(text, u'=', platform::key_code::ansiEqual, *layout, keyboardType);
  // The "+" key is tried only when no key types "=".
  if (!in) in = findKeyCode(text, u'+', platform::key_code::ansiEqual, *layout, keyboardType);
  if (!in) return std::nullopt;
  auto out = findKeyCode(text, u'-', platform::key_code::ansiMinus, *layout, keyboardType);
  // When either key is missing, no pair is returned at all, so callers never get one zoom key
  // without the other.
  if (!out) return std::nullopt;
  return ZoomKeys{*in, *out};
}

}  // namespace tollwick
