/*
 * Opens, reads and writes files so that a link at the file's own name is never followed and an
 * open never waits on a FIFO or device. kSafeFlags is added to every open, and fileProblem checks
 * the opened descriptor through fstat, so the check applies to the file actually opened, not to
 * whatever the name points at later. openRegular turns open failures into a status through
 * openFailure, and readOpened turns an OpenedFile into a ReadFile bounded by limit. readInside and
 * makeFolders walk names one folder at a time with openat, and whole-file writes go to
 * platform::posix::writeWholeFiles.
 */
#include "sim/files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/posix/whole_files.h"

namespace tollwick::sim {

namespace {

// O_NONBLOCK keeps an open of a FIFO from waiting for its other end, and O_NOFOLLOW makes a link
// at the last name fail with ELOOP, which openFailure reports as refused.
constexpr int kSafeFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// What is wrong with a file, or empty when it is a regular file of this user's.
std::string fileProblem(const struct stat& st, Shared shared) {
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return "it belongs to another user";
  // Only the group and other write bits count here; a file writable by its owner alone passes with
  // either Shared value.
  if (shared == Shared::refused && (st.st_mode & (S_IWGRP | S_IWOTH))) return "others can write it";
  return {};
}

// Maps errno from a failed open or fstat to a status: ENOENT is missing; ELOOP, ENXIO and EISDIR
// are refused with a fixed reason; any other error keeps the default failed status with strerror
// as why.
OpenedFile openFailure(int error) {
  OpenedFile out;
  if (error == ENOENT) {
    out.status = OpenedFile::Status::missing;
    out.why = std::strerror(error);
  } else if (error == ELOOP) {
    out.status = OpenedFile::Status::refused;
    out.why = "it is a symbolic link";
  } else if (error == ENXIO || error == EISDIR) {
    // ENXIO: a FIFO without a reader or a device, opened for writing.
    out.status = OpenedFile::Status::refused;
    out.why = error == EISDIR ? "it is a folder" : "it is not a regular file";
  } else {
    out.why = std::strerror(error);
  }
  return out;
}

// The folder itself, never through a link at its own name, checked to be this
// user's and not writable by others; invalid with why when it is not.
// made: just made by us, so given mode 0700 whatever the umask did to it.
UniqueFd openOwnFolder(int at, const std::string& name, std::string& why, bool made = false) {
  // O_NOFOLLOW makes a link at name fail with ELOOP instead of being entered, so the folder
  // checked below is the one named here.
  UniqueFd fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    int err = errno;
    why = err == ELOOP     ? "\"" + name + "\" is a symbolic link"
          : err == ENOTDIR ? "\"" + name + "\" is not a folder"
                           : "\"" + name + "\": " + std::strerror(err);
    return fd;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    why = std::strerror(errno);
    return UniqueFd();
  }
  if (st.st_uid != ::geteuid()) {
    why = "\"" + name + "\" belongs to another user";
    return UniqueFd();
  }
  // Only a folder this call just made has its mode set, so an existing folder is checked but never
  // changed. After a successful fchmod, st is updated by hand so the test below sees 0700 rather
  // than the umask-reduced mode; if fchmod fails, the old mode is tested.
  if (made && ::fchmod(fd.get(), 0700) == 0) st.st_mode = S_IFDIR | 0700;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    why = "\"" + name + "\" can be written by others";
    return UniqueFd();
  }
  return fd;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
  return platform::posix::writeAll(fd, bytes);
}

bool readUpTo(int fd, std::size_t limit, std::string& bytes) {
  char buf[16384];
  // Each pass asks for at most limit + 1 minus what is already held, so the loop stops one byte
  // past limit. Example: with limit 10 and a 20-byte file, the first read asks for 11 bytes, the
  // size becomes 11 > 10, and true is returned with 11 bytes, which callers treat as too large.
  while (bytes.size() <= limit) {
    std::size_t want = std::min(sizeof buf, limit + 1 - bytes.size());
    ssize_t n = ::read(fd, buf, want);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.append(buf, std::size_t(n));
  }
  return true;
}

