/*
 * Keeps the application's defaults as an in-memory snapshot of one property-list file: reads
 * answer from the snapshot under mutex_, and every write goes through PlistFile::update. A write
 * or a re-read runs under fileMutex_, and adopt swaps in the new dictionary and gathers notices
 * for the observed keys. deliver hands those notices out after both locks are released. A watcher
 * thread waits on inotify events in the file's folder and re-reads through poll, while the string
 * helpers give the typed getters their answers for stored strings.
 */
#include "sim/store/session_defaults.h"

#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace tollwick::sim {

using platform::Dict;
using platform::Value;

namespace {

bool isBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t skipDigits(std::string_view s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

// Length of the decimal number at the front of s: [sign] digits [. digits]
// [e [sign] digits], with at least one digit before the exponent.
size_t numberPrefix(std::string_view s) {
  // A leading sign is skipped first: "-12.5e3kg" yields 7, ".5" yields 2, and "-" or "." alone
  // yields 0.
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  size_t end = skipDigits(s, i);
  bool digits = end > i;
  if (end < s.size() && s[end] == '.') {
    size_t fractionEnd = skipDigits(s, end + 1);
    digits = digits || fractionEnd > end + 1;
    end = fractionEnd;
  }
  // Digits after the point are enough on their own, but ".e5" is still no number, and without
  // digits the exponent is never looked at.
  if (!digits) return 0;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    size_t e = end + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    size_t expEnd = skipDigits(s, e);
    // An exponent with no digits is not part of the number, so "2e+" stops after the "2" with
    // length 1.
    if (expEnd > e) end = expEnd;
  }
  return end;
}

// What the system's store writes: a property list holds no null, and nothing
// nested past the limit. (Text that is not valid the file itself refuses.)
bool holdsNoNull(const Value& value) {
  // A null at any depth inside arrays or dictionaries makes the whole value unstorable.
  if (value.isNull()) return false;
  if (const platform::Array* array = value.asArray())
    return std::all_of(array->begin(), array->end(), holdsNoNull);
  if (const Dict* dict = value.asDict())
    return std::all_of(dict->begin(), dict->end(),
                       [](const auto& entry) { return holdsNoNull(entry.second); });
  return true;
}

bool storable(const Value& value) {
  // Depth is checked first, so holdsNoNull only recurses into a value within the depth limit.
  return platform::depthOf(value) <= platform::kMaxValueDepth && holdsNoNull(value);
}

void setOrRemove(Dict& dict, const std::string& key, const std::optional<Value>& value) {
  // write and writeKey both use this: a present value replaces the entry, none erases it, and
  // erasing an absent key changes nothing.
  if (value) {
    dict.insert_or_assign(key, *value);
  } else {
    dict.erase(key);
  }
}

}  // namespace

