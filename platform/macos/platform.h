// Every native service of a Mac, made once and owned here, handed to the
// agent as one Platform bundle of references. Main thread: made before the
// application runs, kept until the process ends.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace tollwick::platform::macos {

class NativePlatform {
 public:
  NativePlatform();
  ~NativePlatform();
  NativePlatform(const NativePlatform&) = delete;
  NativePlatform& operator=(const NativePlatform&) = delete;

  Platform& platform() { return *platform_; }

 private:
  struct Services;
  std::unique_ptr<Services> services_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace tollwick::platform::macos
