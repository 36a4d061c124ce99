/*
 * Measures how late pointer-motion events reach a listen-only tap and logs a summary once per
 * kBatch events. start creates the tap at most once on the main thread, and the tap thread then
 * calls handleEvent for each motion or drag event. handleEvent adds each measurable delay to stats
 * and, at kBatch, logs the totals together with an events-a-second rate measured from the batch's
 * first event, then resets the totals. The counters and started are read and written only by
 * handleEvent.
 */
#include "input/pointer_probe.h"

#include <algorithm>

namespace tollwick {

namespace et = platform::event_type;

PointerProbe::PointerProbe(platform::EventServices& services, platform::Threads& threads,
                           const TimeBase& timeBase, std::shared_ptr<platform::Logger> logger)
    : services_(services), threads_(threads), timeBase_(timeBase), logger_(std::move(logger)) {}

PointerProbe::~PointerProbe() {
  // Before any field the handler reads goes.
  tap = EventTapThread();
}

void PointerProbe::stop() {
  tap.stop();
}

void PointerProbe::start() {
  // tried is set before the attempt, so a refused tap, or one stopped later, is never started
  // again.
  if (tap || tried) return;
  tried = true;
  auto mask = platform::maskOf(
      {et::mouseMoved, et::leftMouseDragged, et::rightMouseDragged, et::otherMouseDragged});
  tap = EventTapThread::start(services_, threads_, "Tollwick pointer probe", mask, true,
                              [this](platform::EventType type, platform::Event& event) {
                                return handleEvent(type, event);
                              });
  logger_->info("pointer probe %{public}s", {tap ? "on" : "refused"});
}

bool PointerProbe::handleEvent(platform::EventType, platform::Event& event) {
  std::uint64_t now = timeBase_.now();
  auto latency = deliveryLatency(event, now, timeBase_.timebase());
  // An event with no measurable delay is not counted but still passes.
  if (!latency) return true;
  // started marks the first counted event of each batch, since stats.reset clears count.
  if (stats.count == 0) started = now;
  ++stats.count;
  stats.delivery += *latency;
  stats.deliveryMax = std::max(stats.deliveryMax, *latency);
  if (stats.count == kBatch) {
    double elapsed = double(now - started) / 1'000'000'000.0;
    // Elapsed time has a floor of 1 ms, so the rate is at most 1,000,000; for example 1,000 events
    // over 2.5 s log 400.
    auto rate = static_cast<long>(double(kBatch) / std::max(elapsed, 0.001));
    logger_->info("pointer: %{public}s, %ld events a second", {stats.summary(), rate});
    stats.reset();
  }
  return true;
}

}  // namespace tollwick
