/*
 * Writes the session's files through POSIX calls, with an optional simulated space budget.
 * writeAll refuses the whole write with ENOSPC when the bytes exceed spaceLeft_, and charges each
 * write it makes against the budget. writeFile writes either in place or through a per-process
 * temporary that is synced and then renamed over the target. Errors come back as readable messages
 * that name the file.
 */
#include "sim/session_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tollwick::sim {

namespace fs = std::filesystem;

namespace {

std::string describe(const std::string& what, const std::string& path, int error) {
  return "could not " + what + " \"" + fs::path(path).filename().string() + "\" in \"" +
         fs::path(path).parent_path().string() + "\": " + std::strerror(error);
}

}  // namespace

bool SessionFiles::createDirectories(const std::string& path, std::string& error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories succeeds without error when the path already exists. The is_directory check
  // catches a path that exists as a plain file and reports it as ENOTDIR.
  if (!ec && fs::is_directory(path, ec)) return true;
  error = describe("create the folder", path, ec ? ec.value() : ENOTDIR);
  return false;
}

bool SessionFiles::writeAll(int fd, std::string_view bytes, std::string& error) {
  // The budget is checked before anything is written, so running out of space never leaves a
  // partly written file.
  if (spaceLeft_ && bytes.size() > *spaceLeft_) {
    error = std::strerror(ENOSPC);
    return false;
  }
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // Interrupted calls are retried, and short writes loop until every byte is out.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (spaceLeft_) *spaceLeft_ -= std::size_t(n);
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

bool SessionFiles::writeFile(const std::string& path, std::string_view bytes, bool atomically,
                             std::string& error) {
  std::string target = path;
  // For example, state.plist written by pid 4242 goes to state.plist.tmp-4242 first.
  std::string temporary = atomically ? path + ".tmp-" + std::to_string(::getpid()) : path;
  // Never follow a link planted at the name: O_NOFOLLOW.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = describe("write", target, errno);
    return false;
  }
  std::string reason;
  bool ok = writeAll(fd, bytes, reason);
  // fsync comes before the rename, so the renamed file's content is already on disk.
  if (ok && atomically && ::fsync(fd) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  ::close(fd);
  if (ok && atomically && ::rename(temporary.c_str(), target.c_str()) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    // On failure the temporary is removed; a failed in-place write leaves whatever was written.
    if (atomically) ::unlink(temporary.c_str());
    error = "could not write \"" + fs::path(target).filename().string() + "\": " + reason;
  }
  return ok;
}

}  // namespace tollwick::sim
