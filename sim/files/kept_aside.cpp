#include "sim/files/kept_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "sim/files/safe_file.h"

namespace tollwick::sim {

namespace {

namespace fs = std::filesystem;

// A kept copy's number, as its digits: any length, so that no planted name
// can make the next number pass what the listing sees.
struct Number {
  std::string digits;
  bool operator<(const Number& other) const {
    return digits.size() != other.digits.size() ? digits.size() < other.digits.size()
                                                : digits < other.digits;
  }
};

// The kept copies of path, listed, by N, with their sizes (a link or FIFO counts 0).
std::map<Number, std::size_t> keptCopies(const std::string& path) {
  std::map<Number, std::size_t> kept;
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".corrupt-";
  std::error_code ec;
  for (auto it = fs::directory_iterator(file.parent_path(), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    std::size_t size = 0;
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      size = std::size_t(st.st_size);
    kept[Number{std::move(digits)}] = size;
  }
  return kept;
}

std::string asideName(const std::string& path, const Number& n) {
  return path + ".corrupt-" + n.digits;
}

void increment(Number& n) {
  for (auto it = n.digits.rbegin(); it != n.digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  n.digits.insert(n.digits.begin(), '1');
}

// One past the newest listed, counted in decimal digits so it never wraps.
Number nextNumber(const std::map<Number, std::size_t>& kept) {
  if (kept.empty()) return {"1"};
  Number next = kept.rbegin()->first;
  increment(next);
  return next;
}

// Oldest first, until both bounds hold; the newest stays whatever its size.
void trim(const std::string& path) {
  auto kept = keptCopies(path);
  std::size_t total = 0;
  for (const auto& [n, size] : kept) total += size;
  while (kept.size() > 1 &&
         (kept.size() > std::size_t(KeptAside::kMaxKept) || total > KeptAside::kMaxKeptBytes)) {
    auto oldest = kept.begin();
    const std::string name = asideName(path, oldest->first);
    // A link goes itself, never what it names; a folder kept aside goes whole.
    std::error_code ec;
    fs::remove_all(name, ec);
    total -= oldest->second;
    kept.erase(oldest);
  }
}

// Renames from to to unless to exists; EEXIST when it does.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  // The file system cannot rename without replacing: link, then unlink.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  return ::unlink(from.c_str()) == 0;
}

}  // namespace

bool moveAside(const std::string& path, std::string& aside, std::string& why) {
  aside.clear();
  Number n = nextNumber(keptCopies(path));
  for (int attempt = 0; attempt < 100; ++attempt, increment(n)) {
    std::string name = asideName(path, n);
    if (renameNoReplace(path, name)) {
      aside = name;
      trim(path);
      return true;
    }
    if (errno == ENOENT) return true;  // gone already: nothing left to keep
    if (errno != EEXIST) break;
  }
  why = std::strerror(errno);
  return false;
}

bool keepCopyAside(const std::string& path, std::string_view bytes, std::string& aside,
                   std::string& why) {
  aside.clear();
  auto kept = keptCopies(path);
  // The newest copy already holds these bytes: a file that stays bad is kept once.
  if (!kept.empty() && kept.rbegin()->second == bytes.size() &&
      readRegular(asideName(path, kept.rbegin()->first), bytes.size()).bytes == bytes)
    return true;
  Number n = nextNumber(kept);
  for (int attempt = 0; attempt < 100; ++attempt, increment(n)) {
    std::string name = asideName(path, n);
    UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd && errno == EEXIST) continue;
    const bool made = bool(fd);
    bool ok = made && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    int err = errno;
    if (!fd.close() && ok) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      if (made) ::unlink(name.c_str());
      why = std::strerror(err);
      return false;
    }
    aside = name;
    trim(path);
    return true;
  }
  why = "too many kept already";
  return false;
}

}  // namespace tollwick::sim
