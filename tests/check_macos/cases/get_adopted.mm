// A Get-rule result adopted as if it were +1: released once too often.
#include "platform/macos/cf_value.h"

using tollwick::platform::macos::CfType;

bool first(CFArrayRef array) {
#ifdef TOLLWICK_PLANTED
  auto element = CfType::adopt(CFArrayGetValueAtIndex(array, 0));
#else
  auto element = CfType::retain(CFArrayGetValueAtIndex(array, 0));
#endif
  return static_cast<bool>(element);
}
