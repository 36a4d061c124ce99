#include "sim/hid/session_hid.h"

#include <algorithm>
#include <condition_variable>

#include "sim/runtime/thread_run_loop.h"

namespace tollwick::sim {

using platform::Array;
using platform::Dict;
using platform::Value;

namespace {

constexpr std::uint32_t kGenericDesktop = 0x01;
constexpr std::uint32_t kDigitizer = 0x0D;
constexpr std::uint32_t kUsageX = 0x30;
constexpr std::uint32_t kUsageY = 0x31;
constexpr int kIOReturnBadArgument = static_cast<int>(0xE00002C2);
constexpr int kIOReturnNoResources = static_cast<int>(0xE00002BE);

template <typename Fault>
bool faultOn(const std::vector<Fault>& on, Fault fault) {
  return std::find(on.begin(), on.end(), fault) != on.end();
}
constexpr const char* kEventServiceClass = "IOHIDEventService";
constexpr int kMinCpi = 100, kMaxCpi = 32000;
constexpr int kMinReportRate = 10, kMaxReportRate = 8000;

std::vector<SessionHid::Usage> usagesOf(SessionHid::DeviceKind kind) {
  switch (kind) {
    case SessionHid::DeviceKind::mouse:
      return {{kGenericDesktop, 0x02}};
    case SessionHid::DeviceKind::trackpad:
      return {{kGenericDesktop, 0x02}, {kDigitizer, 0x05}};
    case SessionHid::DeviceKind::keyboard:
      break;
  }
  return {{kGenericDesktop, 0x06}};
}

const char* defaultProduct(SessionHid::DeviceKind kind) {
  switch (kind) {
    case SessionHid::DeviceKind::mouse:
      return "USB Optical Mouse";
    case SessionHid::DeviceKind::trackpad:
      return "Apple Internal Trackpad";
    case SessionHid::DeviceKind::keyboard:
      break;
  }
  return "Apple Internal Keyboard";
}

const char* faultName(SessionHid::Fault fault) {
  return fault == SessionHid::Fault::refuse ? "refuse" : "notKept";
}

std::optional<SessionHid::Fault> faultFromName(const std::string& name) {
  if (name == "refuse") return SessionHid::Fault::refuse;
  if (name == "notKept") return SessionHid::Fault::notKept;
  return std::nullopt;
}

std::optional<std::int64_t> integerAt(const Dict& dict, std::string_view key) {
  const Value* v = platform::find(dict, key);
  if (v && v->asInteger()) return *v->asInteger();
  return std::nullopt;
}

const std::string* stringAt(const Dict& dict, std::string_view key) {
  const Value* v = platform::find(dict, key);
  return v ? v->asString() : nullptr;
}

bool boolAt(const Dict& dict, std::string_view key) {
  const Value* v = platform::find(dict, key);
  return v && v->asBool() && *v->asBool();
}

template <typename Faults>
Dict saveFaults(const Faults& faults) {
  Dict out;
  for (const auto& [key, fault] : faults) out.emplace(key, Value(faultName(fault)));
  return out;
}

Array saveSystemFaults(const std::vector<SessionHid::SystemFault>& on) {
  Array out;
  for (auto fault : on) out.emplace_back(SessionHid::systemFaultName(fault));
  return out;
}

template <typename Faults>
Faults loadFaults(const Dict& dict, std::string_view key) {
  Faults faults;
  const Value* v = platform::find(dict, key);
  if (!v || !v->asDict()) return faults;
  for (const auto& [name, entry] : *v->asDict())
    if (auto* s = entry.asString())
      if (auto fault = faultFromName(*s)) faults.emplace(name, *fault);
  return faults;
}

// DeviceUsagePage / DeviceUsage (or the primary ones) must name one of the
// device's usages, Product its product; any other key matches nothing.
bool deviceMatches(const Dict& matching, const std::vector<SessionHid::Usage>& usages,
                   const std::string& product) {
  std::optional<std::int64_t> page, usage;
  for (const auto& [key, value] : matching) {
    if (key == "DeviceUsagePage" || key == "PrimaryUsagePage") {
      if (!value.asInteger()) return false;
      page = *value.asInteger();
    } else if (key == "DeviceUsage" || key == "PrimaryUsage") {
      if (!value.asInteger()) return false;
      usage = *value.asInteger();
    } else if (key == "Product") {
      if (!value.asString() || *value.asString() != product) return false;
    } else {
      return false;
    }
  }
  return std::any_of(usages.begin(), usages.end(), [&](const SessionHid::Usage& u) {
    return (!page || *page == u.first) && (!usage || *usage == u.second);
  });
}

}  // namespace

// ---- handles given to the agent ----

class SessionHid::ServiceClient : public platform::HidServiceClient {
 public:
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

// Shared by a manager and the deliveries queued on its run loop, so that a
// manager closed or gone meanwhile drops them.
struct SessionHid::ManagerState {
  std::mutex mutex;
  std::optional<Dict> matching;
  platform::HidValueCallback callback = nullptr;
  void* context = nullptr;
  void* sender = nullptr;
  bool open = false;
  std::shared_ptr<ThreadRunLoop> runLoop;
};

class SessionHid::Manager : public platform::HidManager {
 public:
  Manager(SessionHid& hid, std::shared_ptr<ManagerState> state)
      : hid_(hid), state_(std::move(state)) {
    state_->sender = this;
  }
  ~Manager() override {
    std::lock_guard lock(state_->mutex);
    state_->open = false;
    state_->runLoop.reset();
  }
  void setDeviceMatching(const Dict& matching) override {
    std::lock_guard lock(state_->mutex);
    state_->matching = matching;
  }
  void registerInputValueCallback(platform::HidValueCallback callback, void* context) override {
    std::lock_guard lock(state_->mutex);
    state_->callback = callback;
    state_->context = context;
  }
  int open(std::uint32_t) override {
    if (!hid_.permissions_.inputMonitoring()) return platform::kHidReturnNotPermitted;
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    return platform::kHidReturnSuccess;
  }
  void scheduleWithRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                           platform::RunLoopMode) override {
    std::lock_guard lock(state_->mutex);
    state_->runLoop = std::dynamic_pointer_cast<ThreadRunLoop>(runLoop);
  }
  void unscheduleFromRunLoop(const std::shared_ptr<platform::RunLoop>& runLoop,
                             platform::RunLoopMode) override {
    std::lock_guard lock(state_->mutex);
    if (state_->runLoop == runLoop) state_->runLoop.reset();
  }
  int close(std::uint32_t) override {
    std::lock_guard lock(state_->mutex);
    state_->open = false;
    return platform::kHidReturnSuccess;
  }

