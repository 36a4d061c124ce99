// Sends one command to the agent running in a session folder. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/command.h"

namespace tollwick::tools {

// The error of the reply that says the agent has no room for the request now.
inline constexpr const char* kBusyReply = "the agent is busy; try again";

// None when no agent answers on the socket. A busy agent is asked again, a
// few times with a growing pause (about 3 s in all), before its busy reply is
// returned. Only a socket of this user's is tried, never through a link.
std::optional<CommandResult> sendCommand(const std::string& socketPath,
                                         const std::vector<std::string>& args);

// Whether a server of this user's listens on the socket now (it may not have
// accepted yet). Connects and hangs up at once.
bool ownServerListens(const std::string& socketPath);

// Wire format shared by the client and the server.
std::string encodeRequest(const std::vector<std::string>& args);
std::optional<std::vector<std::string>> decodeRequest(const std::string& text);
std::string encodeReply(const CommandResult& result);
std::optional<CommandResult> decodeReply(const std::string& text);

// Reads from fd until a newline or end of file; none past limit bytes.
std::optional<std::string> readLine(int fd, std::size_t limit);

}  // namespace tollwick::tools
