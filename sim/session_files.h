// The session's file manager on the real file system under the session
// folder, with a disk that can be made full. Main thread.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/files.h"

namespace tollwick::sim {

class SessionFiles : public platform::Files {
 public:
  bool createDirectories(const std::string& path, std::string& error) override;
  bool writeFile(const std::string& path, std::string_view bytes, bool atomically,
                 std::string& error) override;

  // Bytes that may still be written before the disk is full; none: no limit.
  void setSpaceLeft(std::optional<std::size_t> bytes) { spaceLeft_ = bytes; }
  std::optional<std::size_t> spaceLeft() const { return spaceLeft_; }

 private:
  bool writeAll(int fd, std::string_view bytes, std::string& error);
  std::optional<std::size_t> spaceLeft_;
};

}  // namespace tollwick::sim
