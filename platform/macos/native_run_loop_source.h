// A CFRunLoopSourceRef as the platform's RunLoopSource. Any thread: the
// handle only holds the reference.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "platform/macos/cf_value.h"
#include "platform/runtime.h"

namespace tollwick::platform::macos {

class NativeRunLoopSource : public RunLoopSource {
 public:
  // Takes over a +1 reference (CFMachPortCreateRunLoopSource).
  explicit NativeRunLoopSource(CFRunLoopSourceRef source)
      : source_(CfHandle<CFRunLoopSourceRef>::adopt(source)) {}
  CFRunLoopSourceRef ref() const { return source_.get(); }

 private:
  CfHandle<CFRunLoopSourceRef> source_;
};

}  // namespace tollwick::platform::macos
