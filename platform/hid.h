// IOKit HID services: the event system with its service clients, the HID
// manager with input values, the listen-event access check, and service
// matching notifications.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/value.h"

namespace tollwick::platform {

// HID usage pages and usages Tollwick names. They mirror IOKit's HID usage
// tables (IOHIDUsageTables.h: kHIDPage_GenericDesktop, kHIDUsage_GD_Mouse, ...);
// the native backend checks them against IOKit's own.
inline constexpr std::uint32_t kHidPageGenericDesktop = 0x01;
inline constexpr std::uint32_t kHidPageButton = 0x09;
inline constexpr std::uint32_t kHidPageDigitizer = 0x0D;
inline constexpr std::uint32_t kHidUsageGdPointer = 0x01;
inline constexpr std::uint32_t kHidUsageGdMouse = 0x02;
inline constexpr std::uint32_t kHidUsageGdKeyboard = 0x06;
inline constexpr std::uint32_t kHidUsageGdX = 0x30;
inline constexpr std::uint32_t kHidUsageGdY = 0x31;
inline constexpr std::uint32_t kHidUsageGdWheel = 0x38;
inline constexpr std::uint32_t kHidUsageDigTouchPad = 0x05;

// One HID event service as the event system lists it.
class HidServiceClient {
 public:
  virtual ~HidServiceClient() = default;
  virtual bool conformsTo(std::uint32_t usagePage, std::uint32_t usage) = 0;
  virtual std::optional<Value> copyProperty(const std::string& key) = 0;
  // True when the service accepted the value.
  virtual bool setProperty(const std::string& key, const Value& value) = 0;
};

using HidServiceList = std::vector<std::shared_ptr<HidServiceClient>>;

// An event-system client; released when the handle goes.
class HidEventSystemClient {
 public:
  virtual ~HidEventSystemClient() = default;
  // The current services, or none.
  virtual std::optional<HidServiceList> copyServices() = 0;
  virtual std::optional<Value> copyProperty(const std::string& key) = 0;
  virtual bool setProperty(const std::string& key, const Value& value) = 0;
};

enum class HidClientType : int { admin = 0, monitor = 1, passive = 2, rateControlled = 3 };

// One element of a HID value (an axis, a button).
struct HidValue {
  std::uint32_t usagePage = 0;
  std::uint32_t usage = 0;
  std::int64_t integerValue = 0;
  std::uint64_t timestamp = 0;  // shared by the values of one report
};

// IOKit's kIOReturnSuccess and kIOReturnNotPermitted, named for Tollwick:
// IOKit defines its names as macros.
inline constexpr int kHidReturnSuccess = 0;
inline constexpr int kHidReturnNotPermitted = static_cast<int>(0xE00002E2);

// Callback for each input value: context, result, sender, value.
using HidValueCallback = void (*)(void* context, int result, void* sender, const HidValue& value);

class HidManager {
 public:
  virtual ~HidManager() = default;
  virtual void setDeviceMatching(const Dict& matching) = 0;
  virtual void registerInputValueCallback(HidValueCallback callback, void* context) = 0;
  // kHidReturnSuccess, or an error while Input Monitoring is not granted.
  virtual int open(std::uint32_t options) = 0;
  virtual void scheduleWithRunLoop(const std::shared_ptr<RunLoop>& runLoop, RunLoopMode mode) = 0;
  virtual void unscheduleFromRunLoop(const std::shared_ptr<RunLoop>& runLoop, RunLoopMode mode) = 0;
  virtual int close(std::uint32_t options) = 0;
};

enum class HidRequestType : std::uint32_t { postEvent = 0, listenEvent = 1 };
enum class HidAccessType : std::uint32_t { granted = 0, denied = 1, unknown = 2 };

using IoObject = std::uint32_t;  // 0 is none
using IoIterator = std::uint32_t;

// kFirstMatchNotification and friends. The callback runs on the port's
// dispatch queue with the reference constant and the iterator.
using ServiceMatchingCallback = void (*)(void* refCon, IoIterator iterator);

class NotificationPort {
 public:
  virtual ~NotificationPort() = default;
  // Notifications are delivered on the main queue after this.
  virtual void setDispatchQueueMain() = 0;
};

class HidServices {
 public:
  virtual ~HidServices() = default;
  // False when this system has no call that makes a client of a chosen type
  // (createClient then always returns none): not a refusal.
  virtual bool typedClientsAvailable() = 0;
  // None when the system refuses a client of this type.
  virtual std::unique_ptr<HidEventSystemClient> createClient(HidClientType type) = 0;
  virtual std::unique_ptr<HidEventSystemClient> createSimpleClient() = 0;

  virtual std::unique_ptr<HidManager> createManager() = 0;

  virtual HidAccessType checkAccess(HidRequestType type) = 0;
  virtual bool requestAccess(HidRequestType type) = 0;

  // IOServiceMatching(className).
  virtual Dict serviceMatching(const std::string& className) = 0;
  // IONotificationPortCreate(kIOMainPortDefault); none when it cannot be made.
  virtual std::shared_ptr<NotificationPort> notificationPortCreate() = 0;
  // IOServiceAddMatchingNotification; returns a kern_return_t, 0 on success.
  virtual int addMatchingNotification(NotificationPort& port, const std::string& type,
                                      const Dict& matching, ServiceMatchingCallback callback,
                                      void* refCon, IoIterator* iterator) = 0;
  // IOIteratorNext: the next object, 0 at the end.
  virtual IoObject iteratorNext(IoIterator iterator) = 0;
  virtual void objectRelease(IoObject object) = 0;
};

// IOKit's kIOFirstMatchNotification (a macro there).
inline constexpr const char* kFirstMatchNotification = "IOServiceFirstMatch";
// IOKit's kIOTerminatedNotification: a matching service went away (a device
// unplugged). Its iterator hands out nothing until a service goes.
inline constexpr const char* kTerminatedNotification = "IOServiceTerminate";

}  // namespace tollwick::platform
