#include "sim/hid/hid_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <variant>

#include "sim/files/kept_aside.h"
#include "sim/files/safe_file.h"
#include "sim/hid/hid_persistence.h"
#include "sim/store/plist_guard.h"

namespace tollwick::sim {

using nlohmann::json;
using platform::Value;

namespace {

// A record: the marker, the payload length and an FNV-1a checksum of the
// length's bytes and the payload (both 32-bit little endian), then the
// payload: CBOR, which keeps every value type apart (a boolean is not a
// number, data is not text) and costs far less to write than a binary
// property list. A record of the format before the marker is the same
// without the marker, its checksum over the payload alone.
constexpr std::string_view kMarker("\xFFTWJ", 4);
constexpr std::size_t kHeader = 12;
constexpr std::size_t kLegacyHeader = 8;

std::uint32_t checksum(std::string_view bytes, std::uint32_t h = 2166136261u) {
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

void putWord(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t getWord(std::string_view in) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(in[i])) << (8 * i);
  return v;
}

json toJson(const Value& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, platform::Data>) {
          return json::binary(v);
        } else if constexpr (std::is_same_v<T, platform::Array>) {
          json out = json::array();
          for (const auto& e : v) out.push_back(toJson(e));
          return out;
        } else if constexpr (std::is_same_v<T, platform::Dict>) {
          json out = json::object();
          for (const auto& [k, e] : v) out.emplace(k, toJson(e));
          return out;
        } else {
          return v;
        }
      },
      value.v);
}

// Builds the record's tree while the CBOR is read, refusing nesting deeper
// than the limit before the reader descends into it: the reader recurses once
// per level, so a record of nested arrays must be stopped here, not after.
class BoundedCbor {
 public:
  explicit BoundedCbor(json& out) : dom_(out, false) {}
  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return dom_.number_float(v, s);
  }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  // A declared length is not passed on: the builder throws for one past its
  // maximum, and the payload's own size bounds what can follow.
  bool start_object(std::size_t) { return ++depth_ <= kMaxDepth && dom_.start_object(kUnknown); }
  bool key(json::string_t& v) { return dom_.key(v); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t) { return ++depth_ <= kMaxDepth && dom_.start_array(kUnknown); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  // The record's own map, the value's nesting at its place in the machine
  // file, and an empty container below that.
  static constexpr std::size_t kMaxDepth =
      1 + PlistLimits::kMaxDepth - HidPersistence::kValueNesting + 1;

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::size_t depth_ = 0;
};

std::optional<Value> fromJson(const json& j, std::size_t depth = 0) {
  if (depth > PlistLimits::kMaxDepth) return std::nullopt;
  switch (j.type()) {
    case json::value_t::null:
      return Value();
    case json::value_t::boolean:
      return Value(j.get<bool>());
    case json::value_t::number_integer:
      return Value(j.get<std::int64_t>());
    case json::value_t::number_unsigned:
      if (j.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
      return Value(j.get<std::int64_t>());
    case json::value_t::number_float:
      return Value(j.get<double>());
    case json::value_t::string:
      return Value(j.get<std::string>());
    case json::value_t::binary:
      return Value(platform::Data(j.get_binary().begin(), j.get_binary().end()));
    case json::value_t::array: {
      platform::Array out;
      for (const auto& e : j) {
        auto v = fromJson(e, depth + 1);
        if (!v) return std::nullopt;
        out.push_back(std::move(*v));
      }
      return Value(std::move(out));
    }
    case json::value_t::object: {
      platform::Dict out;
      for (const auto& [k, e] : j.items()) {
        auto v = fromJson(e, depth + 1);
        if (!v) return std::nullopt;
        out.emplace(k, std::move(*v));
      }
      return Value(std::move(out));
    }
    default:
      return std::nullopt;
  }
}

std::string encode(const HidDeviceStore::PropertyChange& change) {
  json record{{"sequence", change.sequence}, {"service", change.serviceId}, {"key", change.key}};
  if (change.value) record["value"] = toJson(*change.value);
  std::string out(kHeader, '\0');
  json::to_cbor(record, out);
  std::string_view payload(out.data() + kHeader, out.size() - kHeader);
  std::string header(kMarker);
  putWord(header, static_cast<std::uint32_t>(payload.size()));
  putWord(header, checksum(payload, checksum(std::string_view(header).substr(4))));
  out.replace(0, kHeader, header);
  return out;
}

// Whether a value can be folded into the machine file at a property's place.
bool foldable(const std::string& key, const Value& value) {
  if (!plistValueAcceptable(value)) return false;
  PlistCost cost = plistEntryCost(key, value);
  return HidPersistence::valueNestingFits(plistCost(value)) &&
         cost.objects <= HidPersistence::kMaxObjects && cost.bytes <= HidPersistence::kMaxBytes;
}

}  // namespace

