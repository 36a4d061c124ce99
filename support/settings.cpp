#include "support/settings.h"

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

std::string modeLabel(platform::UserDefaults& defaults) {
  if (!readEnabled(defaults)) return "Motion off";
  return readNoAcceleration(defaults) ? "Precision off" : "Precision on";
}

}  // namespace tollwick
