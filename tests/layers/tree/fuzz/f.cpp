// A fuzz target: any layer.
#include "sim/s.h"
#include "../platform/macos/n.h"  // breaks
