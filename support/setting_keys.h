// The keys of Tollwick's own settings (its user defaults). Any thread.
#pragma once

namespace tollwick::setting_key {

// The four switches of the menu rows.
inline constexpr const char* enabled = "Enabled";
inline constexpr const char* noAcceleration = "NoAcceleration";
inline constexpr const char* scroll = "Scroll";
inline constexpr const char* buttons = "Buttons";
// The status item is hidden until the application is opened again.
inline constexpr const char* hiddenFromMenuBar = "HiddenFromMenuBar";
// The two tuning values, neither shown in the menu.
inline constexpr const char* speedScale = "SpeedScale";
inline constexpr const char* pointerSpeed = "PointerSpeed";
// Written from outside: a new value starts a pointer measurement.
inline constexpr const char* measure = "Measure";
// At launch: the latency probe and the wheel's latency log.
inline constexpr const char* measurePointer = "MeasurePointer";
// The wheel as Windows sets it: lines a notch, characters a tilt, Control
// with the wheel zooming, and the applications Tollwick leaves alone.
inline constexpr const char* scrollLines = "ScrollLines";
inline constexpr const char* scrollCharacters = "ScrollCharacters";
inline constexpr const char* controlZoom = "ControlZoom";
inline constexpr const char* leftAloneApps = "LeftAloneApps";
// Holding the middle button and moving scrolls, as on Windows.
inline constexpr const char* autoscroll = "Autoscroll";

}  // namespace tollwick::setting_key
