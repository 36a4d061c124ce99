#include "sim/store/plist_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <variant>

#include "platform/posix/checked_folder.h"
#include "platform/posix/whole_files.h"
#include "sim/files/kept_aside.h"
#include "sim/files/safe_file.h"
#include "sim/store/plist_guard.h"

namespace tollwick::sim {

using platform::Array;
using platform::Data;
using platform::Dict;
using platform::Value;

namespace {

struct ToPlist {
  plist_t operator()(std::monostate) const { return nullptr; }
  plist_t operator()(bool b) const { return plist_new_bool(b ? 1 : 0); }
  plist_t operator()(std::int64_t i) const { return plist_new_uint(static_cast<std::uint64_t>(i)); }
  plist_t operator()(double d) const { return plist_new_real(d); }
  plist_t operator()(const std::string& s) const { return plist_new_string(s.c_str()); }
  plist_t operator()(const Data& d) const {
    return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
  }
  plist_t operator()(const Array& a) const {
    plist_t node = plist_new_array();
    for (const Value& item : a) {
      if (PlistHandle child = toPlist(item)) plist_array_append_item(node, child.release());
    }
    return node;
  }
  plist_t operator()(const Dict& d) const {
    plist_t node = plist_new_dict();
    for (const auto& [key, item] : d) {
      if (PlistHandle child = toPlist(item))
        plist_dict_set_item(node, key.c_str(), child.release());
    }
    return node;
  }
};

// By iterator: finding an item by index walks the list from its start, so a
// long array read by index would take time quadratic in its length.
Value arrayFrom(plist_t node) {
  Array out;
  out.reserve(plist_array_get_size(node));
  plist_array_iter iter = nullptr;
  plist_array_new_iter(node, &iter);
  for (;;) {
    plist_t item = nullptr;
    plist_array_next_item(node, iter, &item);
    if (!item) break;
    if (auto value = fromPlist(item)) out.push_back(std::move(*value));
  }
  std::free(iter);
  return Value(std::move(out));
}

Value dictFrom(plist_t node) {
  Dict out;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  for (;;) {
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iter, &key, &item);
    if (!item) {
      std::free(key);
      break;
    }
    if (auto value = fromPlist(item)) out.insert_or_assign(key, std::move(*value));
    std::free(key);
  }
  std::free(iter);
  return Value(std::move(out));
}

std::optional<Value> scalarFrom(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT:
    case PLIST_UID: {
      std::uint64_t u = 0;
      plist_get_node_type(node) == PLIST_UID ? plist_get_uid_val(node, &u)
                                             : plist_get_uint_val(node, &u);
      return Value(static_cast<long long>(static_cast<std::int64_t>(u)));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Value(sec + usec / 1e6);
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      return Value(std::string(s ? s : "", s ? length : 0));
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      auto* p = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
      return Value(Data(p, p + length));
    }
    default:
      return std::nullopt;
  }
}

std::string serialise(const Value& value, bool binary) {
  PlistHandle node = toPlist(value);
  if (!node) return {};
  char* bytes = nullptr;
  std::uint32_t length = 0;
  binary ? plist_to_bin(node.get(), &bytes, &length) : plist_to_xml(node.get(), &bytes, &length);
  std::string out(bytes ? bytes : "", bytes ? length : 0);
  binary ? plist_to_bin_free(bytes) : plist_to_xml_free(bytes);
  return out;
}

void note(const std::string& text) {
  std::fprintf(stderr, "tollwick session: %s\n", text.c_str());
}

// A failure goes to the caller that asked for it, else to stderr.
void failure(std::string* why, const std::string& text) {
  if (why) {
    *why = text;
  } else {
    note(text);
  }
}

// Paths whose lock a PlistFile::Hold of this process holds.
std::mutex heldMutex;
std::set<std::string> heldPaths;

bool heldHere(const std::string& path) {
  std::lock_guard lock(heldMutex);
  return heldPaths.count(path) > 0;
}

