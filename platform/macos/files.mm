#include "platform/macos/files.h"

#include <Foundation/Foundation.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/macos/ns_string.h"

namespace tollwick::platform::macos {
namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result (a write can fail only at close).
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class NativeFiles : public Files {
 public:
  // The folder must end up a real folder of this user: a link or another
  // user's folder at the last name is refused, not written through.
  bool createDirectories(const std::string& path, std::string& error) override {
    NSString* folder = toNSString(path);
    if (!folder) {
      error = "could not create the folder: the path is not UTF-8";
      return false;
    }
    NSError* failure = nil;
    if (![NSFileManager.defaultManager createDirectoryAtPath:folder
                                 withIntermediateDirectories:YES
                                                  attributes:nil
                                                       error:&failure]) {
      error = failure ? fromNSString(failure.localizedDescription)
                      : "could not create the folder \"" + path + "\"";
      return false;
    }
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
      error = "could not create the folder \"" + path + "\": " + std::strerror(errno);
      return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
      error = "\"" + path + "\" is not a folder of this user";
      return false;
    }
    return true;
  }

  // Whole or nothing, atomically or not: the bytes go into a fresh file
  // beside the target that then replaces it, so a reader never sees half a
  // file and a failure leaves the old file (or none). Atomically also flushes
  // the bytes to the disk before the rename.
  bool writeFile(const std::string& path, std::string_view bytes, bool atomically,
                 std::string& error) override {
    const std::string name = nameOf(path);
    auto fail = [&](int code) {
      error = "could not write \"" + name + "\": " + std::strerror(code);
      return false;
    };
    if (name.empty() || name == "." || name == "..") return fail(EINVAL);
    FileDescriptor folder(
        ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) return fail(errno);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
      temporary = "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      fd = ::openat(folder.get(), temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    FileDescriptor file(fd);

    int code = 0;
    bool ok = writeAll(file.get(), bytes, code);
    if (ok && atomically && ::fsync(file.get()) != 0) {
      code = errno;
      ok = false;
    }
    if (file.close() != 0 && ok) {
      code = errno;
      ok = false;
    }
    // renameat replaces a link at the target name itself, never what it points to.
    if (ok && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
      code = errno;
      ok = false;
    }
    if (!ok) {
      ::unlinkat(folder.get(), temporary.c_str(), 0);
      return fail(code);
    }
    return true;
  }

  // Each file into a fresh temporary beside its name, synced; only when all
  // are there are they renamed into place. A failure before the renames
  // removes every temporary, so the old files stay as they were.
  bool writeFiles(const std::vector<FileBytes>& files, std::string& error) override {
    struct Staged {
      std::unique_ptr<FileDescriptor> folder;
      std::string temporary;
      std::string name;
    };
    std::vector<Staged> staged;
    auto fail = [&](const std::string& name, int code) {
      for (auto& s : staged) ::unlinkat(s.folder->get(), s.temporary.c_str(), 0);
      error = "could not write \"" + name + "\": " + std::strerror(code);
      return false;
    };
    for (const auto& file : files) {
      Staged s;
      s.name = nameOf(file.path);
      if (s.name.empty() || s.name == "." || s.name == "..") return fail(s.name, EINVAL);
      s.folder = std::make_unique<FileDescriptor>(
          ::open(folderOf(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (s.folder->get() < 0) return fail(s.name, errno);
      int fd = -1;
      for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        s.temporary =
            "." + s.name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::openat(s.folder->get(), s.temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return fail(s.name, errno);
      }
      if (fd < 0) return fail(s.name, EEXIST);
      FileDescriptor out(fd);
      const std::string name = s.name;
      staged.push_back(std::move(s));
      int code = 0;
      if (!writeAll(out.get(), file.bytes, code)) return fail(name, code);
      if (::fsync(out.get()) != 0) return fail(name, errno);
      if (out.close() != 0) return fail(name, errno);
    }
    // renameat replaces a link at the target name itself, never what it points to.
    for (auto& s : staged) {
      if (::renameat(s.folder->get(), s.temporary.c_str(), s.folder->get(), s.name.c_str()) != 0)
        return fail(s.name, errno);
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Files> makeFiles() {
  return std::make_unique<NativeFiles>();
}

}  // namespace tollwick::platform::macos
