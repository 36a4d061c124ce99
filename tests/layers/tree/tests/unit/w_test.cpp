// A unit test reaches only the contract, never the native backend.
#include "sim/s.h"
#include "platform/macos/n.h"  // breaks
