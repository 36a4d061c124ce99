// Agent C++: a thread started without its start routine, which Apple's pthread.h says is non-null.
#include <pthread.h>

void* work(void*) {
  return nullptr;
}

int start(pthread_t* thread) {
#ifdef TOLLWICK_PLANTED
  return pthread_create(thread, nullptr, nullptr, nullptr);
#else
  return pthread_create(thread, nullptr, work, nullptr);
#endif
}
