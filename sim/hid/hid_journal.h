// The journal of accepted HID property writes, beside the machine file: one
// small record a write, handed to the kernel with write() and never synced, so
// a killed process loses none of them at O(1) cost a write. The session
// compacts it into the machine file at load, at a clean exit, whenever it
// saves the whole machine and once kCompactAfter records (or kCompactAfterBytes)
// have built up. Each
// record carries the sequence number of its change, so one already in the
// machine file is skipped when read again. A power loss loses what the kernel had not yet
// written back (seconds of writes). Each record starts with a marker, so a
// torn or damaged record (a full disk, a bad checksum, a length past the
// limit) costs only itself: the reader finds the next marker and goes on. A
// whole record inside the length a damaged one gives is that one's value and
// is not applied: the writer cuts a torn record away before it appends again.
// A journal written before records carried the marker is read record after
// record up to its first damage; marked records after that are still found.
// Any thread: one mutex orders appends and compaction.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/files/unique_fd.h"
#include "sim/hid/session_hid.h"

namespace tollwick::sim {

class HidJournal {
 public:
  explicit HidJournal(std::string path);
  ~HidJournal();
  HidJournal(const HidJournal&) = delete;
  HidJournal& operator=(const HidJournal&) = delete;

  struct Contents {
    std::vector<HidDeviceStore::PropertyChange> changes;  // in file order
    // Whole records whose content was refused (too deep, a key or value the
    // machine file cannot hold): skipped, and gone at the next fold.
    std::size_t skipped = 0;
    // Stretches of torn or damaged bytes passed over to the next marker, and
    // their bytes: gone at the next fold.
    std::size_t damaged = 0;
    std::uint64_t damagedBytes = 0;
    // Records found inside a damaged one's length: its value, not applied.
    std::size_t hidden = 0;
    std::string problem;  // a file that is not a journal, or one too long
  };
  // The file at `path`, read record by record (never more than one record in
  // memory besides the changes); a torn, damaged or too large record is
  // passed over to the next marker; reading stops after kMaxRecords. Empty
  // when missing; a FIFO, link or file of another user is not read.
  static Contents readAll(const std::string& path);
  // What a read passed over, said once: the stretches, their bytes, the
  // records inside them, and whether what follows was read; empty when
  // nothing was passed over.
  static std::string lossReport(const std::string& path, const Contents& contents);
  // The changes of readAll.
  static std::vector<HidDeviceStore::PropertyChange> read(const std::string& path);
  // One record's payload, checked: nesting, size, key and value; none when refused.
  static std::optional<HidDeviceStore::PropertyChange> decode(std::string_view payload);

  // Appends one record (the file is opened once, on first use). False when it
  // could not be handed to the kernel whole (a torn record is cut away again),
  // when the journal holds what a read takes in already (kMaxRecords,
  // kMaxBytes), or when its value could never be folded into the machine file
  // (too deep at its place there, or larger than the HID part's share): one
  // such record would make every later save fail.
  bool append(const HidDeviceStore::PropertyChange& change);

  // Runs `saveAll` (which writes every journaled change into the machine
  // file) with appends held off, and empties the journal when it succeeded.
  bool compact(const std::function<bool()>& saveAll);

  // Whether the journal is long enough (kCompactAfter records or
  // kCompactAfterBytes) to be folded into the machine file.
  bool due();

  static constexpr std::uint32_t kRecordLimit = 1 << 20;
  static constexpr std::size_t kMaxKeyBytes = 1024;
  // The session folds a journal this long into the machine file, so the file
  // stays bounded at an amortised cost per write of state / kCompactAfter.
  static constexpr std::size_t kCompactAfter = 4096;
  static constexpr std::uint64_t kCompactAfterBytes = 8 << 20;
  // Far more than a journal that is folded in at kCompactAfter ever holds:
  // records past these bounds are not read.
  static constexpr std::size_t kMaxRecords = 4 * kCompactAfter;
  static constexpr std::uint64_t kMaxBytes = 4 * kCompactAfterBytes;

 private:
  bool openLocked();
  // Lock held: moves what is at the journal's name aside.
  bool keepAside();

  std::string path_;
  std::mutex mutex_;
  UniqueFd fd_;
  std::size_t records_ = 0;
  std::uint64_t bytes_ = 0;
  bool broken_ = false;  // a torn record could not be cut away
};

}  // namespace tollwick::sim
