// Clang's thread-safety annotations, and a mutex they can check. Under clang
// with -Wthread-safety (the TOLLWICK_THREAD_SAFETY build) a field marked
// GUARDED_BY is read or written only with its mutex held, and a function
// marked REQUIRES only called so; elsewhere the marks are empty.
// Any thread.
#pragma once

#include <mutex>

#if defined(__clang__)
#define TOLLWICK_TSA(x) __attribute__((x))
#else
#define TOLLWICK_TSA(x)
#endif

#define CAPABILITY(x) TOLLWICK_TSA(capability(x))
#define SCOPED_CAPABILITY TOLLWICK_TSA(scoped_lockable)
#define GUARDED_BY(x) TOLLWICK_TSA(guarded_by(x))
#define PT_GUARDED_BY(x) TOLLWICK_TSA(pt_guarded_by(x))
#define REQUIRES(...) TOLLWICK_TSA(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) TOLLWICK_TSA(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) TOLLWICK_TSA(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TOLLWICK_TSA(release_capability(__VA_ARGS__))
#define ACQUIRED_AFTER(...) TOLLWICK_TSA(acquired_after(__VA_ARGS__))

namespace tollwick::sim {

// std::mutex, as a capability the analysis knows.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace tollwick::sim
