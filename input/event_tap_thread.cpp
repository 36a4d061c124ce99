/*
 * Creates a session event tap and runs it on a thread of its own, routing each callback to the
 * handler. start creates the port on the calling thread, launches threadMain and waits on a
 * semaphore until that thread has put the port's source on its run loop and stored the loop; only
 * then is the tap enabled. tapCallback re-enables a tap the system disabled and drops an event the
 * handler refuses.
 */
#include "input/event_tap_thread.h"

namespace tollwick {

EventTapThread::EventTapThread(Token, platform::EventServices& eventServices,
                               platform::Threads& threadPool, Handler tapHandler)
    : handler(std::move(tapHandler)), services(eventServices), threads(threadPool) {}

std::shared_ptr<EventTapThread> EventTapThread::start(platform::EventServices& services,
                                                      platform::Threads& threads, std::string name,
                                                      platform::EventMask mask, bool listenOnly,
                                                      Handler handler) {
  // The private Token keeps construction to this function; the raw pointer becomes the tap's
  // userInfo, and the thread's lambda keeps a shared copy alive while its loop runs.
  auto tapThread = std::make_shared<EventTapThread>(Token{}, services, threads, std::move(handler));
  auto options = listenOnly ? platform::TapOptions::listenOnly : platform::TapOptions::defaultTap;
  auto port = services.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                 options, mask, tapCallback, tapThread.get());
  // A refused tap starts no thread, and the object goes with this function's copy.
  if (!port) return nullptr;
  tapThread->port = std::move(port);
  auto semaphore = threads.makeSemaphore(0);
  threads.start(std::move(name), platform::QualityOfService::userInteractive,
                [tapThread, semaphore] { threadMain(tapThread, semaphore); });
  // Waiting makes runLoop set before stop can read it, and the tap is enabled only once its source
  // sits on a run loop.
  semaphore->wait();
  services.tapEnable(*tapThread->port, true);
  return tapThread;
}

void EventTapThread::threadMain(std::shared_ptr<EventTapThread> tapThread,
                                std::shared_ptr<platform::Semaphore> semaphore) {
  auto runLoop = tapThread->threads.currentRunLoop();
  {
    auto source = tapThread->services.createRunLoopSource(tapThread->port);
    runLoop->addSource(std::move(source), platform::RunLoopMode::commonModes);
  }
  tapThread->runLoop = runLoop;
  semaphore->signal();
  runLoop->run();
}

platform::Event* EventTapThread::tapCallback(platform::TapProxy, platform::EventType type,
                                             platform::Event* event, void* userInfo) {
  // With no userInfo there is no handler to ask: the event passes unchanged.
  if (!userInfo) return event;
  auto* self = static_cast<EventTapThread*>(userInfo);
  // The system may tell of a disabled tap without an event; re-enable anyway.
  if (type >= platform::event_type::tapDisabledByTimeout) {
    if (self->services.portIsValid(*self->port)) self->services.tapEnable(*self->port, true);
    return event;
  }
  if (!event) return event;
  // Returning null drops the event.
  return self->handler(type, *event) ? event : nullptr;
}

bool EventTapThread::isRunning() const {
  return port && services.portIsValid(*port) && services.tapIsEnabled(*port);
}

void EventTapThread::stop() {
  if (!port || !services.portIsValid(*port)) return;
  services.tapEnable(*port, false);
  services.portInvalidate(*port);
  if (runLoop) runLoop->stop();
}

}  // namespace tollwick
