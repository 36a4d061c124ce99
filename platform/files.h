// The file manager: creating folders and writing files. Main thread.
#pragma once

#include <string>
#include <string_view>

namespace tollwick::platform {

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
};

}  // namespace tollwick::platform