 private:
  SessionHid& hid_;
  std::shared_ptr<ManagerState> state_;
};

class SessionHid::Port : public platform::NotificationPort {
 public:
  Port(SessionHid& hid, std::uint32_t id) : hid_(hid), id_(id) {}
  ~Port() override { hid_.portGone(id_); }
  void setDispatchQueueMain() override { hid_.portDispatchesOnMain(id_); }
  std::uint32_t id() const { return id_; }

 private:
  SessionHid& hid_;
  std::uint32_t id_;
};

// ---- the event system ----

SessionHid::SessionHid(platform::MainQueue& mainQueue, Permissions& permissions)
    : mainQueue_(mainQueue), permissions_(permissions) {
  systemProperties_.emplace("HIDClickTime", Value(kDefaultClickTime));
}

SessionHid::~SessionHid() = default;

std::unique_ptr<platform::HidEventSystemClient> SessionHid::createClient(
    platform::HidClientType type) {
  std::lock_guard lock(mutex_);
  if (type == platform::HidClientType::monitor && monitorRefused_) return nullptr;
  return std::make_unique<Client>(*this);
}

std::unique_ptr<platform::HidEventSystemClient> SessionHid::createSimpleClient() {
  std::lock_guard lock(mutex_);
  if (simpleRefused_) return nullptr;
  return std::make_unique<Client>(*this);
}

std::unique_ptr<platform::HidManager> SessionHid::createManager() {
  auto state = std::make_shared<ManagerState>();
  auto manager = std::make_unique<Manager>(*this, state);
  std::lock_guard lock(mutex_);
  std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
  managers_.push_back(state);
  return manager;
}

platform::HidAccessType SessionHid::checkAccess(platform::HidRequestType type) {
  const bool listen = type == platform::HidRequestType::listenEvent;
  if (listen ? permissions_.inputMonitoring() : permissions_.accessibility())
    return platform::HidAccessType::granted;
  const int asked = listen ? permissions_.inputMonitoringRequests.load()
                           : permissions_.accessibilityRequests.load();
  return asked == 0 ? platform::HidAccessType::unknown : platform::HidAccessType::denied;
}

bool SessionHid::requestAccess(platform::HidRequestType type) {
  if (type == platform::HidRequestType::listenEvent) {
    permissions_.noteRequest(Permission::inputMonitoring);
    return permissions_.inputMonitoring();
  }
  permissions_.noteRequest(Permission::accessibility);
  return permissions_.accessibility();
}

Dict SessionHid::serviceMatching(const std::string& className) {
  return Dict{{"IOProviderClass", Value(className)}};
}

std::shared_ptr<platform::NotificationPort> SessionHid::notificationPortCreate() {
  std::lock_guard lock(mutex_);
  if (faultOn(systemFaultsOn_, SystemFault::notificationPort)) return nullptr;
  const std::uint32_t id = nextIoId_++;
  ports_.emplace(id, false);
  return std::make_shared<Port>(*this, id);
}

int SessionHid::addMatchingNotification(platform::NotificationPort& port, const std::string& type,
                                        const Dict& matching,
                                        platform::ServiceMatchingCallback callback, void* refCon,
                                        platform::IoIterator* iterator) {
  auto* ours = dynamic_cast<Port*>(&port);
  const Value* providerClass = platform::find(matching, "IOProviderClass");
  if (!ours || !callback || !iterator || type != platform::kFirstMatchNotification ||
      matching.size() != 1 || !providerClass || *providerClass != Value(kEventServiceClass))
    return kIOReturnBadArgument;
  std::lock_guard lock(mutex_);
  if (!ports_.count(ours->id())) return kIOReturnBadArgument;
  if (faultOn(systemFaultsOn_, SystemFault::matching)) return kIOReturnNoResources;
  Registration registration{ours->id(), callback, refCon, {}, false};
  for (const Device& device : devices_)
    for (const Service& service : device.services) registration.pending.push_back(service.id);
  const platform::IoIterator id = nextIoId_++;
  registrations_.emplace(id, std::move(registration));
  *iterator = id;
  return platform::kHidReturnSuccess;
}

platform::IoObject SessionHid::iteratorNext(platform::IoIterator iterator) {
  platform::IoObject object = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(iterator);
    if (it == registrations_.end()) return 0;
    Registration& registration = it->second;
    if (registration.pending.empty()) {
      registration.armed = true;
      return 0;
    }
    object = nextIoId_++;
    objects_.emplace(object, registration.pending.front());
    registration.pending.pop_front();
  }
  return object;
}

