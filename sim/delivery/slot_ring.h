// A receiver queue's fixed slots, used in order: entries go in at the back
// and leave from the front. The slots are made with the ring; nothing is
// allocated per entry. Not locked: its owner's lock guards it.
#pragma once

#include <cstddef>
#include <memory>

namespace tollwick::sim {

template <typename Entry>
class SlotRing {
 public:
  explicit SlotRing(std::size_t slots) : slots_(slots), ring_(std::make_unique<Entry[]>(slots)) {}

  std::size_t size() const { return count_; }
  std::size_t slots() const { return slots_; }
  // The slot after the last entry, now an entry; the caller made sure of room.
  Entry& push() { return at(count_++); }
  Entry& front() { return at(0); }
  void pop() {
    head_ = (head_ + 1) % slots_;
    --count_;
  }
  // The entries for which pred holds.
  template <typename Pred>
  std::size_t countIf(Pred pred) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count_; ++i)
      if (pred(ring_[(head_ + i) % slots_])) ++n;
    return n;
  }
  // Forgets every entry after the first `kept`; how many it forgot.
  std::size_t keepFirst(std::size_t kept) {
    const std::size_t forgotten = count_ > kept ? count_ - kept : 0;
    count_ -= forgotten;
    return forgotten;
  }

 private:
  Entry& at(std::size_t index) { return ring_[(head_ + index) % slots_]; }

  const std::size_t slots_;
  const std::unique_ptr<Entry[]> ring_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace tollwick::sim
