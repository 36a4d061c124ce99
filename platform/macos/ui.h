// The status bar, its status item and menu, views and labels, drawn through
// AppKit. Tollwick's View and Menu objects stay the model: the backend mirrors
// them into NSView and NSMenu objects and reads them again after every action
// it forwards. Main thread only.
#pragma once

#include <memory>

#include "platform/origin_mark.h"
#include "platform/ui.h"

namespace tollwick::platform::macos {

std::unique_ptr<StatusBar> makeStatusBar();
// Autoscroll's origin mark: a panel that takes no focus and no click.
std::unique_ptr<OriginMark> makeOriginMark();

}  // namespace tollwick::platform::macos
