#pragma once

#include <sim/s.h>  // breaks

#include "../pointer/p.h"  // breaks
#include "platform/a.h"
#include "platform/macos/n.h"  // breaks
#include "support/u.h"
#include "t2.h"
