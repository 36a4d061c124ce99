#pragma once

#include "../files/f.h"
#include "input/t.h"  // breaks
