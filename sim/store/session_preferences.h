// The any-application preferences domain of the session's user:
// Library/Preferences/.GlobalPreferences.plist. The control surface plays
// System Settings through set/remove.
// Any thread: the snapshot is guarded by a mutex. observeDomain and
// domainChanged: main thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/defaults.h"
#include "sim/store/plist_file.h"

namespace tollwick::sim {

class SessionPreferences : public platform::Preferences {
 public:
  explicit SessionPreferences(std::string path);

  // Re-reads the file.
  void synchronize() override;
  // From the state of the last synchronize or write.
  std::optional<platform::Value> copyAppValue(const std::string& key) override;
  // The domain's own file beside this one; a name that is not a plain domain
  // name reads nothing.
  std::optional<platform::Value> copyDomainValue(const std::string& domain,
                                                 const std::string& key) override;
  // Writes (or, with none, removes) a key of that domain's file; a write
  // made is told to the listener of setDomainWritten, on the writing thread.
  bool setDomainValue(const std::string& domain, const std::string& key,
                      const std::optional<platform::Value>& value, std::string* why = nullptr);
  // Set once, before any write.
  void setDomainWritten(std::function<void(const std::string& domain)> listener) {
    domainWritten_ = std::move(listener);
  }
  void observeDomain(const std::string& domain, std::function<void()> changed) override;
  // The domain's file changed: its observers run now.
  void domainChanged(const std::string& domain);

  // Write through to the file, changing only key; false when not written,
  // with the reason in why (else on stderr).
  bool set(const std::string& key, const platform::Value& value, std::string* why = nullptr);
  bool remove(const std::string& key, std::string* why = nullptr);

 private:
  PlistFile file_;
  std::mutex fileMutex_;  // keeps an older read from replacing a newer snapshot
  std::mutex mutex_;      // guards snapshot_
  platform::Dict snapshot_;
  std::function<void(const std::string&)> domainWritten_;
  // Main thread only.
  std::vector<std::pair<std::string, std::function<void()>>> domainObservers_;

  std::optional<PlistFile> domainFile(const std::string& domain) const;
  bool update(const std::function<void(platform::Dict&)>& change, std::string* why);
  void adopt(platform::Dict fresh);
};

}  // namespace tollwick::sim
