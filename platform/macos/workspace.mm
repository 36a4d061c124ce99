#include "platform/macos/workspace.h"

#include <AppKit/AppKit.h>
#include <dispatch/dispatch.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/macos/cf_value.h"
#include "platform/macos/main_thread.h"
#include "platform/macos/ns_string.h"

static_assert(tollwick::platform::keyAEPropData == keyAEPropData);
static_assert(tollwick::platform::keyAELaunchedAsLogInItem == keyAELaunchedAsLogInItem);

namespace tollwick::platform::macos {
namespace {

class NativeRunningApplication : public RunningApplication {
 public:
  explicit NativeRunningApplication(NSRunningApplication* app) : app_(app) {}
  std::optional<std::string> bundleIdentifier() const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* identifier = app_.bundleIdentifier;
    if (!identifier) return std::nullopt;
    return fromNSString(identifier);
  }
  std::optional<std::string> localizedName() const override {
    NSString* name = app_.localizedName;
    if (!name) return std::nullopt;
    return fromNSString(name);
  }

 private:
  NSRunningApplication* app_;
};

// The system's own constant where Tollwick names one of its notifications:
// the strings are expected to be equal, but the constant is what AppKit posts.
NSNotificationName systemName(const std::string& name) {
  if (name == kWorkspaceDidActivateApplication)
    return NSWorkspaceDidActivateApplicationNotification;
  if (name == kWorkspaceDidWake) return NSWorkspaceDidWakeNotification;
  if (name == kWorkspaceSessionDidBecomeActive)
    return NSWorkspaceSessionDidBecomeActiveNotification;
  if (name == kWorkspaceSessionDidResignActive)
    return NSWorkspaceSessionDidResignActiveNotification;
  return toNSString(name);
}

// Tollwick's form of a notification: the running application under
// NSWorkspaceApplicationKey, every other entry converted to a Value; entries
// without a Value form are left out.
Notification convert(const std::string& name, NSNotification* notification) {
  __block Notification out;
  out.name = name;
  NSDictionary* info = notification.userInfo;
  if (!info) return out;
  [info enumerateKeysAndObjectsUsingBlock:^(id key, id object, BOOL*) {
    auto text = stringFrom((__bridge CFTypeRef)key);
    if (!text) return;
    if (*text == kWorkspaceApplicationKey) {
      if ([object isKindOfClass:[NSRunningApplication class]])
        out.userInfo[*text] = std::make_shared<NativeRunningApplication>(object);
      return;
    }
    if (auto value = valueFrom((__bridge CFTypeRef)object)) out.userInfo[*text] = std::move(*value);
  }];
  return out;
}

class WorkspaceCenter : public NotificationCenter {
 public:
  void addObserver(const std::string& name, NotificationHandler handler) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSNotificationName systemNotification = systemName(name);
    if (!systemNotification) return;
    id token = [NSWorkspace.sharedWorkspace.notificationCenter
        addObserverForName:systemNotification
                    object:nil
                     queue:NSOperationQueue.mainQueue
                usingBlock:^(NSNotification* notification) {
                  TOLLWICK_MAIN_THREAD_ONLY();
                  handler(convert(name, notification));
                }];
    [tokens_ addObject:token];
  }

 private:
  // Observers live until the process ends.
  NSMutableArray* tokens_ = [NSMutableArray new];
};

class NativeWorkspace : public Workspace {
 public:
  std::shared_ptr<RunningApplication> frontmostApplication() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSRunningApplication* app = NSWorkspace.sharedWorkspace.frontmostApplication;
    if (!app) return nullptr;
    return std::make_shared<NativeRunningApplication>(app);
  }
  NotificationCenter& notificationCenter() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    return center_;
  }
  bool openURL(const std::string& url) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* text = toNSString(url);
    NSURL* target = text ? [NSURL URLWithString:text] : nil;
    return target && [NSWorkspace.sharedWorkspace openURL:target];
  }

 private:
  WorkspaceCenter center_;
};

}  // namespace
}  // namespace tollwick::platform::macos

// One observer of the distributed centre; the centre does not retain it, the
// DistributedCenter does.
@interface TWDistributedObserver : NSObject
- (instancetype)initWithName:(std::string)name
                     handler:(tollwick::platform::NotificationHandler)handler;
- (void)received:(NSNotification*)notification;
@end

@implementation TWDistributedObserver {
  std::string name_;
  tollwick::platform::NotificationHandler handler_;
}
- (instancetype)initWithName:(std::string)name
                     handler:(tollwick::platform::NotificationHandler)handler {
  if ((self = [super init])) {
    name_ = std::move(name);
    handler_ = std::move(handler);
  }
  return self;
}
- (void)received:(NSNotification*)notification {
  // The user info is read on the delivering thread; the handler runs on the
  // main queue, as every Tollwick observer does.
  auto converted = tollwick::platform::macos::convert(name_, notification);
  auto handler = handler_;
  dispatch_async(dispatch_get_main_queue(), ^{
    TOLLWICK_MAIN_THREAD_ONLY();
    handler(converted);
  });
}
@end

namespace tollwick::platform::macos {
namespace {

class DistributedCenter : public NotificationCenter {
 public:
  void addObserver(const std::string& name, NotificationHandler handler) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* systemNotification = toNSString(name);
    if (!systemNotification) return;
    TWDistributedObserver* observer =
        [[TWDistributedObserver alloc] initWithName:name handler:std::move(handler)];
    // An accessory agent is never the active application: deliver at once
    // instead of holding notifications while it is "inactive".
    [NSDistributedNotificationCenter.defaultCenter
               addObserver:observer
                  selector:@selector(received:)
                      name:systemNotification
                    object:nil
        suspensionBehavior:NSNotificationSuspensionBehaviorDeliverImmediately];
    [observers_ addObject:observer];
  }

 private:
  NSMutableArray<TWDistributedObserver*>* observers_ = [NSMutableArray new];
};

class NativeAppleEvent : public AppleEvent {
 public:
  explicit NativeAppleEvent(NSAppleEventDescriptor* event) : event_(event) {}
  std::optional<std::uint32_t> enumParameter(std::uint32_t keyword) const override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSAppleEventDescriptor* parameter = [event_ paramDescriptorForKeyword:keyword];
    if (!parameter) return std::nullopt;
    return static_cast<std::uint32_t>(parameter.enumCodeValue);
  }

 private:
  NSAppleEventDescriptor* event_;
};

class NativeAppleEvents : public AppleEvents {
 public:
  std::shared_ptr<AppleEvent> currentAppleEvent() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSAppleEventDescriptor* event = NSAppleEventManager.sharedAppleEventManager.currentAppleEvent;
    if (!event) return nullptr;
    return std::make_shared<NativeAppleEvent>(event);
  }
};

}  // namespace

std::unique_ptr<Workspace> makeWorkspace() {
  return std::make_unique<NativeWorkspace>();
}

std::unique_ptr<NotificationCenter> makeDistributedCenter() {
  return std::make_unique<DistributedCenter>();
}

std::unique_ptr<AppleEvents> makeAppleEvents() {
  return std::make_unique<NativeAppleEvents>();
}

}  // namespace tollwick::platform::macos
