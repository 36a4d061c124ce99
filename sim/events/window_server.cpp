/*
 * Simulates the system's event-tap service for a test session. tapCreate registers a tap in a
 * shared Registry and returns a Port; createRunLoopSource makes the Source that records which run
 * loop delivers the tap's events; deliver walks every tap whose mask holds the event's type. A
 * listen-only tap gets a queued copy through its TapHandOff and the sender goes on, while a
 * modifying tap's callback runs on its own thread as the delivering thread waits for its answer,
 * bounded by the tap time-out. A tap that is too slow, or too far behind, is disabled and sent a
 * tap-disabled notice on its run loop. deliverMutex_ lets one delivery run at a time, and events
 * posted meanwhile wait in posted_ until that delivery drains them.
 */
#include "sim/events/window_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include "sim/events/tap_hand_off.h"
#include "sim/runtime/futex_word.h"
#include "sim/runtime/session_threads.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

namespace et = platform::event_type;
namespace fld = platform::field;

namespace {
// A run loop with no sources left ends, as CFRunLoopRun does.
void detachFrom(const std::shared_ptr<ThreadRunLoop>& loop,
                const std::shared_ptr<platform::RunLoopSource>& source) {
  // Either pointer is empty when the tap was never attached or its loop or source is already gone;
  // nothing is detached then.
  if (!loop || !source) return;
  loop->removeSource(source, platform::RunLoopMode::commonModes);
  if (loop->sourceCount() == 0) loop->stop();
}
}  // namespace

// Per-tap state. The flags, run loop, source and thread name are read and changed under
// Registry::mutex; valid goes false for good, while enabled can be switched back on by tapEnable
// only while valid holds.
struct WindowServer::Tap {
  int id = 0;
  platform::EventMask mask = 0;
  bool listenOnly = false;
  platform::TapCallback callback = nullptr;
  void* userInfo = nullptr;
  bool enabled = true;
  bool valid = true;
  // Held weakly, so the tap does not keep its loop or source alive; passTap skips a tap whose loop
  // or source has gone.
  std::weak_ptr<ThreadRunLoop> runLoop;
  std::weak_ptr<platform::RunLoopSource> source;
  std::string threadName;
  std::unique_ptr<TapHandOff> handOff;  // made with the tap; internally locked
};

// Kept in a shared_ptr so that ports, sources and the permission listener can hold it weakly and
// find it gone once the server is destroyed.
struct WindowServer::Registry {
  explicit Registry(const SessionClock& sessionClock) : clock(sessionClock) {}

  // The session joins the tap threads before its clock goes.
  const SessionClock& clock;
  // Nanoseconds, one second by default; atomic so the tap's thread can read it without the mutex.
  std::atomic<std::uint64_t> tapTimeout{1'000'000'000};

  // Listen-only work handed out and done: settle() waits until done catches up.
  std::atomic<std::uint64_t> listenerHanded{0};
  std::atomic<std::uint64_t> listenerDone{0};
  FutexWord listenerMoved;  // moved on by every completion

  // The count is raised before the word is bumped, so a waiter that then sees the word move also
  // sees the new count.
  void completeListener(std::size_t items) {
    // A close that let nothing go wakes no one.
    if (items == 0) return;
    listenerDone.fetch_add(items, std::memory_order_seq_cst);
    listenerMoved.bump();
  }
  // Virtual clock: until everything handed so far has run. Real clock: at
  // most the tap time-out, a stuck listener being the system's to disable.
  void settleListeners() {
    // Fixed at entry: work handed out after the call begins is not waited for, so steady delivery
    // cannot hold it off forever.
    const std::uint64_t target = listenerHanded.load(std::memory_order_seq_cst);
    const bool bounded = !clock.isVirtual();
    // Read only when there is a wait to bound: here a clock read is a system call.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (;;) {
      // The word is read before the count: a completion landing between the two reads has already
      // moved the word, so waitWhile returns at once instead of sleeping through it.
      const std::uint32_t seen = listenerMoved.load();
      if (listenerDone.load(std::memory_order_seq_cst) >= target) return;
      // On a virtual clock there is no time to count against, so it waits until the listeners
      // catch up.
      if (!bounded) {
        listenerMoved.waitWhile(seen);
        continue;
      }
      // Set once and reused on each wake-up: with the default 1'000'000'000 ns the whole settle is
      // bounded to one second from its first wait, not one second per wake.
      if (!deadline)
        deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(tapTimeout);
      const auto left = *deadline - std::chrono::steady_clock::now();
      // Past the deadline it returns with listeners still behind, and the caller is not told.
      if (left <= std::chrono::steady_clock::duration::zero()) return;
      listenerMoved.waitWhile(seen, left);
    }
  }