std::optional<HidDeviceStore::PropertyChange> HidJournal::decode(std::string_view payload) {
  if (payload.size() > kRecordLimit) return std::nullopt;
  json record;
  BoundedCbor sax(record);
  try {
    if (!json::sax_parse(payload.begin(), payload.end(), &sax,
                         nlohmann::detail::input_format_t::cbor, true))
      return std::nullopt;
  } catch (const json::exception&) {
    return std::nullopt;  // nothing from a file may end the process
  }
  if (!record.is_object() || record.size() > 4) return std::nullopt;
  auto sequence = record.find("sequence"), service = record.find("service"),
       key = record.find("key");
  if (sequence == record.end() || !sequence->is_number_unsigned() || service == record.end() ||
      !service->is_number_unsigned() || key == record.end() || !key->is_string())
    return std::nullopt;
  const std::string& name = key->get_ref<const std::string&>();
  // A key or value the machine file could not hold would make every later
  // save of the machine fail: such a record is refused here.
  if (name.empty() || name.size() > kMaxKeyBytes || !isValidText(name)) return std::nullopt;
  HidDeviceStore::PropertyChange change{sequence->get<std::uint64_t>(),
                                        service->get<std::uint64_t>(), name, std::nullopt};
  if (auto value = record.find("value"); value != record.end()) {
    change.value = fromJson(*value);
    if (!change.value || !foldable(name, *change.value)) return std::nullopt;
  } else if (record.size() != 3) {
    return std::nullopt;
  }
  return change;
}

namespace {

// Reads the file at offsets, so that a damaged record can be passed over
// from where it began. Holds one record and one scan block at most.
class JournalReader {
 public:
  // Reads nothing at or past `end`.
  JournalReader(int fd, std::uint64_t end) : fd_(fd), end_(end) {}

  enum class Step { end, record, damaged };
  // The record at `at`; `next` is where the one after it begins, or, for a
  // damaged record whose marker and length read, where it says it ends (at
  // + 1 when it says nothing sound).
  Step read(std::uint64_t at, bool legacy, std::string& payload, std::uint64_t& next) {
    const std::size_t header = legacy ? kLegacyHeader : kHeader;
    next = at + 1;
    std::string head;
    const std::size_t got = readAt(at, header, head);
    if (got == 0) return Step::end;
    if (got < header) return Step::damaged;
    std::string_view h(head);
    if (!legacy && h.substr(0, 4) != kMarker) return Step::damaged;
    std::string_view words = legacy ? h : h.substr(4);
    const std::uint32_t length = getWord(words);
    if (length > HidJournal::kRecordLimit) return Step::damaged;
    if (!legacy) next = at + header + length;
    if (readAt(at + header, length, payload) < length) return Step::damaged;
    const std::uint32_t sum =
        legacy ? checksum(payload) : checksum(payload, checksum(words.substr(0, 4)));
    if (sum != getWord(words.substr(4))) return Step::damaged;
    next = at + header + length;
    return Step::record;
  }

