/*
 * Reads Tollwick's settings from the user defaults on every call, falling back per key to a
 * default when the stored object is absent or of another kind. Switches are booleans that default
 * to true, except NoAcceleration. The two scroll counts accept integers, integral reals and
 * whole-number text, clamp them to 1..kMaxScrollCount, and report what was stored whenever it
 * differs from the value in force. LeftAloneApps keeps distinct, well-formed UTF-8 names within
 * the size bounds and flags anything dropped. shown() turns a stored value into log text, and
 * modeLabel builds the menu's mode text from two switches.
 */
#include "support/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "support/setting_keys.h"

namespace tollwick {

namespace {
// Only an object for which asBool gives a value counts; a missing key or an object of any other
// kind yields fallback.
bool readBoolOr(platform::UserDefaults& defaults, const std::string& key, bool fallback) {
  auto value = defaults.objectForKey(key);
  if (value)
    if (const bool* b = value->asBool()) return *b;
  return fallback;
}
}  // namespace

// Defaults to true, so a switch that was never written reads as on.
bool readSwitch(platform::UserDefaults& defaults, const std::string& key) {
  return readBoolOr(defaults, key, true);
}
bool readEnabled(platform::UserDefaults& defaults) {
  return readSwitch(defaults, setting_key::enabled);
}
bool readScroll(platform::UserDefaults& defaults) {
  return readSwitch(defaults, setting_key::scroll);
}
bool readButtons(platform::UserDefaults& defaults) {
  return readSwitch(defaults, setting_key::buttons);
}
bool readNoAcceleration(platform::UserDefaults& defaults) {
  return readBoolOr(defaults, setting_key::noAcceleration, false);
}

// The reads go into the fields in the order enabled, noAcceleration, scroll, buttons.
SwitchSettings readSwitchSettings(platform::UserDefaults& defaults) {
  return {readEnabled(defaults), readNoAcceleration(defaults), readScroll(defaults),
          readButtons(defaults)};
}

// noAcceleration is not compared, so flipping it alone never counts as turning something on, and
// neither does a switch going off. Example: enabled going from false to true gives true.
bool turnedOn(const SwitchSettings& before, const SwitchSettings& after) {
  return (!before.enabled && after.enabled) || (!before.scroll && after.scroll) ||
         (!before.buttons && after.buttons);
}

namespace {
// Counted in bytes of the stored string, because substr works on bytes.
constexpr std::size_t kShownText = 40;

// Clamps in 64 bits before narrowing, so a huge stored value cannot wrap. Examples: 0 becomes 1,
// 250 becomes 100, and 7 stays 7.
int clampCount(std::int64_t n) {
  return int(std::clamp<std::int64_t>(n, 1, kMaxScrollCount));
}

// The value as a log line shows it: text quoted and cut, containers by kind.
std::string shown(const platform::Value& value) {
  if (const std::string* text = value.asString()) {
    // Example: a 50-byte text shows its first 40 bytes followed by an ellipsis.
    std::string cut = text->substr(0, kShownText);
    return "the text \"" + cut + (text->size() > kShownText ? "\u2026" : "") + "\"";
  }
  if (const double* d = value.asReal()) {
    // 5.0 keeps its point, so that the line shows it was a real.
    const bool integral = std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 1e15;
    char buf[64];
    // Reals that are not integral, infinite or 1e15 and beyond fall to %g, so 2.5 prints as "the
    // real 2.5".
    std::snprintf(buf, sizeof buf, integral ? "the real %.1f" : "the real %g", *d);
    return buf;
  }
  if (value.asBool()) return std::string("the boolean ") + (*value.asBool() ? "true" : "false");
  if (value.asArray()) return "an array";
  if (value.asDict()) return "a dictionary";
  if (value.asData()) return "data";
  // The kinds are tried in this order, and only a value matching none of them is left to
  // describe().
  return value.describe();
}

// A whole decimal number, nothing around it.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, n);
  // Rejects a failed parse, trailing text such as "5x", and overflow past int64. A leading minus
  // is accepted, so "-3" gives -3, which the clamp later raises to 1.
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return n;
}
}  // namespace

