#include "sim/mouse/simulated_hand.h"

#include <algorithm>
#include <cmath>

namespace tollwick::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Slow circles: radius in inches, speed in inches a second.
constexpr double kCircleRadius = 1.2;
constexpr double kCircleMinSpeed = 0.22, kCircleSpeedSwing = 2.3, kCirclePeriod = 2.5;
// Normal strokes stay within this many inches of where the stretch began.
constexpr double kStrokeReach = 2.5;

}  // namespace

std::optional<HandManner> handMannerFromName(std::string_view name) {
  if (name == "slow") return HandManner::slow;
  if (name == "normal") return HandManner::normal;
  if (name == "fast") return HandManner::fast;
  return std::nullopt;
}

std::vector<HandStretch> guidedHand() {
  return {{HandManner::still, 4},
          {HandManner::slow, 12},
          {HandManner::normal, 12},
          {HandManner::fast, 12}};
}

HandPath::HandPath(std::vector<HandStretch> stretches, std::uint64_t seed, int cpi, int reportRate)
    : stretches_(std::move(stretches)),
      rng_(seed ^ 0x9E3779B97F4A7C15ull),
      cpi_(std::max(1, cpi)),
      period_(1.0 / std::max(1, reportRate)) {
  double total = 0;
  for (const HandStretch& s : stretches_) total += std::max(0.0, s.seconds);
  length_ = std::uint64_t(std::llround(total * 1e9));
  beginStretch();
}

// splitmix64, so that a seed gives the same hand on every machine.
double HandPath::uniform(double lo, double hi) {
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return lo + (hi - lo) * double(z >> 11) * 0x1.0p-53;
}

void HandPath::beginStretch() {
  origin_ = {sent_.x / cpi_, sent_.y / cpi_};
  strokeFrom_ = strokeTo_ = origin_;
  strokeStart_ = strokeSeconds_ = pauseSeconds_ = 0;
  lastT_ = 0;
  angle_ = uniform(0, 2 * kPi);
  phase_ = uniform(0, 2 * kPi);
}

// A stroke speeds up over a short ramp, cruises, and slows down over the same
// ramp, so that most of it moves at one speed, as a steady hand does; the
// pauses between strokes are longer than a measurement window.
void HandPath::planStroke(double t) {
  strokeFrom_ = strokeTo_;
  strokeStart_ = t;
  double distance = 0;
  if (stretches_[stretch_].manner == HandManner::fast) {
    distance = uniform(2.0, 4.0);
    strokeTo_ = {origin_.x + flickSide_ * distance / 2, origin_.y};
    if (strokeFrom_.x == origin_.x) distance /= 2;
    flickSide_ = -flickSide_;
    strokeSpeed_ = std::exp(uniform(std::log(8.0), std::log(90.0)));
    strokeRamp_ = 0.005;
    pauseSeconds_ = uniform(0.1, 0.2);
  } else {
    strokeTo_ = {origin_.x + uniform(-kStrokeReach, kStrokeReach),
                 origin_.y + uniform(-kStrokeReach, kStrokeReach)};
    distance = std::hypot(strokeTo_.x - strokeFrom_.x, strokeTo_.y - strokeFrom_.y);
    strokeSpeed_ = std::exp(uniform(std::log(0.8), std::log(12.0)));
    strokeRamp_ = 0.008;
    pauseSeconds_ = uniform(0.1, 0.25);
  }
  distance = std::hypot(strokeTo_.x - strokeFrom_.x, strokeTo_.y - strokeFrom_.y);
  strokeSeconds_ = distance / strokeSpeed_ + strokeRamp_;
}

// Share of the stroke's way done at s seconds into it.
double HandPath::strokeShare(double s) const {
  const double v = strokeSpeed_, r = strokeRamp_, total = strokeSeconds_;
  const double distance = v * (total - r);
  if (distance <= 0) return 1;
  double done = 0;
  if (s <= 0)
    done = 0;
  else if (s < r)
    done = v * s * s / (2 * r);
  else if (s <= total - r)
    done = v * r / 2 + v * (s - r);
  else if (s < total)
    done = distance - v * (total - s) * (total - s) / (2 * r);
  else
    done = distance;
  return std::clamp(done / distance, 0.0, 1.0);
}

HandPath::Vec HandPath::position(double t) {
  const HandManner manner = stretches_[stretch_].manner;
  if (manner == HandManner::still) return origin_;
  if (manner == HandManner::slow) {
    // Integrated from the last slot: the speed swings slowly around the circle.
    Vec p{strokeTo_.x, strokeTo_.y};
    const double dt = t - lastT_;
    const double swing = 0.5 + 0.5 * std::sin(2 * kPi * t / kCirclePeriod + phase_);
    const double speed = kCircleMinSpeed + kCircleSpeedSwing * swing * swing;
    p.x += speed * dt * std::cos(angle_);
    p.y += speed * dt * std::sin(angle_);
    angle_ += speed * dt / kCircleRadius;
    strokeTo_ = p;
    lastT_ = t;
    return p;
  }
  while (t >= strokeStart_ + strokeSeconds_ + pauseSeconds_) planStroke(t);
  const double share = strokeShare(t - strokeStart_);
  return {strokeFrom_.x + (strokeTo_.x - strokeFrom_.x) * share,
          strokeFrom_.y + (strokeTo_.y - strokeFrom_.y) * share};
}

std::vector<HandReport> HandPath::all() {
  std::vector<HandReport> reports;
  while (auto report = next()) reports.push_back(*report);
  return reports;
}

std::optional<HandReport> HandPath::next() {
  for (;;) {
    if (stretch_ >= stretches_.size()) return std::nullopt;
    const double now = double(tick_) * period_;
    const double into = now - stretchStart_;
    if (into >= stretches_[stretch_].seconds) {
      stretchStart_ += std::max(0.0, stretches_[stretch_].seconds);
      ++stretch_;
      if (stretch_ < stretches_.size()) beginStretch();
      continue;
    }
    ++tick_;
    const Vec p = position(into);
    const double x = std::round(p.x * cpi_), y = std::round(p.y * cpi_);
    const auto dx = std::int64_t(x - sent_.x), dy = std::int64_t(y - sent_.y);
    if (dx == 0 && dy == 0) continue;
    sent_ = {x, y};
    return HandReport{std::uint64_t(std::llround(now * 1e9)), dx, dy};
  }
}

}  // namespace tollwick::sim
