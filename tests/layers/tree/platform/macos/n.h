#pragma once

#include "platform/a.h"
