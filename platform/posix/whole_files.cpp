#include "platform/posix/whole_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/posix/checked_folder.h"
#include "platform/posix/unique_fd.h"

namespace tollwick::platform::posix {

namespace {

// ".tollwick-" + 16 hex digits + ".tmp": fits any name length, whatever the
// target's, and cannot be guessed ahead by whoever else writes the folder.
// A set of files written as one has a record of the same shape ending ".set".
constexpr std::string_view kPrefix = ".tollwick-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::string_view kSetSuffix = ".set";
constexpr int kAttempts = 8;
constexpr std::size_t kMaxSetBytes = 64 << 10;
constexpr std::size_t kMaxSetFiles = 256;

bool isOurName(std::string_view name, std::string_view suffix) {
  if (name.size() != kPrefix.size() + 16 + suffix.size()) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  if (name.substr(name.size() - suffix.size()) != suffix) return false;
  for (char c : name.substr(kPrefix.size(), 16))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool isTemporaryName(std::string_view name) {
  return isOurName(name, kSuffix);
}

std::optional<std::string> randomName(std::string_view suffix) {
  unsigned char bytes[8];
  if (::getentropy(bytes, sizeof bytes) != 0) return std::nullopt;
  static const char* digits = "0123456789abcdef";
  std::string name(kPrefix);
  for (unsigned char b : bytes) {
    name += digits[b >> 4];
    name += digits[b & 15];
  }
  return name + std::string(suffix);
}

std::optional<std::string> randomTemporaryName() {
  return randomName(kSuffix);
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string regularProblem(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  return {};
}

// A name of ours in the folder, opened and locked for as long as fd lives:
// the lock is what tells a sweeper that its writer is alive.
struct Held {
  std::string name;
  UniqueFd fd;
};

// A fresh temporary, locked, still linked (a sweeper may have taken it
// between the open and the lock: then another name).
bool makeTemporary(int folder, mode_t mode, Held& out, int& error) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto name = randomTemporaryName();
    if (!name) {
      error = errno;
      return false;
    }
    UniqueFd fd(::openat(folder, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         mode & 0777));
    if (!fd) {
      if (errno == EEXIST) continue;
      error = errno;
      return false;
    }
    struct stat st {};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &st) != 0 ||
        st.st_nlink == 0)
      continue;
    out = {*name, std::move(fd)};
    return true;
  }
  error = EEXIST;
  return false;
}

// A second name for the file at name, locked, so it can be put back.
bool keepAside(int folder, const std::string& name, const struct stat& checked, Held& out,
               int& error) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto keep = randomTemporaryName();
    if (!keep) {
      error = errno;
      return false;
    }
    if (::linkat(folder, name.c_str(), folder, keep->c_str(), 0) != 0) {
      if (errno == EEXIST) continue;
      error = errno;
      return false;
    }
    UniqueFd fd(::openat(folder, keep->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &st) != 0 ||
        st.st_nlink == 0)
      continue;
    if (st.st_ino != checked.st_ino || st.st_dev != checked.st_dev) {
      // The name changed since it was checked: leave what is there alone.
      ::unlinkat(folder, keep->c_str(), 0);
      error = EAGAIN;
      return false;
    }
    out = {*keep, std::move(fd)};
    return true;
  }
  error = EEXIST;
  return false;
}

struct Staged {
  std::string name;
  std::string folderPath;
  UniqueFd folder;
  Held temporary;
  std::optional<Held> kept;  // the old file, when there was one
  bool renamed = false;
};

// One file of a set, as the set's record names it: enough for whoever comes
// next to finish the set, or to put every old file back.
struct SetEntry {
  std::string folder, name, temporary;
  std::string kept;                     // empty: there was no old file
  std::uint64_t device = 0, inode = 0;  // the temporary's: the new file
};

void putField(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
  out += ',';
}

// A field as putField wrote it, taken off the front of in.
std::optional<std::string> takeField(std::string_view& in) {
  const std::size_t colon = in.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 6) return std::nullopt;
  std::size_t size = 0;
  for (char c : in.substr(0, colon)) {
    if (c < '0' || c > '9') return std::nullopt;
    size = size * 10 + std::size_t(c - '0');
  }
  if (in.size() < colon + 1 + size + 1 || in[colon + 1 + size] != ',') return std::nullopt;
  std::string field(in.substr(colon + 1, size));
  in.remove_prefix(colon + 1 + size + 1);
  return field;
}

