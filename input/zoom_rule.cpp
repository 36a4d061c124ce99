#include "input/zoom_rule.h"

#include "input/wheel_rule.h"

namespace tollwick {

namespace fld = platform::field;

namespace {
constexpr platform::EventFlags kModifiers = platform::flag::shift | platform::flag::control |
                                            platform::flag::alternate | platform::flag::command;
}  // namespace

RuleVerdict ZoomRule::decide(platform::EventType type, const platform::Event& event,
                             const SwitchesInForce& in) {
  const Switches& s = in.switches;
  if (type != platform::event_type::scrollWheel || !s.scroll || s.leftAlone)
    return RuleVerdict::pass();
  if (auto zoom = key(event, s, in.app.zooms))
    return RuleVerdict::post({*zoom, platform::flag::command});
  return RuleVerdict::pass();
}

std::optional<std::uint16_t> ZoomRule::key(const platform::Event& event, const Switches& s,
                                           bool appZooms) {
  if (!appZooms || !s.controlZoom || !s.zoomKeys) return std::nullopt;
  // The modifiers first: one field, where a gesture is three.
  const platform::EventFlags held = event.flags() & kModifiers;
  if (held != platform::flag::control || WheelRule::isGesture(event)) return std::nullopt;
  // The system's zoom takes the wheel with these modifiers first.
  if (s.systemZoomModifiers != 0 && (held & s.systemZoomModifiers) == s.systemZoomModifiers)
    return std::nullopt;
  const int direction =
      WheelRule::direction(event.doubleField(fld::scrollWheelEventFixedPtDeltaAxis1),
                           event.integerField(fld::scrollWheelEventDeltaAxis1));
  if (direction == 0) return std::nullopt;
  // Away from the user is up in the Windows direction.
  const bool away = (s.naturalScrolling ? -direction : direction) > 0;
  return away ? s.zoomKeys->in : s.zoomKeys->out;
}

}  // namespace tollwick
