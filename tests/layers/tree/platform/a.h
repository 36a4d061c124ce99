#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/b.h"
#include "sim/s.h"  // breaks
