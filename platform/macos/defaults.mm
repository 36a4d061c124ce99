// The any-application (global) preferences on CFPreferences. Main thread.
//
// UserDefaults (NSUserDefaults with key-value observation) needs Foundation's
// declarations and is written beside the other Foundation-backed services;
// this file holds only what CoreFoundation provides.
#include "platform/macos/defaults.h"

#include <CoreFoundation/CoreFoundation.h>

#include "platform/macos/cf_value.h"

namespace tollwick::platform::macos {

namespace {

class NativePreferences : public Preferences {
 public:
  void synchronize() override { CFPreferencesAppSynchronize(kCFPreferencesAnyApplication); }
  std::optional<Value> copyAppValue(const std::string& key) override {
    CfString name = makeString(key);
    if (!name) return std::nullopt;
    // +1, converted and released here; a type Value has no form for reads as none.
    CfType value(CFPreferencesCopyAppValue(name.get(), kCFPreferencesAnyApplication));
    return valueFrom(value.get());
  }
};

}  // namespace

std::unique_ptr<Preferences> makePreferences() {
  return std::make_unique<NativePreferences>();
}

}  // namespace tollwick::platform::macos
