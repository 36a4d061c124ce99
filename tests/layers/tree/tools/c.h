#pragma once

#include "app/x.h"
#include "pointer/p.h"  // breaks
#include "sim/s.h"
#include "support/u.h"
