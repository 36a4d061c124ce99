// The HID event system and its service clients, the HID manager with input
// values, the listen-event access check and service matching notifications on
// IOKit. Main thread, except the HID manager's callbacks and its
// scheduleWithRunLoop, which run on the thread whose run loop holds it.
#include "platform/macos/hid.h"

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <IOKit/hid/IOHIDElement.h>
#include <IOKit/hid/IOHIDManager.h>
#include <IOKit/hid/IOHIDUsageTables.h>
#include <IOKit/hid/IOHIDValue.h>
#include <IOKit/hidsystem/IOHIDEventSystemClient.h>
#include <IOKit/hidsystem/IOHIDLib.h>
#include <IOKit/hidsystem/IOHIDServiceClient.h>
#include <dispatch/dispatch.h>
#include <dlfcn.h>

#include <string_view>
#include <type_traits>

#include "platform/macos/cf_value.h"
#include "platform/macos/native_run_loop.h"
#include "platform/macos/private_hid_event_system.h"

namespace tollwick::platform::macos {

static_assert(kHidReturnSuccess == kIOReturnSuccess);
static_assert(kHidPageGenericDesktop == kHIDPage_GenericDesktop);
static_assert(kHidPageButton == kHIDPage_Button);
static_assert(kHidPageDigitizer == kHIDPage_Digitizer);
static_assert(kHidUsageGdPointer == kHIDUsage_GD_Pointer);
static_assert(kHidUsageGdMouse == kHIDUsage_GD_Mouse);
static_assert(kHidUsageGdKeyboard == kHIDUsage_GD_Keyboard);
static_assert(kHidUsageGdX == kHIDUsage_GD_X);
static_assert(kHidUsageGdY == kHIDUsage_GD_Y);
static_assert(kHidUsageGdWheel == kHIDUsage_GD_Wheel);
static_assert(kHidUsageDigTouchPad == kHIDUsage_Dig_TouchPad);
static_assert(kHidReturnNotPermitted == kIOReturnNotPermitted);
static_assert(std::string_view(kFirstMatchNotification) == kIOFirstMatchNotification);
static_assert(std::string_view(kTerminatedNotification) == kIOTerminatedNotification);
static_assert(static_cast<int>(HidClientType::admin) == private_hid::kClientTypeAdmin);
static_assert(static_cast<int>(HidClientType::monitor) == private_hid::kClientTypeMonitor);
static_assert(static_cast<int>(HidClientType::passive) == private_hid::kClientTypePassive);
static_assert(static_cast<int>(HidClientType::rateControlled) ==
              private_hid::kClientTypeRateControlled);
static_assert(static_cast<std::uint32_t>(HidRequestType::postEvent) == kIOHIDRequestTypePostEvent);
static_assert(static_cast<std::uint32_t>(HidRequestType::listenEvent) ==
              kIOHIDRequestTypeListenEvent);
static_assert(static_cast<std::uint32_t>(HidAccessType::granted) == kIOHIDAccessTypeGranted);
static_assert(static_cast<std::uint32_t>(HidAccessType::denied) == kIOHIDAccessTypeDenied);
static_assert(static_cast<std::uint32_t>(HidAccessType::unknown) == kIOHIDAccessTypeUnknown);
static_assert(std::is_same_v<IoObject, io_object_t>);
static_assert(std::is_same_v<IoIterator, io_iterator_t>);
static_assert(std::is_same_v<ServiceMatchingCallback, IOServiceMatchingCallback>);

namespace {

// Takes over the +1 of a Copy call.
std::optional<Value> copyConverted(CFTypeRef CF_CONSUMED copied) {
  auto owner = CfType::adopt(copied);
  return valueFrom(owner.get());
}

class NativeServiceClient : public HidServiceClient {
 public:
  explicit NativeServiceClient(IOHIDServiceClientRef service)
      : service_(CfHandle<IOHIDServiceClientRef>::retain(service)) {}
  bool conformsTo(std::uint32_t usagePage, std::uint32_t usage) override {
    return IOHIDServiceClientConformsTo(service_.get(), usagePage, usage);
  }
  std::optional<Value> copyProperty(const std::string& key) override {
    CfString name = makeString(key);
    if (!name) return std::nullopt;
    return copyConverted(IOHIDServiceClientCopyProperty(service_.get(), name.get()));
  }
  bool setProperty(const std::string& key, const Value& value) override {
    CfString name = makeString(key);
    CfType object = makeObject(value);
    if (!name || !object) return false;
    return IOHIDServiceClientSetProperty(service_.get(), name.get(), object.get());
  }

