// The session's file manager on the real file system under the session
// folder, with a disk that can be made full. Main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/files.h"

namespace tollwick::sim {

class SessionFiles : public platform::Files {
 public:
  // Folders are made only inside home, never through a link.
  explicit SessionFiles(std::string home) : home_(std::move(home)) {}

  bool createDirectories(const std::string& path, std::string& error) override;
  // Whole or nothing, atomically or not (never through a link, never into a
  // FIFO), as writeFiles with one file.
  bool writeFile(const std::string& path, std::string_view bytes, bool atomically,
                 std::string& error) override;
  // All or none, as the native backend does it (platform/posix/whole_files.h);
  // the bytes are counted against the space left first.
  bool writeFiles(const std::vector<platform::FileBytes>& files, std::string& error) override;
  void settleWrites(const std::string& folder) override;

  // Bytes that may still be written before the disk is full; none: no limit.
  void setSpaceLeft(std::optional<std::size_t> bytes) { spaceLeft_ = bytes; }
  std::optional<std::size_t> spaceLeft() const { return spaceLeft_; }
  // Runs between staging and renaming: where a test stands in another
  // process that changes a name meanwhile.
  void setBeforeRenames(std::function<void()> hook) { beforeRenames_ = std::move(hook); }

 private:
  std::string home_;
  std::optional<std::size_t> spaceLeft_;
  std::function<void()> beforeRenames_;
};

}  // namespace tollwick::sim
