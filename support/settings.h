// Settings readers: each reads the store afresh and supplies its own default.
// Main thread.
#pragma once

#include <string>

#include "platform/defaults.h"

namespace tollwick {

// The stored object when it is a boolean, else true.
bool readSwitch(platform::UserDefaults& defaults, const std::string& key);
bool readEnabled(platform::UserDefaults& defaults);
bool readScroll(platform::UserDefaults& defaults);
bool readButtons(platform::UserDefaults& defaults);
// "NoAcceleration": the stored boolean, else false.
bool readNoAcceleration(platform::UserDefaults& defaults);

// The four switches a menu row flips; a write from outside changes them too.
struct SwitchSettings {
  bool enabled = true;
  bool noAcceleration = false;
  bool scroll = true;
  bool buttons = true;
  bool operator==(const SwitchSettings&) const = default;
};
SwitchSettings readSwitchSettings(platform::UserDefaults& defaults);
// Whether Motion, Scroll Wheel or Buttons went from off to on.
bool turnedOn(const SwitchSettings& before, const SwitchSettings& after);

// "Motion off", "Precision on" or "Precision off".
std::string modeLabel(platform::UserDefaults& defaults);

}  // namespace tollwick
