#include "sim/delivery/window_server.h"

#include <algorithm>
#include <atomic>

#include "sim/delivery/receiver_callback.h"
#include "sim/delivery/tap_exchange.h"
#include "sim/delivery/tap_queue.h"
#include "sim/runtime/session_threads.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

namespace et = platform::event_type;
namespace fld = platform::field;

namespace {
// A run loop with no sources and no timers left ends, as CFRunLoopRun does.
void detachFrom(const std::shared_ptr<ThreadRunLoop>& loop,
                const std::shared_ptr<platform::RunLoopSource>& source) {
  if (!loop || !source) return;
  loop->removeSource(source, platform::RunLoopMode::commonModes);
  loop->stopWhenEmpty();
}
}  // namespace

struct WindowServer::Tap {
  int id = 0;
  platform::EventMask mask = 0;
  bool listenOnly = false;
  platform::TapCallback callback = nullptr;
  void* userInfo = nullptr;
  bool enabled = true;
  bool valid = true;
  std::weak_ptr<ThreadRunLoop> runLoop;
  std::weak_ptr<platform::RunLoopSource> source;
  std::string threadName;
  // Made with the tap; internally locked. A modifying tap's events go through
  // its exchange; a listen-only tap's through its queue, which also carries
  // every tap's tap-disabled notices.
  std::unique_ptr<TapExchange> exchange;  // modifying taps only
  std::unique_ptr<TapQueue> queue;
};

struct WindowServer::Registry {
  explicit Registry(const SessionClock& sessionClock) : clock(sessionClock) {}

  // The session joins the tap threads before its clock goes.
  const SessionClock& clock;
  std::atomic<std::uint64_t> tapTimeout{1'000'000'000};

  std::mutex mutex;  // guards the taps and their state
  std::vector<std::shared_ptr<Tap>> taps;
  // Taps gone from the list with queue entries still to run, so that
  // awaiting the listeners waits for them too; each leaves once done.
  std::vector<std::shared_ptr<Tap>> retired;
  int nextId = 1;

  // mutex held.
  void retireLocked(const std::shared_ptr<Tap>& tap) {
    std::erase_if(retired, [](const auto& t) { return t->queue->doneWith(t->queue->handed()); });
    if (!tap->queue->doneWith(tap->queue->handed())) retired.push_back(tap);
  }

  // Marks the tap invalid; the caller detaches what comes back, unlocked.
  static std::pair<std::shared_ptr<ThreadRunLoop>, std::shared_ptr<platform::RunLoopSource>>
  invalidateLocked(Tap& tap) {
    tap.valid = false;
    tap.enabled = false;
    return {tap.runLoop.lock(), tap.source.lock()};
  }

  void remove(const std::shared_ptr<Tap>& tap) {
    std::lock_guard lock(mutex);
    tap->valid = false;
    tap->enabled = false;
    std::erase(taps, tap);
    retireLocked(tap);
  }

  // Revoked permissions cut the taps that need them.
  void revoke(bool accessibility, bool inputMonitoring) {
    std::vector<std::pair<std::shared_ptr<ThreadRunLoop>, std::shared_ptr<platform::RunLoopSource>>>
        cut;
    {
      std::lock_guard lock(mutex);
      for (auto& tap : taps) {
        bool allowed = tap->listenOnly ? (accessibility || inputMonitoring) : accessibility;
        if (tap->valid && !allowed) cut.push_back(invalidateLocked(*tap));
      }
    }
    for (auto& [loop, source] : cut) detachFrom(loop, source);
  }
};

class WindowServer::Port : public platform::MachPort {
 public:
  Port(std::shared_ptr<Tap> tap, std::weak_ptr<Registry> registry)
      : tap_(std::move(tap)), registry_(std::move(registry)) {}
  ~Port() override {
    if (auto registry = registry_.lock()) registry->remove(tap_);
  }
  const std::shared_ptr<Tap>& tap() const { return tap_; }

 private:
  std::shared_ptr<Tap> tap_;
  std::weak_ptr<Registry> registry_;
};

// A tap port's run-loop source: records the run loop (and its thread) that
// delivers the tap's events, and runs the tap's hand-off there when signalled.
class WindowServer::Source : public AttachableSource {
 public:
  Source(std::shared_ptr<platform::MachPort> port, std::shared_ptr<Tap> tap,
         std::weak_ptr<Registry> registry)
      : port_(std::move(port)), tap_(std::move(tap)), registry_(std::move(registry)) {}
  ~Source() override { close(); }