// Opens "<path>.lock" and takes its exclusive flock; invalid with why when
// it could not.
UniqueFd takeLock(const std::string& path, std::string& why) {
  const std::string name = path + ".lock";
  OpenedFile opened = openRegular(name, O_RDWR | O_CREAT);
  std::string aside, error;
  // A FIFO, link or folder planted at the lock's name is moved aside, so
  // that saving goes on; what it held never mattered.
  if (opened.status == OpenedFile::Status::refused && moveAside(name, aside, error)) {
    if (!aside.empty()) note(name + " " + opened.why.substr(3) + "; kept as " + aside);
    opened = openRegular(name, O_RDWR | O_CREAT);
  }
  if (opened.status != OpenedFile::Status::ok) {
    why = opened.why;
    return UniqueFd();
  }
  while (::flock(opened.fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      why = std::strerror(errno);
      return UniqueFd();
    }
  }
  return std::move(opened.fd);
}

// An exclusive flock on "<path>.lock", held for the object's life (or by a
// Hold of this process already). flock locks belong to the open file, so
// threads of one process exclude each other too.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : nested_(heldHere(path)), fd_(nested_ ? UniqueFd() : takeLock(path, why_)) {}
  bool held() const { return nested_ || bool(fd_); }
  const std::string& why() const { return why_; }

 private:
  bool nested_;
  std::string why_;
  UniqueFd fd_;
};

// bad: bytes that are not a dictionary (perhaps a writer half-way), kept as a
// copy; refused: not a regular file or too large, moved aside; unreadable: an
// error opening or reading it.
enum class State { missing, dict, empty, bad, refused, unreadable };
struct Loaded {
  State state = State::missing;
  Dict dict;
  std::string bytes;  // bad: what the file held
  std::string why;    // bad, unreadable: for the note
};

// Reads the file without blocking or following a link (a FIFO, device, link
// or file of another user at the path is refused) and never more than the
// size limit. Empty is what a writer that fills the file in place shows half-way.
Loaded load(const std::string& path) {
  ReadFile file = readRegular(path, PlistLimits::kMaxBytes, Shared::refused);
  switch (file.status) {
    case ReadFile::Status::missing:
      return {};
    case ReadFile::Status::refused:
    case ReadFile::Status::tooLarge:
      return {State::refused, {}, {}, file.why};
    case ReadFile::Status::failed:
      return {State::unreadable, {}, {}, file.why};
    case ReadFile::Status::ok:
      break;
  }
  std::string bytes = std::move(file.bytes);
  if (bytes.empty()) return {State::empty, {}, {}, {}};
  auto value = parsePlist(bytes);
  if (!value || !value->isDict()) return {State::bad, {}, std::move(bytes), {}};
  return {State::dict, std::get<Dict>(std::move(value->v)), {}, {}};
}

}  // namespace

PlistHandle toPlist(const Value& value) {
  return PlistHandle(std::visit(ToPlist{}, value.v));
}

std::optional<Value> fromPlist(plist_t node) {
  if (!node) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
      return arrayFrom(node);
    case PLIST_DICT:
      return dictFrom(node);
    default:
      return scalarFrom(node);
  }
}

std::optional<Value> parsePlist(std::string_view bytes) {
  if (bytes.empty() || !plistBytesAcceptable(bytes)) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  PlistHandle owned(root);
  auto value = fromPlist(root);
  if (value && !plistValueAcceptable(*value)) return std::nullopt;
  return value;
}

std::string toXmlPlist(const Value& value) {
  return serialise(value, false);
}
std::string toBinaryPlist(const Value& value) {
  return serialise(value, true);
}

PlistFile::PlistFile(std::string path) : path_(std::move(path)) {}

PlistFile::Hold::Hold(const PlistFile& file) : path_(file.path()) {
  file.makeFolder();
  std::string reason;
  fd_ = takeLock(path_, reason);
  if (!fd_) {
    why_ = "cannot lock " + path_ + ": " + reason;
    return;
  }
  std::lock_guard lock(heldMutex);
  held_ = heldPaths.insert(path_).second;
}

PlistFile::Hold::~Hold() {
  if (!held_) return;
  std::lock_guard lock(heldMutex);
  heldPaths.erase(path_);
}

