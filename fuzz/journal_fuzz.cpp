// libFuzzer target: the bytes of a HID journal, as a damaged or planted file
// brings them. Every change read must be one the machine file can hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/files/safe_file.h"
#include "sim/files/unique_fd.h"
#include "sim/hid/hid_journal.h"
#include "sim/store/plist_file.h"
#include "sim/store/plist_guard.h"

namespace {

void check(const tollwick::sim::HidDeviceStore::PropertyChange& change) {
  using namespace tollwick::sim;
  if (!isValidText(change.key)) std::abort();
  if (!change.value) return;
  if (!plistValueAcceptable(*change.value)) std::abort();
  const tollwick::platform::Value wrapped(tollwick::platform::Dict{{change.key, *change.value}});
  std::string binary = toBinaryPlist(wrapped);
  if (!binary.empty() && !parsePlist(binary)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tollwick::sim;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The payload alone, as one record's checked content.
  if (auto change = HidJournal::decode(bytes)) check(*change);
  // The bytes as a whole journal file, read record by record.
  char file[] = "/tmp/tollwick-journal-fuzz-XXXXXX";
  UniqueFd fd(::mkstemp(file));
  if (!fd || !writeAll(fd.get(), bytes) || !fd.close()) std::abort();
  auto contents = HidJournal::readAll(file);
  ::unlink(file);
  if (contents.changes.size() > HidJournal::kMaxRecords) std::abort();
  for (const auto& change : contents.changes) check(change);
  return 0;
}