  void attached(const std::shared_ptr<platform::RunLoop>& runLoop) override {
    auto registry = registry_.lock();
    if (!registry) return;
    auto info = SessionThreads::current();
    std::lock_guard lock(registry->mutex);
    tap_->runLoop = std::dynamic_pointer_cast<ThreadRunLoop>(runLoop);
    tap_->threadName = info ? info->name : "";
  }
  // Off its run loop the tap gets nothing more: what waits for it is let go.
  void detached() override {
    if (auto registry = registry_.lock()) {
      std::lock_guard lock(registry->mutex);
      tap_->runLoop.reset();
    }
    close();
  }
  // The tap's thread: the exchange's event, if any, then the queue.
  void perform() override {
    auto registry = registry_.lock();
    if (!registry) {
      close();
      return;
    }
    if (tap_->exchange) tap_->exchange->run();
    Runner runner(*registry, *tap_);
    tap_->queue->run(runner);
  }

 private:
  class Runner : public TapQueue::Runner {
   public:
    Runner(Registry& registry, Tap& tap) : registry_(registry), tap_(tap) {}
    std::uint64_t now() override { return registry_.clock.uptimeNanos(); }
    std::uint64_t timeout() override { return registry_.tapTimeout.load(); }
    bool disable() override {
      std::lock_guard lock(registry_.mutex);
      if (!tap_.valid || !tap_.enabled) return false;
      tap_.enabled = false;
      return true;
    }

   private:
    Registry& registry_;
    Tap& tap_;
  };

  void close() {
    if (tap_->exchange) tap_->exchange->close();
    tap_->queue->close();
  }

