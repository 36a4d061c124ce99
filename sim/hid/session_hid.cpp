/*
 * Serves the platform's HID event-system, manager, access and matching calls from one
 * HidDeviceStore, a HidManagers set and a matching registry, all guarded by mutex_. The nested
 * client and port classes keep only SessionHid and an id, and forward every call back here. A
 * device or property change gathers its matching callbacks (Posts) under the lock, runs them after
 * releasing it, then calls the change or property listener, also without the lock. Motion reaches
 * managers through a MotionHandoff, which fills its list of managers under the lock and sends
 * after releasing it.
 */
#include "sim/hid/session_hid.h"

#include "sim/delivery/receiver_callback.h"
#include "sim/hid/hid_persistence.h"
#include "sim/hid/session_hid_manager.h"

namespace tollwick::sim {

using platform::Dict;
using platform::Value;

namespace {

// The error codes addMatchingNotification returns: BadArgument for a malformed request or an
// unknown port, NoResources while the matching fault is on.
constexpr int kIOReturnBadArgument = static_cast<int>(0xE00002C2);
constexpr int kIOReturnNoResources = static_cast<int>(0xE00002BE);
constexpr const char* kEventServiceClass = "IOHIDEventService";

}  // namespace

// ---- handles given to the agent ----

class SessionHid::ServiceClient : public platform::HidServiceClient {
 public:
  // Keeps only SessionHid and a service id, so SessionHid must outlive it. Each call looks the id
  // up again through SessionHid under its lock.
  ServiceClient(SessionHid& hid, std::uint64_t id) : hid_(hid), id_(id) {}
  bool conformsTo(std::uint32_t page, std::uint32_t usage) override {
    return hid_.serviceConforms(id_, page, usage);
  }
  std::optional<Value> copyProperty(const std::string& key) override {
    return hid_.copyServiceProperty(id_, key);
  }
  bool setProperty(const std::string& key, const Value& value) override {
    return hid_.setServiceProperty(id_, key, value);
  }

 private:
  SessionHid& hid_;
  std::uint64_t id_;
};

// The same class serves every client type; the requested type only decides, at creation, whether a
// client is made at all.
class SessionHid::Client : public platform::HidEventSystemClient {
 public:
  explicit Client(SessionHid& hid) : hid_(hid) {}
  std::optional<platform::HidServiceList> copyServices() override { return hid_.listServices(); }
  std::optional<Value> copyProperty(const std::string& key) override {
    return hid_.copySystemProperty(key);
  }
  bool setProperty(const std::string& key, const Value& value) override {
    return hid_.setSystemProperty(key, value);
  }

 private:
  SessionHid& hid_;
};

class SessionHid::Port : public platform::NotificationPort {
 public:
  Port(SessionHid& hid, std::uint32_t id) : hid_(hid), id_(id) {}
  // Releasing the last shared reference removes the port from matching, so addMatchingNotification
  // rejects it from then on.
  ~Port() override { hid_.portGone(id_); }
  void setDispatchQueueMain() override { hid_.portDispatchesOnMain(id_); }
  std::uint32_t id() const { return id_; }