constexpr std::string_view kSetHeader = "tollwick write set 1\n";
constexpr std::string_view kSetEnd = "end\n";

std::string encodeSet(const std::vector<SetEntry>& entries) {
  std::string out(kSetHeader);
  for (const SetEntry& e : entries) {
    for (const std::string* field : {&e.folder, &e.name, &e.temporary, &e.kept})
      putField(out, *field);
    putField(out, std::to_string(e.device));
    putField(out, std::to_string(e.inode));
  }
  return out + std::string(kSetEnd);
}

bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= NAME_MAX &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::uint64_t> number(const std::string& digits) {
  if (digits.empty() || digits.size() > 19 ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoull(digits);
}

// The record's entries; none for a record its writer did not finish (it
// died before any rename) or one that is not a record at all.
std::optional<std::vector<SetEntry>> decodeSet(std::string_view in) {
  if (in.substr(0, kSetHeader.size()) != kSetHeader) return std::nullopt;
  in.remove_prefix(kSetHeader.size());
  std::vector<SetEntry> entries;
  while (in != kSetEnd) {
    if (entries.size() == kMaxSetFiles) return std::nullopt;
    SetEntry e;
    std::optional<std::string> fields[6];
    for (auto& field : fields)
      if (!(field = takeField(in))) return std::nullopt;
    auto device = number(*fields[4]), inode = number(*fields[5]);
    e.folder = *fields[0];
    e.name = *fields[1];
    e.temporary = *fields[2];
    e.kept = *fields[3];
    if (e.folder.empty() || e.folder.size() > PATH_MAX ||
        e.folder.find('\0') != std::string::npos || !plainName(e.name) ||
        !isTemporaryName(e.temporary) || !(e.kept.empty() || isTemporaryName(e.kept)) || !device ||
        !inode)
      return std::nullopt;
    e.device = *device;
    e.inode = *inode;
    entries.push_back(std::move(e));
  }
  if (entries.empty()) return std::nullopt;
  return entries;
}

// Whether the name in the folder is the file of that device and inode.
bool holds(int folder, const std::string& name, std::uint64_t device, std::uint64_t inode) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         std::uint64_t(st.st_dev) == device && std::uint64_t(st.st_ino) == inode;
}

bool exists(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A set its writer left half done, finished when every new file is still
// there (renamed, or in its temporary), else undone: every old file put
// back, every file that was new removed. Then its temporaries, kept copies
// and records go. Left as it is when a folder cannot be opened; a record
// that names a folder without its copy is no set of ours and moves nothing.
enum class Settled { done, left, notOurs };
Settled settleSet(const std::vector<SetEntry>& entries, const std::string& record) {
  std::vector<UniqueFd> folders;
  for (const SetEntry& e : entries) {
    std::string why;
    folders.push_back(openCheckedFolder(e.folder, MakeMissing::no, why));
    if (!folders.back()) return Settled::left;
    if (!exists(folders.back().get(), record)) return Settled::notOurs;
  }
  bool finish = true;
  for (std::size_t i = 0; i < entries.size() && finish; ++i) {
    const SetEntry& e = entries[i];
    finish = holds(folders[i].get(), e.temporary, e.device, e.inode) ||
             holds(folders[i].get(), e.name, e.device, e.inode);
  }
  for (std::size_t i = 0; i < entries.size() && finish; ++i) {
    const SetEntry& e = entries[i];
    if (holds(folders[i].get(), e.temporary, e.device, e.inode))
      finish =
          ::renameat(folders[i].get(), e.temporary.c_str(), folders[i].get(), e.name.c_str()) == 0;
  }
  if (!finish) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const SetEntry& e = entries[i];
      if (!e.kept.empty() && exists(folders[i].get(), e.kept))
        ::renameat(folders[i].get(), e.kept.c_str(), folders[i].get(), e.name.c_str());
      else if (e.kept.empty() && holds(folders[i].get(), e.name, e.device, e.inode))
        ::unlinkat(folders[i].get(), e.name.c_str(), 0);
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) ::fsync(folders[i].get());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SetEntry& e = entries[i];
    ::unlinkat(folders[i].get(), e.temporary.c_str(), 0);
    if (!e.kept.empty()) ::unlinkat(folders[i].get(), e.kept.c_str(), 0);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ::unlinkat(folders[i].get(), record.c_str(), 0);
    ::fsync(folders[i].get());
  }
  return Settled::done;
}