  // Where a marked record at `at` says it ends, when its header reads and its
  // length is one a record may have.
  std::optional<std::uint64_t> claimedEnd(std::uint64_t at) {
    std::string head;
    if (readAt(at, kHeader, head) < kHeader || std::string_view(head).substr(0, 4) != kMarker)
      return std::nullopt;
    const std::uint32_t length = getWord(std::string_view(head).substr(4));
    if (length > HidJournal::kRecordLimit) return std::nullopt;
    return at + kHeader + length;
  }

  bool markerAt(std::uint64_t at) {
    std::string bytes;
    return readAt(at, kMarker.size(), bytes) == kMarker.size() && bytes == kMarker;
  }

  // The first marker at or after `from`; none at the end of the file.
  std::optional<std::uint64_t> findMarker(std::uint64_t from) {
    constexpr std::size_t kBlock = 1 << 16;
    std::string block;
    for (;;) {
      const std::size_t got = readAt(from, kBlock, block);
      if (got < kMarker.size()) return std::nullopt;
      if (auto found = std::string_view(block).substr(0, got).find(kMarker);
          found != std::string_view::npos)
        return from + found;
      // A marker may straddle two blocks.
      from += got - (kMarker.size() - 1);
    }
  }

 private:
  int fd_;
  std::uint64_t end_;