  std::mutex mutex;  // guards the taps and their state
  std::vector<std::shared_ptr<Tap>> taps;
  // Ids start at 1 and only grow, so an id is not reused after its tap is gone.
  int nextId = 1;

  // Marks the tap invalid; the caller detaches what comes back, unlocked.
  static std::pair<std::shared_ptr<ThreadRunLoop>, std::shared_ptr<platform::RunLoopSource>>
  invalidateLocked(Tap& tap) {
    // Called with mutex held; the strong references let the caller detach after releasing the
    // lock, so no run-loop work runs under it.
    tap.valid = false;
    tap.enabled = false;
    return {tap.runLoop.lock(), tap.source.lock()};
  }

  // From a Port's destructor: the tap is no longer matched by deliverLocked, but unlike
  // invalidateLocked its source stays on its run loop. Erasing a tap already removed does nothing.
  void remove(const std::shared_ptr<Tap>& tap) {
    std::lock_guard lock(mutex);
    tap->valid = false;
    tap->enabled = false;
    std::erase(taps, tap);
  }

  // Revoked permissions cut the taps that need them.
  void revoke(bool accessibility, bool inputMonitoring) {
    std::vector<std::pair<std::shared_ptr<ThreadRunLoop>, std::shared_ptr<platform::RunLoopSource>>>
        cut;
    {
      std::lock_guard lock(mutex);
      for (auto& tap : taps) {
        // A listen-only tap survives while either permission remains; a modifying tap needs
        // accessibility. Revoking accessibility with input monitoring still granted cuts only the
        // modifying taps.
        bool allowed = tap->listenOnly ? (accessibility || inputMonitoring) : accessibility;
        // Taps already invalid are skipped, so revoke detaches each tap at most once.
        if (tap->valid && !allowed) cut.push_back(invalidateLocked(*tap));
      }
    }
    for (auto& [loop, source] : cut) detachFrom(loop, source);
  }
};

// The handle tapCreate returns. The Source holds its port, so a tap stays registered while its
// source exists; the last owner's release removes it, if the registry still exists.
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

  // Stores the run loop and the name of the thread making the call, empty when SessionThreads
  // knows no such thread.
  void attached(const std::shared_ptr<platform::RunLoop>& runLoop) override {
    auto registry = registry_.lock();
    if (!registry) return;
    auto info = SessionThreads::current();
    std::lock_guard lock(registry->mutex);
    // Empty for a run loop that is not a ThreadRunLoop, which passTap then treats as unattached.
    tap_->runLoop = std::dynamic_pointer_cast<ThreadRunLoop>(runLoop);
    tap_->threadName = info ? info->name : "";
  }
  // Off its run loop the tap gets nothing more: what waits for it is let go.
  void detached() override {
    if (auto registry = registry_.lock()) {
      std::lock_guard lock(registry->mutex);
      // With no run loop, passTap and notifyDisabled skip the tap from now on.
      tap_->runLoop.reset();
    }
    close();
  }
  // The tap's thread.
  void perform() override {
    auto registry = registry_.lock();
    // With the registry gone there is no count to report to, so the hand-off is only closed.
    if (!registry) {
      tap_->handOff->close();
      return;
    }
    // Built per perform: it lends the tap thread the clock, time-out, disabling and completion
    // counting through the registry, which the lock above keeps alive for the call.
    Server server(*registry, *tap_);
    tap_->handOff->perform(server);
  }

 private:
  class Server : public TapHandOff::Listener {
   public:
    Server(Registry& registry, Tap& tap) : registry_(registry), tap_(tap) {}
    std::uint64_t now() override { return registry_.clock.uptimeNanos(); }
    std::uint64_t timeout() override { return registry_.tapTimeout.load(); }
    // True only for the call that actually turns the tap off; an already disabled or invalid tap
    // gives false.
    bool disable() override {
      std::lock_guard lock(registry_.mutex);
      if (!tap_.valid || !tap_.enabled) return false;
      tap_.enabled = false;
      return true;
    }
    void completed(std::size_t items) override { registry_.completeListener(items); }

   private:
    Registry& registry_;
    Tap& tap_;
  };

  void close() {
    // Entries let go unrun count as done, so a settle waiting on them does not sit until its
    // deadline.
    const std::size_t dropped = tap_->handOff->close();
    if (auto registry = registry_.lock()) registry->completeListener(dropped);
  }

  std::shared_ptr<platform::MachPort> port_;
  std::shared_ptr<Tap> tap_;
  std::weak_ptr<Registry> registry_;
};

