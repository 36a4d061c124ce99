#pragma once

#include "platform/a.h"
#include "sim/hid/d.h"  // breaks
