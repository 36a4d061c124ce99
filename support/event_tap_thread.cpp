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
  // Signalled by the tap thread once its run loop has returned.
  std::shared_ptr<platform::Semaphore> ended;
  platform::EventServices& services;
  platform::Threads& threads;

  std::mutex mutex;
  std::condition_variable idle;
  int inFlight = 0;  // mutex: handler calls running now
  std::atomic<std::uint64_t> disables{0};
  bool closed = false;  // mutex: the handle has gone; the handler is not called again

  // Counts a call of the handler or a timer's block in flight: false once
  // closed, and the call is not made.
  bool enter() {
    std::lock_guard hold(mutex);
    if (closed) return false;
    ++inFlight;
    return true;
  }
  void leave() {
    bool waited;
    {
      std::lock_guard hold(mutex);
      --inFlight;
      waited = closed;
    }
    // Only a handle that has gone waits; an open tap's events wake nobody.
    if (waited) idle.notify_all();
  }
};

namespace {
// The state whose handler or timer the calling thread is running, if any.
thread_local void* tRunning = nullptr;
// The state whose tap thread the calling thread is, if any.
thread_local void* tThreadOf = nullptr;

// Marks the calling thread as running `state`'s handler or timer for a scope.
class Running {
 public:
  explicit Running(void* state) : outer_(tRunning) { tRunning = state; }
  ~Running() { tRunning = outer_; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  void* const outer_;
};
}  // namespace

EventTapThread::State* EventTapThread::here() {
  return static_cast<State*>(tRunning);
}

std::shared_ptr<platform::Task> EventTapThread::addTimerHere(std::uint64_t intervalNanos,
                                                             std::function<void()> block) {
  State* state = here();
  if (!state || !state->runLoop) return nullptr;
  std::weak_ptr<State> weak = state->shared_from_this();
  return state->runLoop->addTimer(intervalNanos, [weak, block = std::move(block)] {
    auto self = weak.lock();
    if (!self || !self->enter()) return;
    {
      Running running(self.get());
      block();
    }
    self->leave();
  });
}

bool EventTapThread::isRunningHere() {
  State* state = here();
  return state && isRunning(*state);
}

std::uint64_t EventTapThread::disablesHere() {
  State* state = here();
  return state ? state->disables.load(std::memory_order_relaxed) : 0;
}

EventTapThread EventTapThread::start(platform::EventServices& services, platform::Threads& threads,
                                     std::string name, platform::EventMask mask, bool listenOnly,
                                     Handler handler) {
  auto state = std::make_shared<State>(services, threads, std::move(handler));
  auto options = listenOnly ? platform::TapOptions::listenOnly : platform::TapOptions::defaultTap;
  auto port = services.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                 options, mask, tapCallback, state.get());
  if (!port) return {};
  state->port = std::move(port);
  state->ended = threads.makeSemaphore(0);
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
  tThreadOf = state.get();
  semaphore->signal();
  runLoop->run();
  state->ended->signal();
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
  if (!event || !self->enter()) return event;
  bool pass;
  {
    Running running(self.get());
    pass = self->handler(type, *event);
  }
  self->leave();
  return pass ? event : nullptr;
}

std::uint64_t EventTapThread::disables() const {
  return state_ ? state_->disables.load(std::memory_order_relaxed) : 0;
}

bool EventTapThread::isRunning() const {
  return state_ && isRunning(*state_);
}

bool EventTapThread::isRunning(const State& state) {
  auto& services = state.services;
  return state.port && services.portIsValid(*state.port) && services.tapIsEnabled(*state.port);
}

void EventTapThread::stop() {
  if (!state_) return;
  stopped_ = true;
  auto& services = state_->services;
  auto& port = state_->port;
  if (port && services.portIsValid(*port)) {
    services.tapEnable(*port, false);
    services.portInvalidate(*port);
  }
  // Also when the system invalidated the port: the thread must still end.
  if (state_->runLoop) state_->runLoop->stop();
}

std::shared_ptr<platform::RunLoop> EventTapThread::runLoop() const {
  return state_ ? state_->runLoop : nullptr;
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
  if (tThreadOf != state_.get()) state_->ended->wait();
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