// A tap-disabled notice's answer, shared with the block on the tap thread
// (which may outlive the wait when the callback is too slow).
struct WindowServer::Pending {
  FutexWord answered;  // moved on once, when the callback has returned
  // The notice event the callback is handed; kept in the shared block so it outlives a waiter that
  // gave up.
  SessionEvent work;
};

namespace {
// The event constructors below ignore the source they are given.
class SessionEventSource : public platform::EventSource {};
}  // namespace

// devices_ delivers the events it generates through deliver, so device input passes the same
// matching taps as posted events.
WindowServer::WindowServer(Permissions& permissions, SessionClock& clock)
    : permissions_(permissions),
      clock_(clock),
      registry_(std::make_shared<Registry>(clock)),
      devices_(clock, [this](SessionEvent& event) { return deliver(event); }) {
  // The listener holds the registry weakly, so a permission change after the server is gone does
  // nothing.
  std::weak_ptr<Registry> weak = registry_;
  Permissions* perms = &permissions_;
  permissions_.addListener([weak, perms](Permission, bool) {
    if (auto registry = weak.lock())
      registry->revoke(perms->accessibility(), perms->inputMonitoring());
  });
  // Room for the usual number of matching taps, so most deliveries do not allocate; more still
  // work as the vector grows.
  matching_.reserve(8);
  // Listen-only callbacks run at the time they were handed their event.
  if (clock_.isVirtual()) clock_.setSettle([this] { settleListeners(); });
}

WindowServer::~WindowServer() {
  // The settle hook captures this, so it is unhooked before the server goes.
  if (clock_.isVirtual()) clock_.setSettle(nullptr);
}

std::shared_ptr<platform::MachPort> WindowServer::tapCreate(
    platform::TapLocation, platform::TapPlacement placement, platform::TapOptions options,
    platform::EventMask mask, platform::TapCallback callback, void* userInfo) {
  bool listenOnly = options == platform::TapOptions::listenOnly;
  bool ax = permissions_.accessibility();
  // Listen-only taps need accessibility or input monitoring, modifying taps accessibility; without
  // it no tap is made and nullptr comes back, as for a null callback.
  if (listenOnly ? !(ax || permissions_.inputMonitoring()) : !ax) return nullptr;
  if (!callback) return nullptr;
  auto tap = std::make_shared<Tap>();
  tap->mask = mask;
  tap->listenOnly = listenOnly;
  tap->callback = callback;
  tap->userInfo = userInfo;
  // The proxy is the Tap's address; notifyDisabled makes the same value, so a callback sees one
  // proxy for both events and notices.
  tap->handOff =
      std::make_unique<TapHandOff>(listenOnly, callback, userInfo, platform::TapProxy{tap.get()});
  {
    std::lock_guard lock(registry_->mutex);
    tap->id = registry_->nextId++;
    auto& list = registry_->taps;
    // headInsert puts the tap first, so it sees each event before the taps already listed.
    if (placement == platform::TapPlacement::headInsert)
      list.insert(list.begin(), tap);
    else
      list.push_back(tap);
  }
  return std::make_shared<Port>(tap, registry_);
}

