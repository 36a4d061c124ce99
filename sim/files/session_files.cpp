/*
 * Implements the session's file operations on the real file system. Folders are made only inside
 * home_ through makeFolders, and every write, single or several, goes through writeFiles.
 * writeFiles counts the bytes against the optional space left before calling the POSIX whole-file
 * writer, and passes it a callback that runs the test hook.
 */
#include "sim/files/session_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/posix/checked_folder.h"
#include "platform/posix/whole_files.h"
#include "sim/files/safe_file.h"

namespace tollwick::sim {

namespace fs = std::filesystem;

namespace {

// Builds "could not <what> "<name>" in "<folder>": <why>" from the path's last name and its parent
// folder.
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

bool SessionFiles::writeFile(const std::string& path, std::string_view bytes, bool,
                             std::string& error) {
  // One way for both: a plain write would leave half a file at a full disk.
  return writeFiles({{path, bytes}}, error);
}

bool SessionFiles::writeFiles(const std::vector<platform::FileBytes>& files, std::string& error) {
  // The running total is checked after each file, so the error names the first file that goes past
  // the space left, and nothing is written. Example: with 100 bytes left and files of 60 and 50
  // bytes, the second file fails.
  std::size_t total = 0;
  for (const auto& file : files) {
    total += file.bytes.size();
    if (spaceLeft_ && total > *spaceLeft_) {
      error = "could not write \"" + fs::path(file.path).filename().string() +
              "\": " + std::strerror(ENOSPC);
      return false;
    }
  }
  platform::posix::WholeWrite written =
      platform::posix::writeWholeFiles(files, 0644, [this](std::size_t i) {
        // The hook is called only when the writer passes index 0.
        if (i == 0 && beforeRenames_) beforeRenames_();
      });
  if (!written.ok) {
    error = "could not write \"" + written.name + "\": " + written.why;
    return false;
  }
  // The space left is reduced only once the whole write has succeeded.
  if (spaceLeft_) *spaceLeft_ -= total;
  return true;
}

void SessionFiles::settleWrites(const std::string& folder) {
  std::string why;
  // Opens the folder without creating it; if it cannot be opened, nothing is swept and why is
  // dropped.
  auto fd = platform::posix::openCheckedFolder(folder, platform::posix::MakeMissing::no, why);
  if (fd) platform::posix::sweepStaleTemporaries(fd.get());
}

}  // namespace tollwick::sim