void SessionHid::objectRelease(platform::IoObject object) {
  std::lock_guard lock(mutex_);
  if (objects_.erase(object)) return;
  registrations_.erase(object);  // releasing the iterator ends its notification
}

void SessionHid::portDispatchesOnMain(std::uint32_t port) {
  std::vector<Post> posts;
  {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(port);
    if (it == ports_.end() || it->second) return;
    it->second = true;
    for (auto& [id, registration] : registrations_)
      if (registration.port == port && registration.armed && !registration.pending.empty())
        posts.push_back(deliverPost(id, registration));
  }
  run(posts);
}

void SessionHid::portGone(std::uint32_t port) {
  std::lock_guard lock(mutex_);
  ports_.erase(port);
  std::erase_if(registrations_, [&](const auto& entry) { return entry.second.port == port; });
}

SessionHid::Post SessionHid::deliverPost(platform::IoIterator iterator,
                                         Registration& registration) {
  registration.armed = false;
  auto callback = registration.callback;
  void* refCon = registration.refCon;
  return [this, callback, refCon, iterator] {
    mainQueue_.async([callback, refCon, iterator] { callback(refCon, iterator); });
  };
}

void SessionHid::collectArrivals(const Device& device, std::vector<Post>& posts) {
  for (auto& [id, registration] : registrations_) {
    for (const Service& service : device.services) registration.pending.push_back(service.id);
    auto port = ports_.find(registration.port);
    if (registration.armed && port != ports_.end() && port->second)
      posts.push_back(deliverPost(id, registration));
  }
}

