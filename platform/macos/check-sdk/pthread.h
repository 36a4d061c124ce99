// Exists only for scripts/check-macos, which compiles the backend on a
// machine without Apple's SDK; a Mac compiles against its real SDK. Declares
// only what platform/macos/ calls, as Apple documents it.
// The host's pthread.h, then the Darwin calls it lacks. Darwin's
// pthread_setname_np names only the calling thread, so the host's two-argument
// form is moved aside.
#define pthread_setname_np tollwick_host_pthread_setname_np
#include_next <pthread.h>
#undef pthread_setname_np

#ifndef TOLLWICK_CHECK_SDK_PTHREAD_H
#define TOLLWICK_CHECK_SDK_PTHREAD_H
extern "C" {
int pthread_setname_np(const char* name);
int pthread_main_np(void);
}
#endif
