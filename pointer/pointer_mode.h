// How Tollwick moves the pointer. Any thread (a plain value).
#pragma once

namespace tollwick {

// system: the system's own settings; precision: Windows-like accelerated
// curves; constant: constant pointer speed.
enum class PointerMode { system, precision, constant };

}  // namespace tollwick