void SessionHid::run(std::vector<Post>& posts) {
  for (auto& post : posts) post();
}

// ---- devices ----

std::uint64_t SessionHid::connect(DeviceKind kind) {
  return connect(kind, DeviceOptions{});
}

std::uint64_t SessionHid::connect(DeviceKind kind, DeviceOptions options) {
  std::vector<Post> posts;
  std::uint64_t id = 0;
  std::function<Dict()> systemGives;
  {
    std::lock_guard lock(mutex_);
    systemGives = newMouseProperties_;
  }
  const Dict given = kind == DeviceKind::mouse && systemGives ? systemGives() : Dict{};
  {
    std::lock_guard lock(mutex_);
    Device device;
    device.id = id = nextDeviceId_++;
    device.kind = kind;
    device.product = options.product.empty() ? defaultProduct(kind) : options.product;
    device.cpi = std::clamp(options.cpi, kMinCpi, kMaxCpi);
    device.reportRate = std::clamp(options.reportRate, kMinReportRate, kMaxReportRate);
    for (int i = 0; i < std::max(1, options.services); ++i) {
      Service service{nextServiceId_++, usagesOf(kind), {{"Product", Value(device.product)}}};
      if (options.clickTime) service.properties.emplace("HIDClickTime", Value(*options.clickTime));
      for (const auto& [key, value] : given) service.properties.emplace(key, value);
      device.services.push_back(std::move(service));
    }
    devices_.push_back(std::move(device));
    collectArrivals(devices_.back(), posts);
  }
  run(posts);
  notifyChanged();
  return id;
}

bool SessionHid::disconnect(std::uint64_t deviceId) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const Device& d) { return d.id == deviceId; });
    if (it == devices_.end()) return false;
    devices_.erase(it);
  }
  notifyChanged();
  return true;
}

bool SessionHid::injectMotion(std::uint64_t deviceId, std::int64_t dx, std::int64_t dy,
                              std::uint64_t timestamp) {
  std::vector<Usage> usages;
  std::string product;
  std::vector<std::shared_ptr<ManagerState>> managers;
  {
    std::lock_guard lock(mutex_);
    const Device* device = findDevice(deviceId);
    if (!device || device->kind == DeviceKind::keyboard) return false;
    usages = device->services.front().usages;
    product = device->product;
    for (const auto& weak : managers_)
      if (auto state = weak.lock()) managers.push_back(std::move(state));
  }
  const platform::HidValue x{kGenericDesktop, kUsageX, dx, timestamp};
  const platform::HidValue y{kGenericDesktop, kUsageY, dy, timestamp};
  for (const auto& state : managers) {
    std::shared_ptr<ThreadRunLoop> runLoop;
    {
      std::lock_guard lock(state->mutex);
      if (!state->open || !state->callback || !state->runLoop || !state->matching ||
          !deviceMatches(*state->matching, usages, product))
        continue;
      runLoop = state->runLoop;
    }
    runLoop->tryPerform([state, x, y] {
      platform::HidValueCallback callback = nullptr;
      void *context = nullptr, *sender = nullptr;
      {
        std::lock_guard lock(state->mutex);
        if (!state->open || !state->runLoop) return;
        callback = state->callback;
        context = state->context;
        sender = state->sender;
      }
      callback(context, platform::kHidReturnSuccess, sender, x);
      callback(context, platform::kHidReturnSuccess, sender, y);
    });
  }
  return true;
}

SessionHid::Device* SessionHid::findDevice(std::uint64_t deviceId) {
  for (Device& device : devices_)
    if (device.id == deviceId) return &device;
  return nullptr;
}

const SessionHid::Device* SessionHid::findDevice(std::uint64_t deviceId) const {
  for (const Device& device : devices_)
    if (device.id == deviceId) return &device;
  return nullptr;
}

