// A Copy result (+1) dropped without a release: a leak the analyzer sees by the
// Create rule, as Apple's header marks no ownership.
#include <Carbon/Carbon.h>

bool hasLayout() {
  TISInputSourceRef source = TISCopyCurrentKeyboardLayoutInputSource();
  if (source == nullptr) return false;
  bool found = TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData) != nullptr;
#ifndef TOLLWICK_PLANTED
  CFRelease(source);
#endif
  return found;
}
