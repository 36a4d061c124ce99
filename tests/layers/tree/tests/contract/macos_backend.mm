// The native backend's own contract run may include it.
#include "platform/macos/n.h"
