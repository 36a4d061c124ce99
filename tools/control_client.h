// Sends one command to the agent running in a session folder. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/command.h"

namespace tollwick::tools {

// None when no agent answers on the socket.
std::optional<CommandResult> sendCommand(const std::string& socketPath,
                                         const std::vector<std::string>& args);

// Wire format shared by the client and the server.
std::string encodeRequest(const std::vector<std::string>& args);
std::optional<std::vector<std::string>> decodeRequest(const std::string& text);
std::string encodeReply(const CommandResult& result);
std::optional<CommandResult> decodeReply(const std::string& text);

// Reads from fd until a newline or end of file; none past limit bytes.
std::optional<std::string> readLine(int fd, std::size_t limit);

}  // namespace tollwick::tools
