#pragma once

#include "input/t.h"
#include "menubar/m.h"
#include "support/u.h"
#include "tools/c.h"  // breaks
