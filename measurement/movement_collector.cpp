#include "measurement/movement_collector.h"

#include <cmath>

namespace tollwick {

namespace {
constexpr double kMinWindowSeconds = 0.03;
constexpr double kMaxWindowSeconds = 0.09;
}  // namespace

MovementCollector::MovementCollector(platform::Platform& os) : os_(os) {}

bool MovementCollector::start() {
  auto created = os_.hid.createManager();
  if (!created) return false;
  created->setDeviceMatching(platform::Dict{
      {"DeviceUsagePage", platform::Value(std::int64_t{platform::kHidPageGenericDesktop})},
      {"DeviceUsage", platform::Value(std::int64_t{platform::kHidUsageGdMouse})}});
  created->registerInputValueCallback(inputValueCallback, this);
  if (created->open(0) != platform::kHidReturnSuccess) return false;
  manager = std::move(created);
  tap = EventTapThread::start(os_.events, os_.threads, "Tollwick measurement: pointer",
                              kPointerMask, true,
                              // Each callback holds the collector for its length,
                              // so a finish that drops it cannot free it mid-call.
                              [owner = weak_from_this()](platform::EventType, platform::Event& e) {
                                if (auto self = owner.lock()) self->handlePointer(e);
                                return true;
                              });
  if (!tap) {
    manager->close(0);
    manager.reset();
    return false;
  }
  auto semaphore = os_.threads.makeSemaphore(0);
  os_.threads.start("Tollwick measurement: mouse", platform::QualityOfService::userInteractive,
                    [self = shared_from_this(), semaphore] { self->deviceThreadMain(semaphore); });
  semaphore->wait();
  return true;
}

void MovementCollector::deviceThreadMain(std::shared_ptr<platform::Semaphore> semaphore) {
  auto runLoop = os_.threads.currentRunLoop();
  if (manager) manager->scheduleWithRunLoop(runLoop, platform::RunLoopMode::defaultMode);
  deviceRunLoop = runLoop;
  semaphore->signal();
  runLoop->run();
}

void MovementCollector::inputValueCallback(void* context, int, void*,
                                           const platform::HidValue& value) {
  if (!context) return;
  auto self = static_cast<MovementCollector*>(context)->shared_from_this();
  self->handleValue(value);
}

void MovementCollector::handleValue(const platform::HidValue& value) {
  if (value.usagePage != platform::kHidPageGenericDesktop) return;
  if (value.usage != platform::kHidUsageGdX && value.usage != platform::kHidUsageGdY) return;
  const std::uint64_t stamp = value.timestamp;
  std::lock_guard guard(lock);
  if (stamp != reportStamp) {
    if (reportX != 0 || reportY != 0) {
      counts += std::sqrt(double(reportX * reportX + reportY * reportY));
      reports += 1;
    }
    reportX = 0;
    reportY = 0;
    reportStamp = stamp;
  }
  (value.usage == platform::kHidUsageGdX ? reportX : reportY) += value.integerValue;
}

void MovementCollector::handlePointer(platform::Event& event) {
  const std::uint64_t now = os_.clock.uptimeNanos();
  const double dx = event.doubleField(platform::field::mouseEventDeltaX);
  const double dy = event.doubleField(platform::field::mouseEventDeltaY);
  points += std::sqrt(dx * dx + dy * dy);
  const platform::Point location = event.location();
  if (lastLocation)
    travelled += std::hypot(location.x - lastLocation->x, location.y - lastLocation->y);
  lastLocation = location;
  const double elapsed = double(now - windowStart) / 1e9;
  if (windowStart == 0 || elapsed >= kMinWindowSeconds) {
    {
      std::lock_guard guard(lock);
      closeWindow(elapsed);
    }
    points = 0;
    travelled = 0;
    windowStart = now;
  }
}

void MovementCollector::closeWindow(double seconds) {
  if (windowStart != 0 && phase > 0 && seconds < kMaxWindowSeconds && counts >= 4 && reports >= 2 &&
      collected.size() < kMaxWindows)
    collected.push_back({seconds, counts, double(reports), points, travelled, phase});
  counts = 0;
  reports = 0;
}

void MovementCollector::stop() {
  if (tap) tap->stop();
  tap.reset();
  if (manager) {
    if (deviceRunLoop) {
      manager->unscheduleFromRunLoop(deviceRunLoop, platform::RunLoopMode::defaultMode);
      deviceRunLoop->stop();
    }
    manager->close(0);
  }
  manager.reset();
  deviceRunLoop.reset();
}

}  // namespace tollwick