void SessionHid::flushManagers() {
  std::vector<std::shared_ptr<ThreadRunLoop>> loops;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : managers_)
      if (auto state = weak.lock()) {
        std::lock_guard stateLock(state->mutex);
        if (state->open && state->runLoop) loops.push_back(state->runLoop);
      }
  }
  struct Flush {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t left = 0;
  };
  auto flush = std::make_shared<Flush>();
  flush->left = loops.size();
  for (const auto& loop : loops) {
    bool queued = loop->tryPerform([flush] {
      std::lock_guard lock(flush->mutex);
      if (--flush->left == 0) flush->done.notify_all();
    });
    if (!queued) {
      std::lock_guard lock(flush->mutex);
      --flush->left;
    }
  }
  std::unique_lock lock(flush->mutex);
  // A loop that ends with blocks queued still runs them as it winds down.
  flush->done.wait(lock, [&] { return flush->left == 0; });
}

std::optional<SessionHid::MouseInfo> SessionHid::mouseInfo(std::uint64_t deviceId) const {
  std::lock_guard lock(mutex_);
  const Device* device = findDevice(deviceId);
  if (!device || device->kind == DeviceKind::keyboard) return std::nullopt;
  return MouseInfo{device->cpi, device->reportRate};
}

std::uint64_t SessionHid::firstMouse() const {
  std::lock_guard lock(mutex_);
  for (const Device& device : devices_)
    if (device.kind == DeviceKind::mouse) return device.id;
  return 0;
}

bool SessionHid::readDeviceProperties(std::uint64_t deviceId,
                                      const std::function<void(const Dict&)>& read) const {
  std::lock_guard lock(mutex_);
  const Device* device = findDevice(deviceId);
  if (!device) return false;
  read(device->services.front().properties);
  return true;
}

std::pair<SessionHid::Device*, SessionHid::Service*> SessionHid::findService(
    std::uint64_t serviceId) {
  for (Device& device : devices_)
    for (Service& service : device.services)
      if (service.id == serviceId) return {&device, &service};
  return {nullptr, nullptr};
}

SessionHid::FaultMap* SessionHid::faultsOf(std::uint64_t deviceId) {
  if (deviceId == kEventSystem) return &systemFaults_;
  Device* device = findDevice(deviceId);
  return device ? &device->faults : nullptr;
}

// ---- properties ----

bool SessionHid::write(platform::Dict& properties, const FaultMap& faults, const std::string& key,
                       const Value& value, bool* changed) {
  *changed = false;
  auto fault = faults.find(key);
  if (fault != faults.end()) return fault->second == Fault::notKept;
  auto [it, inserted] = properties.try_emplace(key, value);
  if (!inserted) {
    if (it->second.v == value.v) return true;
    it->second = value;
  }
  *changed = true;
  return true;
}

std::optional<Value> SessionHid::copyServiceProperty(std::uint64_t serviceId,
                                                     const std::string& key) {
  std::lock_guard lock(mutex_);
  auto [device, service] = findService(serviceId);
  if (!service) return std::nullopt;
  const Value* v = platform::find(service->properties, key);
  return v ? std::optional<Value>(*v) : std::nullopt;
}

bool SessionHid::setServiceProperty(std::uint64_t serviceId, const std::string& key,
                                    const Value& value) {
  bool accepted = false, changed = false, vanished = false;
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    auto [device, service] = findService(serviceId);
    if (!service) return false;
    if (device->vanishes) {
      // Pulled out just before the write reached it.
      const auto id = device->id;
      std::erase_if(devices_, [id](const Device& d) { return d.id == id; });
      vanished = true;
    } else {
      accepted = write(service->properties, device->faults, key, value, &changed);
      if (changed) sequence = ++sequence_;
    }
  }
  if (vanished)
    notifyChanged();  // a device change saves the whole machine
  else if (changed)
    notifyProperty({sequence, serviceId, key, value});
  return accepted;
}

