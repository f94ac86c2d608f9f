#pragma once
// Errors of the input layer. Only main-thread calls throw them; the tap thread hands them over as
// values.

#include "platform/core/Error.h"

#include <string>

namespace zelvo {

inline constexpr const char* kInputErrorDomain = "Zelvo.InputError";

enum class InputErrorCode : int {
    DisplayUnavailable = 1,  // "The display cannot be opened for input."
    ExtensionMissing = 2,    // "The display cannot report global input."
    ConnectionLost = 3,      // "The display stopped reporting input."
};

Error inputError(InputErrorCode code, const std::string& detail = {});

}  // namespace zelvo