 private:
  SessionHid& hid_;
  std::uint32_t id_;
};

// ---- the event system ----

SessionHid::SessionHid(platform::MainQueue& mainQueue, Permissions& permissions)
    : permissions_(permissions), matching_(mainQueue) {}

SessionHid::~SessionHid() = default;

bool SessionHid::typedClientsAvailable() {
  std::lock_guard lock(mutex_);
  return !store_.typedClientsMissing();
}

std::unique_ptr<platform::HidEventSystemClient> SessionHid::createClient(
    platform::HidClientType type) {
  std::lock_guard lock(mutex_);
  // While typed clients are missing, no typed client is made. A monitor client is also refused
  // while monitorRefused is set.
  if (store_.typedClientsMissing()) return nullptr;
  if (type == platform::HidClientType::monitor && store_.monitorRefused()) return nullptr;
  return std::make_unique<Client>(*this);
}

std::unique_ptr<platform::HidEventSystemClient> SessionHid::createSimpleClient() {
  std::lock_guard lock(mutex_);
  if (store_.simpleRefused()) return nullptr;
  return std::make_unique<Client>(*this);
}

std::unique_ptr<platform::HidManager> SessionHid::createManager() {
  // The state is made before the lock is taken. The manager and managers_ share this
  // HidManagerState, which is how reportMotion reaches the manager's queue.
  auto state = std::make_shared<HidManagerState>();
  auto manager = std::make_unique<SessionHidManager>(permissions_, state);
  std::lock_guard lock(mutex_);
  managers_.track(std::move(state));
  return manager;
}

platform::HidAccessType SessionHid::checkAccess(platform::HidRequestType type) {
  const bool listen = type == platform::HidRequestType::listenEvent;
  if (listen ? permissions_.inputMonitoring() : permissions_.accessibility())
    return platform::HidAccessType::granted;
  // Without the permission, a request type never asked for reads as unknown, and one asked at
  // least once reads as denied.
  const int asked = listen ? permissions_.inputMonitoringRequests.load()
                           : permissions_.accessibilityRequests.load();
  return asked == 0 ? platform::HidAccessType::unknown : platform::HidAccessType::denied;
}

bool SessionHid::requestAccess(platform::HidRequestType type) {
  if (type == platform::HidRequestType::listenEvent) {
    // The request is noted before the permission is read, so after a refused request checkAccess
    // answers denied.
    permissions_.noteRequest(Permission::inputMonitoring);
    return permissions_.inputMonitoring();
  }
  permissions_.noteRequest(Permission::accessibility);
  return permissions_.accessibility();
}

// ---- matching and notifications ----

Dict SessionHid::serviceMatching(const std::string& className) {
  return Dict{{"IOProviderClass", Value(className)}};
}

std::shared_ptr<platform::NotificationPort> SessionHid::notificationPortCreate() {
  std::lock_guard lock(mutex_);
  if (store_.systemFaultOn(HidDeviceStore::SystemFault::notificationPort)) return nullptr;
  return std::make_shared<Port>(*this, matching_.addPort());
}

int SessionHid::addMatchingNotification(platform::NotificationPort& port, const std::string& type,
                                        const Dict& matching,
                                        platform::ServiceMatchingCallback callback, void* refCon,
                                        platform::IoIterator* iterator) {
  // Only ports made by this SessionHid qualify. The matching dictionary must hold exactly
  // IOProviderClass set to kEventServiceClass, and the type must be first-match or terminated.
  auto* ours = dynamic_cast<Port*>(&port);
  const Value* providerClass = platform::find(matching, "IOProviderClass");
  const bool firstMatch = type == platform::kFirstMatchNotification;
  const bool terminated = type == platform::kTerminatedNotification;
  if (!ours || !callback || !iterator || !(firstMatch || terminated) || matching.size() != 1 ||
      !providerClass || *providerClass != Value(kEventServiceClass))
    return kIOReturnBadArgument;
  std::lock_guard lock(mutex_);
  // A port whose last reference was released has gone through portGone, so it no longer counts
  // here.
  if (!matching_.hasPort(ours->id())) return kIOReturnBadArgument;
  // A first-match registration is given every current service id, so services already present come
  // out of its iterator. A terminated registration is given none.
  if (store_.systemFaultOn(HidDeviceStore::SystemFault::matching)) return kIOReturnNoResources;
  *iterator = terminated ? matching_.addTerminated(ours->id(), callback, refCon)
                         : matching_.add(ours->id(), callback, refCon, store_.serviceIds());
  return platform::kHidReturnSuccess;
}

platform::IoObject SessionHid::iteratorNext(platform::IoIterator iterator) {
  std::lock_guard lock(mutex_);
  return matching_.next(iterator);
}

void SessionHid::objectRelease(platform::IoObject object) {
  std::lock_guard lock(mutex_);
  matching_.release(object);
}

void SessionHid::portDispatchesOnMain(std::uint32_t port) {
  std::vector<Post> posts;
  {
    std::lock_guard lock(mutex_);
    matching_.dispatchOnMain(port, posts);
  }
  run(posts);
}

void SessionHid::portGone(std::uint32_t port) {
  std::lock_guard lock(mutex_);
  matching_.removePort(port);
}

// Callers run posts only after releasing mutex_, so matching callbacks execute without the lock,
// in the order they were gathered.
void SessionHid::run(std::vector<Post>& posts) {
  for (auto& post : posts) post();
}

// ---- devices ----

std::uint64_t SessionHid::connect(HidDeviceStore::DeviceKind kind) {
  return connect(kind, HidDeviceStore::DeviceOptions{});
}

std::uint64_t SessionHid::connect(HidDeviceStore::DeviceKind kind,
                                  HidDeviceStore::DeviceOptions options) {
  std::vector<Post> posts;
  std::uint64_t id = 0;
  std::function<Dict()> systemGives;
  {
    std::lock_guard lock(mutex_);
    // The supplier is copied under the lock and called outside it, and only for a mouse. The lock
    // is then taken again to add the device.
    systemGives = newMouseProperties_;
  }
  const Dict given =
      kind == HidDeviceStore::DeviceKind::mouse && systemGives ? systemGives() : Dict{};
  {
    std::lock_guard lock(mutex_);
    const auto* device = store_.add(kind, options, given);
    // A refused add returns 0 with no posts and no change notification.
    if (!device) return 0;
    id = device->id;
    matching_.arrive(store_.serviceIds(*device), posts);
  }
  run(posts);
  notifyChanged();
  return id;
}

bool SessionHid::disconnect(std::uint64_t deviceId) {
  std::vector<Post> posts;
  {
    std::lock_guard lock(mutex_);
    const auto* device = store_.findDevice(deviceId);
    if (!device) return false;
    // The ids are copied before removal, because the device record is gone afterwards.
    const std::vector<std::uint64_t> gone = store_.serviceIds(*device);
    store_.remove(deviceId);
    matching_.leave(gone, posts);
  }
  run(posts);
  notifyChanged();
  return true;
}

bool SessionHid::reportMotion(MotionHandoff& handoff, std::uint64_t deviceId, std::int64_t dx,
                              std::int64_t dy, std::uint64_t timestamp) {
  {
    std::lock_guard lock(mutex_);
    const auto* device = store_.findDevice(deviceId);
    // A keyboard carries no motion. Managers are picked by the first service's usages and the
    // device's product.
    if (!device || device->kind == HidDeviceStore::DeviceKind::keyboard) return false;
    handoff.clear();
    managers_.collect(handoff, device->services.front().usages, device->product);
  }
  // Sent after the lock is released, because push on a full queue sleeps until a manager runs a
  // report. Both values carry the same timestamp.
  handoff.send({platform::kHidPageGenericDesktop, platform::kHidUsageGdX, dx, timestamp},
               {platform::kHidPageGenericDesktop, platform::kHidUsageGdY, dy, timestamp});
  return true;
}

void SessionHid::awaitManagers() {
  // A manager's callback waiting for the managers would wait for itself.
  if (ReceiverCallback::running()) return;
  // Each manager's queue as it stands now; reused by the thread, so no allocation.
  thread_local std::vector<HidManagers::Waiting> waits;
  {
    std::lock_guard lock(mutex_);
    // Records each manager's queue with its handed count as it stands now, so reports handed later
    // do not lengthen the wait.
    managers_.unsettled(waits);
  }
  // The waits happen without mutex_ held. Clearing the vector afterwards keeps its capacity for
  // the thread's next call.
  for (const auto& [state, handed] : waits) state->queue.awaitDone(handed);
  waits.clear();
}

std::optional<HidDeviceStore::MouseInfo> SessionHid::mouseInfo(std::uint64_t deviceId) const {
  std::lock_guard lock(mutex_);
  return store_.mouseInfo(deviceId);
}

std::uint64_t SessionHid::firstMouse() const {
  std::lock_guard lock(mutex_);
  return store_.firstMouse();
}

bool SessionHid::readDeviceProperties(
    std::uint64_t deviceId, const std::function<void(const Dict&, std::uint64_t)>& read) const {
  std::lock_guard lock(mutex_);
  const auto* device = store_.findDevice(deviceId);
  if (!device) return false;
  // Only the first service's properties and revision are handed over, and read runs while mutex_
  // is held.
  const auto& service = device->services.front();
  read(service.properties, service.revision);
  return true;
}

// ---- properties ----

std::optional<Value> SessionHid::copyServiceProperty(std::uint64_t serviceId,
                                                     const std::string& key) {
  std::lock_guard lock(mutex_);
  return store_.copyServiceProperty(serviceId, key);
}

bool SessionHid::setServiceProperty(std::uint64_t serviceId, const std::string& key,
                                    const Value& value) {
  HidDeviceStore::Write write;
  std::vector<Post> posts;
  {
    std::lock_guard lock(mutex_);
    write = store_.setServiceProperty(serviceId, key, value);
    // When the store reports that the device vanished, its former services leave matching.
    if (write.vanished) matching_.leave(write.gone, posts);
  }
  run(posts);
  // A vanish reports a whole change. Otherwise a nonzero sequence reports the single property, and
  // a sequence of 0 reports nothing. The result is only whether the write was accepted.
  if (write.vanished)
    notifyChanged();  // a device change saves the whole machine
  else if (write.sequence)
    notifyProperty({write.sequence, serviceId, key, value});
  return write.accepted;
}

bool SessionHid::serviceConforms(std::uint64_t serviceId, std::uint32_t page, std::uint32_t usage) {
  std::lock_guard lock(mutex_);
  return store_.serviceConforms(serviceId, page, usage);
}

std::optional<Value> SessionHid::copySystemProperty(const std::string& key) {
  std::lock_guard lock(mutex_);
  return store_.copySystemProperty(key);
}

bool SessionHid::setSystemProperty(const std::string& key, const Value& value) {
  HidDeviceStore::Write write;
  {
    std::lock_guard lock(mutex_);
    write = store_.setSystemProperty(key, value);
  }
  if (write.sequence) notifyProperty({write.sequence, HidDeviceStore::kEventSystem, key, value});
  return write.accepted;
}

void SessionHid::setEventSystemProperty(const std::string& key, std::optional<Value> value) {
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    sequence = store_.setEventSystemProperty(key, value);
  }
  // A nullopt value is passed to the listener as it came.
  if (sequence) notifyProperty({sequence, HidDeviceStore::kEventSystem, key, std::move(value)});
}