bool SessionHid::serviceConforms(std::uint64_t serviceId, std::uint32_t page, std::uint32_t usage) {
  std::lock_guard lock(mutex_);
  auto [device, service] = findService(serviceId);
  if (!service) return false;
  return std::find(service->usages.begin(), service->usages.end(), Usage{page, usage}) !=
         service->usages.end();
}

std::optional<Value> SessionHid::copySystemProperty(const std::string& key) {
  std::lock_guard lock(mutex_);
  const Value* v = platform::find(systemProperties_, key);
  return v ? std::optional<Value>(*v) : std::nullopt;
}

bool SessionHid::setSystemProperty(const std::string& key, const Value& value) {
  bool accepted = false, changed = false;
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    accepted = write(systemProperties_, systemFaults_, key, value, &changed);
    if (changed) sequence = ++sequence_;
  }
  if (changed) notifyProperty({sequence, kEventSystem, key, value});
  return accepted;
}

void SessionHid::setEventSystemProperty(const std::string& key, std::optional<Value> value) {
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    if (value)
      systemProperties_.insert_or_assign(key, *value);
    else
      systemProperties_.erase(key);
    sequence = ++sequence_;
  }
  notifyProperty({sequence, kEventSystem, key, std::move(value)});
}

std::optional<platform::HidServiceList> SessionHid::listServices() {
  platform::HidServiceList list;
  {
    std::lock_guard lock(mutex_);
    if (faultOn(systemFaultsOn_, SystemFault::serviceList)) return std::nullopt;
    for (const Device& device : devices_)
      for (const Service& service : device.services)
        list.push_back(std::make_shared<ServiceClient>(*this, service.id));
  }
  return list;
}

// ---- faults ----

bool SessionHid::fault(std::uint64_t deviceId, const std::string& key, Fault fault) {
  {
    std::lock_guard lock(mutex_);
    auto* faults = faultsOf(deviceId);
    if (!faults) return false;
    faults->insert_or_assign(key, fault);
  }
  notifyChanged();
  return true;
}

bool SessionHid::clearFaults(std::uint64_t deviceId) {
  {
    std::lock_guard lock(mutex_);
    auto* faults = faultsOf(deviceId);
    if (!faults) return false;
    faults->clear();
  }
  notifyChanged();
  return true;
}

void SessionHid::setMonitorClientRefused(bool refused) {
  {
    std::lock_guard lock(mutex_);
    monitorRefused_ = refused;
  }
  notifyChanged();
}

void SessionHid::setSystemFault(SystemFault fault, bool on) {
  {
    std::lock_guard lock(mutex_);
    std::erase(systemFaultsOn_, fault);
    if (on) systemFaultsOn_.push_back(fault);
  }
  notifyChanged();
}

bool SessionHid::vanishBeforeWrite(std::uint64_t deviceId) {
  {
    std::lock_guard lock(mutex_);
    Device* device = findDevice(deviceId);
    if (!device) return false;
    device->vanishes = true;
  }
  notifyChanged();
  return true;
}

const char* SessionHid::systemFaultName(SystemFault fault) {
  switch (fault) {
    case SystemFault::serviceList:
      return "service-list";
    case SystemFault::notificationPort:
      return "notification-port";
    case SystemFault::matching:
      return "matching";
  }
  return "";
}

std::optional<SessionHid::SystemFault> SessionHid::systemFaultFromName(std::string_view name) {
  for (auto fault :
       {SystemFault::serviceList, SystemFault::notificationPort, SystemFault::matching})
    if (name == systemFaultName(fault)) return fault;
  return std::nullopt;
}

void SessionHid::setSimpleClientRefused(bool refused) {
  {
    std::lock_guard lock(mutex_);
    simpleRefused_ = refused;
  }
  notifyChanged();
}

void SessionHid::setNewMouseProperties(std::function<Dict()> properties) {
  std::lock_guard lock(mutex_);
  newMouseProperties_ = std::move(properties);
}

void SessionHid::setChangeListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  changeListener_ = std::move(listener);
}

void SessionHid::setPropertyListener(std::function<void(const PropertyChange&)> listener) {
  std::lock_guard lock(mutex_);
  propertyListener_ = std::move(listener);
}

