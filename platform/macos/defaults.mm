// The application's user defaults on NSUserDefaults with key-value
// observation, and the any-application (global) preferences on CFPreferences.
// Reads and writes on the main thread. Key-value notices arrive on the thread
// that made the change (ours on the main thread, another process's write on a
// thread of Foundation's) and are passed on there: KeyValueObserver is an
// any-thread contract, and the agent's observer only hands work to the main
// queue. Another domain's changes are noticed by watching the folder its
// file is renamed into, on the main queue.
#include "platform/macos/defaults.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>
#include <dispatch/dispatch.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/macos/cf_value.h"
#include "platform/macos/main_thread.h"
#include "platform/macos/ns_string.h"

namespace tollwick::platform::macos {
namespace {

static_assert(kObserveNew == NSKeyValueObservingOptionNew);

// A property list has no null: one inside a collection would make
// setObject:forKey: raise, so such a value is not written.
bool holdsNull(const Value& value) {
  if (value.isNull()) return true;
  if (const Array* array = value.asArray()) {
    for (const Value& element : *array)
      if (holdsNull(element)) return true;
  }
  if (const Dict* dict = value.asDict()) {
    for (const auto& [key, element] : *dict)
      if (holdsNull(element)) return true;
  }
  return false;
}

}  // namespace
}  // namespace tollwick::platform::macos

// Stands for one KeyValueObserver in Foundation's key-value observation. Key-
// value observation does not retain its observers: NativeUserDefaults keeps
// each adapter for the life of the process. Any thread.
@interface TWDefaultsObserver : NSObject
- (instancetype)initWithObserver:(tollwick::platform::KeyValueObserver*)observer;
@end

@implementation TWDefaultsObserver {
  tollwick::platform::KeyValueObserver* observer_;
}
- (instancetype)initWithObserver:(tollwick::platform::KeyValueObserver*)observer {
  if ((self = [super init])) observer_ = observer;
  return self;
}
- (void)observeValueForKeyPath:(NSString*)keyPath
                      ofObject:(id)object
                        change:(NSDictionary<NSKeyValueChangeKey, id>*)change
                       context:(void*)context {
  tollwick::platform::KeyValueChange converted;
  // The new value is in the change only when the observation asked for it;
  // NSNull there means the key was removed, and a value Tollwick has no form
  // for (a date, …) reads as null too.
  id newValue = change[NSKeyValueChangeNewKey];
  if (newValue) {
    converted.newValue = tollwick::platform::macos::valueFrom((__bridge CFTypeRef)newValue)
                             .value_or(tollwick::platform::Value());
  }
  observer_->observeValue(tollwick::platform::macos::fromNSString(keyPath), converted, context);
}
@end

