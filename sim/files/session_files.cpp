#include "sim/files/session_files.h"

#include <fcntl.h>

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

}  // namespace tollwick::sim