void SessionHid::notifyProperty(PropertyChange change) {
  std::function<void(const PropertyChange&)> listener;
  {
    std::lock_guard lock(mutex_);
    listener = propertyListener_;
  }
  if (listener)
    listener(change);
  else
    notifyChanged();
}

bool SessionHid::replay(const PropertyChange& change) {
  std::lock_guard lock(mutex_);
  if (change.sequence <= sequence_) return false;
  Dict* properties = &systemProperties_;
  if (change.serviceId != kEventSystem) {
    auto [device, service] = findService(change.serviceId);
    if (!service) return false;
    properties = &service->properties;
  }
  sequence_ = change.sequence;
  if (change.value)
    properties->insert_or_assign(change.key, *change.value);
  else
    properties->erase(change.key);
  return true;
}

void SessionHid::notifyChanged() {
  std::function<void()> listener;
  {
    std::lock_guard lock(mutex_);
    listener = changeListener_;
  }
  if (listener) listener();
}

// ---- persistence and inspection ----

const char* SessionHid::kindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::mouse:
      return "mouse";
    case DeviceKind::trackpad:
      return "trackpad";
    case DeviceKind::keyboard:
      break;
  }
  return "keyboard";
}

std::optional<SessionHid::DeviceKind> SessionHid::kindFromName(std::string_view name) {
  for (DeviceKind kind : {DeviceKind::mouse, DeviceKind::trackpad, DeviceKind::keyboard})
    if (name == kindName(kind)) return kind;
  return std::nullopt;
}

Dict SessionHid::saveState() const {
  std::lock_guard lock(mutex_);
  Array devices;
  for (const Device& device : devices_) {
    Array services;
    for (const Service& service : device.services) {
      Array usages;
      for (const auto& [page, usage] : service.usages)
        usages.emplace_back(Array{Value(std::int64_t(page)), Value(std::int64_t(usage))});
      services.emplace_back(Dict{{"Id", Value(std::int64_t(service.id))},
                                 {"Usages", Value(std::move(usages))},
                                 {"Properties", Value(service.properties)}});
    }
    devices.emplace_back(Dict{{"Id", Value(std::int64_t(device.id))},
                              {"Kind", Value(kindName(device.kind))},
                              {"Product", Value(device.product)},
                              {"Faults", Value(saveFaults(device.faults))},
                              {"Cpi", Value(std::int64_t(device.cpi))},
                              {"ReportRate", Value(std::int64_t(device.reportRate))},
                              {"Vanishes", Value(device.vanishes)},
                              {"Services", Value(std::move(services))}});
  }
  return Dict{{"Devices", Value(std::move(devices))},
              {"EventSystem", Value(Dict{{"Properties", Value(systemProperties_)},
                                         {"Faults", Value(saveFaults(systemFaults_))}})},
              {"MonitorClientRefused", Value(monitorRefused_)},
              {"SimpleClientRefused", Value(simpleRefused_)},
              {"SystemFaults", Value(saveSystemFaults(systemFaultsOn_))},
              {"NextDeviceId", Value(std::int64_t(nextDeviceId_))},
              {"NextServiceId", Value(std::int64_t(nextServiceId_))},
              {"JournalSequence", Value(std::int64_t(sequence_))}};
}

namespace {

std::optional<std::vector<SessionHid::Usage>> loadUsages(const Dict& service) {
  const Value* list = platform::find(service, "Usages");
  if (!list || !list->asArray()) return std::nullopt;
  std::vector<SessionHid::Usage> usages;
  for (const Value& pair : *list->asArray()) {
    const Array* a = pair.asArray();
    if (!a || a->size() != 2 || !(*a)[0].asInteger() || !(*a)[1].asInteger()) return std::nullopt;
    usages.emplace_back(std::uint32_t(*(*a)[0].asInteger()), std::uint32_t(*(*a)[1].asInteger()));
  }
  return usages;
}

}  // namespace

std::optional<SessionHid::Service> SessionHid::loadService(const Value& entry) {
  const Dict* d = entry.asDict();
  auto id = d ? integerAt(*d, "Id") : std::nullopt;
  auto usages = d ? loadUsages(*d) : std::nullopt;
  const Value* properties = d ? platform::find(*d, "Properties") : nullptr;
  if (!id || *id <= 0 || !usages || !properties || !properties->asDict()) return std::nullopt;
  return Service{std::uint64_t(*id), std::move(*usages), *properties->asDict()};
}