std::optional<platform::HidServiceList> SessionHid::listServices() {
  platform::HidServiceList list;
  {
    std::lock_guard lock(mutex_);
    // The serviceList fault answers nullopt, which differs from the empty list given when there
    // are no services.
    if (store_.systemFaultOn(HidDeviceStore::SystemFault::serviceList)) return std::nullopt;
    for (auto id : store_.serviceIds()) list.push_back(std::make_shared<ServiceClient>(*this, id));
  }
  return list;
}

// ---- faults ----

bool SessionHid::changeStore(const std::function<bool()>& change) {
  {
    std::lock_guard lock(mutex_);
    // The change runs under the lock. Listeners hear of it only when it returns true, and only
    // after the lock is released.
    if (!change()) return false;
  }
  notifyChanged();
  return true;
}

bool SessionHid::fault(std::uint64_t deviceId, const std::string& key,
                       HidDeviceStore::Fault fault) {
  return changeStore([&] { return store_.fault(deviceId, key, fault); });
}

bool SessionHid::clearFaults(std::uint64_t deviceId) {
  return changeStore([&] { return store_.clearFaults(deviceId); });
}

bool SessionHid::vanishBeforeWrite(std::uint64_t deviceId) {
  return changeStore([&] { return store_.vanishBeforeWrite(deviceId); });
}

