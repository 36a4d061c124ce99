// libFuzzer target: a play file, run line by line on the virtual clock.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/play_harness.h"

// Each input gets its own fresh folder, so no run sees another's play file or home; if the folder
// cannot be made the fuzzer cannot go on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char folder[] = "/tmp/tollwick-fuzz-XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  std::string file = std::string(folder) + "/input.play";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::ostringstream out, err;
  {
    // Kept in its own block so the harness is gone before the folder holding its home is removed.
    tollwick::tools::PlayHarness harness(std::string(folder) + "/home", "", out, err);
    int status = harness.runFile(file);
    // A play may only end with a status from 0 to 2; anything else aborts and is reported as a
    // finding.
    if (status < 0 || status > 2) std::abort();
  }
  std::error_code ignored;
  // The error_code overload means a failed removal neither throws nor stops the run.
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