  // Up to size bytes at `at`; how many there were.
  std::size_t readAt(std::uint64_t at, std::size_t size, std::string& bytes) {
    size = at >= end_ ? 0 : std::size_t(std::min<std::uint64_t>(size, end_ - at));
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::pread(fd_, bytes.data() + done, size - done, off_t(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    bytes.resize(done);
    return done;
  }
};

}  // namespace

HidJournal::HidJournal(std::string path) : path_(std::move(path)) {}

HidJournal::~HidJournal() = default;

HidJournal::Contents HidJournal::readAll(const std::string& path) {
  Contents out;
  OpenedFile file = openRegular(path, O_RDONLY, Shared::refused);
  if (file.status == OpenedFile::Status::missing) return out;
  if (file.status != OpenedFile::Status::ok) {
    out.problem = path + ": " + file.why;
    return out;
  }
  struct stat st {};
  if (::fstat(file.fd.get(), &st) != 0) {
    out.problem = path + ": " + std::strerror(errno);
    return out;
  }
  const std::uint64_t size = std::uint64_t(st.st_size);
  if (size > kMaxBytes)
    out.problem =
        path + ": longer than " + std::to_string(kMaxBytes) + " bytes; the rest is not read";
  const std::uint64_t end = std::min(size, kMaxBytes);
  JournalReader reader(file.fd.get(), end);
  std::string payload;
  std::uint64_t at = 0, next = 0;
  bool legacy = !reader.markerAt(0);
  std::size_t records = 0;
  for (;;) {
    // A journal from before the marker ends where marked records begin.
    if (legacy && reader.markerAt(at)) legacy = false;
    const JournalReader::Step step = reader.read(at, legacy, payload, next);
    if (step == JournalReader::Step::end) break;
    if (step == JournalReader::Step::damaged) {
      // One stretch, passed over to the next record that reads whole. A
      // record wholly inside the length a damaged one gave is that one's
      // value (the writer never goes on after a torn record), so it is not
      // applied, nor even read; one that reaches past that length may be the
      // next record. Each byte is read as a payload at most once more.
      const std::uint64_t from = at;
      std::uint64_t inside = next;
      std::optional<std::uint64_t> found = at;
      for (;;) {
        found = reader.findMarker(*found + (legacy && *found == from ? 0 : 1));
        if (!found) break;
        if (auto claimed = reader.claimedEnd(*found); claimed && *claimed <= inside) {
          ++out.hidden;
          continue;
        }
        if (reader.read(*found, false, payload, next) == JournalReader::Step::record) break;
        inside = std::max(inside, next);  // the damaged record now being read
      }
      ++out.damaged;
      out.damagedBytes += (found ? *found : end) - from;
      if (!found) break;
      at = *found;
      legacy = false;
      continue;
    }
    if (++records > kMaxRecords) {
      out.problem = path + ": more than " + std::to_string(kMaxRecords) + " records";
      break;
    }
    at = next;
    if (auto change = decode(payload)) {
      out.changes.push_back(std::move(*change));
    } else {
      ++out.skipped;
    }
  }
  return out;
}

std::string HidJournal::lossReport(const std::string& path, const Contents& contents) {
  if (!contents.damaged) return {};
  std::string text = path + ": passed over " + std::to_string(contents.damaged) +
                     " torn or damaged records (" + std::to_string(contents.damagedBytes) +
                     " bytes)";
  if (contents.hidden)
    text += ", and " + std::to_string(contents.hidden) +
            " records found inside them, which were not applied";
  if (contents.problem.empty()) return text + "; the records after them were read";
  return text + "; the journal was read no further than its limit (" + contents.problem + ")";
}

std::vector<HidDeviceStore::PropertyChange> HidJournal::read(const std::string& path) {
  return readAll(path).changes;
}

bool HidJournal::openLocked() {
  if (fd_) return true;
  OpenedFile file = openForAppend(path_);
  fd_ = std::move(file.fd);
  if (!fd_) return false;
  // A journal that could not be folded in at load counts toward the bounds.
  struct stat st {};
  if (::fstat(fd_.get(), &st) == 0 && st.st_size > 0) {
    Contents there = readAll(path_);
    records_ = there.problem.empty() ? there.changes.size() + there.skipped : kMaxRecords;
    bytes_ = std::uint64_t(st.st_size);
  }
  return true;
}

bool HidJournal::append(const HidDeviceStore::PropertyChange& change) {
  if (change.value && !foldable(change.key, *change.value)) return false;
  std::string record = encode(change);
  if (record.size() - kHeader > kRecordLimit) return false;
  std::lock_guard lock(mutex_);
  if (broken_ || !openLocked()) return false;
  // Past what a read takes in, a record would be lost at the next load:
  // refused, so the session saves the whole machine instead.
  if (records_ >= kMaxRecords || bytes_ + record.size() > kMaxBytes) return false;
  const off_t before = ::lseek(fd_.get(), 0, SEEK_END);
  if (before >= 0 && writeAll(fd_.get(), record)) {
    ++records_;
    bytes_ += record.size();
    return true;
  }
  // A torn record is cut away before anything goes after it: the reader
  // takes what lies inside a torn record's length for its value. When it
  // cannot be cut, nothing more is appended until the journal is emptied.
  if (before < 0 || ::ftruncate(fd_.get(), before) != 0) broken_ = true;
  return false;
}

bool HidJournal::due() {
  std::lock_guard lock(mutex_);
  return records_ >= kCompactAfter || bytes_ >= kCompactAfterBytes;
}

bool HidJournal::compact(const std::function<bool()>& saveAll) {
  std::lock_guard lock(mutex_);
  if (!saveAll()) return false;
  records_ = 0;
  bytes_ = 0;
  if (fd_) {
    if (::ftruncate(fd_.get(), 0) != 0) return false;
    broken_ = false;
    return true;
  }
  OpenedFile file = openRegular(path_, O_WRONLY);
  if (file.status == OpenedFile::Status::missing) return true;
  // Anything else at the name is kept aside, so that the next load reads a journal.
  if (file.status == OpenedFile::Status::refused) return keepAside();
  return file.status == OpenedFile::Status::ok && ::ftruncate(file.fd.get(), 0) == 0;
}

bool HidJournal::keepAside() {
  std::string aside, why;
  if (!moveAside(path_, aside, why)) return false;
  if (!aside.empty())
    std::fprintf(stderr, "tollwick session: %s is not a journal; kept as %s\n", path_.c_str(),
                 aside.c_str());
  return true;
}

}  // namespace tollwick::sim
