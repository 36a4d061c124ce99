// IOKit's matching for the HID event system: notification ports, first-match
// and terminated registrations with their iterators, and the objects handed
// out of them. A
// plain table: SessionHid's lock is held for every call; the posts it hands
// back are run after that lock is released, and each queues one callback on
// the main queue.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/hid.h"
#include "platform/runtime.h"

namespace tollwick::sim {

class HidMatching {
 public:
  using Post = std::function<void()>;

  explicit HidMatching(platform::MainQueue& mainQueue) : mainQueue_(mainQueue) {}

  std::uint32_t addPort();
  bool hasPort(std::uint32_t port) const { return ports_.count(port) > 0; }
  // The port delivers on the main queue from now on: registrations waiting
  // for a callback get one.
  void dispatchOnMain(std::uint32_t port, std::vector<Post>& posts);
  // The port is gone, and every registration on it.
  void removePort(std::uint32_t port);

  // A first-match registration that hands out `serviceIds` first.
  platform::IoIterator add(std::uint32_t port, platform::ServiceMatchingCallback callback,
                           void* refCon, const std::vector<std::uint64_t>& serviceIds);
  // A terminated registration: it hands out services only as they go.
  platform::IoIterator addTerminated(std::uint32_t port, platform::ServiceMatchingCallback callback,
                                     void* refCon);
  // The next service of the iterator, 0 (and armed) when none is left.
  platform::IoObject next(platform::IoIterator iterator);
  // Releasing the iterator ends its notification.
  void release(platform::IoObject object);
  // New services for every first-match registration; armed ones are called back.
  void arrive(const std::vector<std::uint64_t>& serviceIds, std::vector<Post>& posts);
  // Services gone, for every terminated registration; armed ones are called back.
  void leave(const std::vector<std::uint64_t>& serviceIds, std::vector<Post>& posts);

 private:
  struct Registration {
    std::uint32_t port = 0;
    platform::ServiceMatchingCallback callback = nullptr;
    void* refCon = nullptr;
    std::deque<std::uint64_t> pending;  // service ids not yet handed out
    bool armed = false;                 // drained since the last callback
    bool terminated = false;            // hands out services that went
  };

  // Hands serviceIds to the registrations of one kind.
  void hand(const std::vector<std::uint64_t>& serviceIds, bool terminated,
            std::vector<Post>& posts);
  Post deliverPost(platform::IoIterator iterator, Registration& registration);

  platform::MainQueue& mainQueue_;
  std::map<std::uint32_t, bool> ports_;  // port -> delivers on the main queue
  std::map<platform::IoIterator, Registration> registrations_;
  std::map<platform::IoObject, std::uint64_t> objects_;  // object -> service id
  std::uint32_t nextIoId_ = 1;
};

}  // namespace tollwick::sim
