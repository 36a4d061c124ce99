// A benchmark: its own folder and any layer, not the native backend.
#include "bench/b.h"

#include <platform/macos/n.h>  // breaks
