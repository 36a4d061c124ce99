// The session's HID event system, as the agent and the session see it: the
// device and property store (HidDeviceStore), IOKit's matching and
// notifications (HidMatching), the HID managers that deliver raw motion
// (HidManagers) and the machine file's part (HidPersistence), behind one
// lock; plus the Input Monitoring check.
// Any thread. Callbacks and posts never run under the lock. The session
// outlives every client, service, manager and port it hands out.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid.h"
#include "platform/runtime.h"
#include "platform/value.h"
#include "sim/app/permissions.h"
#include "sim/hid/hid_device_store.h"
#include "sim/hid/hid_managers.h"
#include "sim/hid/hid_matching.h"
#include "sim/hid/motion_handoff.h"

namespace tollwick::sim {

class SessionHid : public platform::HidServices {
 public:
  SessionHid(platform::MainQueue& mainQueue, Permissions& permissions);
  ~SessionHid() override;

  // platform::HidServices
  bool typedClientsAvailable() override;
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

  // The hardware: returns the new device's id; 0 (HidDeviceStore::kEventSystem)
  // when the machine file could not hold it, and nothing is connected.
  std::uint64_t connect(HidDeviceStore::DeviceKind kind);
  std::uint64_t connect(HidDeviceStore::DeviceKind kind, HidDeviceStore::DeviceOptions options);
  bool disconnect(std::uint64_t deviceId);
  // One report as the system hands it on: its X and Y values are queued on
  // every open, scheduled manager whose matching fits the device, in the
  // order reports come, through `handoff`; a test may then wait for those
  // managers alone (handoff.awaitDone()). Waits only for room in a full queue. One report
  // at a time through a hand-off; never from a manager's own thread. False
  // for an unknown device or a keyboard.
  bool reportMotion(MotionHandoff& handoff, std::uint64_t deviceId, std::int64_t dx,
                    std::int64_t dy, std::uint64_t timestamp);
  // Blocks (in the kernel) until each manager has run, or let go, every
  // report handed to it so far, manager by manager, whatever later reports
  // hand out meanwhile. Returns at once inside a receiver's callback.
  void awaitManagers();
  // Resolution and report rate of a mouse or trackpad; none for other ids.
  std::optional<HidDeviceStore::MouseInfo> mouseInfo(std::uint64_t deviceId) const;
  // The first connected mouse that is not a trackpad; 0 when there is none.
  std::uint64_t firstMouse() const;
  // Calls read with the properties of the device's first service and their
  // revision (equal revisions mean unchanged properties: see
  // HidDeviceStore::Service), under the lock: read must not call back into
  // the event system. False for an unknown id.
  bool readDeviceProperties(
      std::uint64_t deviceId,
      const std::function<void(const platform::Dict&, std::uint64_t revision)>& read) const;

  // Faults, per device (or HidDeviceStore::kEventSystem) and key.
  bool fault(std::uint64_t deviceId, const std::string& key, HidDeviceStore::Fault fault);
  bool clearFaults(std::uint64_t deviceId);
  void setMonitorClientRefused(bool refused);
  // A system without the call that makes typed clients.
  void setTypedClientsMissing(bool missing);
  void setSystemFault(HidDeviceStore::SystemFault fault, bool on);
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
  // Counts changes the journal does not carry: devices, faults, event-system
  // properties (every change the change listener hears of).
  std::uint64_t changes() const { return changes_.load(); }
  void loadState(const platform::Dict& state);
  // Called after every device change, and after every accepted property
  // write that changed a value unless a property listener is set.
  void setChangeListener(std::function<void()> listener);
  // The properties the system gives a newly connected mouse before any agent
  // runs (its linear-scaling switch, its click time); called outside the lock.
  void setNewMouseProperties(std::function<platform::Dict()> properties);
  // Called, outside the lock, with every property write that changed a value.
  void setPropertyListener(std::function<void(const HidDeviceStore::PropertyChange&)> listener);
  // Applies a recorded change again (no faults, no listeners) if it is newer
  // than the state; false for an old change or an unknown service.
  bool replay(const HidDeviceStore::PropertyChange& change);

  std::vector<HidDeviceStore::ServiceInfo> services() const;
  platform::Dict eventSystemProperties() const;

 private:
  class ServiceClient;
  class Client;
  class Port;
  using Post = HidMatching::Post;

  // The handles' calls, each under the lock.
  std::optional<platform::Value> copyServiceProperty(std::uint64_t serviceId,
                                                     const std::string& key);
  bool setServiceProperty(std::uint64_t serviceId, const std::string& key,
                          const platform::Value& value);
  bool serviceConforms(std::uint64_t serviceId, std::uint32_t page, std::uint32_t usage);
  std::optional<platform::Value> copySystemProperty(const std::string& key);
  bool setSystemProperty(const std::string& key, const platform::Value& value);
  std::optional<platform::HidServiceList> listServices();
  void portDispatchesOnMain(std::uint32_t port);
  void portGone(std::uint32_t port);

  // Changes the store under the lock; when change() is true, tells the
  // change listener (outside the lock).
  bool changeStore(const std::function<bool()>& change);
  void notifyChanged();
  // The change was made with mutex_ held and `sequence` taken then.
  void notifyProperty(HidDeviceStore::PropertyChange change);
  static void run(std::vector<Post>& posts);

  Permissions& permissions_;

  std::atomic<std::uint64_t> changes_{0};
  mutable std::mutex mutex_;  // guards everything below
  HidDeviceStore store_;
  HidMatching matching_;
  HidManagers managers_;
  std::function<void()> changeListener_;
  std::function<platform::Dict()> newMouseProperties_;
  std::function<void(const HidDeviceStore::PropertyChange&)> propertyListener_;
};

}  // namespace tollwick::sim