std::optional<SessionHid::Device> SessionHid::loadDevice(const Value& entry) {
  const Dict* d = entry.asDict();
  if (!d) return std::nullopt;
  auto id = integerAt(*d, "Id");
  const std::string* kindName = stringAt(*d, "Kind");
  auto kind = kindName ? kindFromName(*kindName) : std::nullopt;
  const std::string* product = stringAt(*d, "Product");
  const Value* services = platform::find(*d, "Services");
  if (!id || *id <= 0 || !kind || !product || !services || !services->asArray())
    return std::nullopt;
  Device device{std::uint64_t(*id),    *kind, *product, {}, loadFaults<FaultMap>(*d, "Faults"),
                boolAt(*d, "Vanishes")};
  device.cpi =
      int(std::clamp<std::int64_t>(integerAt(*d, "Cpi").value_or(kDefaultCpi), kMinCpi, kMaxCpi));
  device.reportRate = int(std::clamp<std::int64_t>(
      integerAt(*d, "ReportRate").value_or(kDefaultReportRate), kMinReportRate, kMaxReportRate));
  for (const Value& s : *services->asArray())
    if (auto service = loadService(s)) device.services.push_back(std::move(*service));
  if (device.services.empty()) return std::nullopt;
  return device;
}

// Entries that do not read as a device or a service are skipped; the id
// counters move past every loaded id.
void SessionHid::loadState(const Dict& state) {
  std::vector<Device> devices;
  std::uint64_t nextDevice =
      std::max<std::int64_t>(1, integerAt(state, "NextDeviceId").value_or(1));
  std::uint64_t nextService =
      std::max<std::int64_t>(1, integerAt(state, "NextServiceId").value_or(1));
  if (const Value* list = platform::find(state, "Devices"); list && list->asArray())
    for (const Value& entry : *list->asArray())
      if (auto device = loadDevice(entry)) {
        nextDevice = std::max(nextDevice, device->id + 1);
        for (const Service& service : device->services)
          nextService = std::max(nextService, service.id + 1);
        devices.push_back(std::move(*device));
      }
  const Value* system = platform::find(state, "EventSystem");
  const Dict* systemDict = system ? system->asDict() : nullptr;
  const Value* systemProperties = systemDict ? platform::find(*systemDict, "Properties") : nullptr;

  std::lock_guard lock(mutex_);
  devices_ = std::move(devices);
  systemProperties_ = systemProperties && systemProperties->asDict()
                          ? *systemProperties->asDict()
                          : Dict{{"HIDClickTime", Value(kDefaultClickTime)}};
  systemFaults_ = systemDict ? loadFaults<FaultMap>(*systemDict, "Faults") : FaultMap{};
  monitorRefused_ = boolAt(state, "MonitorClientRefused");
  simpleRefused_ = boolAt(state, "SimpleClientRefused");
  systemFaultsOn_.clear();
  if (const Value* list = platform::find(state, "SystemFaults"); list && list->asArray())
    for (const Value& name : *list->asArray())
      if (auto fault = name.asString() ? systemFaultFromName(*name.asString()) : std::nullopt)
        if (!faultOn(systemFaultsOn_, *fault)) systemFaultsOn_.push_back(*fault);
  nextDeviceId_ = nextDevice;
  nextServiceId_ = nextService;
  sequence_ =
      std::uint64_t(std::max<std::int64_t>(0, integerAt(state, "JournalSequence").value_or(0)));
}

std::vector<SessionHid::ServiceInfo> SessionHid::services() const {
  std::lock_guard lock(mutex_);
  std::vector<ServiceInfo> out;
  for (const Device& device : devices_)
    for (const Service& service : device.services)
      out.push_back(
          {service.id, device.id, device.kind, device.product, service.usages, service.properties});
  return out;
}

Dict SessionHid::eventSystemProperties() const {
  std::lock_guard lock(mutex_);
  return systemProperties_;
}

}  // namespace tollwick::sim
