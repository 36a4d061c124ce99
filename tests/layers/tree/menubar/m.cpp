#include "menubar/m.h"

#include "app/x.h"  // breaks
