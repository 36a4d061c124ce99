// The contract suite on a Mac's native services (platform/macos/). The acts of
// the user are played with the system's own tools where a program can play
// them (`defaults`, `open`, a posted wheel event); the others skip with why.
// Main thread.
#include <AppKit/AppKit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <Foundation/Foundation.h>
#include <pthread.h>
#include <pthread/qos.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/macos/ns_string.h"
#include "platform/macos/platform.h"
#include "tests/contract/contract_backend.h"

extern char** environ;

namespace tollwick::contract {
namespace {

using platform::macos::fromNSString;

constexpr const char* kGlobalProbe = "org.tollwick.contract.probe";

// Runs one of the system's tools and waits for it. Empty when it exited 0.
Played runTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return "could not start " + args[0];
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return args[0] + " " + args[1] + " failed";
}

// The domain of standardUserDefaults: the bundle identifier, or the process
// name for a program outside a bundle.
std::string defaultsDomain() {
  NSString* identifier = NSBundle.mainBundle.bundleIdentifier;
  return fromNSString(identifier ? identifier : NSProcessInfo.processInfo.processName);
}

class NativeBackend : public Backend {
 public:
  NativeBackend() { (void)NSApplication.sharedApplication; }
  ~NativeBackend() override {
    if (wroteGlobal_) runTool({"/usr/bin/defaults", "delete", "-g", kGlobalProbe});
  }

  platform::Platform& platform() override { return native_.platform(); }

  // The main run loop in slices: it serves the main queue, and returns after
  // each source it handled so done() is looked at again.
  bool runMainUntil(const std::function<bool()>& done, std::uint64_t nanos) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanos);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    }
    return true;
  }

  Played writeDefaultFromOutside(const std::string& key, std::int64_t value) override {
    return runTool(
        {"/usr/bin/defaults", "write", defaultsDomain(), key, "-int", std::to_string(value)});
  }
  Played writeGlobalFromOutside(const std::string& key, std::int64_t value) override {
    if (key != kGlobalProbe)
      return "only the suite's own probe key is written to the global domain";
    wroteGlobal_ = true;
    return runTool({"/usr/bin/defaults", "write", "-g", key, "-int", std::to_string(value)});
  }
  Played bringToFront(const std::string& bundleId) override {
    return runTool({"/usr/bin/open", "-b", bundleId});
  }
  Played sleepMachine(std::uint64_t) override {
    return "sleep needs a person: `pmset sleepnow`, then compare the clocks";
  }
  Played plugInMouse() override { return "a mouse plugged in needs a person"; }
  Played unplugMouse() override { return "a mouse unplugged needs a person"; }
  Played scrollOneNotch() override {
    if (!CGPreflightPostEventAccess()) return "Accessibility is not granted: nothing can be posted";
    CGEventRef notch = CGEventCreateScrollWheelEvent(nullptr, kCGScrollEventUnitLine, 1, 1);
    if (!notch) return "the wheel event could not be made";
    CGEventPost(kCGHIDEventTap, notch);
    CFRelease(notch);
    return "";
  }
  Played withoutAccessibility() override {
    auto& p = native_.platform();
    if (p.events.preflightPostEventAccess() ||
        p.hid.checkAccess(platform::HidRequestType::listenEvent) ==
            platform::HidAccessType::granted)
      return "Accessibility or Input Monitoring is granted: a refusal needs a machine without them";
    return "";
  }
  Played menusCloseByThemselves() override { return "an open menu waits for a person to close it"; }
  Played readLog(const std::string&,
                 std::vector<std::pair<platform::LogLevel, std::string>>&) override {
    return "the unified log is read with `log stream`, beside the suite";
  }

 private:
  platform::macos::NativePlatform native_;
  bool wroteGlobal_ = false;
};

}  // namespace

std::unique_ptr<Backend> makeBackend(Time) {
  return std::make_unique<NativeBackend>();
}

ThreadTraits currentThreadTraits() {
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return {name, static_cast<int>(qos_class_self())};
}

}  // namespace tollwick::contract
