/*
 * Keeps an in-memory snapshot of one preference file, read once at construction and replaced whole
 * by synchronize and by each successful write. fileMutex_ serialises the work on the file, and
 * mutex_ guards only the snapshot, so copyAppValue never waits for file input or output. Locks are
 * always taken in the order fileMutex_ then mutex_.
 */
#include "sim/session_preferences.h"

namespace tollwick::sim {

using platform::Dict;
using platform::Value;

SessionPreferences::SessionPreferences(std::string path)
    : file_(std::move(path)), snapshot_(file_.read().dict) {}

void SessionPreferences::synchronize() {
  std::lock_guard fileLock(fileMutex_);
  adopt(file_.read().dict);
}

std::optional<Value> SessionPreferences::copyAppValue(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (const Value* value = platform::find(snapshot_, key)) return *value;
  return std::nullopt;
}

bool SessionPreferences::set(const std::string& key, const Value& value) {
  // A null value has no property-list form, so setting one removes the key.
  if (value.isNull()) return remove(key);
  return update([&](Dict& dict) { dict.insert_or_assign(key, value); });
}

bool SessionPreferences::remove(const std::string& key) {
  return update([&](Dict& dict) { dict.erase(key); });
}

bool SessionPreferences::update(const std::function<void(Dict&)>& change) {
  std::lock_guard fileLock(fileMutex_);
  auto fresh = file_.update(change);
  // When the write fails, the snapshot keeps its previous content.
  if (!fresh) return false;
  adopt(std::move(*fresh));
  return true;
}

void SessionPreferences::adopt(Dict fresh) {
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(fresh);
}

}  // namespace tollwick::sim