// A refused file's descriptor is closed when fd goes out of scope, so only an ok result carries an
// open descriptor.
OpenedFile openRegular(const std::string& path, int flags, Shared shared, mode_t mode) {
  UniqueFd fd(::open(path.c_str(), flags | kSafeFlags, mode));
  if (!fd) return openFailure(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return openFailure(errno);
  OpenedFile out;
  out.why = fileProblem(st, shared);
  if (!out.why.empty()) {
    out.status = OpenedFile::Status::refused;
    return out;
  }
  out.status = OpenedFile::Status::ok;
  out.fd = std::move(fd);
  return out;
}

namespace {

// Takes the OpenedFile by value, so its descriptor closes on return. A failed open returns the
// default failed status with the open's why.
ReadFile readOpened(OpenedFile opened, std::size_t limit) {
  ReadFile out;
  out.why = opened.why;
  switch (opened.status) {
    case OpenedFile::Status::missing:
      out.status = ReadFile::Status::missing;
      return out;
    case OpenedFile::Status::refused:
      out.status = ReadFile::Status::refused;
      return out;
    case OpenedFile::Status::failed:
      return out;
    case OpenedFile::Status::ok:
      break;
  }
  struct stat st {};
  // The size from fstat rejects an oversized file without reading it. The byte count is checked
  // again after the read, since the file can grow after fstat; if fstat fails, the read alone
  // decides.
  if (::fstat(opened.fd.get(), &st) == 0 && std::uintmax_t(st.st_size) > limit) {
    out.status = ReadFile::Status::tooLarge;
    out.why = "it is too large";
    return out;
  }
  if (!readUpTo(opened.fd.get(), limit, out.bytes)) {
    out.why = std::strerror(errno);
    out.bytes.clear();
    return out;
  }
  if (out.bytes.size() > limit) {
    out.status = ReadFile::Status::tooLarge;
    out.why = "it is too large";
    out.bytes.clear();
    return out;
  }
  out.status = ReadFile::Status::ok;
  return out;
}

}  // namespace

ReadFile readRegular(const std::string& path, std::size_t limit, Shared shared) {
  return readOpened(openRegular(path, O_RDONLY, shared), limit);
}

ReadFile readInside(const std::string& folder, const std::string& relative, std::size_t limit) {
  namespace fs = std::filesystem;
  fs::path rel(relative);
  ReadFile refused;
  refused.status = ReadFile::Status::refused;
  refused.why = "it is not a name inside the folder";
  // Empty or absolute names and any "." or ".." component are refused before anything is opened,
  // so every component must be a plain name below folder.
  if (relative.empty() || rel.is_absolute()) return refused;
  for (const auto& part : rel)
    if (part == ".." || part == ".") return refused;
  // The folder itself is opened without O_NOFOLLOW, so a link at folder is followed; only the
  // names below it are opened without following links.
  UniqueFd at(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at) return readOpened(openFailure(errno), limit);
  std::vector<std::string> parts;
  for (const auto& part : rel) parts.push_back(part.string());
  // Opens every component but the last as a folder, each relative to the one before. Example:
  // "a/b/c.txt" opens a, then b inside it, then reads c.txt inside b. ENOTDIR partway through is
  // reported as missing.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    UniqueFd next(
        ::openat(at.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      OpenedFile failed = openFailure(errno == ENOTDIR ? ENOENT : errno);
      return readOpened(std::move(failed), limit);
    }
    at = std::move(next);
  }
  UniqueFd fd(::openat(at.get(), parts.back().c_str(), O_RDONLY | kSafeFlags));
  if (!fd) return readOpened(openFailure(errno), limit);
  struct stat st {};
  OpenedFile opened;
  if (::fstat(fd.get(), &st) != 0) return readOpened(openFailure(errno), limit);
  opened.why = fileProblem(st, Shared::allowed);
  opened.status = opened.why.empty() ? OpenedFile::Status::ok : OpenedFile::Status::refused;
  if (opened.why.empty()) opened.fd = std::move(fd);
  return readOpened(std::move(opened), limit);
}

// The budget is checked before anything is written and reduced only after a successful write, so a
// failed write leaves it unchanged. Example: with budget 100, 40 bytes leave 60; 120 bytes fail
// with ENOSPC and the budget stays 100.
bool writeWhole(const std::string& path, std::string_view bytes, mode_t mode, std::string& why,
                std::size_t* budget) {
  if (budget && bytes.size() > *budget) {
    why = std::strerror(ENOSPC);
    return false;
  }
  platform::posix::WholeWrite written = platform::posix::writeWholeFiles({{path, bytes}}, mode);
  if (!written.ok) {
    why = written.why;
    return false;
  }
  if (budget) *budget -= bytes.size();
  return true;
}

OpenedFile openForAppend(const std::string& path, mode_t mode) {
  return openRegular(path, O_WRONLY | O_APPEND | O_CREAT, Shared::allowed, mode);
}

bool makeFolders(const std::string& under, const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  // Both paths are normalised lexically, without asking the file system. A path whose relative
  // form is empty (as when one path is absolute and the other is not) or starts with ".." is
  // refused. Example: under /h, /h/a/b gives a/b, and /h/../x gives ../x, which is refused.
  fs::path root = fs::path(under).lexically_normal();
  fs::path rel = fs::path(path).lexically_normal().lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") {
    why = "\"" + path + "\" is not inside \"" + under + "\"";
    return false;
  }
  UniqueFd at(::open(under.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at) {
    why = "\"" + under + "\": " + std::strerror(errno);
    return false;
  }
  for (const fs::path& part : rel) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    // EEXIST is accepted, and openOwnFolder then opens each component without following a link and
    // checks it, so an existing folder of another user, or one writable by others, stops the walk.
    // made tells it whether this call created the folder.
    const bool made = ::mkdirat(at.get(), name.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
      why = "\"" + name + "\": " + std::strerror(errno);
      return false;
    }
    at = openOwnFolder(at.get(), name, why, made);
    if (!at) return false;
  }
  return true;
}

}  // namespace tollwick::sim
