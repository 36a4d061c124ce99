#include "platform/macos/application.h"
#include "platform/macos/main_thread.h"

#include <AppKit/AppKit.h>

static_assert(NSApplicationActivationPolicyRegular ==
              static_cast<int>(tollwick::platform::ActivationPolicy::regular));
static_assert(NSApplicationActivationPolicyAccessory ==
              static_cast<int>(tollwick::platform::ActivationPolicy::accessory));
static_assert(NSApplicationActivationPolicyProhibited ==
              static_cast<int>(tollwick::platform::ActivationPolicy::prohibited));

// Forwards the application's delegate calls to Tollwick's delegate, which it
// does not own. NSApp.delegate is weak: NativeApplication keeps the adapter.
@interface TWApplicationDelegateAdapter : NSObject <NSApplicationDelegate>
@property(nonatomic) tollwick::platform::ApplicationDelegate* agentDelegate;
@end

@implementation TWApplicationDelegateAdapter
- (void)applicationDidFinishLaunching:(NSNotification*)notification {
  if (self.agentDelegate) self.agentDelegate->applicationDidFinishLaunching();
}
- (void)applicationWillTerminate:(NSNotification*)notification {
  if (self.agentDelegate) self.agentDelegate->applicationWillTerminate();
}
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
  return self.agentDelegate ? self.agentDelegate->applicationShouldHandleReopen(flag) : NO;
}
@end

namespace tollwick::platform::macos {

namespace {

class NativeApplication : public Application {
 public:
  NativeApplication() : app_([NSApplication sharedApplication]) {}

  void setDelegate(ApplicationDelegate* delegate) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    if (!delegate) {
      app_.delegate = nil;
      adapter_ = nil;
      return;
    }
    adapter_ = [TWApplicationDelegateAdapter new];
    adapter_.agentDelegate = delegate;
    app_.delegate = adapter_;
  }

  void setActivationPolicy(ActivationPolicy policy) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [app_ setActivationPolicy:static_cast<NSApplicationActivationPolicy>(policy)];
  }

  void run() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [app_ run];
  }

  // applicationWillTerminate: runs, then AppKit calls exit(0).
  void terminate() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [app_ terminate:nil];
  }

  void activate() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    // -activate is macOS 14; earlier systems have only the older call.
    if (@available(macOS 14, *))
      [app_ activate];
    else
      [app_ activateIgnoringOtherApps:YES];
  }

 private:
  NSApplication* app_;
  TWApplicationDelegateAdapter* adapter_ = nil;
};

}  // namespace

std::unique_ptr<Application> makeApplication() {
  return std::make_unique<NativeApplication>();
}

}  // namespace tollwick::platform::macos
