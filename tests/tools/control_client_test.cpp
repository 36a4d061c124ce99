#include "tools/control_client.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "sim/files/safe_file.h"
#include "tests/helpers/descriptors.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::tools {
namespace {

// A reply written in pieces of every size comes back whole up to its end of
// line; one longer than the limit is refused.
TEST(ControlClientTest, ReadsALongReplyWholeAndRefusesOneOverTheLimit) {
  struct Case {
    std::size_t length, limit;
    bool whole;
  };
  for (auto c :
       {Case{5, 100, true}, Case{3'000'000, 4'000'000, true}, Case{3'000'000, 1'000'000, false}}) {
    testutil::FdPair ends = testutil::makeSocketPair();
    sim::UniqueFd& reader = ends.first;
    sim::UniqueFd& writerEnd = ends.second;
    std::string line(c.length, 'x');
    line += '\n';
    std::thread writer([&] {
      for (std::size_t at = 0, piece = 1; at < line.size(); at += piece, piece = piece * 3 % 7919)
        sim::writeAll(writerEnd.get(), line.substr(at, piece));
      writerEnd.reset();
    });
    auto got = readLine(reader.get(), c.limit);
    reader.reset();
    writer.join();
    if (c.whole) {
      ASSERT_TRUE(got) << c.length;
      EXPECT_EQ(*got, line);
    } else {
      EXPECT_FALSE(got) << c.length;
    }
  }
}

// A busy agent ran nothing: the client asks again, with pauses, and gets the
// answer; one that stays busy is said to be so after a bounded number of tries.
TEST(ControlClientTest, AsksABusyAgentAgainAFewTimes) {
  struct Case {
    int busyReplies;
    int expectedConnections;
    std::string expectedErr;
  };
  for (const Case& c : {Case{0, 1, ""}, Case{3, 4, ""}, Case{100, 8, kBusyReply}}) {
    SCOPED_TRACE(c.busyReplies);
    testutil::TempFolder folder;
    const std::string path = folder.file("control.sock");
    sim::UniqueFd server = testutil::unixStreamSocket();
    const sockaddr_un addr = testutil::unixAddress(path);
    ASSERT_EQ(::bind(server.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server.get(), 16), 0);
    int connections = 0;
    std::thread agent([&] {
      // Up to the last try the client may make; it hangs up after its answer.
      for (int i = 0; i < 8; ++i) {
        sim::UniqueFd peer(::accept(server.get(), nullptr, nullptr));
        if (!peer) return;
        ++connections;
        if (!readLine(peer.get(), 1024)) return;
        const CommandResult reply = i < c.busyReplies ? fail(2, kBusyReply) : done("answered\n");
        sim::writeAll(peer.get(), encodeReply(reply));
        if (i >= c.busyReplies) return;
      }
    });
    auto reply = sendCommand(path, {"taps"});
    ::shutdown(server.get(), SHUT_RDWR);
    agent.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->err, c.expectedErr);
    EXPECT_EQ(reply->out, c.expectedErr.empty() ? "answered\n" : "");
    EXPECT_EQ(connections, c.expectedConnections);
  }
}

}  // namespace
}  // namespace tollwick::tools
