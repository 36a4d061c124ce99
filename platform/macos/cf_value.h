// CoreFoundation values and their platform::Value form, and an owning handle
// for a CoreFoundation reference. Any thread: the conversions touch no shared
// state.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/value.h"

namespace tollwick::platform::macos {

// Holds one reference and releases it with CFRelease when it goes. Null is
// allowed and releases nothing. A reference comes in one of two named ways,
// so the call site says which rule its source follows:
//   adopt(CFFooCreate(...))   a +1 from a Create/Copy call (or a CFRetain);
//   retain(CFFooGetBar(...))  a +0 owned by someone else (the Get rule).
// adopt's parameter is CF_CONSUMED, so the static analyzer (scripts/
// check-macos) reports a +0 adopted (an over-release) and a +1 retained again
// (a leak). get() lends the reference (CF_RETURNS_NOT_RETAINED) and release()
// gives it away (CF_RETURNS_RETAINED), so a CFRelease or a __bridge_transfer
// of what get() lent (the handle still holds it: a double release) is an
// incorrect decrement to the analyzer.
template <typename Ref>
class CfHandle {
 public:
  CfHandle() = default;
  static CfHandle adopt(Ref CF_CONSUMED ref) { return CfHandle(ref); }
  static CfHandle retain(Ref ref) {
    if (ref) CFRetain(ref);
    return CfHandle(ref);
  }
  CfHandle(const CfHandle&) = delete;
  CfHandle& operator=(const CfHandle&) = delete;
  CfHandle(CfHandle&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  CfHandle& operator=(CfHandle&& other) noexcept {
    if (this != &other) {
      reset();
      ref_ = std::exchange(other.ref_, nullptr);
    }
    return *this;
  }
  ~CfHandle() { reset(); }

  Ref get() const CF_RETURNS_NOT_RETAINED { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }
  // Gives the +1 reference to the caller (for a call that consumes one).
  Ref release() CF_RETURNS_RETAINED { return std::exchange(ref_, nullptr); }
  void reset() {
    if (ref_) CFRelease(ref_);
    ref_ = nullptr;
  }

 private:
  explicit CfHandle(Ref ref) : ref_(ref) {}

  Ref ref_ = nullptr;
};

using CfType = CfHandle<CFTypeRef>;
using CfString = CfHandle<CFStringRef>;
using CfDictionary = CfHandle<CFDictionaryRef>;

// A new CFString from UTF-8 text; null when the bytes are not UTF-8.
CfString makeString(std::string_view text);
// The UTF-8 form of a CFString; none for null or a non-string.
std::optional<std::string> stringFrom(CFTypeRef string);

// A new CF object for the value (kCFNull for a null Value); null when a
// string is not UTF-8 or the nesting is deeper than kMaxValueDepth.
CfType makeObject(const Value& value);
// A new CFDictionary; null when any entry cannot be made.
CfDictionary makeDictionary(const Dict& dict);
// The Value of a property-list object. None for null, for a type Value has no
// form for (a date, …) and past kMaxValueDepth; such elements of a collection
// are left out, as are dictionary entries whose key is not a string.
std::optional<Value> valueFrom(CFTypeRef object);

}  // namespace tollwick::platform::macos
