// The main bundle, the login item, process information and screens, on
// Foundation, AppKit and ServiceManagement. Main thread only.
#pragma once

#include <memory>

#include "platform/system_info.h"

namespace tollwick::platform::macos {

// NSBundle.mainBundle.
std::unique_ptr<Bundle> makeBundle();
// SMAppService.mainAppService (macOS 13).
std::unique_ptr<LoginItems> makeLoginItems();
// NSProcessInfo, NSScreen and NSFileManager.
std::unique_ptr<SystemInfo> makeSystemInfo();

}  // namespace tollwick::platform::macos