bool stringBoolValue(std::string_view s) {
  auto is = [s](std::string_view word) {
    // Each character of s is lowered and compared with the lowercase word, so "YES" and "True"
    // match while " yes" does not; "1" must match exactly.
    return s.size() == word.size() &&
           std::equal(s.begin(), s.end(), word.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  return is("yes") || is("true") || s == "1";
}

double stringDoubleValue(std::string_view s) {
  // from_chars accepts neither leading blanks nor a plus sign, so blanks are skipped here and the
  // sign is stripped and applied afterwards: " -1.5e3x" gives the prefix "-1.5e3", parses "1.5e3"
  // and returns -1500.
  size_t start = 0;
  while (start < s.size() && isBlank(s[start])) ++start;
  s.remove_prefix(start);
  size_t length = numberPrefix(s);
  if (length == 0) return 0;
  bool negative = s[0] == '-';
  std::string_view digits = s.substr(0, length);
  if (s[0] == '+' || negative) digits.remove_prefix(1);
  double value = 0;
  // Out of range (overflow or underflow) leaves 0.
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return negative ? -value : value;
}

SessionDefaults::SessionDefaults(std::string path)
    : file_(std::move(path)), snapshot_(file_.read().dict) {}

SessionDefaults::~SessionDefaults() {
  stopWatching();
}

std::optional<Value> SessionDefaults::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (const Value* value = platform::find(snapshot_, key)) return *value;
  return std::nullopt;
}

bool SessionDefaults::boolForKey(const std::string& key) {
  // The kinds are tried as bool, then number, then string; any other kind, like a missing key,
  // answers false.
  auto value = objectForKey(key);
  if (!value) return false;
  if (const bool* b = value->asBool()) return *b;
  if (auto number = value->number()) return *number != 0;
  if (const std::string* s = value->asString()) return stringBoolValue(*s);
  return false;
}

double SessionDefaults::doubleForKey(const std::string& key) {
  auto value = objectForKey(key);
  if (!value) return 0;
  // A stored bool counts as 1 or 0, and a string takes its leading number through
  // stringDoubleValue.
  if (const bool* b = value->asBool()) return *b ? 1 : 0;
  if (auto number = value->number()) return *number;
  if (const std::string* s = value->asString()) return stringDoubleValue(*s);
  return 0;
}

void SessionDefaults::setBool(const std::string& key, bool value) {
  write(key, Value(value));
}

void SessionDefaults::setObject(const std::string& key, const Value& value) {
  // A value deeper than the limit, or one holding a null inside, is dropped with no write, no
  // notice and no counted failure.
  if (value.isNull()) {
    write(key, std::nullopt);
  } else if (storable(value)) {
    write(key, value);
  }
}

void SessionDefaults::removeObject(const std::string& key) {
  write(key, std::nullopt);
}

void SessionDefaults::synchronize() {
  poll();
}

void SessionDefaults::addObserver(platform::KeyValueObserver* observer, const std::string& keyPath,
                                  unsigned options, void* context) {
  std::lock_guard lock(mutex_);
  // Observations are only appended and each has its own allocation, so the pointers carried by
  // deliveries stay valid once the lock is released.
  observations_.push_back(
      std::make_unique<Observation>(Observation{observer, keyPath, options, context}));
}

SessionDefaults::WriteFailures SessionDefaults::writeFailures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

platform::Dict SessionDefaults::snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshot_;
}

void SessionDefaults::poll(const std::optional<std::string>& written) {
  std::vector<Delivery> deliveries;
  {
    std::lock_guard fileLock(fileMutex_);
    // Reading and adopting under fileMutex_ stops a slower read from replacing a snapshot that a
    // concurrent write has just taken.
    auto read = file_.read();
    // A file that holds no dictionary now changes nothing: the last good
    // settings stay in force.
    if (read.corrupt) return;
    deliveries = adopt(std::move(read.dict), written);
  }
  // Observers run after fileMutex_ is released, so a callback may read or write this store without
  // deadlock.
  deliver(deliveries);
}

bool SessionDefaults::write(const std::string& key, const std::optional<Value>& value,
                            std::string* why) {
  std::vector<Delivery> deliveries;
  {
    std::lock_guard fileLock(fileMutex_);
    std::string reason;
    // snapshot() takes mutex_ while fileMutex_ is held, the same lock order as adopt, and is
    // passed on as the last good dictionary.
    auto fresh =
        file_.update([&](Dict& dict) { setOrRemove(dict, key, value); }, snapshot(), &reason);
    if (!fresh) {
      // Not written: the snapshot keeps what the file holds.
      {
        std::lock_guard lock(mutex_);
        // The failure is recorded whether or not the caller asked for the reason, so writeFailures
        // also sees the failures of the setters.
        ++failures_.count;
        failures_.last = reason;
      }
      if (why) {
        *why = reason;
      } else {
        std::fprintf(stderr, "tollwick session: %s\n", reason.c_str());
      }
      return false;
    }
    // The written key is passed on so that its observers hear of the write even when its value did
    // not change.
    deliveries = adopt(std::move(*fresh), key);
  }
  deliver(deliveries);
  return true;
}

