#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/b.h"
#include "platform/macos/n.h"  // breaks
#include "sim/s.h"             // breaks
