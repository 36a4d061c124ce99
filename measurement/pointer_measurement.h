// The guided pointer measurement: a floating panel that walks the user
// through four timed phases while a MovementCollector records, then saves the
// windows and shows the outcome; the panel closes 4 s after the end. One
// measurement at a time. Main thread only. Going, it stops its timer and its
// collector.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "measurement/movement_collector.h"
#include "platform/platform.h"

namespace tollwick {

struct MeasurementPhase {
  const char* text;
  double seconds;
};

inline constexpr std::array<MeasurementPhase, 4> measurementPhases{{
    {"Get ready", 4},
    {"SLOW: move the mouse slowly, in wide circles", 12},
    {"NORMAL: move the mouse as you usually do", 12},
    {"FAST: quick flicks, left and right", 12},
}};

class PointerMeasurement {
 public:
  static constexpr std::uint64_t kTickNanos = 100'000'000;
  static constexpr std::uint64_t kCloseDelayNanos = 4'000'000'000;

  PointerMeasurement(platform::Platform& os, std::shared_ptr<platform::Logger> logger);
  ~PointerMeasurement();
  PointerMeasurement(const PointerMeasurement&) = delete;
  PointerMeasurement& operator=(const PointerMeasurement&) = delete;

  // Starts a measurement labelled with the mode; nothing while one runs.
  void start(const std::string& mode);
  // The timer's action.
  void tick();
  bool isRunning() const { return collector_ != nullptr; }
  // The phase shown now, 0 to 3.
  std::int64_t phase() const { return phase_; }
  // The label of the measurement running or last run.
  const std::string& mode() const { return mode_; }

 private:
  void beginPhase(std::int64_t index);
  void finish();

  platform::Platform& os_;
  std::shared_ptr<platform::Logger> logger_;
  // Fields, in order.
  std::shared_ptr<MovementCollector> collector_;
  std::shared_ptr<platform::Panel> panel_;
  std::shared_ptr<platform::Label> title_;
  std::shared_ptr<platform::Label> countdown_;
  std::shared_ptr<platform::Task> timer_;
  std::int64_t phase_ = 0;
  // Continuous clock: counts sleep, as wall time does, and never goes back.
  std::uint64_t phaseStart_ = 0;
  std::string mode_;
};

}  // namespace tollwick