std::vector<SessionDefaults::Delivery> SessionDefaults::adopt(
    Dict fresh, const std::optional<std::string>& written) {
  std::lock_guard lock(mutex_);
  std::vector<Delivery> deliveries;
  for (const auto& observation : observations_) {
    const Value* before = platform::find(snapshot_, observation->keyPath);
    const Value* after = platform::find(fresh, observation->keyPath);
    // When both sides hold the key, the values are compared. Otherwise the key changed only if
    // exactly one side has it, so a key absent before and after counts as unchanged.
    bool changed = before && after ? *before != *after : before != after;
    // A setter notifies its observers even when the value stays the same.
    if (!changed && observation->keyPath != written) continue;
    platform::KeyValueChange change;
    // Without kObserveNew the change carries no new value; with it, a removed key gives a default
    // Value.
    if (observation->options & platform::kObserveNew) change.newValue = after ? *after : Value();
    deliveries.push_back({observation.get(), std::move(change)});
  }
  // The snapshot is replaced only after every observation has compared against it.
  snapshot_ = std::move(fresh);
  return deliveries;
}

void SessionDefaults::deliver(const std::vector<Delivery>& deliveries) {
  for (const Delivery& d : deliveries) {
    d.observation->observer->observeValue(d.observation->keyPath, d.change, d.observation->context);
  }
}

bool SessionDefaults::startWatching() {
  if (watcher_.joinable()) return true;
  if (!file_.makeFolder()) return false;
  std::string folder = std::filesystem::path(file_.path()).parent_path().string();
  UniqueFd inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!inotify) return false;
  // The folder is watched instead of the file because a file that is renamed over, or deleted and
  // created again, is a new inode that a watch on the old one would miss; touchesFile then filters
  // by name.
  constexpr std::uint32_t mask =
      IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
  // A bare file name has an empty parent path, which stands for the current folder.
  if (::inotify_add_watch(inotify.get(), folder.empty() ? "." : folder.c_str(), mask) < 0)
    return false;
  auto wake = WakeFd::make();
  if (!wake) return false;
  // Both descriptors are stored before the thread starts, because watch uses them at once.
  inotify_ = std::move(inotify);
  wake_ = std::move(wake);
  watcher_ = std::thread([this] {
    ::pthread_setname_np(::pthread_self(), "tollwick prefs");
    watch();
  });
  return true;
}

void SessionDefaults::stopWatching() {
  if (!watcher_.joinable()) return;
  // The wake ends the watcher's poll, and the descriptors are released only after join because the
  // thread uses them until it returns.
  wake_->wake();
  watcher_.join();
  wake_.reset();
  inotify_.reset();
}

namespace {

// Drains the pending events; true when one names the file (or events were lost).
bool touchesFile(int inotifyFd, const std::string& name) {
  // A single read may return several records, each a header followed by len bytes of NUL-padded
  // name.
  alignas(inotify_event) char buf[8192];
  bool touched = false;
  for (;;) {
    // The descriptor is non-blocking, so once the queue is empty read fails and the loop returns
    // what it saw.
    ssize_t n = ::read(inotifyFd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return touched;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
      // An overflow means events were dropped, any of which may have named the file. Comparing
      // with event->name stops at its first padding NUL.
      if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && name == event->name)) touched = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace

void SessionDefaults::watch() {
  std::string name = std::filesystem::path(file_.path()).filename().string();
  pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_->get(), POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A wake ends the thread even when file events are also pending.
    if (fds[1].revents != 0) return;
    // This store's own writes raise events here too, but by then the snapshot already matches the
    // file, so adopt finds no change and no observer is notified twice.
    if (touchesFile(inotify_.get(), name)) poll();
  }
}

bool SessionDefaults::writeKey(const std::string& path, const std::string& key,
                               const std::optional<Value>& value, const Dict& lastGood,
                               std::string* why) {
  // This write uses its own PlistFile with no instance's snapshot, lock or observers, so a store
  // on the same file learns of it only through its watcher or a later poll.
  return PlistFile(path)
      .update([&](Dict& dict) { setOrRemove(dict, key, value); }, lastGood, why)
      .has_value();
}

}  // namespace tollwick::sim
