// What the wheel-and-buttons tap acts on. Plain records: the main thread
// makes a whole record and hands it to MouseTap::update, which puts it in
// force as one immutable snapshot; the tap thread reads it in place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/events.h"

namespace tollwick {

// The key codes that type "[" and "]" in the current layout.
struct Brackets {
  std::uint16_t back = platform::key_code::ansiLeftBracket;
  std::uint16_t forward = platform::key_code::ansiRightBracket;
  bool operator==(const Brackets&) const = default;
};

// The keys that type "=" (or else "+") and "-" with Command held in the
// current layout: an application's zoom in and zoom out.
struct ZoomKeys {
  std::uint16_t in = platform::key_code::ansiEqual;
  std::uint16_t out = platform::key_code::ansiMinus;
  bool operator==(const ZoomKeys&) const = default;
};

struct Switches {
  bool naturalScrolling = true;
  bool scroll = true;
  bool buttons = true;
  // Bundle identifier of the frontmost application, or none (null). Shared
  // and immutable: a new pointer is a new turn of the frontmost application,
  // the same one kept is the same turn (a hold of autoscroll goes on).
  std::shared_ptr<const std::string> frontmostApp;
  std::optional<Brackets> brackets = Brackets{};
  // Lines a notch and characters a tilt ("ScrollLines", "ScrollCharacters").
  int scrollLines = 3;
  int scrollCharacters = 3;
  // "ControlZoom": Control with a notch zooms in the applications that can.
  bool controlZoom = true;
  // The modifiers with which the wheel zooms the whole screen (the system's
  // accessibility zoom); 0 when that is off.
  platform::EventFlags systemZoomModifiers = 0;
  // The applications the user asked Tollwick to leave alone ("LeftAloneApps").
  std::vector<std::string> leftAloneApps;
  // The frontmost application is among them: MouseTap::update works it out.
  bool leftAlone = false;
  std::optional<ZoomKeys> zoomKeys = ZoomKeys{};
  // "Autoscroll" with "Enabled": holding the middle button and moving scrolls.
  bool autoscroll = true;
  // Counts the ends asked for from outside (sleep, quit): a run begun under
  // another count ends. Kept by MouseTap::endAutoscroll; update keeps it.
  std::uint32_t autoscrollEnds = 0;
};

}  // namespace tollwick
