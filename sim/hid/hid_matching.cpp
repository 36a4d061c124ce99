/*
 * Keeps the matching tables: ports, registrations and the objects handed out of them, all numbered
 * from the one counter nextIoId_. A registration queues service ids in pending, and next drains
 * them one at a time, arming the registration once it finds the queue empty. arrive, leave and
 * dispatchOnMain then build at most one post for each armed registration on a delivering port, and
 * that post disarms it until the caller drains it again.
 */
#include "sim/hid/hid_matching.h"

namespace tollwick::sim {

// A new port starts out not delivering, so hand and dispatchOnMain post nothing for its
// registrations until dispatchOnMain is called for it.
std::uint32_t HidMatching::addPort() {
  const std::uint32_t id = nextIoId_++;
  ports_.emplace(id, false);
  return id;
}

void HidMatching::dispatchOnMain(std::uint32_t port, std::vector<Post>& posts) {
  auto it = ports_.find(port);
  // An unknown port, or one already delivering, gets nothing, so a second call never posts twice.
  if (it == ports_.end() || it->second) return;
  it->second = true;
  for (auto& [id, registration] : registrations_)
    if (registration.port == port && registration.armed && !registration.pending.empty())
      posts.push_back(deliverPost(id, registration));
}

void HidMatching::removePort(std::uint32_t port) {
  ports_.erase(port);
  // Objects already handed out of these registrations stay in objects_ until they are released.
  std::erase_if(registrations_, [&](const auto& entry) { return entry.second.port == port; });
}

platform::IoIterator HidMatching::add(std::uint32_t port,
                                      platform::ServiceMatchingCallback callback, void* refCon,
                                      const std::vector<std::uint64_t>& serviceIds) {
  // A registration starts unarmed, so it gets no callback until the caller has drained it with
  // next once, even when serviceIds is empty.
  Registration registration{port, callback, refCon, {}, false, false};
  registration.pending.assign(serviceIds.begin(), serviceIds.end());
  const platform::IoIterator id = nextIoId_++;
  registrations_.emplace(id, std::move(registration));
  return id;
}

platform::IoIterator HidMatching::addTerminated(std::uint32_t port,
                                                platform::ServiceMatchingCallback callback,
                                                void* refCon) {
  const platform::IoIterator id = nextIoId_++;
  registrations_.emplace(id, Registration{port, callback, refCon, {}, false, true});
  return id;
}

platform::IoObject HidMatching::next(platform::IoIterator iterator) {
  auto it = registrations_.find(iterator);
  if (it == registrations_.end()) return 0;
  Registration& registration = it->second;
  // An empty queue arms the registration, so the next arrive or leave posts a callback for it; an
  // unknown iterator returns 0 without arming anything.
  if (registration.pending.empty()) {
    registration.armed = true;
    return 0;
  }
  // Each handout gets a new object id mapped to its service id, and services come out first in,
  // first out.
  const platform::IoObject object = nextIoId_++;
  objects_.emplace(object, registration.pending.front());
  registration.pending.pop_front();
  return object;
}

void HidMatching::release(platform::IoObject object) {
  // Objects and iterators draw their numbers from one counter, so an id found among the objects is
  // not an iterator; any other id is taken as an iterator, and its notification ends.
  if (objects_.erase(object)) return;
  registrations_.erase(object);
}

void HidMatching::arrive(const std::vector<std::uint64_t>& serviceIds, std::vector<Post>& posts) {
  hand(serviceIds, false, posts);
}

void HidMatching::leave(const std::vector<std::uint64_t>& serviceIds, std::vector<Post>& posts) {
  hand(serviceIds, true, posts);
}

void HidMatching::hand(const std::vector<std::uint64_t>& serviceIds, bool terminated,
                       std::vector<Post>& posts) {
  for (auto& [id, registration] : registrations_) {
    if (registration.terminated != terminated) continue;
    // Services are queued even when the registration is unarmed, for next to drain later. For
    // example, an armed registration on a delivering port that gets arrive {7, 8} ends up with
    // pending 7, 8, one post, and armed false; another arrive {9} before it is drained queues 9
    // and posts nothing.
    registration.pending.insert(registration.pending.end(), serviceIds.begin(), serviceIds.end());
    auto port = ports_.find(registration.port);
    if (registration.armed && port != ports_.end() && port->second)
      posts.push_back(deliverPost(id, registration));
  }
}

HidMatching::Post HidMatching::deliverPost(platform::IoIterator iterator,
                                           Registration& registration) {
  // Disarming holds it to one callback for each drain.
  registration.armed = false;
  auto callback = registration.callback;
  void* refCon = registration.refCon;
  platform::MainQueue* mainQueue = &mainQueue_;
  // The post captures copies rather than the registration, so it can run after the lock is
  // released whatever happens to the table meanwhile; mainQueue_ must outlive it.
  return [mainQueue, callback, refCon, iterator] {
    mainQueue->async([callback, refCon, iterator] { callback(refCon, iterator); });
  };
}

}  // namespace tollwick::sim