  std::shared_ptr<platform::MachPort> port_;
  std::shared_ptr<Tap> tap_;
  std::weak_ptr<Registry> registry_;
};

namespace {
class SessionEventSource : public platform::EventSource {};
}  // namespace

WindowServer::WindowServer(Permissions& permissions, SessionClock& clock)
    : permissions_(permissions),
      clock_(clock),
      registry_(std::make_shared<Registry>(clock)),
      devices_(clock, [this](SessionEvent& event) { return deliver(event); }) {
  std::weak_ptr<Registry> weak = registry_;
  Permissions* perms = &permissions_;
  permissions_.addListener([weak, perms](Permission, bool) {
    if (auto registry = weak.lock())
      registry->revoke(perms->accessibility(), perms->inputMonitoring());
  });
  matching_.reserve(8);
  deliveryThread_ = std::thread([this] { deliverHandedPosts(); });
}

WindowServer::~WindowServer() {
  ending_.store(true);
  deliveryWake_.bump();
  deliveryThread_.join();
}

void WindowServer::deliverHandedPosts() {
  for (;;) {
    const std::uint32_t seen = deliveryWake_.load();
    if (ending_.load()) return;
    bool handed;
    {
      MutexLock lock(postedMutex_);
      handed = !postNumbers_.doneWith(lastHandedPost_);
    }
    if (handed) {
      MutexLock deliver(deliverMutex_);
      drainPosted();
      continue;
    }
    deliveryWake_.waitWhile(seen);
  }
}

bool WindowServer::awaitHandedPosts() {
  std::uint64_t last;
  {
    MutexLock lock(postedMutex_);
    last = lastHandedPost_;
  }
  return postNumbers_.awaitDone(last, waitLimit());
}

std::shared_ptr<platform::MachPort> WindowServer::tapCreate(
    platform::TapLocation, platform::TapPlacement placement, platform::TapOptions options,
    platform::EventMask mask, platform::TapCallback callback, void* userInfo) {
  bool listenOnly = options == platform::TapOptions::listenOnly;
  // The preflight says yes to a grant the tap no longer gets.
  bool ax = permissions_.accessibility() && !permissions_.tapRefused();
  if (listenOnly ? !(ax || permissions_.inputMonitoring()) : !ax) return nullptr;
  if (!callback) return nullptr;
  auto tap = std::make_shared<Tap>();
  tap->mask = mask;
  tap->listenOnly = listenOnly;
  tap->callback = callback;
  tap->userInfo = userInfo;
  const platform::TapProxy proxy{tap.get()};
  if (!listenOnly) tap->exchange = std::make_unique<TapExchange>(callback, userInfo, proxy);
  tap->queue =
      std::make_unique<TapQueue>(callback, userInfo, proxy, listenOnly ? TapQueue::kEvents : 0);
  {
    std::lock_guard lock(registry_->mutex);
    tap->id = registry_->nextId++;
    auto& list = registry_->taps;
    if (placement == platform::TapPlacement::headInsert)
      list.insert(list.begin(), tap);
    else
      list.push_back(tap);
  }
  return std::make_shared<Port>(tap, registry_);
}

std::shared_ptr<WindowServer::Tap> WindowServer::tapOf(platform::MachPort& port) const {
  auto* ours = dynamic_cast<Port*>(&port);
  return ours ? ours->tap() : nullptr;
}

void WindowServer::tapEnable(platform::MachPort& port, bool enable) {
  auto tap = tapOf(port);
  if (!tap) return;
  std::lock_guard lock(registry_->mutex);
  if (tap->valid) tap->enabled = enable;
}

bool WindowServer::tapIsEnabled(platform::MachPort& port) {
  auto tap = tapOf(port);
  if (!tap) return false;
  std::lock_guard lock(registry_->mutex);
  return tap->valid && tap->enabled;
}

bool WindowServer::portIsValid(platform::MachPort& port) {
  auto tap = tapOf(port);
  if (!tap) return false;
  std::lock_guard lock(registry_->mutex);
  return tap->valid;
}

void WindowServer::portInvalidate(platform::MachPort& port) {
  auto tap = tapOf(port);
  if (!tap) return;
  std::pair<std::shared_ptr<ThreadRunLoop>, std::shared_ptr<platform::RunLoopSource>> cut;
  {
    std::lock_guard lock(registry_->mutex);
    cut = Registry::invalidateLocked(*tap);
    std::erase(registry_->taps, tap);
    registry_->retireLocked(tap);
  }
  detachFrom(cut.first, cut.second);
}

std::shared_ptr<platform::RunLoopSource> WindowServer::createRunLoopSource(
    std::shared_ptr<platform::MachPort> port) {
  auto tap = port ? tapOf(*port) : nullptr;
  if (!tap) return nullptr;
  auto source = std::make_shared<Source>(std::move(port), tap, registry_);
  std::lock_guard lock(registry_->mutex);
  tap->source = source;
  return source;
}

std::unique_ptr<platform::EventSource> WindowServer::createSource(platform::EventSourceState) {
  return std::make_unique<SessionEventSource>();
}

platform::EventFlags WindowServer::flagsState(platform::EventSourceState) {
  return devices_.flags();
}

std::unique_ptr<platform::Event> WindowServer::createKeyboardEvent(platform::EventSource*,
                                                                   std::uint16_t keyCode,
                                                                   bool keyDown) {
  auto event = std::make_unique<SessionEvent>(devices_.event(keyDown ? et::keyDown : et::keyUp));
  event->setIntegerField(fld::keyboardEventKeycode, keyCode);
  return event;
}

std::unique_ptr<platform::Event> WindowServer::createMouseEvent(platform::EventSource*,
                                                                platform::EventType type,
                                                                platform::Point location,
                                                                std::int64_t button) {
  auto event = std::make_unique<SessionEvent>(devices_.event(type));
  event->setLocation(location);
  event->setIntegerField(fld::mouseEventButtonNumber, button);
  return event;
}

std::unique_ptr<platform::Event> WindowServer::createPixelScrollEvent(platform::EventSource*,
                                                                      std::int32_t dy,
                                                                      std::int32_t dx) {
  // As the system makes one: pixels in the point and fixed-point fields, a
  // line for every ten pixels, and the continuous mark.
  auto event = std::make_unique<SessionEvent>(devices_.event(et::scrollWheel));
  event->setIntegerField(fld::scrollWheelEventIsContinuous, 1);
  event->setIntegerField(fld::scrollWheelEventPointDeltaAxis1, dy);
  event->setIntegerField(fld::scrollWheelEventPointDeltaAxis2, dx);
  event->setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis1, dy);
  event->setDoubleField(fld::scrollWheelEventFixedPtDeltaAxis2, dx);
  event->setIntegerField(fld::scrollWheelEventDeltaAxis1, dy / 10);
  event->setIntegerField(fld::scrollWheelEventDeltaAxis2, dx / 10);
  return event;
}

