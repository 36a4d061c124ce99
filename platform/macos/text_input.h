// The native keyboard-layout services, for the Platform bundle.
#pragma once

#include <memory>

#include "platform/text_input.h"

namespace tollwick::platform::macos {

std::unique_ptr<TextInput> makeTextInput();

}  // namespace tollwick::platform::macos