namespace tollwick::platform::macos {
namespace {

class NativeUserDefaults : public UserDefaults {
 public:
  std::optional<Value> objectForKey(const std::string& key) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* name = toNSString(key);
    if (!name) return std::nullopt;
    // Autoreleased, converted here; a type Value has no form for reads as none.
    return valueFrom((__bridge CFTypeRef)[defaults_ objectForKey:name]);
  }
  // The store's own conversions, as boolForKey: and doubleForKey: document.
  bool boolForKey(const std::string& key) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* name = toNSString(key);
    return name && [defaults_ boolForKey:name];
  }
  double doubleForKey(const std::string& key) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* name = toNSString(key);
    return name ? [defaults_ doubleForKey:name] : 0.0;
  }
  void setBool(const std::string& key, bool value) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* name = toNSString(key);
    if (name) [defaults_ setBool:value forKey:name];
  }
  // A null value removes the key; a value that is no property list (a null
  // inside a collection, text that is not UTF-8, nesting past
  // kMaxValueDepth) is not written.
  void setObject(const std::string& key, const Value& value) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* name = toNSString(key);
    if (!name) return;
    if (value.isNull()) {
      [defaults_ removeObjectForKey:name];
      return;
    }
    if (holdsNull(value)) return;
    CfType object = makeObject(value);
    if (!object) return;
    // setObject:forKey: keeps its own copy; ours is released on return.
    [defaults_ setObject:(__bridge id)object.get() forKey:name];
  }
  void removeObject(const std::string& key) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* name = toNSString(key);
    if (name) [defaults_ removeObjectForKey:name];
  }
  void synchronize() override {
    TOLLWICK_MAIN_THREAD_ONLY();
    [defaults_ synchronize];
  }
  // One adapter per observer, made on its first key path and never removed.
  void addObserver(KeyValueObserver* observer, const std::string& keyPath, unsigned options,
                   void* context) override {
    TOLLWICK_MAIN_THREAD_ONLY();
    NSString* path = toNSString(keyPath);
    if (!observer || !path) return;
    __strong TWDefaultsObserver*& adapter = adapters_[observer];
    if (!adapter) adapter = [[TWDefaultsObserver alloc] initWithObserver:observer];
    [defaults_ addObserver:adapter
                forKeyPath:path
                   options:static_cast<NSKeyValueObservingOptions>(options)
                   context:context];
  }

 private:
  NSUserDefaults* defaults_ = NSUserDefaults.standardUserDefaults;
  std::unordered_map<KeyValueObserver*, TWDefaultsObserver*> adapters_;
};

class NativePreferences : public Preferences {
 public:
  void synchronize() override { CFPreferencesAppSynchronize(kCFPreferencesAnyApplication); }
  std::optional<Value> copyAppValue(const std::string& key) override {
    CfString name = makeString(key);
    if (!name) return std::nullopt;
    // +1, converted and released here; a type Value has no form for reads as none.
    auto value = CfType::adopt(CFPreferencesCopyAppValue(name.get(), kCFPreferencesAnyApplication));
    return valueFrom(value.get());
  }
  std::optional<Value> copyDomainValue(const std::string& domain, const std::string& key) override {
    CfString application = makeString(domain);
    CfString name = makeString(key);
    if (!application || !name) return std::nullopt;
    CFPreferencesAppSynchronize(application.get());
    auto value = CfType::adopt(CFPreferencesCopyAppValue(name.get(), application.get()));
    return valueFrom(value.get());
  }
  // The preferences daemon writes a domain's file whole and renames it into
  // ~/Library/Preferences: the folder's entries change, and a vnode source
  // on the folder hears it. Any file of the folder wakes it, so `changed`
  // reads again and compares. Without the folder, nothing is observed.
  void observeDomain(const std::string&, std::function<void()> changed) override {
    const std::string home =
        fromNSString(NSFileManager.defaultManager.homeDirectoryForCurrentUser.path);
    if (home.empty()) return;
    const int fd = open((home + "/Library/Preferences").c_str(), O_EVTONLY | O_CLOEXEC);
    if (fd < 0) return;
    dispatch_source_t source =
        dispatch_source_create(DISPATCH_SOURCE_TYPE_VNODE, static_cast<uintptr_t>(fd),
                               DISPATCH_VNODE_WRITE, dispatch_get_main_queue());
    if (!source) {
      close(fd);
      return;
    }
    auto body = std::make_shared<std::function<void()>>(std::move(changed));
    dispatch_source_set_event_handler(source, ^{
      (*body)();
    });
    dispatch_source_set_cancel_handler(source, ^{
      close(fd);
    });
    dispatch_resume(source);
    watchers_.push_back(source);
  }
  ~NativePreferences() override {
    for (dispatch_source_t source : watchers_) dispatch_source_cancel(source);
  }

 private:
  std::vector<dispatch_source_t> watchers_;  // main thread
};

}  // namespace

std::unique_ptr<UserDefaults> makeUserDefaults() {
  return std::make_unique<NativeUserDefaults>();
}

std::unique_ptr<Preferences> makePreferences() {
  return std::make_unique<NativePreferences>();
}

}  // namespace tollwick::platform::macos
