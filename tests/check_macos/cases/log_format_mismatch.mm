// A log line whose format names an integer where a string is passed.
#include <os/log.h>

void logDevice(os_log_t log, const char* name) {
#ifdef TOLLWICK_PLANTED
  os_log_with_type(log, OS_LOG_TYPE_DEFAULT, "device %{public}d", name);
#else
  os_log_with_type(log, OS_LOG_TYPE_DEFAULT, "device %{public}s", name);
#endif
}