std::shared_ptr<WindowServer::Tap> WindowServer::tapOf(platform::MachPort& port) const {
  // A port not made by tapCreate gives null, and each caller below then does nothing or returns
  // false.
  auto* ours = dynamic_cast<Port*>(&port);
  return ours ? ours->tap() : nullptr;
}

void WindowServer::tapEnable(platform::MachPort& port, bool enable) {
  auto tap = tapOf(port);
  if (!tap) return;
  std::lock_guard lock(registry_->mutex);
  // An invalidated tap stays off: enabling it does nothing.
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
    // Erased at once, unlike revoke, which leaves the tap listed but invalid.
    std::erase(registry_->taps, tap);
  }
  detachFrom(cut.first, cut.second);
}

std::shared_ptr<platform::RunLoopSource> WindowServer::createRunLoopSource(
    std::shared_ptr<platform::MachPort> port) {
  auto tap = port ? tapOf(*port) : nullptr;
  if (!tap) return nullptr;
  auto source = std::make_shared<Source>(std::move(port), tap, registry_);
  std::lock_guard lock(registry_->mutex);
  // A second source for the same port replaces the weak reference; passTap signals only the
  // latest.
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
  // Integer division truncates toward zero: dy 25 gives 2 lines, -25 gives -2, and any dy between
  // -9 and 9 gives 0.
  event->setIntegerField(fld::scrollWheelEventDeltaAxis1, dy / 10);
  event->setIntegerField(fld::scrollWheelEventDeltaAxis2, dx / 10);
  return event;
}

void WindowServer::post(platform::TapLocation, platform::Event& event) {
  // Without accessibility the post is dropped silently.
  if (!permissions_.accessibility()) return;
  devices_.notePosted(event);
  {
    // Queued under mutex_, not deliverMutex_, so a post from a callback never waits on the
    // delivery running it.
    std::lock_guard lock(mutex_);
    posted_.push_back(SessionEvent::copyOf(event));
  }
  // Inside a callback the delivery in progress delivers it when it is done.
  if (TapHandOff::inCallback()) return;
  // Waits out any delivery on another thread; that delivery's own drain may already have taken
  // this event, and the drain here then returns at once.
  std::lock_guard deliver(deliverMutex_);
  drainPosted();
}

bool WindowServer::preflightPostEventAccess() {
  return permissions_.accessibility();
}

bool WindowServer::requestPostEventAccess() {
  permissions_.noteRequest(Permission::accessibility);
  return permissions_.accessibility();
}

bool WindowServer::deliver(SessionEvent& event) {
  std::lock_guard lock(deliverMutex_);
  bool reached = deliverLocked(event);
  // Draining after the event keeps posted events behind it, including those posted from its
  // callbacks.
  drainPosted();
  return reached;
}

void WindowServer::drainPosted() {
  for (;;) {
    // One event at a time, with mutex_ released before delivering, so callbacks can post more and
    // this loop picks them up; it ends only once the queue is empty.
    SessionEvent next;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return;
      next = posted_.front();
      posted_.pop_front();
    }
    deliverLocked(next);
  }
}

bool WindowServer::deliverLocked(SessionEvent& event) {
  platform::EventType type = event.type();
  // Copied out under the registry lock so callbacks run without it; matching_ is reused across
  // deliveries under deliverMutex_.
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

namespace {
// Sleeps until the notice is answered: up to the time-out in real time, or
// for as long as it takes on a virtual clock.
void waitNotice(FutexWord& answered, const SessionClock& clock, std::uint64_t timeout) {
  if (clock.isVirtual()) {
    while (answered.load() == 0) answered.waitWhile(0);
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeout);
  while (answered.load() == 0) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return;
    answered.waitWhile(0, left);
  }
}
}  // namespace

