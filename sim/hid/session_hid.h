// The session's HID event system: connected devices with their services and
// properties, the event system's own properties, faults the session can switch
// on, first-match notifications for new services, the HID manager that
// delivers raw motion, and the Input Monitoring check.
// Any thread. Callbacks and posts never run under the lock. The session
// outlives every client, service, manager and port it hands out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/hid.h"
#include "platform/runtime.h"
#include "platform/value.h"
#include "sim/app/permissions.h"

namespace tollwick::sim {

class SessionHid : public platform::HidServices {
 public:
  enum class DeviceKind { mouse, trackpad, keyboard };
  struct DeviceOptions {
    std::string product;  // empty: the kind's usual product name
    int services = 1;
    std::optional<std::int64_t> clickTime;  // the device's own "HIDClickTime"
    int cpi = kDefaultCpi;                  // resolution, counts per inch
    int reportRate = kDefaultReportRate;    // reports a second
  };
  static constexpr int kDefaultCpi = 1000;
  static constexpr int kDefaultReportRate = 1000;
  struct MouseInfo {
    int cpi = kDefaultCpi;
    int reportRate = kDefaultReportRate;
  };
  // refuse: a write returns false and the old value stays; notKept: a write
  // returns true but the old value stays.
  enum class Fault { refuse, notKept };
  // Failures of the event system itself: the service list cannot be copied,
  // no notification port can be made, a matching registration fails.
  enum class SystemFault { serviceList, notificationPort, matching };
  using Usage = std::pair<std::uint32_t, std::uint32_t>;  // usage page, usage
  struct ServiceInfo {
    std::uint64_t serviceId = 0, deviceId = 0;
    DeviceKind kind = DeviceKind::mouse;
    std::string product;
    std::vector<Usage> usages;
    platform::Dict properties;
  };

  // One accepted property write that changed a value, in the order of
  // `sequence`; serviceId kEventSystem for the event system, value none for
  // a property removed.
  struct PropertyChange {
    std::uint64_t sequence = 0;
    std::uint64_t serviceId = 0;
    std::string key;
    std::optional<platform::Value> value;
  };

  // Faults on this id apply to the event system's own properties.
  static constexpr std::uint64_t kEventSystem = 0;
  static constexpr std::int64_t kDefaultClickTime = 500000000;

  SessionHid(platform::MainQueue& mainQueue, Permissions& permissions);
  ~SessionHid() override;

  // platform::HidServices
  std::unique_ptr<platform::HidEventSystemClient> createClient(
      platform::HidClientType type) override;
  std::unique_ptr<platform::HidEventSystemClient> createSimpleClient() override;
  std::unique_ptr<platform::HidManager> createManager() override;
  platform::HidAccessType checkAccess(platform::HidRequestType type) override;
  bool requestAccess(platform::HidRequestType type) override;
  platform::Dict serviceMatching(const std::string& className) override;
  std::shared_ptr<platform::NotificationPort> notificationPortCreate() override;
  int addMatchingNotification(platform::NotificationPort& port, const std::string& type,
                              const platform::Dict& matching,
                              platform::ServiceMatchingCallback callback, void* refCon,
                              platform::IoIterator* iterator) override;
  platform::IoObject iteratorNext(platform::IoIterator iterator) override;
  void objectRelease(platform::IoObject object) override;

  // The hardware: returns the new device's id (never kEventSystem).
  std::uint64_t connect(DeviceKind kind);
  std::uint64_t connect(DeviceKind kind, DeviceOptions options);
  bool disconnect(std::uint64_t deviceId);
  // One report of relative motion, delivered to every open, scheduled manager
  // whose matching fits the device. False for an unknown device or a keyboard.
  bool injectMotion(std::uint64_t deviceId, std::int64_t dx, std::int64_t dy,
                    std::uint64_t timestamp);
  // Returns once every value delivered so far has been handed to its manager's
  // callback (or dropped). Never from a manager's own thread.
  void flushManagers();
  // Resolution and report rate of a mouse or trackpad; none for other ids.
  std::optional<MouseInfo> mouseInfo(std::uint64_t deviceId) const;
  // The first connected mouse that is not a trackpad; 0 when there is none.
  std::uint64_t firstMouse() const;
  // Calls read with the properties of the device's first service, under the
  // lock: read must not call back into the event system. False for an unknown id.
  bool readDeviceProperties(std::uint64_t deviceId,
                            const std::function<void(const platform::Dict&)>& read) const;

  // Faults, per device (or kEventSystem) and key.
  bool fault(std::uint64_t deviceId, const std::string& key, Fault fault);
  bool clearFaults(std::uint64_t deviceId);
  void setMonitorClientRefused(bool refused);
  void setSystemFault(SystemFault fault, bool on);
  // The device is pulled out as the next property write reaches it: listed
  // and matched, then gone, so the write fails. False for an unknown device.
  bool vanishBeforeWrite(std::uint64_t deviceId);
  // Test-only: the simple client refused too, so no client can be made.
  void setSimpleClientRefused(bool refused);
  // Sets (or with none removes) an event-system property from outside.
  void setEventSystemProperty(const std::string& key, std::optional<platform::Value> value);

