#include "platform/posix/whole_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/posix/checked_folder.h"
#include "platform/posix/unique_fd.h"

namespace tollwick::platform::posix {

namespace {

// ".tollwick-" + 16 hex digits + ".tmp": fits any name length, whatever the
// target's, and cannot be guessed ahead by whoever else writes the folder.
constexpr std::string_view kPrefix = ".tollwick-";
constexpr std::string_view kSuffix = ".tmp";
constexpr int kAttempts = 8;

}  // namespace

bool isWriterTemporaryName(std::string_view name) {
  if (name.size() != kPrefix.size() + 16 + kSuffix.size()) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  for (char c : name.substr(kPrefix.size(), 16))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

namespace {

std::optional<std::string> randomTemporaryName() {
  unsigned char bytes[8];
  if (::getentropy(bytes, sizeof bytes) != 0) return std::nullopt;
  static const char* digits = "0123456789abcdef";
  std::string name(kPrefix);
  for (unsigned char b : bytes) {
    name += digits[b >> 4];
    name += digits[b & 15];
  }
  return name + std::string(kSuffix);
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
  UniqueFd folder;
  Held temporary;
  std::optional<Held> kept;  // the old file, when there was one
  bool renamed = false;
};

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
  std::vector<std::string> stale;
  while (struct dirent* entry = ::readdir(dir)) {
    if (!isWriterTemporaryName(entry->d_name)) continue;
    UniqueFd fd(
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !regularProblem(st).empty()) continue;
    // Unlinked while the lock is held, so a writer that locks it later sees
    // it gone and takes another name.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folder, entry->d_name, 0) == 0)
      stale.push_back(entry->d_name);
  }
  ::closedir(dir);
  return int(stale.size());
}

WholeWrite writeWholeFiles(const std::vector<FileBytes>& files, mode_t mode,
                           const std::function<void()>& beforeRenames) {
  std::vector<Staged> staged;
  WholeWrite result;
  auto fail = [&](const std::string& name, const std::string& why) {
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
    // Such a file would be taken for a dead writer's temporary and swept.
    if (isWriterTemporaryName(s.name))
      return fail(s.name, "the name is one the writer gives its own temporary files");
    std::string why;
    s.folder = openCheckedFolder(folderOf(file.path), MakeMissing::no, why);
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
  if (beforeRenames) beforeRenames();
  for (std::size_t i = 0; i < staged.size(); ++i) {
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
  for (auto& s : staged) {
    if (s.kept) ::unlinkat(s.folder.get(), s.kept->name.c_str(), 0);
    s.kept.reset();
    ::fsync(s.folder.get());
  }
  result.ok = true;
  return result;
}

}  // namespace tollwick::platform::posix
