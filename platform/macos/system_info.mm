#include "platform/macos/system_info.h"

#include <AppKit/AppKit.h>
#include <ServiceManagement/ServiceManagement.h>

#include "platform/macos/cf_value.h"
#include "platform/macos/ns_string.h"

using tollwick::platform::LoginItemStatus;
static_assert(SMAppServiceStatusNotRegistered == static_cast<int>(LoginItemStatus::notRegistered));
static_assert(SMAppServiceStatusEnabled == static_cast<int>(LoginItemStatus::enabled));
static_assert(SMAppServiceStatusRequiresApproval ==
              static_cast<int>(LoginItemStatus::requiresApproval));
static_assert(SMAppServiceStatusNotFound == static_cast<int>(LoginItemStatus::notFound));

namespace tollwick::platform::macos {
namespace {

class NativeBundle : public Bundle {
 public:
  std::optional<Value> infoValue(const std::string& key) override {
    NSString* name = toNSString(key);
    if (!name) return std::nullopt;
    id value = NSBundle.mainBundle.infoDictionary[name];
    if (!value) return std::nullopt;
    return valueFrom((__bridge CFTypeRef)value);
  }
  std::string bundlePath() override { return fromNSString(NSBundle.mainBundle.bundlePath); }
};

class NativeLoginItems : public LoginItems {
 public:
  LoginItemStatus status() override {
    switch (SMAppService.mainAppService.status) {
      case SMAppServiceStatusNotRegistered:
        return LoginItemStatus::notRegistered;
      case SMAppServiceStatusEnabled:
        return LoginItemStatus::enabled;
      case SMAppServiceStatusRequiresApproval:
        return LoginItemStatus::requiresApproval;
      case SMAppServiceStatusNotFound:
        return LoginItemStatus::notFound;
    }
    // A status newer than this code: not one Tollwick can act on.
    return LoginItemStatus::notFound;
  }
  // The error is dropped: the menu row shows the status read afresh.
  bool registerMainApp() override {
    return [SMAppService.mainAppService registerAndReturnError:nil];
  }
  bool unregisterMainApp() override {
    return [SMAppService.mainAppService unregisterAndReturnError:nil];
  }
  void openSystemSettingsLoginItems() override { [SMAppService openSystemSettingsLoginItems]; }
};

class NativeSystemInfo : public SystemInfo {
 public:
  std::string operatingSystemVersion() override {
    return fromNSString(NSProcessInfo.processInfo.operatingSystemVersionString);
  }
  std::optional<ScreenInfo> mainScreen() override {
    NSScreen* screen = NSScreen.mainScreen;
    if (!screen) return std::nullopt;
    ScreenInfo info;
    info.name = fromNSString(screen.localizedName);
    info.width = screen.frame.size.width;
    info.height = screen.frame.size.height;
    info.scale = screen.backingScaleFactor;
    info.framesPerSecond = double(screen.maximumFramesPerSecond);
    return info;
  }
  std::string homeDirectory() override {
    return fromNSString(NSFileManager.defaultManager.homeDirectoryForCurrentUser.path);
  }
};

}  // namespace

std::unique_ptr<Bundle> makeBundle() {
  return std::make_unique<NativeBundle>();
}

std::unique_ptr<LoginItems> makeLoginItems() {
  return std::make_unique<NativeLoginItems>();
}

std::unique_ptr<SystemInfo> makeSystemInfo() {
  return std::make_unique<NativeSystemInfo>();
}

}  // namespace tollwick::platform::macos
