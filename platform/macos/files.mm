#include "platform/macos/files.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/posix/checked_folder.h"
#include "platform/posix/whole_files.h"

namespace tollwick::platform::macos {
namespace {

// The same writes as the session's (platform/posix/): NSFileManager would
// make folders with the umask's mode and follow links on the way.
class NativeFiles : public Files {
 public:
  // Every folder on the way is checked, missing ones made 0700, and the last
  // must be a real folder of this user's that others cannot write.
  bool createDirectories(const std::string& path, std::string& error) override {
    std::string why;
    if (posix::openCheckedFolder(path, posix::MakeMissing::yes, why)) return true;
    error = "could not create the folder: " + why;
    return false;
  }

  // Atomically or not, the bytes replace the file whole: a plain write would
  // leave half a file behind at a full disk.
  bool writeFile(const std::string& path, std::string_view bytes, bool,
                 std::string& error) override {
    return writeFiles({{path, bytes}}, error);
  }

  bool writeFiles(const std::vector<FileBytes>& files, std::string& error) override {
    posix::WholeWrite written = posix::writeWholeFiles(files, 0644);
    if (!written.ok) error = "could not write \"" + written.name + "\": " + written.why;
    return written.ok;
  }

  void settleWrites(const std::string& folder) override {
    std::string why;
    posix::UniqueFd fd = posix::openCheckedFolder(folder, posix::MakeMissing::no, why);
    if (fd) posix::sweepStaleTemporaries(fd.get());
  }
};

}  // namespace

std::unique_ptr<Files> makeFiles() {
  return std::make_unique<NativeFiles>();
}

}  // namespace tollwick::platform::macos