void WindowServer::post(platform::TapLocation, platform::Event& event) {
  if (!permissions_.accessibility()) return;
  devices_.notePosted(event);
  // A receiver's own thread, inside its callback or not: delivering here could
  // wait for this thread (a modifying tap runs its callback on it), and a
  // listener's or a manager's callback has no delivery in progress to follow.
  const bool handOver = ReceiverCallback::running() || ThreadRunLoop::runningHere();
  {
    MutexLock lock(postedMutex_);
    if (posted_.size() >= kMaxPosted) {
      ++postsDropped_;
      return;
    }
    posted_.push_back(SessionEvent::copyOf(event));
    const std::uint64_t number = postNumbers_.hand();
    if (handOver) lastHandedPost_ = number;
  }
  if (handOver) {
    deliveryWake_.bump();
    return;
  }
  MutexLock deliver(deliverMutex_);
  drainPosted();
}

std::uint64_t WindowServer::droppedPosts() const {
  MutexLock lock(postedMutex_);
  return postsDropped_;
}

bool WindowServer::preflightPostEventAccess() {
  return permissions_.accessibility();
}

bool WindowServer::requestPostEventAccess() {
  permissions_.noteRequest(Permission::accessibility);
  return permissions_.accessibility();
}

bool WindowServer::deliver(SessionEvent& event) {
  ReceiverCallback::forbid("WindowServer::deliver");
  MutexLock lock(deliverMutex_);
  bool reached = deliverLocked(event);
  drainPosted();
  return reached;
}

void WindowServer::drainPosted() {
  for (;;) {
    SessionEvent next;
    {
      MutexLock lock(postedMutex_);
      if (posted_.empty()) return;
      next = posted_.front();
      posted_.pop_front();
    }
    deliverLocked(next);
    postNumbers_.complete(1);
  }
}

bool WindowServer::deliverLocked(SessionEvent& event) {
  platform::EventType type = event.type();
  matching_.clear();
  {
    std::lock_guard lock(registry_->mutex);
    for (auto& tap : registry_->taps)
      if (type < 64 && (tap->mask & (platform::EventMask{1} << type))) matching_.push_back(tap);
  }
  bool passed = true;
  for (auto& tap : matching_)
    if (!passTap(*tap, event)) {
      passed = false;
      break;
    }
  matching_.clear();
  if (passed) received_.record(event);
  return passed;
}

std::optional<std::chrono::steady_clock::time_point> WindowServer::waitLimit() const {
  // On a virtual clock a slow receiver is measured on the clock, not waited out.
  if (clock_.isVirtual()) return std::nullopt;
  return std::chrono::steady_clock::now() + std::chrono::nanoseconds(tapTimeout());
}

bool WindowServer::passTap(Tap& tap, SessionEvent& event) {
  std::shared_ptr<ThreadRunLoop> loop;
  std::shared_ptr<platform::RunLoopSource> source;
  {
    std::lock_guard lock(registry_->mutex);
    if (!tap.valid || !tap.enabled) return true;
    loop = tap.runLoop.lock();
    source = tap.source.lock();
  }
  if (!loop || !source) return true;
  const std::uint64_t start = clock_.uptimeNanos();

  if (!tap.exchange) {
    // The listener gets its own copy and the sender goes on.
    switch (tap.queue->pushEvent(event, start)) {
      case TapQueue::Pushed::queued:
        if (!loop->signal(source.get())) tap.queue->close();
        break;
      case TapQueue::Pushed::full:
        // A listener that does not keep up loses the event and its tap, and
        // is told so once it has caught up.
        if (disableIfEnabled(tap)) tell(tap, et::tapDisabledByTimeout, false);
        break;
      case TapQueue::Pushed::closed:
        break;
    }
    return true;
  }

  TapExchange& exchange = *tap.exchange;
  if (!exchange.handOver(event)) return true;
  if (!loop->signal(source.get())) {
    exchange.close();  // the tap's run loop has ended
    exchange.finish(false);
    return true;
  }
  const std::uint64_t timeout = tapTimeout();
  const TapExchange::Answer answer = exchange.awaitAnswer(clock_, start, timeout);
  if (answer.outcome == TapExchange::Outcome::closed) {
    exchange.finish(false);
    return true;
  }
  const bool late =
      answer.outcome == TapExchange::Outcome::withdrawn || clock_.uptimeNanos() - start > timeout;
  if (late) {
    // The event goes on as it was before this tap.
    exchange.finish(true);
    disableIfEnabled(tap);
    tell(tap, et::tapDisabledByTimeout, answer.outcome == TapExchange::Outcome::answered);
    return true;
  }
  exchange.finish(false);
  if (!answer.result) return false;
  // Changed in place, or another event given back: only then is it copied.
  if (answer.result != exchange.view()) event = SessionEvent::copyOf(*answer.result);
  return true;
}

