/*
 * A timer keeps its due time, ended flag and block under a mutex, and its cancelled flag
 * atomically. takeDue claims a due firing and moves the due time past now, and both runIfDue and
 * fire go through it. fire hands the block to the loop with tryPerform and sleeps on a futex word.
 * It wakes once a Done object, released after the block has run or been dropped, counts the
 * firing.
 */
#include "sim/runtime/run_loop_timer.h"

#include <limits>

#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

namespace {
// Saturates at the maximum instead of wrapping.
std::uint64_t later(std::uint64_t at, std::uint64_t by) {
  return at > std::numeric_limits<std::uint64_t>::max() - by
             ? std::numeric_limits<std::uint64_t>::max()
             : at + by;
}
}  // namespace

RunLoopTimer::RunLoopTimer(std::weak_ptr<ThreadRunLoop> loop, std::uint64_t now,
                           std::uint64_t intervalNanos, std::function<void()> block)
    : loop_(std::move(loop)),
      interval_(intervalNanos == 0 ? 1 : intervalNanos),
      block_(std::make_shared<const std::function<void()>>(std::move(block))),
      due_(later(now, interval_)) {}

void RunLoopTimer::cancel() {
  if (cancelled_.exchange(true)) return;
  if (auto loop = loop_.lock()) loop->removeTimer(this);
  // Declared before the lock, so the block and what it captures are destroyed after the mutex is
  // released.
  std::shared_ptr<const std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped = std::move(block_);
}

std::optional<std::uint64_t> RunLoopTimer::due() const {
  if (cancelled_.load()) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (ended_) return std::nullopt;
  return due_;
}

void RunLoopTimer::detach() {
  std::lock_guard lock(mutex_);
  ended_ = true;
}

bool RunLoopTimer::takeDue(std::uint64_t now) {
  if (cancelled_.load()) return false;
  std::lock_guard lock(mutex_);
  if (ended_ || due_ > now) return false;
  // With due 100, interval 30 and now 170, missed is 2 and the next due is 190, the first after
  // now.
  const std::uint64_t missed = (now - due_) / interval_;
  due_ = later(due_, interval_ > std::numeric_limits<std::uint64_t>::max() / (missed + 1)
                         ? std::numeric_limits<std::uint64_t>::max()
                         : interval_ * (missed + 1));
  return true;
}

void RunLoopTimer::runBlock() {
  std::shared_ptr<const std::function<void()>> block;
  {
    std::lock_guard lock(mutex_);
    block = block_;
  }
  // The copy taken under the lock keeps the block alive through this run even if cancel drops
  // block_ meanwhile.
  if (block && !cancelled_.load()) (*block)();
}

void RunLoopTimer::runIfDue(std::uint64_t now) {
  if (takeDue(now)) runBlock();
}

void RunLoopTimer::fire(std::uint64_t now) {
  if (!takeDue(now)) return;
  auto loop = loop_.lock();
  if (!loop || !loop->isRunning()) return;
  // Marks the firing done when the block has run, or when a loop that ended
  // lets it go unrun: the wait below cannot outlive it.
  struct Done {
    std::shared_ptr<RunLoopTimer> timer;
    ~Done() {
      timer->done_.fetch_add(1);
      timer->ran_.bump();
    }
  };
  auto done = std::make_shared<Done>();
  done->timer = shared_from_this();
  const std::uint64_t ticket = ++fired_;
  if (!loop->tryPerform([done] { done->timer->runBlock(); })) return;
  // Both local references must go before the wait. Otherwise Done could not be destroyed until
  // this function returns, and the wait would never end.
  done.reset();
  loop.reset();
  for (;;) {
    // The word is read before done_ is checked, so a bump in between makes waitWhile return at
    // once.
    const std::uint32_t seen = ran_.load();
    if (done_.load() >= ticket) return;
    ran_.waitWhile(seen);
  }
}

}  // namespace tollwick::sim
