/*
 * Keeps a journal of property changes as an append-only file of framed records. append encodes
 * each change as a CBOR map of sequence, service, key and an optional value behind a length and
 * checksum header. read parses a file back into changes, stopping at the first record that is cut
 * short, oversized, fails its checksum or does not decode. compact runs a full save and then
 * empties the file. One mutex guards the lazily opened descriptor and the record count, so appends
 * and a compaction never interleave.
 */
#include "sim/hid_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <nlohmann/json.hpp>
#include <variant>

namespace tollwick::sim {

using nlohmann::json;
using platform::Value;

namespace {

// A record: payload length and FNV-1a checksum (both 32-bit little endian),
// then the payload: CBOR, which keeps every value type apart (a boolean is not
// a number, data is not text) and costs far less to write than a binary
// property list.
constexpr std::size_t kHeader = 8;

// Folds each byte into the hash by xor then multiply, wrapping modulo 2^32.
std::uint32_t checksum(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

// Writes the low byte first: 20 becomes the bytes 0x14 0x00 0x00 0x00.
void putWord(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads the first four bytes of in as the little-endian word putWord writes; read checks that a
// full header remains before calling it.
std::uint32_t getWord(std::string_view in) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(in[i])) << (8 * i);
  return v;
}

// Data becomes a CBOR byte string rather than text, and arrays and dictionaries recurse; the
// remaining alternatives go through json's own constructors, so a boolean stays a boolean.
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

std::optional<Value> fromJson(const json& j, int depth = 0) {
  // Nesting deeper than 64 levels fails the whole value, which bounds the recursion.
  if (depth > 64) return std::nullopt;
  switch (j.type()) {
    case json::value_t::null:
      return Value();
    case json::value_t::boolean:
      return Value(j.get<bool>());
    case json::value_t::number_integer:
      return Value(j.get<std::int64_t>());
    case json::value_t::number_unsigned:
      // An unsigned integer above INT64_MAX cannot fit the signed integer Value holds, so the
      // value is refused rather than wrapped.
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
    // Any other json type, such as a discarded value, makes the value unreadable.
    default:
      return std::nullopt;
  }
}

std::string encode(const SessionHid::PropertyChange& change) {
  // A change with no value leaves the field out, and decode reads that back as nullopt.
  json record{{"sequence", change.sequence}, {"service", change.serviceId}, {"key", change.key}};
  if (change.value) record["value"] = toJson(*change.value);
  // Reserves room for the header; to_cbor appends the payload after it, and the header is filled
  // in once the payload's size and checksum are known.
  std::string out(kHeader, '\0');
  json::to_cbor(record, out);
  std::string_view payload(out.data() + kHeader, out.size() - kHeader);
  std::string header;
  putWord(header, static_cast<std::uint32_t>(payload.size()));
  putWord(header, checksum(payload));
  out.replace(0, kHeader, header);
  return out;
}

std::optional<SessionHid::PropertyChange> decode(std::string_view payload) {
  // Strict parsing with exceptions off: bad or trailing bytes give a discarded value, which then
  // fails is_object.
  json record = json::from_cbor(payload.begin(), payload.end(), true, false);
  if (!record.is_object()) return std::nullopt;
  auto sequence = record.find("sequence"), service = record.find("service"),
       key = record.find("key");
  // CBOR stores non-negative integers as unsigned, so the unsigned fields written by encode read
  // back unsigned; a missing, signed or non-string field rejects the record.
  if (sequence == record.end() || !sequence->is_number_unsigned() || service == record.end() ||
      !service->is_number_unsigned() || key == record.end() || !key->is_string())
    return std::nullopt;
  SessionHid::PropertyChange change{sequence->get<std::uint64_t>(), service->get<std::uint64_t>(),
                                    key->get<std::string>(), std::nullopt};
  if (auto value = record.find("value"); value != record.end()) {
    // A value that is present but cannot be converted rejects the whole record.
    change.value = fromJson(*value);
    if (!change.value) return std::nullopt;
  }
  return change;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Retries on EINTR and loops on partial writes; a write of zero bytes counts as failure, so
    // the loop cannot spin.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

}  // namespace

HidJournal::HidJournal(std::string path) : path_(std::move(path)) {}

HidJournal::~HidJournal() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<SessionHid::PropertyChange> HidJournal::read(const std::string& path) {
  std::vector<SessionHid::PropertyChange> out;
  // O_NOFOLLOW refuses a symbolic link at path; a missing or unopenable file reads as no changes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return out;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, std::size_t(n));
  }
  ::close(fd);
  std::string_view rest(bytes);
  // Keeps every record before the first bad one. With 8 header bytes and a length of 30, a record
  // needs 38 bytes left, or it counts as a torn tail.
  while (rest.size() >= kHeader) {
    std::uint32_t length = getWord(rest);
    if (length > kRecordLimit || rest.size() - kHeader < length) break;
    std::string_view payload = rest.substr(kHeader, length);
    // The checksum sits in header bytes 4 to 7 and covers only the payload.
    if (checksum(payload) != getWord(rest.substr(4))) break;
    auto change = decode(payload);
    if (!change) break;
    out.push_back(std::move(*change));
    rest.remove_prefix(kHeader + length);
  }
  return out;
}

bool HidJournal::openLocked() {
  if (fd_ >= 0) return true;
  // Opened on the first append and created with owner-only permission; O_APPEND keeps every write
  // at the file's end.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  return fd_ >= 0;
}

bool HidJournal::append(const SessionHid::PropertyChange& change) {
  std::string record = encode(change);
  // Oversized records are refused before the lock is taken, against the same limit read enforces.
  if (record.size() - kHeader > kRecordLimit) return false;
  std::lock_guard lock(mutex_);
  if (!openLocked()) return false;
  if (writeAll(fd_, record)) {
    // records_ counts records appended since construction or the last compact, not those already
    // in the file.
    ++records_;
    return true;
  }
  // A short write leaves a torn tail that would hide later records.
  ::close(fd_);
  fd_ = -1;
  return false;
}

std::size_t HidJournal::records() {
  std::lock_guard lock(mutex_);
  return records_;
}

bool HidJournal::compact(const std::function<bool()>& saveAll) {
  std::lock_guard lock(mutex_);
  // The full save runs under the journal's lock, so no append can slip between the save and the
  // truncation.
  if (!saveAll()) return false;
  records_ = 0;
  // With the descriptor open, truncating it is enough: O_APPEND puts the next write at the new
  // end.
  if (fd_ >= 0) return ::ftruncate(fd_, 0) == 0;
  int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  // A missing file means nothing to empty and counts as success; the file is not created here.
  if (fd < 0) return errno == ENOENT;
  bool ok = ::ftruncate(fd, 0) == 0;
  ::close(fd);
  return ok;
}

}  // namespace tollwick::sim
