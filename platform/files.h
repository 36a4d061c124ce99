// The file manager: creating folders and writing files. Main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tollwick::platform {

struct FileBytes {
  std::string path;
  std::string_view bytes;
};

class Files {
 public:
  virtual ~Files() = default;
  // Creates the folder and its missing parents; a folder that exists is no
  // error. False with a description of the failure.
  virtual bool createDirectories(const std::string& path, std::string& error) = 0;
  // Writes bytes, replacing a file of that name; atomically: through a
  // temporary file in the same folder that then replaces the target. False
  // with a description of the failure.
  virtual bool writeFile(const std::string& path, std::string_view bytes, bool atomically,
                         std::string& error) = 0;
  // Writes several files as one: each into a temporary file beside it, all
  // synced to the disk, and only then each renamed over its name. A failure
  // removes the temporaries and leaves every old file as it was. False with
  // a description of the failure, naming the file that failed.
  virtual bool writeFiles(const std::vector<FileBytes>& files, std::string& error) = 0;
  // Finishes, or undoes, a set that writeFiles began in folder and a killed
  // writer left between two renames, so the files there are one set again
  // (the next writeFiles into the folder does it too). Nothing when there is
  // none, or no such folder.
  virtual void settleWrites(const std::string& folder) = 0;
};

}  // namespace tollwick::platform
