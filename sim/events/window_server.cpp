#include "sim/events/window_server.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "sim/runtime/futex_word.h"
#include "sim/runtime/session_threads.h"
#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

namespace et = platform::event_type;
namespace fld = platform::field;

namespace {
// Set on a tap thread while a callback runs: posts made there wait for the
// delivery in progress instead of starting one.
thread_local bool tInCallback = false;

// A run loop with no sources left ends, as CFRunLoopRun does.
void detachFrom(const std::shared_ptr<ThreadRunLoop>& loop,
                const std::shared_ptr<platform::RunLoopSource>& source) {
  if (!loop || !source) return;
  loop->removeSource(source, platform::RunLoopMode::commonModes);
  if (loop->sourceCount() == 0) loop->stop();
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
};

struct WindowServer::Registry {
  std::mutex mutex;  // guards the taps and their state
  std::vector<std::shared_ptr<Tap>> taps;
  int nextId = 1;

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
// delivers the tap's events.
class WindowServer::Source : public AttachableSource {
 public:
  Source(std::shared_ptr<platform::MachPort> port, std::shared_ptr<Tap> tap,
         std::weak_ptr<Registry> registry)
      : port_(std::move(port)), tap_(std::move(tap)), registry_(std::move(registry)) {}

  void attached(const std::shared_ptr<platform::RunLoop>& runLoop) override {
    auto registry = registry_.lock();
    if (!registry) return;
    auto info = SessionThreads::current();
    std::lock_guard lock(registry->mutex);
    tap_->runLoop = std::dynamic_pointer_cast<ThreadRunLoop>(runLoop);
    tap_->threadName = info ? info->name : "";
  }
  void detached() override {
    auto registry = registry_.lock();
    if (!registry) return;
    std::lock_guard lock(registry->mutex);
    tap_->runLoop.reset();
  }

