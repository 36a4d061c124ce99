#include "sim/hid/hid_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <variant>

#include "sim/files/kept_aside.h"
#include "sim/files/safe_file.h"
#include "sim/store/plist_guard.h"

namespace tollwick::sim {

using nlohmann::json;
using platform::Value;

namespace {

// A record: payload length and FNV-1a checksum (both 32-bit little endian),
// then the payload: CBOR, which keeps every value type apart (a boolean is not
// a number, data is not text) and costs far less to write than a binary
// property list.
constexpr std::size_t kHeader = 8;

std::uint32_t checksum(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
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

  // The record's own map and the value's nesting within the property-list limit.
  static constexpr std::size_t kMaxDepth = PlistLimits::kMaxDepth + 1;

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
  std::string header;
  putWord(header, static_cast<std::uint32_t>(payload.size()));
  putWord(header, checksum(payload));
  out.replace(0, kHeader, header);
  return out;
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
    if (!change.value || !plistValueAcceptable(*change.value)) return std::nullopt;
  } else if (record.size() != 3) {
    return std::nullopt;
  }
  return change;
}

namespace {

// Reads exactly size bytes; false at the end of the file or an error.
bool readExact(int fd, std::string& bytes, std::size_t size) {
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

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
  // One record at a time: memory stays within one record whatever the file holds.
  std::string header, payload;
  std::size_t records = 0;
  while (readExact(file.fd.get(), header, kHeader)) {
    if (++records > kMaxRecords) {
      out.problem = path + ": more than " + std::to_string(kMaxRecords) + " records";
      break;
    }
    std::uint32_t length = getWord(header);
    // A torn or damaged record hides where the next one starts: the rest is lost.
    if (length > kRecordLimit || !readExact(file.fd.get(), payload, length)) break;
    if (checksum(payload) != getWord(std::string_view(header).substr(4))) break;
    if (auto change = decode(payload)) {
      out.changes.push_back(std::move(*change));
    } else {
      ++out.skipped;
    }
  }
  return out;
}

std::vector<HidDeviceStore::PropertyChange> HidJournal::read(const std::string& path) {
  return readAll(path).changes;
}

bool HidJournal::openLocked() {
  if (fd_) return true;
  OpenedFile file = openForAppend(path_);
  fd_ = std::move(file.fd);
  return bool(fd_);
}

bool HidJournal::append(const HidDeviceStore::PropertyChange& change) {
  std::string record = encode(change);
  if (record.size() - kHeader > kRecordLimit) return false;
  std::lock_guard lock(mutex_);
  if (!openLocked()) return false;
  if (writeAll(fd_.get(), record)) {
    ++records_;
    return true;
  }
  // A short write leaves a torn tail that would hide later records.
  fd_.reset();
  return false;
}

std::size_t HidJournal::records() {
  std::lock_guard lock(mutex_);
  return records_;
}

bool HidJournal::compact(const std::function<bool()>& saveAll) {
  std::lock_guard lock(mutex_);
  if (!saveAll()) return false;
  records_ = 0;
  if (fd_) return ::ftruncate(fd_.get(), 0) == 0;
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
