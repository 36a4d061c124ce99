#include "tools/control_client.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "sim/files/safe_file.h"
#include "sim/files/unique_fd.h"
#include "tools/socket_address.h"

namespace tollwick::tools {

using nlohmann::json;

namespace {
// Text that is not UTF-8 (a byte string from argv or a settings file) is sent
// with replacement characters rather than ending the process.
std::string dumpLine(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}
}  // namespace

std::string encodeRequest(const std::vector<std::string>& args) {
  return dumpLine(json(args));
}

std::optional<std::vector<std::string>> decodeRequest(const std::string& text) {
  auto j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array()) return std::nullopt;
  std::vector<std::string> args;
  for (auto& e : j) {
    if (!e.is_string()) return std::nullopt;
    args.push_back(e.get<std::string>());
  }
  return args;
}

std::string encodeReply(const CommandResult& r) {
  return dumpLine(json{{"status", r.status}, {"out", r.out}, {"err", r.err}});
}

std::optional<CommandResult> decodeReply(const std::string& text) {
  auto j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto status = j.find("status"), out = j.find("out"), err = j.find("err");
  if (status == j.end() || !status->is_number_integer() || out == j.end() || !out->is_string() ||
      err == j.end() || !err->is_string())
    return std::nullopt;
  CommandResult r;
  r.status = status->get<int>();
  r.out = out->get<std::string>();
  r.err = err->get<std::string>();
  return r;
}

std::optional<std::string> readLine(int fd, std::size_t limit) {
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, std::size_t(n));
    if (text.size() > limit) return std::nullopt;
    // Only the bytes just read can hold the end of the line: linear in the reply.
    if (std::memchr(buf, '\n', std::size_t(n))) break;
  }
  return text;
}

namespace {

// At most kBusyRetries more tries, the pause doubling from the first.
constexpr int kBusyRetries = 7;
constexpr std::chrono::milliseconds kFirstPause{25};
constexpr std::chrono::milliseconds kLongestPause{1000};

// A socket of this user's at the path itself, not a link to one.
bool ownSocketAt(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

bool peerIsOwn(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

std::optional<CommandResult> sendOnce(const SocketAddress& addr, const std::string& socketPath,
                                      const std::vector<std::string>& args) {
  sim::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return std::nullopt;
  // Generous: a command runs on the agent's main thread after what is queued
  // there. Without it a silent agent would hold the client for good.
  const timeval timeout{30, 0};
  if (setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    return std::nullopt;
  std::optional<CommandResult> reply;
  bool connected = connect(fd.get(), addr.get(), addr.size()) == 0;
  // The server checks its client; the client checks that the server is its own.
  if (connected && !peerIsOwn(fd.get()))
    return fail(2, "refused: the socket " + socketPath + " belongs to another user");
  if (connected && sim::writeAll(fd.get(), encodeRequest(args))) {
    if (auto line = readLine(fd.get(), 64 << 20)) reply = decodeReply(*line);
  }
  return reply;
}

}  // namespace

std::optional<CommandResult> sendCommand(const std::string& socketPath,
                                         const std::vector<std::string>& args) {
  if (!ownSocketAt(socketPath)) return std::nullopt;
  SocketAddress addr(socketPath);
  if (!addr.valid()) return std::nullopt;
  auto pause = kFirstPause;
  for (int retry = 0;; ++retry) {
    auto reply = sendOnce(addr, socketPath, args);
    // A busy agent ran nothing: asking again is safe.
    if (!reply || reply->status != 2 || reply->err != kBusyReply || retry == kBusyRetries)
      return reply;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
  }
}

bool ownServerListens(const std::string& socketPath) {
  if (!ownSocketAt(socketPath)) return false;
  SocketAddress addr(socketPath);
  sim::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!addr.valid() || !fd) return false;
  if (connect(fd.get(), addr.get(), addr.size()) == 0) return peerIsOwn(fd.get());
  // A full backlog: someone listens there, and only this user can bind there.
  return errno == EAGAIN;
}

}  // namespace tollwick::tools