PlistFile::ReadResult PlistFile::read() const {
  Loaded fast = load(path_);
  if (fast.state == State::dict || fast.state == State::missing)
    return {std::move(fast.dict), false};
  if (fast.state == State::empty) return {{}, true};
  // Check again under the lock, so that a file a writer has just put in place
  // is never taken for the bad one.
  FileLock lock(path_);
  if (!lock.held()) return {{}, true};
  Loaded settled = load(path_);
  if (settled.state == State::dict || settled.state == State::missing)
    return {std::move(settled.dict), false};
  // A file refused whole stays until the next write moves it aside, so that
  // the write still knows to go on from the last good content.
  if (settled.state == State::refused) {
    note("cannot read " + path_ + ": " + settled.why);
  } else {
    keepAside(static_cast<int>(settled.state), settled.bytes, settled.why, nullptr);
  }
  return {{}, true};
}

bool PlistFile::keepAside(int state, const std::string& bytes, const std::string& reason,
                          std::string* why) const {
  switch (static_cast<State>(state)) {
    case State::bad:
      return keepCopy(bytes, why);
    case State::refused:
      return moveAside(reason, why);
    case State::unreadable:
      failure(why, "cannot read " + path_ + ": " + reason);
      return false;
    default:
      return true;
  }
}

std::optional<Dict> PlistFile::update(const std::function<void(Dict&)>& change,
                                      const Dict& lastGood, std::string* why) const {
  makeFolder();
  FileLock lock(path_);
  if (!lock.held()) {
    failure(why, "cannot lock " + path_ + ": " + lock.why());
    return std::nullopt;
  }
  Loaded loaded = load(path_);
  Dict dict;
  if (loaded.state == State::dict) {
    dict = std::move(loaded.dict);
  } else if (loaded.state != State::missing) {
    // What the file held is kept aside; the write goes on from the last good
    // content the caller knows, never from nothing.
    if (!keepAside(static_cast<int>(loaded.state), loaded.bytes, loaded.why, why))
      return std::nullopt;
    dict = lastGood;
  }
  change(dict);
  if (!write(dict, why)) return std::nullopt;
  return dict;
}

bool PlistFile::replace(const Dict& dict) const {
  // Through update, so that a bad file is kept aside here too.
  return update([&](Dict& current) { current = dict; }).has_value();
}

void PlistFile::removeStaleTemporaries() const {
  // Writers hold an flock on their temporaries while they live: any other
  // belongs to a writer that was killed.
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd) platform::posix::sweepStaleTemporaries(fd.get());
}

bool PlistFile::makeFolder() const {
  // Private whatever the umask, and never through a folder others could change.
  std::string why;
  return bool(platform::posix::openCheckedFolder(
      std::filesystem::path(path_).parent_path().string(), platform::posix::MakeMissing::yes, why));
}

bool PlistFile::write(const Dict& dict, std::string* why) const {
  // What a read would refuse must never reach the file: it is refused here,
  // before anything is replaced.
  if (!plistValueAcceptable(Value(dict))) {
    failure(why, "cannot write " + path_ + ": a key or text is not valid, or it holds more than " +
                     std::to_string(PlistLimits::kMaxObjects) + " values or nests deeper than " +
                     std::to_string(PlistLimits::kMaxDepth) + " levels");
    return false;
  }
  const std::string bytes = toBinaryPlist(Value(dict));
  if (bytes.size() > PlistLimits::kMaxBytes) {
    failure(why, "cannot write " + path_ + ": it would be larger than " +
                     std::to_string(PlistLimits::kMaxBytes) + " bytes");
    return false;
  }
  std::string reason;
  if (!writeWhole(path_, bytes, 0600, reason)) {
    failure(why, "cannot write " + path_ + ": " + reason);
    return false;
  }
  return true;
}

bool PlistFile::keepCopy(const std::string& bytes, std::string* why) const {
  std::string aside, reason;
  if (!keepCopyAside(path_, bytes, aside, reason)) {
    failure(why, "cannot keep a copy of " + path_ + ": " + reason);
    return false;
  }
  if (!aside.empty()) note(path_ + " is not a property list; kept as " + aside);
  return true;
}

bool PlistFile::moveAside(const std::string& reason, std::string* why) const {
  std::string aside, error;
  if (!sim::moveAside(path_, aside, error)) {
    failure(why, "cannot move " + path_ + " aside: " + error);
    return false;
  }
  // "it is a symbolic link" reads as "<path> is a symbolic link".
  const bool sentence = reason.rfind("it ", 0) == 0;
  if (!aside.empty())
    note(path_ + (sentence ? " " + reason.substr(3) : ": " + reason) + "; kept as " + aside);
  return true;
}

}  // namespace tollwick::sim
