// A person's hand on the mouse: slow wide circles, normal strokes, quick
// left-right flicks, or the three in turn after a still lead-in as the
// measurement panel asks. Reproducible from a seed. Pure: the path is a
// sequence of reports in device counts, timed from the hand's start.
// One thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tollwick::sim {

enum class HandManner { still, slow, normal, fast };

struct HandStretch {
  HandManner manner = HandManner::still;
  double seconds = 0;
};

struct HandReport {
  std::uint64_t at = 0;  // nanoseconds after the hand's start
  std::int64_t dx = 0;
  std::int64_t dy = 0;
};

std::optional<HandManner> handMannerFromName(std::string_view name);
// What a person does when following the measurement panel: nothing while it
// says "Get ready" (4 s), then 12 s slow, 12 s normal and 12 s fast.
std::vector<HandStretch> guidedHand();

class HandPath {
 public:
  HandPath(std::vector<HandStretch> stretches, std::uint64_t seed, int cpi, int reportRate);

  // The next report with motion; none once the hand has finished.
  std::optional<HandReport> next();
  // Every report left.
  std::vector<HandReport> all();
  // Nanoseconds from start to finish.
  std::uint64_t length() const { return length_; }

 private:
  struct Vec {
    double x = 0, y = 0;
  };
  // The hand's position in inches at t seconds into the current stretch.
  Vec position(double t);
  void beginStretch();
  void planStroke(double t);
  double strokeShare(double s) const;
  double uniform(double lo, double hi);

  std::vector<HandStretch> stretches_;
  std::uint64_t rng_;
  double cpi_;
  double period_;  // seconds between reports
  std::uint64_t length_ = 0;

  std::size_t stretch_ = 0;
  double stretchStart_ = 0;  // seconds from the hand's start
  std::uint64_t tick_ = 0;   // report slots so far
  Vec origin_;               // where the current stretch began, inches
  Vec sent_;                 // counts sent so far, as whole counts
  // Circles: the angle, its speed modulation phase.
  double angle_ = 0, phase_ = 0;
  // Strokes and flicks: from, to, start and length in seconds.
  Vec strokeFrom_, strokeTo_;
  double strokeStart_ = 0, strokeSeconds_ = 0, pauseSeconds_ = 0;
  double strokeSpeed_ = 1, strokeRamp_ = 0.01;
  double lastT_ = 0;
  int flickSide_ = 1;
};

}  // namespace tollwick::sim