CountReading readScrollCount(platform::UserDefaults& defaults, const std::string& key) {
  auto value = defaults.objectForKey(key);
  // An absent key gives the default count 3 with an empty storedAs.
  if (!value) return {};
  if (const std::int64_t* n = value->asInteger()) {
    const int inForce = clampCount(*n);
    // An integer in range leaves storedAs empty. A clamped integer records the stored number, so 0
    // gives value 1 with storedAs "0".
    return {inForce, inForce == *n ? "" : std::to_string(*n)};
  }
  std::optional<std::int64_t> whole;
  // The 9.0e18 bound keeps the cast below the int64 maximum, so the conversion is defined.
  // Example: 5.0 gives 5.
  if (const double* d = value->asReal()) {
    // Within the int64 range before the conversion.
    if (std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 9.0e18)
      whole = std::int64_t(*d);
  } else if (const std::string* text = value->asString()) {
    whole = wholeNumber(*text);
  }
  // Every non-integer kind records shown(), even when it converts, so a real 5.0 is logged as "the
  // real 5.0" while 5 is in force. Values that do not convert, such as the text "lots" or a real
  // 2.5, give 3.
  return {whole ? clampCount(*whole) : kDefaultScrollCount, shown(*value)};
}

int readScrollLines(platform::UserDefaults& defaults) {
  return readScrollCount(defaults, setting_key::scrollLines).value;
}
int readScrollCharacters(platform::UserDefaults& defaults) {
  return readScrollCount(defaults, setting_key::scrollCharacters).value;
}
bool readControlZoom(platform::UserDefaults& defaults) {
  return readBoolOr(defaults, setting_key::controlZoom, true);
}

bool readAutoscroll(platform::UserDefaults& defaults) {
  return readBoolOr(defaults, setting_key::autoscroll, true);
}

namespace {

// The code points of well-formed UTF-8 text (no overlong forms, surrogates or
// code points past U+10FFFF); none for anything else.
std::optional<std::size_t> utf8Characters(const std::string& text) {
  std::size_t count = 0;
  // count advances once per code point as the loop's step, while at advances by the length of each
  // sequence.
  for (std::size_t at = 0; at < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    std::uint32_t code;
    // 0xC0 and 0xC1 are never leads, because they could only start overlong two-byte forms. Leads
    // from 0xF5 up are refused, because they would start code points past U+10FFFF.
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      code = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // A sequence cut short by the end of the text fails.
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    // These are the smallest code points each length may encode. For example, E0 80 80 decodes to
    // 0, which is below 0x800, so it is refused as overlong.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
      return std::nullopt;
    at += length;
  }
  return count;
}

}  // namespace

LeftAloneApps readLeftAloneApps(platform::UserDefaults& defaults) {
  LeftAloneApps out;
  auto value = defaults.objectForKey(setting_key::leftAloneApps);
  const platform::Array* list = value ? value->asArray() : nullptr;
  if (!list) return out;
  for (const auto& entry : *list) {
    const std::string* id = entry.asString();
    if (!id || id->empty()) {
      out.cut = true;
      continue;
    }
    // The length bound is in code points, so a 255-character name may exceed 255 bytes. Once 256
    // names are kept, every further entry sets cut, including a repeat, because the size check
    // comes before the repeat check.
    const auto characters = utf8Characters(*id);
    if (!characters || *characters > LeftAloneApps::kMaxLength ||
        out.apps.size() == LeftAloneApps::kMaxApps) {
      out.cut = true;
      continue;
    }
    // A repeat within the bounds is skipped without setting cut, and the first occurrence keeps
    // its place.
    if (std::find(out.apps.begin(), out.apps.end(), *id) == out.apps.end()) out.apps.push_back(*id);
  }
  return out;
}

// Motion off wins over the precision switch; "Precision on" means NoAcceleration is false.
std::string modeLabel(platform::UserDefaults& defaults) {
  if (!readEnabled(defaults)) return "Motion off";
  return readNoAcceleration(defaults) ? "Precision off" : "Precision on";
}

}  // namespace tollwick
