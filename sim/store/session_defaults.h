// The application's user defaults: one property-list file in the session
// folder, with key-value observation of changes made here and of changes
// other processes write into the file.
// Any thread: reads answer from a snapshot under a mutex; observers are called
// outside every lock, on the thread that wrote (own writes) or that polled
// (poll(), synchronize(), the watcher thread). start/stopWatching from the
// owner's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/defaults.h"
#include "sim/files/unique_fd.h"
#include "sim/files/wake_fd.h"
#include "sim/store/plist_file.h"

namespace tollwick::sim {

class SessionDefaults : public platform::UserDefaults {
 public:
  explicit SessionDefaults(std::string path);
  ~SessionDefaults() override;
  SessionDefaults(const SessionDefaults&) = delete;
  SessionDefaults& operator=(const SessionDefaults&) = delete;

  std::optional<platform::Value> objectForKey(const std::string& key) override;
  bool boolForKey(const std::string& key) override;
  double doubleForKey(const std::string& key) override;
  void setBool(const std::string& key, bool value) override;
  // A null value removes the key, as setObject:nil does.
  void setObject(const std::string& key, const platform::Value& value) override;
  void removeObject(const std::string& key) override;
  // Re-reads the file: poll().
  void synchronize() override;
  void addObserver(platform::KeyValueObserver* observer, const std::string& keyPath,
                   unsigned options, void* context) override;

  // Re-reads the file and delivers the changes of observed keys; `written`
  // notifies its observers even when its value stays the same, as a
  // key-value observed setter does. A change seen only in the file notifies
  // when the value moved.
  void poll(const std::optional<std::string>& written = std::nullopt);
  // Every stored key, as last read.
  platform::Dict snapshot() const;
  // Writes that could not be kept (the agent's own setters cannot say so):
  // how many so far, and the reason of the last.
  struct WriteFailures {
    std::uint64_t count = 0;
    std::string last;
  };
  WriteFailures writeFailures() const;

  // A thread that polls whenever the file changes in its folder. False when
  // the folder cannot be watched.
  bool startWatching();
  void stopWatching();

  // Another process's write that this store hears of at once (cfprefsd):
  // the file changes and the key's observers are told, with no second
  // notice from the watcher. Sets the key, or removes it when value is none.
  // False when the file could not be written, with the reason in why.
  bool writeFromOutside(const std::string& key, const std::optional<platform::Value>& value,
                        std::string* why = nullptr) {
    return write(key, value, why);
  }

  // Another process's write: sets the key, or removes it when value is none;
  // lastGood is the base when the file holds no dictionary. False when the
  // file could not be written, with the reason in why (else on stderr).
  static bool writeKey(const std::string& path, const std::string& key,
                       const std::optional<platform::Value>& value,
                       const platform::Dict& lastGood = {}, std::string* why = nullptr);

 private:
  struct Observation {
    platform::KeyValueObserver* observer;
    std::string keyPath;
    unsigned options;
    void* context;
  };
  struct Delivery {
    const Observation* observation;
    platform::KeyValueChange change;
  };

  PlistFile file_;
  // Serialises reading or writing the file with adopting the result, so an
  // older read never replaces a newer snapshot.
  std::mutex fileMutex_;
  mutable std::mutex mutex_;  // guards snapshot_, observations_ and failures_
  platform::Dict snapshot_;
  WriteFailures failures_;
  // Stable addresses: deliveries point into it outside the lock.
  std::vector<std::unique_ptr<Observation>> observations_;

  // Set before the watcher starts and reset after it is joined.
  UniqueFd inotify_;
  std::optional<WakeFd> wake_;
  std::thread watcher_;

  bool write(const std::string& key, const std::optional<platform::Value>& value,
             std::string* why = nullptr);
  // fileMutex_ held: takes fresh as the snapshot, returns what to deliver.
  std::vector<Delivery> adopt(platform::Dict fresh, const std::optional<std::string>& written);
  static void deliver(const std::vector<Delivery>& deliveries);
  // The watcher thread: until woken, polls on a change to the file.
  void watch();
};

// boolForKey: of a string: "YES", "true" (any case) and "1" are true, every
// other string false.
bool stringBoolValue(std::string_view s);
// NSString doubleValue: the leading decimal number, 0 when there is none.
double stringDoubleValue(std::string_view s);

}  // namespace tollwick::sim
