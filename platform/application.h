// The application object and its delegate. Main thread only.
#pragma once

namespace tollwick::platform {

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() = 0;
  virtual void applicationWillTerminate() = 0;
  // The user opened the application again while it runs; false lets the
  // system do nothing more.
  virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) = 0;
};

enum class ActivationPolicy : int { regular = 0, accessory = 1, prohibited = 2 };

class Application {
 public:
  virtual ~Application() = default;
  // The application does not own its delegate.
  virtual void setDelegate(ApplicationDelegate* delegate) = 0;
  virtual void setActivationPolicy(ActivationPolicy policy) = 0;
  // Launches (the delegate's applicationDidFinishLaunching) and runs the main
  // run loop. Never returns: terminate ends the process.
  virtual void run() = 0;
  // applicationWillTerminate runs, then the process exits with status 0.
  virtual void terminate() = 0;
  // Brings the application to the front.
  virtual void activate() = 0;
};

}  // namespace tollwick::platform
