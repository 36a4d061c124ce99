#include "sim/store/session_preferences.h"

namespace tollwick::sim {

using platform::Dict;
using platform::Value;

SessionPreferences::SessionPreferences(std::string path)
    : file_(std::move(path)), snapshot_(file_.read().dict) {}

void SessionPreferences::synchronize() {
  std::lock_guard fileLock(fileMutex_);
  auto read = file_.read();
  if (!read.corrupt) adopt(std::move(read.dict));
}

std::optional<Value> SessionPreferences::copyAppValue(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (const Value* value = platform::find(snapshot_, key)) return *value;
  return std::nullopt;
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
