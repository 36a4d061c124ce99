/*
 * Mirrors the global preferences file as a snapshot that copyAppValue answers from; synchronize
 * refreshes it and each successful set or remove replaces it. A write holds fileMutex_ across the
 * file update and the adopt, and takes mutex_ only to swap the dictionary. Other domains have no
 * snapshot: each call reads or writes a sibling file named after the domain. A successful domain
 * write goes to the setDomainWritten listener, and domainChanged runs the callbacks registered
 * through observeDomain.
 */
#include "sim/store/session_preferences.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tollwick::sim {

using platform::Dict;
using platform::Value;

SessionPreferences::SessionPreferences(std::string path)
    : file_(std::move(path)), snapshot_(file_.read().dict) {}

void SessionPreferences::synchronize() {
  std::lock_guard fileLock(fileMutex_);
  auto read = file_.read();
  // A corrupt file leaves the previous snapshot in place.
  if (!read.corrupt) adopt(std::move(read.dict));
}

std::optional<Value> SessionPreferences::copyAppValue(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (const Value* value = platform::find(snapshot_, key)) return *value;
  return std::nullopt;
}

std::optional<PlistFile> SessionPreferences::domainFile(const std::string& domain) const {
  constexpr std::size_t kMaxDomain = 255;
  auto plain = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; };
  // Only letters, digits, '.', '-' and '_' pass, with no leading dot, so "a.b-c_d" maps to
  // a.b-c_d.plist beside this file while "../x" and ".x" are refused.
  if (domain.empty() || domain.size() > kMaxDomain || domain.front() == '.' ||
      !std::all_of(domain.begin(), domain.end(), plain))
    return std::nullopt;
  auto folder = std::filesystem::path(file_.path()).parent_path();
  return PlistFile((folder / (domain + ".plist")).string());
}

std::optional<Value> SessionPreferences::copyDomainValue(const std::string& domain,
                                                         const std::string& key) {
  auto file = domainFile(domain);
  if (!file) return std::nullopt;
  auto read = file->read();
  if (const Value* value = platform::find(read.dict, key)) return *value;
  return std::nullopt;
}

bool SessionPreferences::setDomainValue(const std::string& domain, const std::string& key,
                                        const std::optional<Value>& value, std::string* why) {
  auto file = domainFile(domain);
  if (!file) {
    if (why) *why = "not a preferences domain: " + domain;
    return false;
  }
  const auto change = [&](Dict& dict) {
    // A null Value removes the key, just as none does.
    if (value && !value->isNull())
      dict.insert_or_assign(key, *value);
    else
      dict.erase(key);
  };
  // An empty dictionary is the base when the domain's file holds none.
  const bool written = file->update(change, {}, why).has_value();
  if (written && domainWritten_) domainWritten_(domain);
  return written;
}

void SessionPreferences::observeDomain(const std::string& domain, std::function<void()> changed) {
  domainObservers_.emplace_back(domain, std::move(changed));
}

void SessionPreferences::domainChanged(const std::string& domain) {
  for (const auto& [name, changed] : domainObservers_)
    if (name == domain) changed();
}

bool SessionPreferences::set(const std::string& key, const Value& value, std::string* why) {
  if (value.isNull()) return remove(key, why);
  return update([&](Dict& dict) { dict.insert_or_assign(key, value); }, why);
}

bool SessionPreferences::remove(const std::string& key, std::string* why) {
  return update([&](Dict& dict) { dict.erase(key); }, why);
}

bool SessionPreferences::update(const std::function<void(Dict&)>& change, std::string* why) {
  std::lock_guard fileLock(fileMutex_);
  Dict lastGood;
  {
    std::lock_guard lock(mutex_);
    // The snapshot is copied and mutex_ released before any file work, so readers never wait on
    // the disk.
    lastGood = snapshot_;
  }
  auto fresh = file_.update(change, lastGood, why);
  if (!fresh) return false;
  adopt(std::move(*fresh));
  return true;
}

void SessionPreferences::adopt(Dict fresh) {
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(fresh);
}

}  // namespace tollwick::sim
