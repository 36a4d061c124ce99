// HIToolbox included as a framework of its own: on a Mac it is Carbon's
// sub-framework, and this is "file not found".
#ifdef TOLLWICK_PLANTED
#include <HIToolbox/TextInputSources.h>
#else
#include <Carbon/Carbon.h>
#endif

bool asciiCapable() {
  TISInputSourceRef source = TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
  if (!source) return false;
  CFRelease(source);
  return true;
}
