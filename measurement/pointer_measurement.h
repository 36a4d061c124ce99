// The guided pointer measurement: a floating panel that walks the user
// through four timed phases while a MovementCollector records, then saves the
// windows and shows the outcome; the panel closes 4 s after the end. One
// measurement at a time. Main thread only.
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

  // Starts a measurement labelled with the mode; nothing while one runs.
  void start(const std::string& mode);
  // The timer's action.
  void tick();
  bool isRunning() const { return collector != nullptr; }

 private:
  void beginPhase(std::int64_t index);
  void finish();

  platform::Platform& os_;
  std::shared_ptr<platform::Logger> logger_;

 public:
  // Fields, in order.
  std::shared_ptr<MovementCollector> collector;
  std::shared_ptr<platform::Panel> panel;
  std::shared_ptr<platform::Label> title;
  std::shared_ptr<platform::Label> countdown;
  std::shared_ptr<platform::Task> timer;
  std::int64_t phase = 0;
  // Continuous clock: counts sleep, as wall time does, and never goes back.
  std::uint64_t phaseStart = 0;
  std::string mode;
};

}  // namespace tollwick