  // The machine state (devices, properties, faults, refusals, id counters);
  // notification registrations and managers are not part of it.
  platform::Dict saveState() const;
  void loadState(const platform::Dict& state);
  // Called after every device change, and after every accepted property
  // write that changed a value unless a property listener is set.
  void setChangeListener(std::function<void()> listener);
  // The properties the system gives a newly connected mouse before any agent
  // runs (its linear-scaling switch, its click time); called outside the lock.
  void setNewMouseProperties(std::function<platform::Dict()> properties);
  // Called, outside the lock, with every property write that changed a value.
  void setPropertyListener(std::function<void(const PropertyChange&)> listener);
  // Applies a recorded change again (no faults, no listeners) if it is newer
  // than the state; false for an old change or an unknown service.
  bool replay(const PropertyChange& change);

  std::vector<ServiceInfo> services() const;
  platform::Dict eventSystemProperties() const;

  static const char* kindName(DeviceKind kind);
  static const char* systemFaultName(SystemFault fault);
  static std::optional<SystemFault> systemFaultFromName(std::string_view name);
  static std::optional<DeviceKind> kindFromName(std::string_view name);

 private:
  class ServiceClient;
  class Client;
  class Manager;
  class Port;
  struct ManagerState;

  using FaultMap = std::map<std::string, Fault, std::less<>>;
  struct Service {
    std::uint64_t id = 0;
    std::vector<Usage> usages;
    platform::Dict properties;
  };
  struct Device {
    std::uint64_t id = 0;
    DeviceKind kind = DeviceKind::mouse;
    std::string product;
    std::vector<Service> services;
    FaultMap faults;
    bool vanishes = false;  // pulled out at the next property write
    int cpi = kDefaultCpi;
    int reportRate = kDefaultReportRate;
  };
  struct Registration {
    std::uint32_t port = 0;
    platform::ServiceMatchingCallback callback = nullptr;
    void* refCon = nullptr;
    std::deque<std::uint64_t> pending;  // service ids not yet handed out
    bool armed = false;                 // drained since the last callback
  };
  using Post = std::function<void()>;

  // All with mutex_ held.
  Device* findDevice(std::uint64_t deviceId);
  const Device* findDevice(std::uint64_t deviceId) const;
  std::pair<Device*, Service*> findService(std::uint64_t serviceId);
  FaultMap* faultsOf(std::uint64_t deviceId);
  void collectArrivals(const Device& device, std::vector<Post>& posts);
  Post deliverPost(platform::IoIterator iterator, Registration& registration);

  std::optional<platform::Value> copyServiceProperty(std::uint64_t serviceId,
                                                     const std::string& key);
  bool setServiceProperty(std::uint64_t serviceId, const std::string& key,
                          const platform::Value& value);
  bool serviceConforms(std::uint64_t serviceId, std::uint32_t page, std::uint32_t usage);
  std::optional<platform::Value> copySystemProperty(const std::string& key);
  bool setSystemProperty(const std::string& key, const platform::Value& value);
  std::optional<platform::HidServiceList> listServices();
  // Writes under faults; true when accepted, *changed when the value moved.
  static bool write(platform::Dict& properties, const FaultMap& faults, const std::string& key,
                    const platform::Value& value, bool* changed);

  static std::optional<Service> loadService(const platform::Value& entry);
  static std::optional<Device> loadDevice(const platform::Value& entry);

  void portDispatchesOnMain(std::uint32_t port);
  void portGone(std::uint32_t port);
  void notifyChanged();
  // The change was made with mutex_ held and `sequence` taken then.
  void notifyProperty(PropertyChange change);
  void run(std::vector<Post>& posts);

  platform::MainQueue& mainQueue_;
  Permissions& permissions_;

  mutable std::mutex mutex_;
  std::vector<Device> devices_;  // in connection order
  platform::Dict systemProperties_;
  FaultMap systemFaults_;
  bool monitorRefused_ = false;
  bool simpleRefused_ = false;
  std::vector<SystemFault> systemFaultsOn_;
  std::uint64_t nextDeviceId_ = 1;
  std::uint64_t nextServiceId_ = 1;

  std::map<std::uint32_t, bool> ports_;  // port -> delivers on the main queue
  std::map<platform::IoIterator, Registration> registrations_;
  std::map<platform::IoObject, std::uint64_t> objects_;  // object -> service id
  std::uint32_t nextIoId_ = 1;
  std::vector<std::weak_ptr<ManagerState>> managers_;
  std::function<void()> changeListener_;
  std::function<platform::Dict()> newMouseProperties_;
  std::function<void(const PropertyChange&)> propertyListener_;
  std::uint64_t sequence_ = 0;  // of the last property change
};

}  // namespace tollwick::sim
