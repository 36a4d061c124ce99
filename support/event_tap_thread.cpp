#include "support/event_tap_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tollwick {

struct EventTapThread::State : std::enable_shared_from_this<State> {
  State(platform::EventServices& eventServices, platform::Threads& threadPool, Handler tapHandler)
      : handler(std::move(tapHandler)), services(eventServices), threads(threadPool) {}

  Handler handler;
  std::shared_ptr<platform::MachPort> port;  // written once by start
  // Written once by the tap thread before it signals start; read after.
  std::shared_ptr<platform::RunLoop> runLoop;
  platform::EventServices& services;
  platform::Threads& threads;

  std::mutex mutex;
  std::condition_variable idle;
  int inFlight = 0;  // mutex: handler calls running now
  std::atomic<std::uint64_t> disables{0};
  bool closed = false;  // mutex: the handle has gone; the handler is not called again
};

namespace {
// The state whose handler the calling thread is running, if any.
thread_local const void* tRunning = nullptr;
}  // namespace

EventTapThread EventTapThread::start(platform::EventServices& services, platform::Threads& threads,
                                     std::string name, platform::EventMask mask, bool listenOnly,
                                     Handler handler) {
  auto state = std::make_shared<State>(services, threads, std::move(handler));
  auto options = listenOnly ? platform::TapOptions::listenOnly : platform::TapOptions::defaultTap;
  auto port = services.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                 options, mask, tapCallback, state.get());
  if (!port) return {};
  state->port = std::move(port);
  auto semaphore = threads.makeSemaphore(0);
  threads.start(std::move(name), platform::QualityOfService::userInteractive,
                [state, semaphore] { threadMain(state, semaphore); });
  semaphore->wait();
  services.tapEnable(*state->port, true);
  return EventTapThread(std::move(state));
}

void EventTapThread::threadMain(std::shared_ptr<State> state,
                                std::shared_ptr<platform::Semaphore> semaphore) {
  auto runLoop = state->threads.currentRunLoop();
  {
    auto source = state->services.createRunLoopSource(state->port);
    runLoop->addSource(std::move(source), platform::RunLoopMode::commonModes);
  }
  state->runLoop = runLoop;
  semaphore->signal();
  runLoop->run();
}

platform::Event* EventTapThread::tapCallback(platform::TapProxy, platform::EventType type,
                                             platform::Event* event, void* userInfo) {
  if (!userInfo) return event;
  // Held for the call: a handle that goes meanwhile cannot free the state.
  auto self = static_cast<State*>(userInfo)->shared_from_this();
  // The system may tell of a disabled tap without an event; re-enable anyway.
  if (type >= platform::event_type::tapDisabledByTimeout) {
    self->disables.fetch_add(1, std::memory_order_relaxed);
    if (self->services.portIsValid(*self->port)) self->services.tapEnable(*self->port, true);
    return event;
  }
  if (!event) return event;
  {
    std::lock_guard hold(self->mutex);
    if (self->closed) return event;
    ++self->inFlight;
  }
  const void* outer = tRunning;
  tRunning = self.get();
  const bool pass = self->handler(type, *event);
  tRunning = outer;
  bool waited;
  {
    std::lock_guard hold(self->mutex);
    --self->inFlight;
    waited = self->closed;
  }
  // Only a handle that has gone waits; an open tap's events wake nobody.
  if (waited) self->idle.notify_all();
  return pass ? event : nullptr;
}

std::uint64_t EventTapThread::disables() const {
  return state_ ? state_->disables.load(std::memory_order_relaxed) : 0;
}

bool EventTapThread::isRunning() const {
  if (!state_) return false;
  auto& services = state_->services;
  return state_->port && services.portIsValid(*state_->port) &&
         services.tapIsEnabled(*state_->port);
}

void EventTapThread::stop() {
  if (!state_) return;
  stopped_ = true;
  auto& services = state_->services;
  auto& port = state_->port;
  if (!port || !services.portIsValid(*port)) return;
  services.tapEnable(*port, false);
  services.portInvalidate(*port);
  if (state_->runLoop) state_->runLoop->stop();
}

void EventTapThread::release() {
  if (!state_) return;
  if (!stopped_) stop();
  {
    std::unique_lock hold(state_->mutex);
    state_->closed = true;
    // A handler that lets go of its own owner is not waited for.
    const int own = tRunning == state_.get() ? 1 : 0;
    state_->idle.wait(hold, [&] { return state_->inFlight <= own; });
  }
  state_.reset();
  stopped_ = false;
}

EventTapThread& EventTapThread::operator=(EventTapThread&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    stopped_ = other.stopped_;
    other.stopped_ = false;
  }
  return *this;
}

EventTapThread::~EventTapThread() {
  release();
}

}  // namespace tollwick
