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

TEST_F(FilesContractTest, NothingIsWrittenThroughALink) {
  auto& files = platform().files;
  const auto target = folder_ / "target";
  std::ofstream(target) << "kept";
  fs::create_directory(folder_ / "real");
  fs::create_symlink(target, folder_ / "link");
  fs::create_directory_symlink(folder_ / "real", folder_ / "linked-folder");

  std::string error;
  for (bool atomically : {true, false}) {
    files.writeFile((folder_ / "link").string(), "planted", atomically, error);
    EXPECT_EQ(bytesOf(target), "kept");
  }
  files.writeFiles({{(folder_ / "link").string(), "planted"}}, error);
  EXPECT_EQ(bytesOf(target), "kept");

  EXPECT_FALSE(files.createDirectories((folder_ / "linked-folder").string(), error));
  EXPECT_FALSE(files.writeFile((folder_ / "linked-folder" / "f").string(), "x", true, error));
  EXPECT_FALSE(fs::exists(folder_ / "real" / "f"));
}

}  // namespace
}  // namespace tollwick::contract
