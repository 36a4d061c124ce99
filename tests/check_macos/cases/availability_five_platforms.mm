// A call, unguarded, to an API whose availability lists five platforms with
// macOS last, as Apple's headers often do: newer than 13.0 all the same.
#include <os/availability.h>

void shareSheet(void)
    API_AVAILABLE(ios(17.0), tvos(17.0), watchos(10.0), macCatalyst(17.0), macos(14.0));

void share() {
#ifdef TOLLWICK_PLANTED
  shareSheet();
#else
  if (@available(macOS 14.0, *)) shareSheet();
#endif
}