bool WindowServer::passTap(Tap& tap, SessionEvent& event) {
  std::shared_ptr<ThreadRunLoop> loop;
  std::shared_ptr<platform::RunLoopSource> source;
  bool listenOnly;
  {
    std::lock_guard lock(registry_->mutex);
    // A disabled or invalid tap is passed over; true lets the event go on.
    if (!tap.valid || !tap.enabled) return true;
    loop = tap.runLoop.lock();
    source = tap.source.lock();
    listenOnly = tap.listenOnly;
  }
  if (!loop || !source) return true;
  TapHandOff& handOff = *tap.handOff;
  // The hand-out time: a listener's queue times its callback from it, and a modifying tap's answer
  // is judged late against it.
  const std::uint64_t start = clock_.uptimeNanos();

  if (listenOnly) {
    // The listener gets its own copy and the sender goes on.
    registry_->listenerHanded.fetch_add(1, std::memory_order_seq_cst);
    switch (handOff.queue(event, start)) {
      case TapHandOff::Queued::queued:
        // A loop that refuses the signal has ended; closing lets go of everything waiting, and
        // that is counted done.
        if (!loop->signal(source.get())) registry_->completeListener(handOff.close());
        return true;
      case TapHandOff::Queued::full:
        registry_->completeListener(1);
        // A listener that does not keep up loses the event and its tap, and
        // is told so once it has caught up.
        if (disableIfEnabled(tap) && handOff.queueNotice(et::tapDisabledByTimeout)) {
          registry_->listenerHanded.fetch_add(1, std::memory_order_seq_cst);
          if (!loop->signal(source.get())) registry_->completeListener(handOff.close());
        }
        return true;
      case TapHandOff::Queued::closed:
        registry_->completeListener(1);
        return true;
    }
    return true;
  }

  // When handOver refuses, the event goes on unchanged.
  if (!handOff.handOver(event)) return true;
  if (!loop->signal(source.get())) {
    handOff.close();  // the tap's run loop has ended
    handOff.finish(false);
    return true;
  }
  const std::uint64_t timeout = tapTimeout();
  const TapHandOff::Answer answer = handOff.awaitAnswer(clock_, start, timeout);
  if (answer.outcome == TapHandOff::Outcome::closed) {
    handOff.finish(false);
    return true;
  }
  const bool late =
      answer.outcome == TapHandOff::Outcome::withdrawn || clock_.uptimeNanos() - start > timeout;
  if (late) {
    // The event goes on as it was before this tap.
    handOff.finish(true);
    disableIfEnabled(tap);
    // Waits only when the callback answered; otherwise the tap thread may still be inside it, and
    // the notice queued behind could not run while this thread waited.
    notifyDisabled(tap, et::tapDisabledByTimeout, answer.outcome == TapHandOff::Outcome::answered);
    return true;
  }
  handOff.finish(false);
  // A null result means the tap dropped the event: delivery stops here.
  if (!answer.result) return false;
  // Changed in place, or another event given back: only then is it copied.
  if (answer.result != handOff.view()) event = SessionEvent::copyOf(*answer.result);
  return true;
}

bool WindowServer::disableIfEnabled(Tap& tap) {
  std::lock_guard lock(registry_->mutex);
  // Whether this call turned the tap off; enabled is cleared either way.
  const bool was = tap.valid && tap.enabled;
  tap.enabled = false;
  return was;
}

void WindowServer::notifyDisabled(Tap& tap, platform::EventType reason, bool wait) {
  std::shared_ptr<ThreadRunLoop> loop;
  platform::TapCallback callback;
  void* userInfo;
  {
    std::lock_guard lock(registry_->mutex);
    loop = tap.runLoop.lock();
    callback = tap.callback;
    userInfo = tap.userInfo;
  }
  if (!loop) return;
  const std::uint64_t timeout = tapTimeout();
  auto pending = std::make_shared<Pending>();
  pending->work = devices_.event(reason);
  platform::TapProxy proxy{&tap};
  // The block captures the shared Pending, so it may run after a waiter gave up; a refused block
  // leaves nothing to wait for.
  bool queued = loop->tryPerform([pending, callback, userInfo, proxy, reason] {
    callback(proxy, reason, &pending->work, userInfo);
    pending->answered.bump();
  });
  if (!queued || !wait) return;
  waitNotice(pending->answered, clock_, timeout);
}

