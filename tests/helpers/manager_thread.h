// A HID manager scheduled on a session thread of its own, named "hid", whose
// run loop runs until the session's threads are stopped. Returns once the
// manager is scheduled, so the next report reaches it.
#pragma once

#include "platform/hid.h"
#include "sim/session.h"

namespace tollwick::testutil {

inline void runManagerOnItsThread(sim::Session& session, platform::HidManager& manager) {
  // The thread holds the semaphore too: it may still be signalling when the
  // wait below returns and this function's reference goes.
  auto ready = session.threads.makeSemaphore(0);
  session.threads.start("hid", platform::QualityOfService::utility, [&session, &manager, ready] {
    auto loop = session.threads.currentRunLoop();
    manager.scheduleWithRunLoop(loop, platform::RunLoopMode::defaultMode);
    ready->signal();
    loop->run();
  });
  ready->wait();
}

}  // namespace tollwick::testutil
