// A fuzz target: any layer.
#include "../platform/macos/n.h"  // breaks
#include "sim/s.h"