// Settles every set in the folder whose writer is gone. The names of a set
// that could not be settled go into keep: the sweep leaves them.
void settleSets(int folder, const std::vector<std::string>& records,
                std::vector<std::string>& keep) {
  for (const std::string& record : records) {
    UniqueFd fd(::openat(folder, record.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    // Its writer holds the lock while it lives.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    std::string bytes(kMaxSetBytes + 1, '\0');
    ssize_t n = ::pread(fd.get(), bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? std::size_t(n) : 0);
    auto entries = bytes.size() <= kMaxSetBytes ? decodeSet(bytes) : std::nullopt;
    if (!entries) {
      ::unlinkat(folder, record.c_str(), 0);  // no rename was made: the old files stand
      continue;
    }
    const Settled settled = settleSet(*entries, record);
    if (settled == Settled::notOurs) ::unlinkat(folder, record.c_str(), 0);
    if (settled != Settled::left) continue;
    keep.push_back(record);
    for (const SetEntry& e : *entries) {
      keep.push_back(e.temporary);
      if (!e.kept.empty()) keep.push_back(e.kept);
    }
  }
}

// The set's record, written and synced into each of its folders before the
// first rename, locked while the writer lives.
bool writeSetRecords(std::vector<Staged>& staged, std::vector<Held>& records, int& error) {
  std::vector<SetEntry> entries;
  for (Staged& s : staged) {
    struct stat st {};
    if (::fstat(s.temporary.fd.get(), &st) != 0) {
      error = errno;
      return false;
    }
    entries.push_back({s.folderPath, s.name, s.temporary.name, s.kept ? s.kept->name : "",
                       std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
  }
  const std::string bytes = encodeSet(entries);
  if (bytes.size() > kMaxSetBytes || entries.size() > kMaxSetFiles) {
    error = E2BIG;
    return false;
  }
  auto name = randomName(kSetSuffix);
  if (!name) {
    error = errno;
    return false;
  }
  std::vector<std::pair<dev_t, ino_t>> done;
  for (Staged& s : staged) {
    struct stat folder {};
    if (::fstat(s.folder.get(), &folder) != 0) {
      error = errno;
      return false;
    }
    if (std::find(done.begin(), done.end(), std::pair(folder.st_dev, folder.st_ino)) != done.end())
      continue;
    done.emplace_back(folder.st_dev, folder.st_ino);
    UniqueFd fd(::openat(s.folder.get(), name->c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      error = errno;
      return false;
    }
    records.push_back({*name, std::move(fd)});
    const int held = records.back().fd.get();
    if (::flock(held, LOCK_EX | LOCK_NB) != 0 || !writeAll(held, bytes) || ::fsync(held) != 0 ||
        ::fsync(s.folder.get()) != 0) {
      error = errno;
      return false;
    }
  }
  return true;
}

// A closed peer's SIGPIPE must never end the process: Linux and recent macOS
// SDKs have the send flag; an SDK without it gets the socket's own option,
// which macOS has always had.
#ifdef MSG_NOSIGNAL
constexpr int kNoSigpipe = MSG_NOSIGNAL;
bool keepSigpipeAway(int) {
  return true;
}
#else
constexpr int kNoSigpipe = 0;
bool keepSigpipeAway(int fd) {
  int on = 1;
  return ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) == 0 || errno == ENOTSOCK;
}
#endif

}  // namespace

bool isWriterTemporaryName(std::string_view name) {
  return isOurName(name, kSuffix) || isOurName(name, kSetSuffix);
}

bool writeAll(int fd, std::string_view bytes) {
  if (!keepSigpipeAway(fd)) return false;
  bool socket = true;
  while (!bytes.empty()) {
    ssize_t n = socket ? ::send(fd, bytes.data(), bytes.size(), kNoSigpipe)
                       : ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && socket && errno == ENOTSOCK) {
      socket = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

int sweepStaleTemporaries(int folder) {
  UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return 0;
  DIR* dir = ::fdopendir(listing.get());
  if (!dir) return 0;
  listing.release();
  std::vector<std::string> names, records;
  while (struct dirent* entry = ::readdir(dir)) {
    if (isTemporaryName(entry->d_name)) names.push_back(entry->d_name);
    if (isOurName(entry->d_name, kSetSuffix)) records.push_back(entry->d_name);
  }
  ::closedir(dir);
  // A set half done is settled first: its temporaries and kept copies may be
  // the only copy of a file.
  std::vector<std::string> keep;
  settleSets(folder, records, keep);
  int stale = 0;
  for (const std::string& name : names) {
    if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
    UniqueFd fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !regularProblem(st).empty()) continue;
    // Unlinked while the lock is held, so a writer that locks it later sees
    // it gone and takes another name.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folder, name.c_str(), 0) == 0)
      ++stale;
  }
  return stale;
}

WholeWrite writeWholeFiles(const std::vector<FileBytes>& files, mode_t mode,
                           const std::function<void(std::size_t)>& beforeRename) {
  std::vector<Staged> staged;
  std::vector<Held> records;  // the set's, one in each folder
  WholeWrite result;
  auto dropRecords = [&] {
    for (std::size_t i = 0; i < records.size(); ++i)
      for (auto& s : staged)
        if (::unlinkat(s.folder.get(), records[i].name.c_str(), 0) == 0) ::fsync(s.folder.get());
    records.clear();
  };
  auto fail = [&](const std::string& name, const std::string& why) {
    dropRecords();
    for (auto& s : staged) {
      if (!s.renamed) ::unlinkat(s.folder.get(), s.temporary.name.c_str(), 0);
      if (s.kept) ::unlinkat(s.folder.get(), s.kept->name.c_str(), 0);
    }
    result.name = name;
    result.why = why;
    return result;
  };
  for (const auto& file : files) {
    Staged s;
    s.name = nameOf(file.path);
    if (s.name.empty() || s.name == "." || s.name == "..")
      return fail(s.name, "it is not a file name");
    if (s.name.size() > NAME_MAX)
      return fail(s.name, "the name is longer than " + std::to_string(NAME_MAX) + " bytes");
    // Such a file would be taken for a dead writer's temporary or set record.
    if (isWriterTemporaryName(s.name))
      return fail(s.name, "the name is one the writer gives its own temporary files");
    std::string why;
    s.folderPath = folderOf(file.path);
    s.folder = openCheckedFolder(s.folderPath, MakeMissing::no, why);
    if (!s.folder) return fail(s.name, why);
    struct stat st {};
    if (::fstatat(s.folder.get(), s.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      why = regularProblem(st);
      if (!why.empty()) return fail(s.name, why);
    } else if (errno != ENOENT) {
      return fail(s.name, std::strerror(errno));
    } else {
      st = {};
    }
    sweepStaleTemporaries(s.folder.get());
    int error = 0;
    if (!makeTemporary(s.folder.get(), mode, s.temporary, error))
      return fail(s.name, std::strerror(error));
    const int fd = s.temporary.fd.get();
    const bool exists = st.st_nlink > 0;
    staged.push_back(std::move(s));
    Staged& current = staged.back();
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, file.bytes) || ::fsync(fd) != 0)
      return fail(current.name, std::strerror(errno));
    if (exists) {
      current.kept.emplace();
      if (!keepAside(current.folder.get(), current.name, st, *current.kept, error)) {
        current.kept.reset();
        return fail(current.name,
                    error == EAGAIN ? "it changed while it was written" : std::strerror(error));
      }
    }
  }
  // Two renames or more can be cut between by a kill: the record lets
  // whoever writes the folder next (or starts next) finish the set or undo it.
  if (staged.size() > 1) {
    int error = 0;
    if (!writeSetRecords(staged, records, error))
      return fail(staged.front().name, std::strerror(error));
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (beforeRename) beforeRename(i);
    Staged& s = staged[i];
    // renameat replaces a link at the name itself, never what it points to.
    if (::renameat(s.folder.get(), s.temporary.name.c_str(), s.folder.get(), s.name.c_str()) == 0) {
      s.renamed = true;
      continue;
    }
    const std::string why = std::strerror(errno);
    for (std::size_t j = i; j-- > 0;) {
      Staged& back = staged[j];
      bool restored = back.kept ? ::renameat(back.folder.get(), back.kept->name.c_str(),
                                             back.folder.get(), back.name.c_str()) == 0
                                : ::unlinkat(back.folder.get(), back.name.c_str(), 0) == 0;
      if (restored) back.kept.reset();
      ::fsync(back.folder.get());
    }
    return fail(s.name, why);
  }
  // The renames are on the disk before the record goes, and the record before
  // the old files: a kill anywhere leaves a set the next writer can settle.
  for (auto& s : staged) ::fsync(s.folder.get());
  dropRecords();
  for (auto& s : staged) {
    if (s.kept) ::unlinkat(s.folder.get(), s.kept->name.c_str(), 0);
    s.kept.reset();
    ::fsync(s.folder.get());
  }
  result.ok = true;
  return result;
}

}  // namespace tollwick::platform::posix
