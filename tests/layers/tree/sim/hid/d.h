#pragma once

#include "../s.h"
#include "input/t.h"  // breaks
#include "sim/s.h"
