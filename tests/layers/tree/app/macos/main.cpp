#include "app/x.h"
#include "platform/macos/n.h"