 private:
  std::shared_ptr<platform::MachPort> port_;
  std::shared_ptr<Tap> tap_;
  std::weak_ptr<Registry> registry_;
};

// One callback's answer, shared with the block on the tap thread (which may
// outlive the wait when the callback is too slow).
struct WindowServer::Pending {
  FutexWord answered;                 // moved on once, when the callback has returned
  platform::Event* result = nullptr;  // written before answered moves on
  SessionEvent work;
};

namespace {
class SessionEventSource : public platform::EventSource {};
}  // namespace

WindowServer::WindowServer(Permissions& permissions, SessionClock& clock)
    : permissions_(permissions), clock_(clock), registry_(std::make_shared<Registry>()) {
  std::weak_ptr<Registry> weak = registry_;
  Permissions* perms = &permissions_;
  permissions_.addListener([weak, perms](Permission, bool) {
    if (auto registry = weak.lock())
      registry->revoke(perms->accessibility(), perms->inputMonitoring());
  });
}

WindowServer::~WindowServer() = default;

std::shared_ptr<platform::MachPort> WindowServer::tapCreate(
    platform::TapLocation, platform::TapPlacement placement, platform::TapOptions options,
    platform::EventMask mask, platform::TapCallback callback, void* userInfo) {
  bool listenOnly = options == platform::TapOptions::listenOnly;
  bool ax = permissions_.accessibility();
  if (listenOnly ? !(ax || permissions_.inputMonitoring()) : !ax) return nullptr;
  if (!callback) return nullptr;
  auto tap = std::make_shared<Tap>();
  tap->mask = mask;
  tap->listenOnly = listenOnly;
  tap->callback = callback;
  tap->userInfo = userInfo;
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
  std::lock_guard lock(mutex_);
  return hidFlagsLocked();
}

platform::EventFlags WindowServer::modifierMask(std::uint16_t keyCode) {
  switch (keyCode) {
    case 55:
    case 54:
      return platform::flag::command;
    case 56:
    case 60:
      return platform::flag::shift;
    case 58:
    case 61:
      return platform::flag::alternate;
    case 59:
    case 62:
      return platform::flag::control;
    default:
      return 0;
  }
}

platform::EventFlags WindowServer::hidFlagsLocked() const {
  platform::EventFlags flags = heldModifiers_;
  for (auto key : physicalKeys_) flags |= modifierMask(key);
  for (auto key : postedKeys_) flags |= modifierMask(key);
  return flags;
}

void WindowServer::notePostedKey(const platform::Event& event) {
  auto type = event.type();
  if (type != et::keyDown && type != et::keyUp) return;
  auto code = event.integerField(fld::keyboardEventKeycode);
  if (code < 0 || code > 0xFFFF || !modifierMask(std::uint16_t(code))) return;
  std::lock_guard lock(mutex_);
  if (type == et::keyDown)
    postedKeys_.insert(std::uint16_t(code));
  else
    postedKeys_.erase(std::uint16_t(code));
}

std::unique_ptr<platform::Event> WindowServer::createKeyboardEvent(platform::EventSource*,
                                                                   std::uint16_t keyCode,
                                                                   bool keyDown) {
  auto event = std::make_unique<SessionEvent>(deviceEvent(keyDown ? et::keyDown : et::keyUp));
  event->setIntegerField(fld::keyboardEventKeycode, keyCode);
  return event;
}

void WindowServer::post(platform::TapLocation, platform::Event& event) {
  if (!permissions_.accessibility()) return;
  notePostedKey(event);
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(SessionEvent::copyOf(event));
  }
  // Inside a callback the delivery in progress delivers it when it is done.
  if (tInCallback) return;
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
  drainPosted();
  return reached;
}

void WindowServer::drainPosted() {
  for (;;) {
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
  std::vector<std::shared_ptr<Tap>> matching;
  platform::EventType type = event.type();
  {
    std::lock_guard lock(registry_->mutex);
    for (auto& tap : registry_->taps)
      if (type < 64 && (tap->mask & (platform::EventMask{1} << type))) matching.push_back(tap);
  }
  for (auto& tap : matching)
    if (!passTap(tap, event)) return false;
  record(event);
  return true;
}

namespace {
// Sleeps until the answer comes: up to the time-out in real time, or for as
// long as it takes on a virtual clock (where slowness is measured on the
// clock itself). True when answered.
bool waitAnswer(FutexWord& answered, const SessionClock& clock, std::uint64_t timeout) {
  if (clock.isVirtual()) {
    while (answered.load() == 0) answered.waitWhile(0);
    return true;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeout);
  while (answered.load() == 0) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return false;
    answered.waitWhile(0, left);
  }
  return true;
}
}  // namespace

bool WindowServer::passTap(const std::shared_ptr<Tap>& tap, SessionEvent& event) {
  std::shared_ptr<ThreadRunLoop> loop;
  platform::TapCallback callback;
  void* userInfo;
  bool listenOnly;
  {
    std::lock_guard lock(registry_->mutex);
    if (!tap->valid || !tap->enabled) return true;
    loop = tap->runLoop.lock();
    callback = tap->callback;
    userInfo = tap->userInfo;
    listenOnly = tap->listenOnly;
  }
  if (!loop) return true;
  std::uint64_t timeout;
  {
    std::lock_guard lock(mutex_);
    timeout = tapTimeout_;
  }
  auto pending = std::make_shared<Pending>();
  pending->work = event;
  platform::TapProxy proxy{tap.get()};
  std::uint64_t start = clock_.uptimeNanos();
  bool queued = loop->tryPerform([pending, callback, userInfo, proxy] {
    tInCallback = true;
    pending->result = callback(proxy, pending->work.type(), &pending->work, userInfo);
    tInCallback = false;
    pending->answered.bump();
  });
  if (!queued) return true;  // the tap's run loop has ended
  bool answered = waitAnswer(pending->answered, clock_, timeout);
  if (!answered || clock_.uptimeNanos() - start > timeout) {
    {
      std::lock_guard registryLock(registry_->mutex);
      tap->enabled = false;
    }
    // The event goes on as it was before this tap.
    notifyDisabled(tap, et::tapDisabledByTimeout, answered);
    return true;
  }
  if (listenOnly) return true;
  if (!pending->result) return false;
  event =
      pending->result == &pending->work ? pending->work : SessionEvent::copyOf(*pending->result);
  return true;
}

void WindowServer::notifyDisabled(const std::shared_ptr<Tap>& tap, platform::EventType reason,
                                  bool wait) {
  std::shared_ptr<ThreadRunLoop> loop;
  platform::TapCallback callback;
  void* userInfo;
  {
    std::lock_guard lock(registry_->mutex);
    loop = tap->runLoop.lock();
    callback = tap->callback;
    userInfo = tap->userInfo;
  }
  if (!loop) return;
  std::uint64_t timeout;
  {
    std::lock_guard lock(mutex_);
    timeout = tapTimeout_;
  }
  auto pending = std::make_shared<Pending>();
  pending->work = deviceEvent(reason);
  platform::TapProxy proxy{tap.get()};
  bool queued = loop->tryPerform([pending, callback, userInfo, proxy, reason] {
    callback(proxy, reason, &pending->work, userInfo);
    pending->answered.bump();
  });
  if (!queued || !wait) return;
  waitAnswer(pending->answered, clock_, timeout);
}

void WindowServer::record(const SessionEvent& event) {
  std::function<std::string()> frontmost;
  {
    std::lock_guard lock(mutex_);
    frontmost = frontmost_;
  }
  std::string app = frontmost ? frontmost() : "";
  ReceivedEvent r;
  r.type = event.type();
  r.flags = event.flags();
  r.timestamp = event.timestamp();
  r.buttonNumber = event.integerField(fld::mouseEventButtonNumber);
  r.keyCode = event.integerField(fld::keyboardEventKeycode);
  r.deltaAxis1 = event.integerField(fld::scrollWheelEventDeltaAxis1);
  r.deltaAxis2 = event.integerField(fld::scrollWheelEventDeltaAxis2);
  r.isContinuous = event.integerField(fld::scrollWheelEventIsContinuous);
  r.pointDeltaAxis1 = event.integerField(fld::scrollWheelEventPointDeltaAxis1);
  r.pointDeltaAxis2 = event.integerField(fld::scrollWheelEventPointDeltaAxis2);
  r.scrollPhase = event.integerField(fld::scrollWheelEventScrollPhase);
  r.momentumPhase = event.integerField(fld::scrollWheelEventMomentumPhase);
  r.fixedPtDeltaAxis1 = event.doubleField(fld::scrollWheelEventFixedPtDeltaAxis1);
  r.fixedPtDeltaAxis2 = event.doubleField(fld::scrollWheelEventFixedPtDeltaAxis2);
  std::lock_guard lock(mutex_);
  auto it = received_.find(app);
  if (it == received_.end()) it = received_.emplace(std::move(app), Received{}).first;
  Received& log = it->second;
  ++log.total;
  if (log.ring.size() < kReceivedKept) {
    log.ring.push_back(r);
    return;
  }
  log.ring[log.next] = r;
  log.next = (log.next + 1) % kReceivedKept;
}

void WindowServer::setFrontmost(std::function<std::string()> frontmost) {
  std::lock_guard lock(mutex_);
  frontmost_ = std::move(frontmost);
}

std::vector<ReceivedEvent> WindowServer::receivedEvents(const std::string& bundleId) const {
  std::lock_guard lock(mutex_);
  auto it = received_.find(bundleId);
  if (it == received_.end()) return {};
  const Received& log = it->second;
  std::vector<ReceivedEvent> out(log.ring.begin() + std::ptrdiff_t(log.next), log.ring.end());
  out.insert(out.end(), log.ring.begin(), log.ring.begin() + std::ptrdiff_t(log.next));
  return out;
}

std::uint64_t WindowServer::receivedCount(const std::string& bundleId) const {
  std::lock_guard lock(mutex_);
  auto it = received_.find(bundleId);
  return it == received_.end() ? 0 : it->second.total;
}

void WindowServer::clearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

void WindowServer::setTapTimeout(std::uint64_t nanos) {
  std::lock_guard lock(mutex_);
  tapTimeout_ = nanos;
}

bool WindowServer::disableTap(int tapId, TapDisableReason reason) {
  std::lock_guard deliver(deliverMutex_);
  std::shared_ptr<Tap> tap;
  {
    std::lock_guard lock(registry_->mutex);
    for (auto& t : registry_->taps)
      if (t->id == tapId && t->valid) tap = t;
    if (!tap) return false;
    tap->enabled = false;
  }
  notifyDisabled(
      tap,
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

void WindowServer::setHeldModifiers(platform::EventFlags flags) {
  std::lock_guard lock(mutex_);
  heldModifiers_ = flags;
}

void WindowServer::setNaturalScrolling(std::function<bool()> naturalScrolling) {
  std::lock_guard lock(mutex_);
  naturalScrolling_ = std::move(naturalScrolling);
}

platform::Point WindowServer::cursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

SessionEvent WindowServer::deviceEvent(platform::EventType type) const {
  std::lock_guard lock(mutex_);
  return SessionEvent(type, clock_.eventTimestamp(), cursor_, hidFlagsLocked());
}

void WindowServer::applyNaturalScrolling(SessionEvent& event) const {
  std::function<bool()> natural;
  {
    std::lock_guard lock(mutex_);
    natural = naturalScrolling_;
  }
  if (!natural || !natural()) return;
  for (auto f : {fld::scrollWheelEventDeltaAxis1, fld::scrollWheelEventDeltaAxis2,
                 fld::scrollWheelEventPointDeltaAxis1, fld::scrollWheelEventPointDeltaAxis2})
    event.setIntegerField(f, -event.integerField(f));
  for (auto f : {fld::scrollWheelEventFixedPtDeltaAxis1, fld::scrollWheelEventFixedPtDeltaAxis2})
    event.setDoubleField(f, -event.doubleField(f));
}

namespace {
int signOf(double v) {
  return (v > 0) - (v < 0);
}

void setAxis(SessionEvent& e, bool vertical, std::int64_t lines, double fixed,
             std::int64_t points) {
  e.setIntegerField(vertical ? fld::scrollWheelEventDeltaAxis1 : fld::scrollWheelEventDeltaAxis2,
                    lines);
  e.setDoubleField(
      vertical ? fld::scrollWheelEventFixedPtDeltaAxis1 : fld::scrollWheelEventFixedPtDeltaAxis2,
      fixed);
  e.setIntegerField(
      vertical ? fld::scrollWheelEventPointDeltaAxis1 : fld::scrollWheelEventPointDeltaAxis2,
      points);
}
}  // namespace

void WindowServer::scrollWheel(int dy, int dx, int spin, bool fixedPoint) {
  // One event a notch; a fast spin is accelerated to `spin` lines, and its
  // points grow faster than its lines.
  std::int64_t lines = spin > 1 ? spin : 1;
  std::int64_t points = 10 * lines * lines;
  int steps = std::max(std::abs(dy), std::abs(dx));
  for (int i = 0; i < steps; ++i) {
    SessionEvent e = deviceEvent(et::scrollWheel);
    int vy = i < std::abs(dy) ? signOf(dy) : 0;
    int vx = i < std::abs(dx) ? signOf(dx) : 0;
    double fixed = fixedPoint ? 1.0 : 0.0;
    setAxis(e, true, vy * lines, fixed * double(vy * lines), vy * points);
    setAxis(e, false, vx * lines, fixed * double(vx * lines), vx * points);
    e.setIntegerField(fld::scrollWheelEventIsContinuous, 0);
    applyNaturalScrolling(e);
    deliver(e);
  }
}

void WindowServer::scrollTrackpad(double dy, double dx) {
  struct Step {
    double share;
    std::int64_t phase;
    std::int64_t momentum;
  };
  // Fingers on the pad (began, changed, ended), then the glide (momentum).
  static constexpr Step kSteps[] = {{0.1, 1, 0}, {0.2, 2, 0},  {0.2, 2, 0},
                                    {0.2, 2, 0}, {0.0, 4, 0},  {0.15, 0, 1},
                                    {0.1, 0, 2}, {0.05, 0, 2}, {0.0, 0, 3}};
  for (const auto& step : kSteps) {
    SessionEvent e = deviceEvent(et::scrollWheel);
    double py = dy * step.share;
    double px = dx * step.share;
    setAxis(e, true, std::int64_t(py / 10), py / 10, std::llround(py));
    setAxis(e, false, std::int64_t(px / 10), px / 10, std::llround(px));
    e.setIntegerField(fld::scrollWheelEventIsContinuous, 1);
    e.setIntegerField(fld::scrollWheelEventScrollPhase, step.phase);
    e.setIntegerField(fld::scrollWheelEventMomentumPhase, step.momentum);
    applyNaturalScrolling(e);
    deliver(e);
  }
}

void WindowServer::pressButton(int button) {
  if (buttonDown(button)) buttonUp(button);
}

bool WindowServer::buttonDown(int button) {
  return changeButton(button, true);
}

bool WindowServer::buttonUp(int button) {
  return changeButton(button, false);
}

bool WindowServer::buttonHeld(int button) const {
  if (button < 0 || button > 31) return false;
  std::lock_guard lock(mutex_);
  return heldButtons_ & (1u << button);
}

bool WindowServer::changeButton(int button, bool down) {
  if (button < 0 || button > 31) return false;
  {
    std::lock_guard lock(mutex_);
    std::uint32_t bit = 1u << button;
    if (bool(heldButtons_ & bit) == down) return false;
    heldButtons_ ^= bit;
  }
  platform::EventType type = button == 0   ? (down ? et::leftMouseDown : et::leftMouseUp)
                             : button == 1 ? (down ? et::rightMouseDown : et::rightMouseUp)
                                           : (down ? et::otherMouseDown : et::otherMouseUp);
  SessionEvent e = deviceEvent(type);
  e.setIntegerField(fld::mouseEventButtonNumber, button);
  deliver(e);
  return true;
}

bool WindowServer::holdModifierKey(std::uint16_t keyCode) {
  if (!modifierMask(keyCode)) return false;
  {
    std::lock_guard lock(mutex_);
    if (!physicalKeys_.insert(keyCode).second) return false;
  }
  SessionEvent e = deviceEvent(et::flagsChanged);
  e.setIntegerField(fld::keyboardEventKeycode, keyCode);
  deliver(e);
  return true;
}

bool WindowServer::releaseModifierKey(std::uint16_t keyCode) {
  {
    std::lock_guard lock(mutex_);
    if (physicalKeys_.erase(keyCode) == 0) return false;
  }
  SessionEvent e = deviceEvent(et::flagsChanged);
  e.setIntegerField(fld::keyboardEventKeycode, keyCode);
  deliver(e);
  return true;
}

void WindowServer::typeKey(std::uint16_t keyCode, platform::EventFlags extraFlags) {
  for (auto type : {et::keyDown, et::keyUp}) {
    SessionEvent e = deviceEvent(type);
    e.setIntegerField(fld::keyboardEventKeycode, keyCode);
    e.setFlags(e.flags() | extraFlags);
    deliver(e);
  }
}

void WindowServer::moveMouse(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  std::uint32_t held = 0;
  {
    std::lock_guard lock(mutex_);
    held = heldButtons_;
    cursor_.x += dx;
    cursor_.y += dy;
    if (screenWidth_ > 0 && screenHeight_ > 0) {
      cursor_.x = std::clamp(cursor_.x, 0.0, screenWidth_ - 1);
      cursor_.y = std::clamp(cursor_.y, 0.0, screenHeight_ - 1);
    }
  }
  // With a button held the motion is a drag of the lowest held button.
  int button = held ? std::countr_zero(held) : -1;
  SessionEvent e = deviceEvent(button < 0    ? et::mouseMoved
                               : button == 0 ? et::leftMouseDragged
                               : button == 1 ? et::rightMouseDragged
                                             : et::otherMouseDragged);
  if (button >= 0) e.setIntegerField(fld::mouseEventButtonNumber, button);
  e.setDeltaField(fld::mouseEventDeltaX, dx);
  e.setDeltaField(fld::mouseEventDeltaY, dy);
  deliver(e);
}

void WindowServer::warpCursor(platform::Point to) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return;
  std::lock_guard lock(mutex_);
  cursor_ = to;
  if (screenWidth_ > 0 && screenHeight_ > 0) {
    cursor_.x = std::clamp(cursor_.x, 0.0, screenWidth_ - 1);
    cursor_.y = std::clamp(cursor_.y, 0.0, screenHeight_ - 1);
  }
}

void WindowServer::setScreenSize(double width, double height) {
  std::lock_guard lock(mutex_);
  screenWidth_ = width >= 1 ? width : 0;
  screenHeight_ = height >= 1 ? height : 0;
  if (screenWidth_ > 0 && screenHeight_ > 0) {
    cursor_.x = std::clamp(cursor_.x, 0.0, screenWidth_ - 1);
    cursor_.y = std::clamp(cursor_.y, 0.0, screenHeight_ - 1);
  }
}

}  // namespace tollwick::sim
