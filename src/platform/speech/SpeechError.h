#pragma once
// The errors of the speech layer, in the domain "Zelvo.SpeechError".

#include <string>

#include "platform/core/Error.h"

namespace zelvo {

inline constexpr const char* kSpeechErrorDomain = "Zelvo.SpeechError";

enum class SpeechErrorCode : int {
    modelUnavailable = 1,   // the model's files are missing or do not load
    engineUnavailable = 2,  // the engine's library is missing or incomplete
    recognitionFailed = 3,
};

Error speechError(SpeechErrorCode code, std::string description);

}  // namespace zelvo
