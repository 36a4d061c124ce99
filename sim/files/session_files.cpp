#include "sim/files/session_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sim/files/safe_file.h"

namespace tollwick::sim {

namespace fs = std::filesystem;

namespace {

std::string describe(const std::string& what, const std::string& path, const std::string& why) {
  return "could not " + what + " \"" + fs::path(path).filename().string() + "\" in \"" +
         fs::path(path).parent_path().string() + "\": " + why;
}

}  // namespace

bool SessionFiles::createDirectories(const std::string& path, std::string& error) {
  std::string why;
  if (makeFolders(home_, path, why)) return true;
  error = describe("create the folder", path, why);
  return false;
}

bool SessionFiles::writeFile(const std::string& path, std::string_view bytes, bool atomically,
                             std::string& error) {
  std::string reason;
  std::size_t* budget = spaceLeft_ ? &*spaceLeft_ : nullptr;
  bool ok = false;
  if (atomically) {
    ok = writeWhole(path, bytes, 0644, reason, budget);
  } else {
    OpenedFile file = openRegular(path, O_WRONLY | O_CREAT | O_TRUNC, Shared::allowed, 0644);
    reason = file.why;
    if (file.status == OpenedFile::Status::ok) {
      const std::size_t room = budget ? std::min(*budget, bytes.size()) : bytes.size();
      ok = writeAll(file.fd.get(), bytes.substr(0, room));
      reason = ok ? std::string() : std::strerror(errno);
      if (budget) *budget -= room;
      if (ok && room < bytes.size()) {
        ok = false;
        reason = std::strerror(ENOSPC);
      }
      if (!file.fd.close() && ok) {
        ok = false;
        reason = std::strerror(errno);
      }
    }
  }
  if (!ok) error = "could not write \"" + fs::path(path).filename().string() + "\": " + reason;
  return ok;
}

bool SessionFiles::writeFiles(const std::vector<platform::FileBytes>& files, std::string& error) {
  std::size_t* budget = spaceLeft_ ? &*spaceLeft_ : nullptr;
  auto pendingOf = [](const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / ("." + p.filename().string() + ".pending")).string();
  };
  std::size_t staged = 0;
  auto failed = [&](const std::string& path, const std::string& why) {
    for (std::size_t i = 0; i < staged; ++i) {
      if (::unlink(pendingOf(files[i].path).c_str()) == 0 && budget)
        *budget += files[i].bytes.size();
    }
    error = "could not write \"" + fs::path(path).filename().string() + "\": " + why;
    return false;
  };
  for (const auto& file : files) {
    std::string why;
    if (!writeWhole(pendingOf(file.path), file.bytes, 0644, why, budget))
      return failed(file.path, why);
    ++staged;
  }
  // Every name must take its file before any is replaced: absent, or a
  // regular file of this user's.
  for (const auto& file : files) {
    struct stat st {};
    if (::lstat(file.path.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return failed(file.path, "it is not a regular file of this user's");
    } else if (errno != ENOENT) {
      return failed(file.path, std::strerror(errno));
    }
  }
  for (const auto& file : files) {
    // rename replaces whatever is at the name itself, never what a link names.
    if (::rename(pendingOf(file.path).c_str(), file.path.c_str()) != 0)
      return failed(file.path, std::strerror(errno));
  }
  return true;
}

}  // namespace tollwick::sim
