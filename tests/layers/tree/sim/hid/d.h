#pragma once

#include "../store/f.h"
#include "input/t.h"  // breaks