bool WindowServer::disableIfEnabled(Tap& tap) {
  std::lock_guard lock(registry_->mutex);
  const bool was = tap.valid && tap.enabled;
  tap.enabled = false;
  return was;
}

void WindowServer::tell(Tap& tap, platform::EventType reason, bool wait) {
  std::shared_ptr<ThreadRunLoop> loop;
  std::shared_ptr<platform::RunLoopSource> source;
  {
    std::lock_guard lock(registry_->mutex);
    loop = tap.runLoop.lock();
    source = tap.source.lock();
  }
  if (!loop || !source) return;
  const std::uint64_t notice = tap.queue->pushNotice(devices_.event(reason));
  if (notice == 0) return;
  if (!loop->signal(source.get())) {
    tap.queue->close();
    return;
  }
  if (wait) tap.queue->awaitDone(notice, waitLimit());
}

void WindowServer::awaitListeners() {
  // A tap callback waiting for the listeners would wait for itself.
  if (ReceiverCallback::inTapCallback()) return;
  // On a receiver's thread the delivery thread's deliveries may wait for this
  // thread: only the taps are awaited there.
  const bool awaitPosts = !ThreadRunLoop::runningHere();
  // The handed posts first (their deliveries hand the listeners more), then
  // the taps; a listener's callback may post again, so round again until a
  // round finds no post handed since the one before.
  for (;;) {
    std::uint64_t handed = 0;
    if (awaitPosts) {
      if (!awaitHandedPosts()) return;
      MutexLock lock(postedMutex_);
      handed = lastHandedPost_;
    }
    if (!awaitTaps()) return;
    if (!awaitPosts) return;
    MutexLock lock(postedMutex_);
    if (lastHandedPost_ == handed) return;
  }
}

bool WindowServer::awaitTaps() {
  // Each tap's queue as it stands now; reused by the thread, so no allocation.
  thread_local std::vector<std::pair<std::shared_ptr<Tap>, std::uint64_t>> waits;
  {
    std::lock_guard lock(registry_->mutex);
    // Room for every tap, whether or not it lags this time: how much the
    // wait needs must not depend on how the threads happened to run.
    waits.reserve(registry_->taps.size() + registry_->retired.size());
    for (const auto* list : {&registry_->taps, &registry_->retired})
      for (const auto& tap : *list) {
        const std::uint64_t handed = tap->queue->handed();
        if (!tap->queue->doneWith(handed)) waits.emplace_back(tap, handed);
      }
  }
  bool done = true;
  if (!waits.empty()) {
    // One bound for all: a stuck listener is the system's to disable.
    const auto limit = waitLimit();
    for (const auto& [tap, handed] : waits)
      if (!tap->queue->awaitDone(handed, limit)) {
        done = false;
        break;
      }
  }
  waits.clear();
  return done;
}

std::uint64_t WindowServer::tapTimeout() const {
  return registry_->tapTimeout.load();
}

void WindowServer::setTapTimeout(std::uint64_t nanos) {
  registry_->tapTimeout.store(nanos);
}

bool WindowServer::disableTap(int tapId, TapDisableReason reason) {
  ReceiverCallback::forbid("WindowServer::disableTap");
  MutexLock deliver(deliverMutex_);
  std::shared_ptr<Tap> tap;
  {
    std::lock_guard lock(registry_->mutex);
    for (auto& t : registry_->taps)
      if (t->id == tapId && t->valid) tap = t;
    if (!tap) return false;
    tap->enabled = false;
  }
  // The notice comes after the events a listener was already handed.
  tell(*tap,
       reason == TapDisableReason::timeout ? et::tapDisabledByTimeout : et::tapDisabledByUserInput,
       true);
  return true;
}

void WindowServer::sleep() {
  std::lock_guard lock(registry_->mutex);
  for (auto& tap : registry_->taps)
    if (!tap->listenOnly) tap->enabled = false;
}

void WindowServer::wake() {}

std::vector<TapInfo> WindowServer::taps() const {
  std::lock_guard lock(registry_->mutex);
  std::vector<TapInfo> out;
  for (auto& tap : registry_->taps)
    out.push_back({tap->id, tap->mask, tap->listenOnly, tap->enabled, tap->valid, tap->threadName});
  return out;
}

}  // namespace tollwick::sim
