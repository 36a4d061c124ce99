// Replaces the global allocator to count heap allocations: all of them, and
// those the calling thread makes while it asks. Include it in exactly one
// file of a program, and only in programs of their own (the sanitizers want
// their own allocator everywhere else).
#pragma once

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

namespace tollwick::testutil {

inline std::atomic<long> gAllocations{0};
inline thread_local bool tCounting = false;
inline thread_local int tAllocations = 0;

inline void* countedAllocate(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (tCounting) ++tAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

// Every allocation of the process so far.
inline long allocationCount() {
  return gAllocations.load(std::memory_order_relaxed);
}

// The allocations the calling thread makes while `work` runs.
inline int allocationsDuring(const std::function<void()>& work) {
  tAllocations = 0;
  tCounting = true;
  work();
  tCounting = false;
  return tAllocations;
}

}  // namespace tollwick::testutil

void* operator new(std::size_t size) {
  return tollwick::testutil::countedAllocate(size);
}
void* operator new[](std::size_t size) {
  return tollwick::testutil::countedAllocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