 private:
  CfHandle<IOHIDServiceClientRef> service_;
};

class NativeEventSystemClient : public HidEventSystemClient {
 public:
  explicit NativeEventSystemClient(IOHIDEventSystemClientRef client)
      : client_(CfHandle<IOHIDEventSystemClientRef>::adopt(client)) {}
  std::optional<HidServiceList> copyServices() override {
    auto services = CfHandle<CFArrayRef>::adopt(IOHIDEventSystemClientCopyServices(client_.get()));
    if (!services) return std::nullopt;
    HidServiceList list;
    const CFIndex count = CFArrayGetCount(services.get());
    list.reserve(static_cast<std::size_t>(count));
    for (CFIndex i = 0; i < count; ++i) {
      auto service = static_cast<IOHIDServiceClientRef>(
          const_cast<void*>(CFArrayGetValueAtIndex(services.get(), i)));
      if (service) list.push_back(std::make_shared<NativeServiceClient>(service));
    }
    return list;
  }
  std::optional<Value> copyProperty(const std::string& key) override {
    CfString name = makeString(key);
    if (!name) return std::nullopt;
    return copyConverted(IOHIDEventSystemClientCopyProperty(client_.get(), name.get()));
  }
  bool setProperty(const std::string& key, const Value& value) override {
    CfString name = makeString(key);
    CfType object = makeObject(value);
    if (!name || !object) return false;
    return IOHIDEventSystemClientSetProperty(client_.get(), name.get(), object.get());
  }

 private:
  CfHandle<IOHIDEventSystemClientRef> client_;
};

struct ValueRecord {
  HidValueCallback callback = nullptr;
  void* context = nullptr;
};

// HID thread. Reads the system's value (never released) into a HidValue.
void valueTrampoline(void* context, IOReturn result, void* sender, IOHIDValueRef value) {
  auto* record = static_cast<ValueRecord*>(context);
  if (!record->callback || !value) return;
  IOHIDElementRef element = IOHIDValueGetElement(value);
  if (!element) return;
  HidValue read;
  read.usagePage = IOHIDElementGetUsagePage(element);
  read.usage = IOHIDElementGetUsage(element);
  read.integerValue = IOHIDValueGetIntegerValue(value);
  read.timestamp = IOHIDValueGetTimeStamp(value);
  record->callback(record->context, result, sender, read);
}

class NativeHidManager : public HidManager {
 public:
  explicit NativeHidManager(IOHIDManagerRef manager)
      : manager_(CfHandle<IOHIDManagerRef>::adopt(manager)) {}
  // An open manager could still call back into the record: close it first.
  ~NativeHidManager() override {
    if (open_) IOHIDManagerClose(manager_.get(), kIOHIDOptionsTypeNone);
  }
  void setDeviceMatching(const Dict& matching) override {
    CfDictionary dictionary = makeDictionary(matching);
    // A dictionary that cannot be made must not widen the match to every device.
    if (!dictionary) return;
    IOHIDManagerSetDeviceMatching(manager_.get(), dictionary.get());
  }
  void registerInputValueCallback(HidValueCallback callback, void* context) override {
    record_->callback = callback;
    record_->context = context;
    IOHIDManagerRegisterInputValueCallback(manager_.get(), valueTrampoline, record_.get());
  }
  int open(std::uint32_t options) override {
    // Never seize the device: the pointer must keep moving while it is measured.
    (void)options;
    const IOReturn result = IOHIDManagerOpen(manager_.get(), kIOHIDOptionsTypeNone);
    open_ = result == kIOReturnSuccess;
    return result;
  }
  void scheduleWithRunLoop(const std::shared_ptr<RunLoop>& runLoop, RunLoopMode mode) override {
    if (auto* native = dynamic_cast<NativeRunLoop*>(runLoop.get()))
      IOHIDManagerScheduleWithRunLoop(manager_.get(), native->ref(), runLoopModeName(mode));
  }
  void unscheduleFromRunLoop(const std::shared_ptr<RunLoop>& runLoop, RunLoopMode mode) override {
    if (auto* native = dynamic_cast<NativeRunLoop*>(runLoop.get()))
      IOHIDManagerUnscheduleFromRunLoop(manager_.get(), native->ref(), runLoopModeName(mode));
  }
  int close(std::uint32_t options) override {
    (void)options;
    const IOReturn result = IOHIDManagerClose(manager_.get(), kIOHIDOptionsTypeNone);
    open_ = false;
    return result;
  }

