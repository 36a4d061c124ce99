// Whole-file writes as the native backend and the session make them: what is
// already at a name, a rename that fails half-way through a pair, writers
// killed or still at work, and a name as long as the file system allows.
#include "platform/posix/whole_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/posix/unique_fd.h"
#include "tests/helpers/deadline.h"
#include "tests/helpers/temp_folder.h"

namespace tollwick::platform::posix {
namespace {

namespace fs = std::filesystem;
using testutil::readBytes;
using testutil::writeBytes;

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(WholeFiles, WhatIsAtTheNameIsCheckedAndNeverWrittenThrough) {
  struct Case {
    std::string name;
    std::function<void(const std::string& path, const std::string& victim)> plant;
    std::string says;
  };
  const Case cases[] = {
      {"a FIFO", [](auto& p, auto&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "it is not a regular file"},
      {"a link", [](auto& p, auto& v) { fs::create_symlink(v, p); }, "it is a symbolic link"},
      {"a folder", [](auto& p, auto&) { fs::create_directory(p); }, "it is a folder"},
      {"another user's file",
       [](auto& p, auto&) {
         writeBytes(p, "theirs");
         if (::chown(p.c_str(), 65534, 65534) != 0) fs::remove(p);
       },
       "it belongs to another user"},
      {"a name longer than the file system takes", {}, "the name is longer than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempFolder scratch;
    const std::string victim = scratch.file("victim");
    writeBytes(victim, "someone else's");
    std::string path = scratch.file("out");
    if (c.plant) {
      c.plant(path, victim);
      if (!fs::exists(fs::symlink_status(path))) continue;  // cannot give a file away
    } else {
      path = scratch.file(std::string(NAME_MAX + 1, 'n'));
    }
    std::string outcome = testutil::runWithDeadline([&] {
      WholeWrite w = writeWholeFiles({{path, "new"}}, 0644);
      return w.ok ? 10 : w.why.find(c.says) == 0 ? 0 : 11;
    });
    EXPECT_EQ(outcome, "exited 0");
    EXPECT_EQ(readBytes(victim), "someone else's");
    for (const auto& name : namesIn(scratch.path().string()))
      EXPECT_EQ(name.find(".tollwick-"), std::string::npos) << name;
  }
}

TEST(WholeFiles, ANameOfTheLongestLegalLengthIsWritten) {
  testutil::TempFolder scratch;
  const std::string path = scratch.file(std::string(NAME_MAX, 'n'));
  WholeWrite w = writeWholeFiles({{path, "long"}}, 0644);
  ASSERT_TRUE(w.ok) << w.why;
  EXPECT_EQ(readBytes(path), "long");
}

// A file under a name shaped like the writer's own temporaries would be swept
// by the next write in its folder: such a name is refused, near misses are not.
TEST(WholeFiles, ANameShapedLikeTheWritersTemporariesIsRefused) {
  testutil::TempFolder scratch;
  struct Case {
    const char* name;
    bool refused;
  } cases[] = {
      {".tollwick-0123456789abcdef.tmp", true},      {".tollwick-0123456789ABCDEF.tmp", false},
      {".tollwick-0123456789abcde.tmp", false},      {"tollwick-0123456789abcdef.tmp", false},
      {".tollwick-0123456789abcdef.tmp.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WholeWrite w = writeWholeFiles({{scratch.file(c.name), "picture"}}, 0644);
    EXPECT_EQ(!w.ok, c.refused) << w.why;
    EXPECT_EQ(fs::exists(scratch.file(c.name)), !c.refused);
    // The next write beside it leaves whatever was written.
    ASSERT_TRUE(writeWholeFiles({{scratch.file("next"), "x"}}, 0644).ok);
    EXPECT_EQ(fs::exists(scratch.file(c.name)), !c.refused);
  }
}

// A reader that went away: the write fails with EPIPE and no SIGPIPE is raised,
// which would otherwise end the process. SIGPIPE is held back on this thread so
// that one raised shows as pending instead of ending the test.
TEST(WholeFiles, WritingToASocketWhosePeerIsGoneFailsWithoutSigpipe) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  UniqueFd ours(pair[0]);
  ::close(pair[1]);
  sigset_t pipeOnly, before, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &pipeOnly, &before), 0);
  errno = 0;
  const bool written = writeAll(ours.get(), "to no one");
  const int error = errno;
  sigemptyset(&pending);
  ASSERT_EQ(::sigpending(&pending), 0);
  const bool raised = sigismember(&pending, SIGPIPE) == 1;
  if (raised) {
    const timespec now{0, 0};
    ::sigtimedwait(&pipeOnly, nullptr, &now);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, EPIPE);
  EXPECT_FALSE(raised);
}

// Another process changes a name between staging and renaming: the second
// rename fails, and the first name gets its old file back, or none.
TEST(WholeFiles, APairWhoseSecondRenameFailsLeavesTheOldPairByteForByte) {
  for (bool hadOld : {true, false}) {
    SCOPED_TRACE(hadOld ? "an old pair" : "no old pair");
    testutil::TempFolder scratch;
    const std::string first = scratch.file("m.json"), second = scratch.file("m.csv");
    if (hadOld) {
      writeBytes(first, "old json");
      writeBytes(second, "old csv");
    }
    WholeWrite w =
        writeWholeFiles({{first, "new json"}, {second, "new csv"}}, 0644, [&](std::size_t i) {
          if (i != 0) return;
          fs::remove(second);
          fs::create_directories(second + "/in-the-way");
        });
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.name, "m.csv");
    if (hadOld) {
      EXPECT_EQ(readBytes(first), "old json");
    } else {
      EXPECT_FALSE(fs::exists(first));
    }
    // Nothing of the write is left: no temporary, no kept link.
    std::set<std::string> expected{"m.csv"};
    if (hadOld) expected.insert("m.json");
    EXPECT_EQ(namesIn(scratch.path().string()), expected);
  }
}

// A writer killed between staging and renaming leaves its temporary; the
// next write sweeps it. A writer still at work keeps its own.
TEST(WholeFiles, TemporariesOfKilledWritersAreSweptAndLiveOnesKept) {
  testutil::TempFolder scratch;
  const std::string path = scratch.file("settings.plist");
  writeBytes(path, "old");
  std::string killed = testutil::runWithDeadline([&] {
    writeWholeFiles({{path, "never kept"}}, 0600, [](std::size_t) { ::_exit(0); });
    return 1;
  });
  ASSERT_EQ(killed, "exited 0");
  ASSERT_EQ(namesIn(scratch.path().string()).size(), 3u) << "a temporary and a kept link left";

  bool innerOk = false;
  WholeWrite outer = writeWholeFiles({{path, "outer"}}, 0600, [&](std::size_t) {
    innerOk = writeWholeFiles({{scratch.file("other"), "inner"}}, 0600).ok;
  });
  EXPECT_TRUE(outer.ok) << outer.why;
  EXPECT_TRUE(innerOk);
  EXPECT_EQ(readBytes(path), "outer");
  EXPECT_EQ(namesIn(scratch.path().string()), (std::set<std::string>{"other", "settings.plist"}));
}

// A writer of a pair killed before one of its renames: the next write in the
// folder (or a sweep at the next start) finishes the pair when both new files
// are still there, else puts the old pair back; it never sweeps away the only
// copy of a file, and leaves nothing of the set behind.
TEST(WholeFiles, APairCutByAKillIsFinishedOrUndoneByTheNextWrite) {
  struct Case {
    std::string name;
    std::size_t killedBefore;  // the rename the writer never made
    bool hadOld;
    bool loseSecondNew;     // the second file's temporary is gone as well
    bool bySweep;           // settled by a sweep (as at a start) instead of a write
    std::string json, csv;  // after: "" for no file
  };
  const Case cases[] = {
      {"killed between the renames", 1, true, false, false, "new json", "new csv"},
      {"killed between the renames, no old pair", 1, false, false, false, "new json", "new csv"},
      {"killed before the first rename", 0, true, false, false, "new json", "new csv"},
      {"killed between, second new file lost", 1, true, true, false, "old json", "old csv"},
      {"killed between, second lost, no old pair", 1, false, true, false, "", ""},
      {"killed between the renames, settled at a start", 1, true, false, true, "new json",
       "new csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::TempFolder scratch;
    const std::string folder = scratch.path().string();
    const std::string first = scratch.file("m.json"), second = scratch.file("m.csv");
    if (c.hadOld) {
      writeBytes(first, "old json");
      writeBytes(second, "old csv");
    }
    std::string killed = testutil::runWithDeadline([&] {
      writeWholeFiles({{first, "new json"}, {second, "new csv"}}, 0644, [&](std::size_t i) {
        if (i == c.killedBefore) ::_exit(0);
      });
      return 1;
    });
    ASSERT_EQ(killed, "exited 0");
    if (c.loseSecondNew)
      for (const auto& name : namesIn(folder))
        if (name.find(".tmp") != std::string::npos && readBytes(scratch.file(name)) == "new csv")
          fs::remove(scratch.file(name));
    if (c.bySweep) {
      UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      sweepStaleTemporaries(fd.get());
    } else {
      ASSERT_TRUE(writeWholeFiles({{scratch.file("other"), "other"}}, 0644).ok);
    }
    auto bytesAt = [](const std::string& path) { return fs::exists(path) ? readBytes(path) : ""; };
    EXPECT_EQ(bytesAt(first), c.json);
    EXPECT_EQ(bytesAt(second), c.csv);
    std::set<std::string> expected;
    if (!c.json.empty()) expected.insert("m.json");
    if (!c.csv.empty()) expected.insert("m.csv");
    if (!c.bySweep) expected.insert("other");
    EXPECT_EQ(namesIn(folder), expected);
  }
}

// A set's record that is not one (planted, or cut short before any rename)
// moves nothing, and goes with the temporaries.
TEST(WholeFiles, ARecordThatIsNotWholeMovesNothing) {
  const std::string records[] = {
      "", "tollwick write set 1\n", "tollwick write set 1\n3:/et,6:passwd,", "junk",
      "tollwick write set 1\n1:/,6:passwd,30:.tollwick-0123456789abcdef.tmp,0:,1:1,1:1,end\n"};
  for (const std::string& bytes : records) {
    SCOPED_TRACE(bytes);
    testutil::TempFolder scratch;
    writeBytes(scratch.file("m.json"), "old json");
    writeBytes(scratch.file(".tollwick-0123456789abcdef.set"), bytes);
    ASSERT_TRUE(writeWholeFiles({{scratch.file("other"), "other"}}, 0644).ok);
    EXPECT_EQ(readBytes(scratch.file("m.json")), "old json");
    EXPECT_EQ(namesIn(scratch.path().string()), (std::set<std::string>{"m.json", "other"}));
  }
}

}  // namespace
}  // namespace tollwick::platform::posix
