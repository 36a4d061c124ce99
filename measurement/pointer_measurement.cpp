/*
 * Runs one guided measurement. start creates and starts a collector, builds the panel and starts a
 * 100 ms timer. tick counts down the current phase, moves through phases 0 to 3, and calls finish
 * once the last phase runs out. finish stops the collector, saves its windows and closes the panel
 * 4 s later. A set collector_ means a measurement runs.
 */
#include "measurement/pointer_measurement.h"

#include <cmath>

#include "measurement/measurement_analysis.h"

namespace tollwick {

PointerMeasurement::PointerMeasurement(platform::Platform& os,
                                       std::shared_ptr<platform::Logger> logger)
    : os_(os),
      logger_(std::move(logger)),
      title_(os.panels.makeLabel()),
      countdown_(os.panels.makeLabel()),
      phaseStart_(os.clock.continuousNanos()) {
  // A pair a killed agent left half written is one measurement again.
  os.files.settleWrites(measurementFolder(os));
}

PointerMeasurement::~PointerMeasurement() {
  // The timer's action uses this object; the collector's threads end with it.
  if (timer_) timer_->cancel();
  if (collector_) collector_->stop();
}

void PointerMeasurement::start(const std::string& label) {
  // A second start while one runs does nothing.
  if (collector_) return;
  auto fresh = std::make_shared<MovementCollector>(os_);
  // If the collector cannot start, it is dropped here, and no panel or timer is made.
  if (!fresh->start()) {
    logger_->info("measurement refused (Input Monitoring missing)");
    return;
  }
  collector_ = std::move(fresh);
  mode_ = label;
  auto made = os_.panels.makePanel({0, 0, 640, 150}, platform::kWindowStyleMaskTitled,
                                   platform::kBackingStoreBuffered, false);
  made->setTitle("Tollwick: measuring the pointer (" + mode_ + ")");
  made->setLevel(platform::kFloatingWindowLevel);
  made->setReleasedWhenClosed(false);
  title_->setFont(platform::Font::boldSystemFont(20));
  title_->setFrame({20, 80, 600, 40});
  countdown_->setFont(platform::Font::systemFont(15));
  countdown_->setFrame({20, 30, 600, 30});
  made->addToContentView(title_);
  made->addToContentView(countdown_);
  made->center();
  made->orderFrontRegardless();
  panel_ = std::move(made);
  // Phase 0 is set before the timer exists, so the first tick reads a valid phaseStart_.
  beginPhase(0);
  // The action captures this; the destructor and finish cancel the timer.
  timer_ = os_.mainQueue.every(kTickNanos, [this] { tick(); });
}

void PointerMeasurement::beginPhase(std::int64_t index) {
  phase_ = index;
  phaseStart_ = os_.clock.continuousNanos();
  title_->setText(measurementPhases[std::size_t(index)].text);
  if (collector_) collector_->setPhase(index);
}

void PointerMeasurement::tick() {
  const double elapsed = double(os_.clock.continuousNanos() - phaseStart_) / 1e9;
  const double remaining = measurementPhases[std::size_t(phase_)].seconds - elapsed;
  if (remaining > 0) {
    const std::size_t windows = collector_ ? collector_->windowCount() : 0;
    // ceil rounds up: 11.3 s remaining shows as 12.
    countdown_->setText(std::to_string(static_cast<long long>(std::ceil(remaining))) +
                        " s left     samples so far: " + std::to_string(windows));
  } else if (phase_ + 1 <= 3) {
    beginPhase(phase_ + 1);
  } else {
    finish();
  }
}

void PointerMeasurement::finish() {
  if (timer_) timer_->cancel();
  timer_.reset();
  if (!collector_) return;
  // Moving the collector out makes isRunning false at once and turns a second finish into a no-op
  // through the check above.
  auto stopped = std::move(collector_);
  stopped->stop();
  const std::vector<MovementCollector::Sample> windows = stopped->windows();
  // The collector is stopped before its windows are copied, so none arrives after the copy.
  // Dropping this reference frees it unless a pointer callback in flight still holds it.
  stopped.reset();
  auto [saved, stem] = saveMeasurement(windows, mode_, os_, *logger_);
  title_->setText(saved ? "Done. Saved." : "Done, but the files could not be saved.");
  countdown_->setText(saved ? "~/Downloads/mouse-curve-mac/" + stem + ".json" : "");
  // The panel moves into the delayed action, so it lives until it is closed, and panel_ is left
  // empty.
  os_.mainQueue.after(kCloseDelayNanos, [closing = std::move(panel_)] {
    if (closing) closing->close();
  });
}

}  // namespace tollwick
