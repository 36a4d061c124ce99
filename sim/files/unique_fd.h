// An owned file descriptor, closed when the owner goes. Any thread; one owner.
#pragma once

#include "platform/posix/unique_fd.h"

namespace tollwick::sim {

using UniqueFd = platform::posix::UniqueFd;

}  // namespace tollwick::sim
