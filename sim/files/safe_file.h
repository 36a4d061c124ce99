// The one way the session opens, reads and writes the files of its folder
// (and whatever a client names): never blocking (a FIFO or device is refused,
// not waited on), never following a link at the file's name, only regular
// files of this user, reads bounded, whole-file writes whole or not at all.
// Any thread; no state.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "sim/files/unique_fd.h"

namespace tollwick::sim {

// Writes every byte through interrupted and short writes; a socket never
// raises SIGPIPE. False with errno set.
bool writeAll(int fd, std::string_view bytes);

// Reads to the end, but never more than limit + 1 bytes, so that an oversized
// file shows as such without being read whole. False with errno set.
bool readUpTo(int fd, std::size_t limit, std::string& bytes);

struct OpenedFile {
  enum class Status { ok, missing, refused, failed };
  Status status = Status::failed;
  UniqueFd fd;
  std::string why;  // refused, failed: the reason alone ("it is a symbolic link", an error)
};

// Whether others may write the file: settings and the machine decide what the
// agent does, so a file others could have changed is refused there.
enum class Shared { allowed, refused };

// Opens path with flags (O_NOFOLLOW, O_NONBLOCK, O_CLOEXEC and O_NOCTTY
// added; O_CREAT makes it with mode) and checks the open file: a regular file
// of this user's, and with Shared::refused not writable by group or others.
OpenedFile openRegular(const std::string& path, int flags, Shared shared = Shared::allowed,
                       mode_t mode = 0600);

struct ReadFile {
  enum class Status { ok, missing, refused, tooLarge, failed };
  Status status = Status::failed;
  std::string bytes;  // ok: the whole file
  std::string why;
};

// The whole file, when it is a regular file of this user's of at most limit bytes.
ReadFile readRegular(const std::string& path, std::size_t limit, Shared shared = Shared::allowed);

// As readRegular, for relative (no "..", not absolute) under folder: no link
// is followed anywhere below folder, so the file read is inside it even when
// the folders are changed meanwhile.
ReadFile readInside(const std::string& folder, const std::string& relative, std::size_t limit);

// Replaces path whole or not at all: a temporary file in the same folder,
// written, synced and renamed over the name, then the folder synced. The
// folder must be a real folder of this user's (not a link) and a file already
// at the name a regular file of this user's; anything else there is refused
// and left as it is. budget, when not null, is the room left on the disk:
// a write larger than it fails as on a full disk, else it is reduced.
bool writeWhole(const std::string& path, std::string_view bytes, mode_t mode, std::string& why,
                std::size_t* budget = nullptr);

// For appends: created with mode when missing, else opened and checked as
// openRegular does.
OpenedFile openForAppend(const std::string& path, mode_t mode = 0600);

// Creates each missing folder of path with mode 0700, never following a link
// and never changing a folder that exists; every folder below `under` (which
// itself must exist) must be a real folder of this user's. False with why.
bool makeFolders(const std::string& under, const std::string& path, std::string& why);

}  // namespace tollwick::sim
