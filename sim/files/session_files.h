// The session's file manager on the real file system under the session
// folder, with a disk that can be made full. Main thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/files.h"

namespace tollwick::sim {

class SessionFiles : public platform::Files {
 public:
  // Folders are made only inside home, never through a link.
  explicit SessionFiles(std::string home) : home_(std::move(home)) {}

  bool createDirectories(const std::string& path, std::string& error) override;
  // Whole or nothing when atomically; in place (still never through a link,
  // never into a FIFO) when not.
  bool writeFile(const std::string& path, std::string_view bytes, bool atomically,
                 std::string& error) override;
  // Each file staged whole beside its name (and counted against the space
  // left), the names checked, then all renamed into place.
  bool writeFiles(const std::vector<platform::FileBytes>& files, std::string& error) override;

  // Bytes that may still be written before the disk is full; none: no limit.
  void setSpaceLeft(std::optional<std::size_t> bytes) { spaceLeft_ = bytes; }
  std::optional<std::size_t> spaceLeft() const { return spaceLeft_; }

 private:
  std::string home_;
  std::optional<std::size_t> spaceLeft_;
};

}  // namespace tollwick::sim
