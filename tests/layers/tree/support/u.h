#pragma once

#include "input/t.h"  // breaks
#include "platform/b.h"
