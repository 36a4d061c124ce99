// The workspace, the distributed notification centre and the Apple event
// being handled, on AppKit and Foundation. Main thread only.
#pragma once

#include <memory>

#include "platform/system_info.h"
#include "platform/workspace.h"

namespace tollwick::platform::macos {

// NSWorkspace.sharedWorkspace with its notification centre.
std::unique_ptr<Workspace> makeWorkspace();
// NSDistributedNotificationCenter.defaultCenter; handlers run on the main queue.
std::unique_ptr<NotificationCenter> makeDistributedCenter();
// NSAppleEventManager.sharedAppleEventManager.
std::unique_ptr<AppleEvents> makeAppleEvents();

}  // namespace tollwick::platform::macos