void SessionHid::setTypedClientsMissing(bool missing) {
  changeStore([&] {
    // The setters below always report true, so each call notifies the change listener even when
    // the value is unchanged.
    store_.setTypedClientsMissing(missing);
    return true;
  });
}

void SessionHid::setMonitorClientRefused(bool refused) {
  changeStore([&] {
    store_.setMonitorRefused(refused);
    return true;
  });
}

void SessionHid::setSimpleClientRefused(bool refused) {
  changeStore([&] {
    store_.setSimpleRefused(refused);
    return true;
  });
}

void SessionHid::setSystemFault(HidDeviceStore::SystemFault fault, bool on) {
  changeStore([&] {
    store_.setSystemFault(fault, on);
    return true;
  });
}

// ---- listeners ----

void SessionHid::setNewMouseProperties(std::function<Dict()> properties) {
  std::lock_guard lock(mutex_);
  newMouseProperties_ = std::move(properties);
}

void SessionHid::setChangeListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  changeListener_ = std::move(listener);
}

void SessionHid::setPropertyListener(
    std::function<void(const HidDeviceStore::PropertyChange&)> listener) {
  std::lock_guard lock(mutex_);
  propertyListener_ = std::move(listener);
}

void SessionHid::notifyProperty(HidDeviceStore::PropertyChange change) {
  std::function<void(const HidDeviceStore::PropertyChange&)> listener;
  {
    std::lock_guard lock(mutex_);
    listener = propertyListener_;
  }
  // With no property listener, a property change falls back to a whole change notification.
  if (listener)
    listener(change);
  else
    notifyChanged();
}

void SessionHid::notifyChanged() {
  // The change is counted first. The listener is copied under the lock and called outside it.
  ++changes_;
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    listener = changeListener_;
  }
  if (listener) listener();
}

// ---- persistence and inspection ----

bool SessionHid::replay(const HidDeviceStore::PropertyChange& change) {
  std::lock_guard lock(mutex_);
  return store_.replay(change);
}

Dict SessionHid::saveState() const {
  std::lock_guard lock(mutex_);
  return HidPersistence::save(store_.state());
}

void SessionHid::loadState(const Dict& state) {
  // The saved state is parsed before the lock is taken and then swapped in whole. Neither matching
  // nor any listener is told of the devices that come or go.
  auto loaded = HidPersistence::load(state);
  std::lock_guard lock(mutex_);
  store_.replaceState(std::move(loaded));
}

std::vector<HidDeviceStore::ServiceInfo> SessionHid::services() const {
  std::lock_guard lock(mutex_);
  return store_.services();
}

Dict SessionHid::eventSystemProperties() const {
  std::lock_guard lock(mutex_);
  return store_.eventSystemProperties();
}

}  // namespace tollwick::sim
