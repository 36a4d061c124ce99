// Settings readers: each reads the store afresh and supplies its own default.
// Main thread.
#pragma once

#include <string>
#include <vector>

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

// "ScrollLines" and "ScrollCharacters": a stored integer clamped to 1..100;
// a real with an integral value, or text that is a whole decimal number,
// counts as that integer; anything else 3.
inline constexpr int kDefaultScrollCount = 3;
inline constexpr int kMaxScrollCount = 100;
struct CountReading {
  int value = kDefaultScrollCount;
  // What was stored, when it is not simply the value in force ("0", "the real
  // 5.0", "the text \"lots\""); empty for an absent key or an integer in range.
  std::string storedAs;
};
CountReading readScrollCount(platform::UserDefaults& defaults, const std::string& key);
int readScrollLines(platform::UserDefaults& defaults);
int readScrollCharacters(platform::UserDefaults& defaults);
// "ControlZoom": the stored boolean, else true.
bool readControlZoom(platform::UserDefaults& defaults);
// "Autoscroll": the stored boolean, else true.
bool readAutoscroll(platform::UserDefaults& defaults);

// "LeftAloneApps": the strings of a stored array, in order, without repeats;
// anything else gives none. What is beyond the bounds is dropped and `cut`
// says so. A name's length is counted in characters (code points of its
// UTF-8 text), as the log states it; text that is not UTF-8 is not a name.
struct LeftAloneApps {
  static constexpr std::size_t kMaxApps = 256;
  static constexpr std::size_t kMaxLength = 255;
  std::vector<std::string> apps;
  bool cut = false;
  bool operator==(const LeftAloneApps&) const = default;
};
LeftAloneApps readLeftAloneApps(platform::UserDefaults& defaults);

// "Motion off", "Precision on" or "Precision off".
std::string modeLabel(platform::UserDefaults& defaults);

}  // namespace tollwick
