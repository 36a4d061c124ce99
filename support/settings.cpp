#include "support/settings.h"

#include <algorithm>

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
int readCount(platform::UserDefaults& defaults, const std::string& key) {
  auto value = defaults.objectForKey(key);
  if (value)
    if (const std::int64_t* n = value->asInteger())
      return int(std::clamp<std::int64_t>(*n, 1, kMaxScrollCount));
  return kDefaultScrollCount;
}
}  // namespace

int readScrollLines(platform::UserDefaults& defaults) {
  return readCount(defaults, setting_key::scrollLines);
}
int readScrollCharacters(platform::UserDefaults& defaults) {
  return readCount(defaults, setting_key::scrollCharacters);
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
