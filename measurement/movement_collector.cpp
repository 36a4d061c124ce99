/*
 * Pairs raw device motion with cursor motion in short windows. handleValue folds each HID report's
 * X and Y into one length in counts, while handlePointer sums pointer deltas and on-screen travel
 * in points. Each pointer event at least 30 ms after the last close ends the current window
 * through closeWindow. start schedules the HID manager on the tap thread's run loop, so both
 * callbacks run on that one thread. lock_ guards only the state that the main thread also reads or
 * sets.
 */
#include "measurement/movement_collector.h"

#include <cmath>

namespace tollwick {

namespace {
constexpr double kMinWindowSeconds = 0.03;
// A window this long or longer is not kept; see keepsWindow.
constexpr double kMaxWindowSeconds = 0.09;
}  // namespace

MovementCollector::MovementCollector(platform::Platform& os) : os_(os) {}

MovementCollector::~MovementCollector() {
  stop();
  // Waits for the tap's thread to end: a HID callback may still run on it
  // meanwhile, and uses this object.
  tap_ = EventTapThread();
}

bool MovementCollector::start() {
  auto created = os_.hid.createManager();
  if (!created) return false;
  created->setDeviceMatching(platform::Dict{
      {"DeviceUsagePage", platform::Value(std::int64_t{platform::kHidPageGenericDesktop})},
      {"DeviceUsage", platform::Value(std::int64_t{platform::kHidUsageGdMouse})}});
  created->registerInputValueCallback(inputValueCallback, this);
  // On any return before manager_ is set, created goes out of scope here, so no manager stays
  // open.
  if (created->open(0) != platform::kHidReturnSuccess) return false;
  manager_ = std::move(created);
  // weak_from_this is empty unless a shared_ptr owns the collector, and then every callback would
  // skip handlePointer; the measurement creates it with make_shared.
  tap_ = EventTapThread::start(os_.events, os_.threads, "Tollwick measurement: pointer",
                               kPointerMask, true,
                               // Each callback holds the collector for its length,
                               // so a finish that drops it cannot free it mid-call.
                               [owner = weak_from_this()](platform::EventType, platform::Event& e) {
                                 if (auto self = owner.lock()) self->handlePointer(e);
                                 return true;
                               });
  // If the tap cannot start, the manager opened above is closed and dropped, so false leaves
  // nothing running.
  if (!tap_) {
    manager_->close(0);
    manager_.reset();
    return false;
  }
  // The values and the pointer events come in turn on one thread, each report's
  // values before its pointer event: a window counts what came before it,
  // without a lock held across the two or a second thread to wait for.
  tapRunLoop_ = tap_.runLoop();
  manager_->scheduleWithRunLoop(tapRunLoop_, platform::RunLoopMode::defaultMode);
  return true;
}

void MovementCollector::inputValueCallback(void* context, int, void*,
                                           const platform::HidValue& value) {
  // A null context is ignored rather than dereferenced.
  if (!context) return;
  static_cast<MovementCollector*>(context)->handleValue(value);
}

// The values of one HID report share a timestamp, so a new stamp means the previous report is
// complete. Its X and Y become one length: X 3 and Y 4 give 5 counts and one report. A report with
// no motion adds neither. The newest report stays pending until a value with another stamp
// arrives.
void MovementCollector::handleValue(const platform::HidValue& value) {
  if (value.usagePage != platform::kHidPageGenericDesktop) return;
  if (value.usage != platform::kHidUsageGdX && value.usage != platform::kHidUsageGdY) return;
  const std::uint64_t stamp = value.timestamp;
  std::lock_guard guard(lock_);
  if (stamp != reportStamp_) {
    if (reportX_ != 0 || reportY_ != 0) {
      counts_ += std::sqrt(double(reportX_ * reportX_ + reportY_ * reportY_));
      reports_ += 1;
    }
    reportX_ = 0;
    reportY_ = 0;
    reportStamp_ = stamp;
  }
  (value.usage == platform::kHidUsageGdX ? reportX_ : reportY_) += value.integerValue;
}

// The first event only adds its deltas and sets lastLocation_, so travel needs two events. The
// first event also has windowStart_ 0, so closeWindow receives open false and keeps nothing, but
// still resets the counters. Example: events at 0, 20 and 35 ms after a close; the 35 ms event
// closes a 0.035 s window that includes its own deltas.
void MovementCollector::handlePointer(platform::Event& event) {
  const std::uint64_t now = os_.clock.uptimeNanos();
  const double dx = event.doubleField(platform::field::mouseEventDeltaX);
  const double dy = event.doubleField(platform::field::mouseEventDeltaY);
  points_ += std::sqrt(dx * dx + dy * dy);
  const platform::Point location = event.location();
  if (lastLocation_)
    travelled_ += std::hypot(location.x - lastLocation_->x, location.y - lastLocation_->y);
  lastLocation_ = location;
  const double elapsed = double(now - windowStart_) / 1e9;
  if (windowStart_ == 0 || elapsed >= kMinWindowSeconds) {
    {
      std::lock_guard guard(lock_);
      // counts_ and reports_ are shared with the accessors, so they are read and reset only under
      // the lock.
      closeWindow(elapsed);
    }
    points_ = 0;
    travelled_ = 0;
    windowStart_ = now;
  }
}

bool MovementCollector::keepsWindow(bool open, std::int64_t phase, double seconds, double counts,
                                    std::int64_t reports) {
  return open && phase > 0 && seconds < kMaxWindowSeconds && counts >= 4 && reports >= 2;
}

void MovementCollector::closeWindow(double seconds) {
  // Past kMaxWindows, windows are dropped, but the counts are reset either way, so each window
  // starts from zero.
  if (keepsWindow(windowStart_ != 0, phase_, seconds, counts_, reports_) &&
      collected_.size() < kMaxWindows)
    collected_.push_back({seconds, counts_, double(reports_), points_, travelled_, phase_});
  counts_ = 0;
  reports_ = 0;
}

void MovementCollector::setPhase(std::int64_t phase) {
  std::lock_guard guard(lock_);
  phase_ = phase;
}

std::vector<MovementCollector::Sample> MovementCollector::windows() const {
  std::lock_guard guard(lock_);
  // Returns a copy, so the caller reads it without holding the lock.
  return collected_;
}

std::size_t MovementCollector::windowCount() const {
  std::lock_guard guard(lock_);
  return collected_.size();
}

std::pair<double, std::int64_t> MovementCollector::pendingMotion() const {
  std::lock_guard guard(lock_);
  return {counts_, reports_};
}

bool MovementCollector::isCollecting() const {
  // True while either half still runs, not only when both do.
  return manager_ != nullptr || tap_.isRunning();
}

void MovementCollector::stop() {
  // tapStopped_ keeps tap_.stop to one call, for example when finish and then the destructor both
  // call stop.
  if (tap_ && !tapStopped_) tap_.stop();
  tapStopped_ = true;
  if (manager_) {
    // tapRunLoop_ is the loop that start scheduled the manager on, so it is unscheduled from that
    // same loop before it is closed.
    manager_->unscheduleFromRunLoop(tapRunLoop_, platform::RunLoopMode::defaultMode);
    manager_->close(0);
  }
  manager_.reset();
  tapRunLoop_.reset();
}

}  // namespace tollwick
