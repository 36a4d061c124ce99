// The contract suite's entry point: termination signals are blocked before
// anything else runs, as the agent's entry point does, so a signal test finds
// them waiting and no thread of the suite dies of one.
#include <gtest/gtest.h>

#include "tests/contract/contract_backend.h"

int main(int argc, char** argv) {
  tollwick::contract::blockTerminationSignals();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
