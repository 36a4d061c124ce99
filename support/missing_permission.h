// Which privacy permission the agent is missing, Accessibility first.
#pragma once

namespace tollwick {

enum class MissingPermission { accessibility, inputMonitoring, none };

}  // namespace tollwick
