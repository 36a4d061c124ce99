#pragma once

#include "app/x.h"  // breaks
