#include "tools/control_client.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "sim/files/safe_file.h"
#include "tests/helpers/descriptors.h"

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

}  // namespace
}  // namespace tollwick::tools
