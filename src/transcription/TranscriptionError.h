#pragma once
// The transcription's own failures, in the domain "Zelvo.TranscriptionError"; the description is
// the sentence the user sees.

#include "platform/core/Error.h"

namespace zelvo {

inline constexpr const char* kTranscriptionErrorDomain = "Zelvo.TranscriptionError";

enum class TranscriptionErrorCode : int {
    recognizerUnavailable = 1,
    notAuthorized = 2,
    timedOut = 3,
    noAudioTrack = 4,
};

Error transcriptionError(TranscriptionErrorCode code);
bool isTranscriptionError(const Error& error, TranscriptionErrorCode code);

}  // namespace zelvo
