// A unit test reaches only the contract, never the native backend.
#include "platform/macos/n.h"  // breaks
#include "sim/s.h"
