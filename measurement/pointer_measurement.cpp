#include "measurement/pointer_measurement.h"

#include <cmath>

#include "measurement/measurement_analysis.h"

namespace tollwick {

PointerMeasurement::PointerMeasurement(platform::Platform& os,
                                       std::shared_ptr<platform::Logger> logger)
    : os_(os),
      logger_(std::move(logger)),
      title(os.panels.makeLabel()),
      countdown(os.panels.makeLabel()),
      phaseStart(os.clock.continuousNanos()) {}

void PointerMeasurement::start(const std::string& label) {
  if (collector) return;
  auto fresh = std::make_shared<MovementCollector>(os_);
  if (!fresh->start()) {
    logger_->info("measurement refused (Input Monitoring missing)");
    return;
  }
  collector = std::move(fresh);
  mode = label;
  auto made = os_.panels.makePanel({0, 0, 640, 150}, platform::kWindowStyleMaskTitled,
                                   platform::kBackingStoreBuffered, false);
  made->setTitle("Tollwick: measuring the pointer (" + mode + ")");
  made->setLevel(platform::kFloatingWindowLevel);
  made->setReleasedWhenClosed(false);
  title->setFont(platform::Font::boldSystemFont(20));
  title->setFrame({20, 80, 600, 40});
  countdown->setFont(platform::Font::systemFont(15));
  countdown->setFrame({20, 30, 600, 30});
  made->addToContentView(title);
  made->addToContentView(countdown);
  made->center();
  made->orderFrontRegardless();
  panel = std::move(made);
  beginPhase(0);
  timer = os_.mainQueue.every(kTickNanos, [this] { tick(); });
}

void PointerMeasurement::beginPhase(std::int64_t index) {
  phase = index;
  phaseStart = os_.clock.continuousNanos();
  title->setText(measurementPhases[std::size_t(index)].text);
  if (collector) {
    std::lock_guard guard(collector->lock);
    collector->phase = index;
  }
}

void PointerMeasurement::tick() {
  const double elapsed = double(os_.clock.continuousNanos() - phaseStart) / 1e9;
  const double remaining = measurementPhases[std::size_t(phase)].seconds - elapsed;
  if (remaining > 0) {
    std::size_t windows = 0;
    if (collector) {
      std::lock_guard guard(collector->lock);
      windows = collector->collected.size();
    }
    countdown->setText(std::to_string(static_cast<long long>(std::ceil(remaining))) +
                       " s left     samples so far: " + std::to_string(windows));
  } else if (phase + 1 <= 3) {
    beginPhase(phase + 1);
  } else {
    finish();
  }
}

void PointerMeasurement::finish() {
  if (timer) timer->cancel();
  timer.reset();
  if (!collector) return;
  auto stopped = std::move(collector);
  stopped->stop();
  std::vector<MovementCollector::Sample> windows;
  {
    std::lock_guard guard(stopped->lock);
    windows = stopped->collected;
  }
  stopped.reset();
  auto [saved, stem] = saveMeasurement(windows, mode, os_, *logger_);
  title->setText(saved ? "Done. Saved." : "Done, but the files could not be saved.");
  countdown->setText(saved ? "~/Downloads/mouse-curve-mac/" + stem + ".json" : "");
  os_.mainQueue.after(kCloseDelayNanos, [closing = std::move(panel)] {
    if (closing) closing->close();
  });
}

}  // namespace tollwick
