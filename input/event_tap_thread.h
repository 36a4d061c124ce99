// One event tap on a thread of its own, with its own run loop, handing every
// event to a handler. start, isRunning and stop: main thread. threadMain,
// tapCallback and the handler: the tap's thread. Shared by its owner and its
// thread; the owner calls stop before letting go.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/events.h"
#include "platform/runtime.h"

namespace tollwick {

class EventTapThread {
  struct Token {};

 public:
  // True passes the event on (changed in place or not), false drops it.
  using Handler = std::function<bool(platform::EventType type, platform::Event& event)>;

  // A running tap, or none when the system refuses it (no thread is started).
  static std::shared_ptr<EventTapThread> start(platform::EventServices& services,
                                               platform::Threads& threads, std::string name,
                                               platform::EventMask mask, bool listenOnly,
                                               Handler handler);

  EventTapThread(Token, platform::EventServices& services, platform::Threads& threads,
                 Handler handler);

  // The port is valid and the tap enabled right now.
  bool isRunning() const;
  // Disables and invalidates the tap and stops its run loop; calls nothing
  // once the port is no longer valid.
  void stop();

  // The callback given to the system; userInfo is a non-owning EventTapThread*.
  static platform::Event* tapCallback(platform::TapProxy proxy, platform::EventType type,
                                      platform::Event* event, void* userInfo);
  static void threadMain(std::shared_ptr<EventTapThread> tapThread,
                         std::shared_ptr<platform::Semaphore> semaphore);

 private:
  Handler handler;
  std::shared_ptr<platform::MachPort> port;  // written once by start
  // Written once by the tap thread before it signals start; read after.
  std::shared_ptr<platform::RunLoop> runLoop;
  platform::EventServices& services;
  platform::Threads& threads;
};

}  // namespace tollwick
