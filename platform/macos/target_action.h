// A control's target and action, set together. AppKit keeps a control's
// target weakly and looks its action up only when the user clicks: a target
// nothing keeps is gone by then, and an action its target lacks is silently
// not sent. Main thread, as the control.
#pragma once

#include <Foundation/Foundation.h>

#include <type_traits>

namespace tollwick::platform::macos {

// TOLLWICK_TARGET_ACTION's second half: not to be called on its own.
template <typename Control, typename Target>
void setTargetAction(Control* control, Target* target, SEL action, NSMutableArray* keeper) {
  control.target = target;
  control.action = action;
  [keeper addObject:target];
}

}  // namespace tollwick::platform::macos

// Sets `control`'s target and action and keeps the target in `keeper` (an
// NSMutableArray its owner holds for as long as the control shows). `name` is
// the action's selector without its colon. The action is also sent once, in
// code that never runs, to the target's own class, so a target that does not
// declare the action does not compile. scripts/check-macos refuses a target or
// action set any other way.
#define TOLLWICK_TARGET_ACTION(control, target, keeper, name)                                      \
  do {                                                                                             \
    static_assert(!std::is_same_v<std::remove_cvref_t<decltype(target)>, id>,                      \
                  "give the target its class, so that its action can be checked");                 \
    if (false) [(target) name:nil];                                                                \
    ::tollwick::platform::macos::setTargetAction((control), (target), @selector(name:), (keeper)); \
  } while (false)