void WindowServer::settleListeners() {
  // A callback waiting for the listeners would wait for itself.
  if (TapHandOff::inCallback()) return;
  registry_->settleListeners();
}

void WindowServer::setFrontmost(std::function<std::string()> frontmost) {
  received_.setFrontmost(std::move(frontmost));
}

std::vector<ReceivedEvent> WindowServer::receivedEvents(const std::string& bundleId) const {
  return received_.events(bundleId);
}

std::uint64_t WindowServer::receivedCount(const std::string& bundleId) const {
  return received_.count(bundleId);
}

void WindowServer::clearReceived() {
  received_.clear();
}

std::uint64_t WindowServer::tapTimeout() const {
  return registry_->tapTimeout.load();
}

void WindowServer::setTapTimeout(std::uint64_t nanos) {
  registry_->tapTimeout.store(nanos);
}

bool WindowServer::disableTap(int tapId, TapDisableReason reason) {
  std::lock_guard deliver(deliverMutex_);
  std::shared_ptr<Tap> tap;
  {
    std::lock_guard lock(registry_->mutex);
    for (auto& t : registry_->taps)
      if (t->id == tapId && t->valid) tap = t;
    // Only a valid tap with this id is disabled; otherwise false and no notice is sent.
    if (!tap) return false;
    tap->enabled = false;
  }
  // The notice comes after the events a listener was already handed.
  if (tap->listenOnly) settleListeners();
  // Waits for the callback's answer, up to the time-out on a real clock.
  notifyDisabled(
      *tap,
      reason == TapDisableReason::timeout ? et::tapDisabledByTimeout : et::tapDisabledByUserInput,
      true);
  return true;
}

// Only modifying taps go off; listen-only ones keep receiving. wake restores nothing, so they stay
// off until tapEnable.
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

// ---- the input devices ----

platform::EventFlags WindowServer::modifierMask(std::uint16_t keyCode) {
  return InputDevices::modifierMask(keyCode);
}

void WindowServer::setHeldModifiers(platform::EventFlags flags) {
  devices_.setHeldModifiers(flags);
}

bool WindowServer::holdModifierKey(std::uint16_t keyCode) {
  return devices_.holdModifierKey(keyCode);
}

bool WindowServer::releaseModifierKey(std::uint16_t keyCode) {
  return devices_.releaseModifierKey(keyCode);
}

void WindowServer::typeKey(std::uint16_t keyCode, platform::EventFlags extraFlags) {
  devices_.typeKey(keyCode, extraFlags);
}

void WindowServer::scrollWheel(int dy, int dx, int spin, bool fixedPoint) {
  devices_.scrollWheel(dy, dx, spin, fixedPoint);
}

void WindowServer::scrollTrackpad(double dy, double dx) {
  devices_.scrollTrackpad(dy, dx);
}

void WindowServer::setNaturalScrolling(std::function<bool()> naturalScrolling) {
  devices_.setNaturalScrolling(std::move(naturalScrolling));
}

void WindowServer::pressButton(int button) {
  // The release follows only when buttonDown reports the press changed the button's state.
  if (buttonDown(button)) buttonUp(button);
}

bool WindowServer::buttonDown(int button) {
  return devices_.changeButton(button, true);
}

bool WindowServer::buttonUp(int button) {
  return devices_.changeButton(button, false);
}

bool WindowServer::buttonHeld(int button) const {
  return devices_.buttonHeld(button);
}

void WindowServer::moveMouse(double dx, double dy) {
  devices_.moveMouse(dx, dy);
}

platform::Point WindowServer::cursor() const {
  return devices_.cursor();
}

void WindowServer::setScreenSize(double width, double height) {
  devices_.setScreenSize(width, height);
}

void WindowServer::warpCursor(platform::Point to) {
  devices_.warpCursor(to);
}

}  // namespace tollwick::sim
