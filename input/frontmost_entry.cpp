/*
 * Looks the bundle identifier up in the four constant tables; an application that handles its own
 * buttons gets no shortcut.
 */
#include "input/frontmost_entry.h"

#include "input/autoscroll_apps.h"
#include "input/zoom_apps.h"

namespace tollwick {

FrontmostEntry FrontmostEntry::of(std::string_view bundleId) {
  const bool own = handlesOwnButtons(bundleId);
  return {own, own ? nullptr : shortcutFor(bundleId), zoomsWithCommandKeys(bundleId),
          autoscrollsIn(bundleId)};
}

}  // namespace tollwick
