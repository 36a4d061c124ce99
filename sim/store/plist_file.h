// Property-list files of the session folder (user defaults, the global
// preferences, the session's machine state) and the conversions between
// platform::Value and libplist nodes.
// Any thread: a PlistFile holds no state besides its path; writers in this and
// other processes are serialised by an flock on "<path>.lock".
#pragma once

#include <plist/plist.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"
#include "sim/files/unique_fd.h"

namespace tollwick::sim {

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// Null values have no property-list form: a null Value gives no node, and null
// array elements and dictionary values are left out.
// libplist 2.2 keeps every integer as a uint64_t; signed values are stored as
// their two's complement bits and come back as int64_t.
PlistHandle toPlist(const platform::Value& value);
// PLIST_DATE gives real seconds since 2001-01-01 (CFAbsoluteTime), PLIST_UID an
// integer; none for a null node or a node of no value type.
std::optional<platform::Value> fromPlist(plist_t node);

// XML or binary; none when the bytes are not a property list.
std::optional<platform::Value> parsePlist(std::string_view bytes);
// Empty for a null value.
std::string toXmlPlist(const platform::Value& value);
std::string toBinaryPlist(const platform::Value& value);

// One file holding a dictionary. Writes are binary, atomic (temporary file in
// the same folder, fsync, rename) and mode 0600; reads take XML or binary,
// never block (a FIFO is refused) and never read past the size limit.
// A file that is not a dictionary may be a writer's work half-way: a read
// never renames it, it keeps a copy as "<path>.corrupt-<N>" with a note on
// stderr. A file that is not regular or is too large is moved to that name
// by the next write.
class PlistFile {
 public:
  explicit PlistFile(std::string path);

  const std::string& path() const { return path_; }

  struct ReadResult {
    platform::Dict dict;
    // No dictionary could be read now (empty, bad, refused, unreadable): dict
    // is empty and the caller goes on with what it last read.
    bool corrupt = false;
  };
  // A missing file is an empty dictionary.
  ReadResult read() const;

  // Under the lock: re-reads the file, applies change, writes the result.
  // When the file holds no dictionary, change applies to lastGood (what the
  // caller last read), so a bad file never turns the settings into nothing.
  // Returns the dictionary written; none when it could not be written (the
  // file is left as it was and the reason goes to why, or else to stderr).
  std::optional<platform::Dict> update(const std::function<void(platform::Dict&)>& change,
                                       const platform::Dict& lastGood = {},
                                       std::string* why = nullptr) const;
  // As update, writing dict in place of the file's contents.
  bool replace(const platform::Dict& dict) const;

  // Holds the file's lock for its life, so that other processes' reads for
  // a change, and their writes, wait until a read, a change and its write in
  // this process are done. Updates this process makes meanwhile go on under
  // it: the holder orders them (a session's save does). Main thread.
  class Hold {
   public:
    explicit Hold(const PlistFile& file);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // False, with why, when the lock could not be taken.
    bool held() const { return held_; }
    const std::string& why() const { return why_; }

   private:
    std::string path_;
    UniqueFd fd_;
    bool held_ = false;
    std::string why_;
  };

  // Creates the missing folders above the file, mode 0700 whatever the umask;
  // false when one on the way is not safe (checked_folder.h).
  bool makeFolder() const;
  // Removes the temporaries that killed writers left beside the file (every
  // write sweeps them too).
  void removeStaleTemporaries() const;

 private:
  std::string path_;

  // Lock held, for a load state that is not a dictionary; false when it
  // could not be kept.
  bool keepAside(int state, const std::string& bytes, const std::string& reason,
                 std::string* why) const;
  bool write(const platform::Dict& dict, std::string* why) const;
  // Lock held: copies bytes to a new "<path>.corrupt-<N>", unless the newest
  // one holds them already (kept_aside.h bounds them).
  bool keepCopy(const std::string& bytes, std::string* why) const;
  // Lock held: renames the file to the next "<path>.corrupt-<N>".
  bool moveAside(const std::string& reason, std::string* why) const;
};

}  // namespace tollwick::sim
