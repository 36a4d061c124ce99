// Agent C++: Darwin's sigaddset is a macro, so a qualified call does not compile on a Mac.
#include <signal.h>

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
#ifdef TOLLWICK_PLANTED
  ::sigaddset(&set, SIGTERM);
#else
  sigaddset(&set, SIGTERM);
#endif
  return set;
}
