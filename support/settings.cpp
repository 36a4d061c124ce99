#include "support/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "support/setting_keys.h"

namespace tollwick {

namespace {
bool readBoolOr(platform::UserDefaults& defaults, const std::string& key, bool fallback) {
  auto value = defaults.objectForKey(key);
  if (value)
    if (const bool* b = value->asBool()) return *b;
  return fallback;
}
}  // namespace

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

SwitchSettings readSwitchSettings(platform::UserDefaults& defaults) {
  return {readEnabled(defaults), readNoAcceleration(defaults), readScroll(defaults),
          readButtons(defaults)};
}

bool turnedOn(const SwitchSettings& before, const SwitchSettings& after) {
  return (!before.enabled && after.enabled) || (!before.scroll && after.scroll) ||
         (!before.buttons && after.buttons);
}

namespace {
constexpr std::size_t kShownText = 40;

int clampCount(std::int64_t n) {
  return int(std::clamp<std::int64_t>(n, 1, kMaxScrollCount));
}

// The value as a log line shows it: text quoted and cut, containers by kind.
std::string shown(const platform::Value& value) {
  if (const std::string* text = value.asString()) {
    std::string cut = text->substr(0, kShownText);
    return "the text \"" + cut + (text->size() > kShownText ? "\u2026" : "") + "\"";
  }
  if (const double* d = value.asReal()) {
    // 5.0 keeps its point, so that the line shows it was a real.
    const bool integral = std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 1e15;
    char buf[64];
    std::snprintf(buf, sizeof buf, integral ? "the real %.1f" : "the real %g", *d);
    return buf;
  }
  if (value.asBool()) return std::string("the boolean ") + (*value.asBool() ? "true" : "false");
  if (value.asArray()) return "an array";
  if (value.asDict()) return "a dictionary";
  if (value.asData()) return "data";
  return value.describe();
}

// A whole decimal number, nothing around it.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, n);
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return n;
}
}  // namespace

CountReading readScrollCount(platform::UserDefaults& defaults, const std::string& key) {
  auto value = defaults.objectForKey(key);
  if (!value) return {};
  if (const std::int64_t* n = value->asInteger()) {
    const int inForce = clampCount(*n);
    return {inForce, inForce == *n ? "" : std::to_string(*n)};
  }
  std::optional<std::int64_t> whole;
  if (const double* d = value->asReal()) {
    // Within the int64 range before the conversion.
    if (std::isfinite(*d) && *d == std::floor(*d) && std::fabs(*d) < 9.0e18)
      whole = std::int64_t(*d);
  } else if (const std::string* text = value->asString()) {
    whole = wholeNumber(*text);
  }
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
    if (id->size() > LeftAloneApps::kMaxLength || out.apps.size() == LeftAloneApps::kMaxApps) {
      out.cut = true;
      continue;
    }
    if (std::find(out.apps.begin(), out.apps.end(), *id) == out.apps.end()) out.apps.push_back(*id);
  }
  return out;
}

std::string modeLabel(platform::UserDefaults& defaults) {
  if (!readEnabled(defaults)) return "Motion off";
  return readNoAcceleration(defaults) ? "Precision off" : "Precision on";
}

}  // namespace tollwick
