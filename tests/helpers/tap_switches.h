// Changes one switch of a MouseTap: a copy of the switches in force with one
// field changed, handed back whole through update. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/mouse_tap.h"

namespace tollwick::testing {

template <typename Change>
void changeSwitches(MouseTap& tap, Change change) {
  Switches switches = tap.copySwitches();
  change(switches);
  tap.update(std::move(switches));
}

inline void setNaturalScrolling(MouseTap& tap, bool on) {
  changeSwitches(tap, [&](Switches& s) { s.naturalScrolling = on; });
}
inline void setScroll(MouseTap& tap, bool on) {
  changeSwitches(tap, [&](Switches& s) { s.scroll = on; });
}
inline void setButtons(MouseTap& tap, bool on) {
  changeSwitches(tap, [&](Switches& s) { s.buttons = on; });
}
inline void setAutoscroll(MouseTap& tap, bool on) {
  changeSwitches(tap, [&](Switches& s) { s.autoscroll = on; });
}
inline void setControlZoom(MouseTap& tap, bool on) {
  changeSwitches(tap, [&](Switches& s) { s.controlZoom = on; });
}
inline void setScrollCounts(MouseTap& tap, int lines, int characters) {
  changeSwitches(tap, [&](Switches& s) {
    s.scrollLines = lines;
    s.scrollCharacters = characters;
  });
}
inline void setSystemZoomModifiers(MouseTap& tap, platform::EventFlags modifiers) {
  changeSwitches(tap, [&](Switches& s) { s.systemZoomModifiers = modifiers; });
}
inline void setBrackets(MouseTap& tap, std::optional<Brackets> brackets) {
  changeSwitches(tap, [&](Switches& s) { s.brackets = brackets; });
}
inline void setZoomKeys(MouseTap& tap, std::optional<ZoomKeys> keys) {
  changeSwitches(tap, [&](Switches& s) { s.zoomKeys = keys; });
}
// Each call is a new turn of the frontmost application, as an activation is.
inline void setFrontmostApp(MouseTap& tap, std::optional<std::string> bundleId) {
  changeSwitches(tap, [&](Switches& s) {
    s.frontmostApp = bundleId ? std::make_shared<const std::string>(*bundleId) : nullptr;
  });
}
inline void setLeftAloneApps(MouseTap& tap, std::vector<std::string> apps) {
  changeSwitches(tap, [&](Switches& s) { s.leftAloneApps = std::move(apps); });
}

}  // namespace tollwick::testing
