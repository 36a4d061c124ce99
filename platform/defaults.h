// The application's user defaults with key-value observation, and the
// any-application (global) preferences domain.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/value.h"

namespace tollwick::platform {

// NSKeyValueObservingOptionNew.
inline constexpr unsigned kObserveNew = 0x01;

struct KeyValueChange {
  // Present only when the observation asked for the new value; a null Value
  // when the key was removed.
  std::optional<Value> newValue;
};

// observeValueForKeyPath:ofObject:change:context: may be called on any thread.
class KeyValueObserver {
 public:
  virtual ~KeyValueObserver() = default;
  virtual void observeValue(const std::string& keyPath, const KeyValueChange& change,
                            void* context) = 0;
};

// Main thread for reads and writes.
class UserDefaults {
 public:
  virtual ~UserDefaults() = default;
  virtual std::optional<Value> objectForKey(const std::string& key) = 0;
  // boolForKey: a boolean as stored; a number true when non-zero; the
  // strings "YES", "true" (any case) and "1" true, every other string
  // ("NO", "0", "Tuesday", "") false; any other type false.
  virtual bool boolForKey(const std::string& key) = 0;
  // doubleForKey: numbers, numeric strings; 0 otherwise.
  virtual double doubleForKey(const std::string& key) = 0;
  virtual void setBool(const std::string& key, bool value) = 0;
  virtual void setObject(const std::string& key, const Value& value) = 0;
  virtual void removeObject(const std::string& key) = 0;
  virtual void synchronize() = 0;
  // Observers are not owned and are never removed.
  virtual void addObserver(KeyValueObserver* observer, const std::string& keyPath, unsigned options,
                           void* context) = 0;
};

// CFPreferences for kCFPreferencesAnyApplication of the current user.
class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual void synchronize() = 0;
  virtual std::optional<Value> copyAppValue(const std::string& key) = 0;
  // A key of another application's domain of the current user, such as
  // "com.apple.universalaccess", synchronised and read afresh at each call.
  virtual std::optional<Value> copyDomainValue(const std::string& domain,
                                               const std::string& key) = 0;
  // Main thread: `changed` runs on the main queue whenever that domain's
  // stored values may have changed, written by any process (it may also run
  // when nothing of the domain moved: read again and compare). Observers are
  // never removed.
  virtual void observeDomain(const std::string& domain, std::function<void()> changed) = 0;
};

}  // namespace tollwick::platform
