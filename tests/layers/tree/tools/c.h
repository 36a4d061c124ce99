#pragma once

#include "sim/s.h"
