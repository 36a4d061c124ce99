/*
 * Keeps a thread-local marker of the innermost receiver callback running; scopes nest by saving
 * the outer marker and putting it back on destruction.
 */
#include "sim/delivery/receiver_callback.h"

#include <cstdio>
#include <cstdlib>

namespace tollwick::sim {

namespace {
// 0 outside any callback; else 1 + the Kind of the innermost.
thread_local int tRunning = 0;
}  // namespace

ReceiverCallback::ReceiverCallback(Kind kind) : outer_(tRunning) {
  // Adding 1 keeps tap, whose enum value is 0, apart from the 0 that means no callback.
  tRunning = 1 + static_cast<int>(kind);
}

ReceiverCallback::~ReceiverCallback() {
  tRunning = outer_;
}

bool ReceiverCallback::running() {
  return tRunning != 0;
}

bool ReceiverCallback::inTapCallback() {
  return tRunning == 1 + static_cast<int>(Kind::tap);
}

void ReceiverCallback::forbid(const char* call) {
  // Outside every callback the call is allowed and returns at once.
  if (tRunning == 0) return;
  std::fprintf(stderr,
               "tollwick: %s called from inside a tap or HID manager callback; it would wait "
               "for that callback forever (see docs/delivery.md)\n",
               call);
  std::abort();
}

}  // namespace tollwick::sim