 private:
  CfHandle<IOHIDManagerRef> manager_;
  std::unique_ptr<ValueRecord> record_ = std::make_unique<ValueRecord>();
  bool open_ = false;
};

class NativeNotificationPort : public NotificationPort {
 public:
  explicit NativeNotificationPort(IONotificationPortRef port) : port_(port) {}
  ~NativeNotificationPort() override { IONotificationPortDestroy(port_); }
  NativeNotificationPort(const NativeNotificationPort&) = delete;
  NativeNotificationPort& operator=(const NativeNotificationPort&) = delete;
  void setDispatchQueueMain() override {
    IONotificationPortSetDispatchQueue(port_, dispatch_get_main_queue());
  }
  IONotificationPortRef ref() const { return port_; }

 private:
  IONotificationPortRef port_;
};

class NativeHidServices : public HidServices {
 public:
  // Private: looked up once, null when this macOS lacks it.
  static auto createWithType() {
    static const auto create = TOLLWICK_PRIVATE_LOOKUP(IOHIDEventSystemClientCreateWithType);
    return create;
  }
  bool typedClientsAvailable() override { return createWithType() != nullptr; }
  std::unique_ptr<HidEventSystemClient> createClient(HidClientType type) override {
    const auto create = createWithType();
    if (!create) return nullptr;
    IOHIDEventSystemClientRef client =
        create(kCFAllocatorDefault, static_cast<private_hid::ClientType>(type), nullptr);
    if (!client) return nullptr;
    return std::make_unique<NativeEventSystemClient>(client);
  }
  std::unique_ptr<HidEventSystemClient> createSimpleClient() override {
    IOHIDEventSystemClientRef client =
        IOHIDEventSystemClientCreateSimpleClient(kCFAllocatorDefault);
    if (!client) return nullptr;
    return std::make_unique<NativeEventSystemClient>(client);
  }

  std::unique_ptr<HidManager> createManager() override {
    IOHIDManagerRef manager = IOHIDManagerCreate(kCFAllocatorDefault, kIOHIDOptionsTypeNone);
    if (!manager) return nullptr;
    return std::make_unique<NativeHidManager>(manager);
  }

  HidAccessType checkAccess(HidRequestType type) override {
    switch (IOHIDCheckAccess(static_cast<IOHIDRequestType>(type))) {
      case kIOHIDAccessTypeGranted:
        return HidAccessType::granted;
      case kIOHIDAccessTypeDenied:
        return HidAccessType::denied;
      default:
        return HidAccessType::unknown;
    }
  }
  bool requestAccess(HidRequestType type) override {
    return IOHIDRequestAccess(static_cast<IOHIDRequestType>(type));
  }

  Dict serviceMatching(const std::string& className) override {
    auto matching = CfHandle<CFDictionaryRef>::adopt(IOServiceMatching(className.c_str()));
    auto value = valueFrom(matching.get());
    if (!value || !value->asDict()) return Dict{};
    return *value->asDict();
  }
  std::shared_ptr<NotificationPort> notificationPortCreate() override {
    IONotificationPortRef port = IONotificationPortCreate(kIOMainPortDefault);
    if (!port) return nullptr;
    return std::make_shared<NativeNotificationPort>(port);
  }
  int addMatchingNotification(NotificationPort& port, const std::string& type, const Dict& matching,
                              ServiceMatchingCallback callback, void* refCon,
                              IoIterator* iterator) override {
    auto* native = dynamic_cast<NativeNotificationPort*>(&port);
    CfDictionary dictionary = makeDictionary(matching);
    if (!native || !dictionary || !callback) return kIOReturnBadArgument;
    // The call consumes one reference of the matching dictionary.
    return IOServiceAddMatchingNotification(native->ref(), type.c_str(), dictionary.release(),
                                            callback, refCon, iterator);
  }
  IoObject iteratorNext(IoIterator iterator) override { return IOIteratorNext(iterator); }
  void objectRelease(IoObject object) override {
    if (object) IOObjectRelease(object);
  }
};

}  // namespace

std::unique_ptr<HidServices> makeHidServices() {
  return std::make_unique<NativeHidServices>();
}

}  // namespace tollwick::platform::macos
