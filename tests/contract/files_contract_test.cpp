// The file manager as the measurement uses it: folders, whole-or-nothing
// writes of a pair of files, and never writing through a link.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/contract/contract_test.h"

namespace tollwick::contract {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own inside the user's home folder, removed after.
class FilesContractTest : public ContractTest {
 protected:
  void SetUp() override {
    folder_ = fs::path(platform().system.homeDirectory()) / "Library/Caches" /
              ("org.tollwick.contract-" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(platform().files.createDirectories(folder_.string(), error)) << error;
    ASSERT_TRUE(platform().files.createDirectories(folder_.string(), error))
        << "a folder that exists is no error: " << error;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(FilesContractTest, APairIsWrittenWholeOrNotAtAll) {
  auto& files = platform().files;
  const auto json = (folder_ / "m.json").string();
  const auto csv = (folder_ / "m.csv").string();
  std::string error;
  ASSERT_TRUE(files.writeFiles({{json, "{\"a\":1}"}, {csv, "a,b\n"}}, error)) << error;
  EXPECT_EQ(bytesOf(json), "{\"a\":1}");
  EXPECT_EQ(bytesOf(csv), "a,b\n");

  // The second cannot be written: neither changes, and nothing is left beside them.
  const auto unwritable = (folder_ / "missing" / "m.csv").string();
  EXPECT_FALSE(files.writeFiles({{json, "{\"a\":2}"}, {unwritable, "c,d\n"}}, error));
  EXPECT_NE(error.find("m.csv"), std::string::npos) << "names the file that failed: " << error;
  EXPECT_EQ(bytesOf(json), "{\"a\":1}");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);

  for (bool atomically : {true, false}) {
    ASSERT_TRUE(files.writeFile(csv, "e,f\n", atomically, error)) << error;
    EXPECT_EQ(bytesOf(csv), "e,f\n");
  }
}

TEST_F(FilesContractTest, NothingIsWrittenThroughALinkAtTheName) {
  auto& files = platform().files;
  const auto target = folder_ / "target";
  std::ofstream(target) << "kept";
  fs::create_symlink(target, folder_ / "link");

  std::string error;
  for (bool atomically : {true, false}) {
    files.writeFile((folder_ / "link").string(), "planted", atomically, error);
    EXPECT_EQ(bytesOf(target), "kept");
  }
  files.writeFiles({{(folder_ / "link").string(), "planted"}}, error);
  EXPECT_EQ(bytesOf(target), "kept");
}

// A folder link of this user's in a folder only this user can change is this
// user's own choice (a Downloads folder moved to another disk); one that
// another user planted decides nothing.
TEST_F(FilesContractTest, AFolderLinkAnotherUserPlantedIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
  auto& files = platform().files;
  fs::create_directory(folder_ / "real");
  const auto linked = folder_ / "linked-folder";
  fs::create_directory_symlink(folder_ / "real", linked);
  ASSERT_EQ(lchown(linked.c_str(), 65534, 65534), 0);

  std::string error;
  EXPECT_FALSE(files.writeFile((linked / "f").string(), "x", true, error));
  EXPECT_FALSE(files.writeFiles({{(linked / "g").string(), "x"}}, error));
  EXPECT_TRUE(fs::is_empty(folder_ / "real"));
}

}  // namespace
}  // namespace tollwick::contract
