#pragma once
// Errors of the audio output: one domain and a sentence a user can read. Players that cannot open
// their file throw the media layer's errors instead.

#include "platform/core/Error.h"

#include <string>

namespace zelvo {

inline constexpr const char* kAudioErrorDomain = "Zelvo.AudioError";

enum class AudioErrorCode : int {
    OutputUnavailable = 1,
};

Error audioError(AudioErrorCode code, const std::string& detail = {});

}  // namespace zelvo
