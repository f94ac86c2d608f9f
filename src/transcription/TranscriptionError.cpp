#include "transcription/TranscriptionError.h"

namespace zelvo {

Error transcriptionError(TranscriptionErrorCode code) {
    const char* text = "";
    switch (code) {
        case TranscriptionErrorCode::recognizerUnavailable:
            text = "Speech recognizer is unavailable.";
            break;
        case TranscriptionErrorCode::notAuthorized:
            text = "Speech recognition not authorized.";
            break;
        case TranscriptionErrorCode::timedOut:
            text = "Transcription timed out. Try a shorter recording or check your internet connection.";
            break;
        case TranscriptionErrorCode::noAudioTrack:
            text = "No audio found in the recording. Make sure a microphone was active during recording.";
            break;
    }
    return Error(kTranscriptionErrorDomain, static_cast<int>(code), text);
}

bool isTranscriptionError(const Error& error, TranscriptionErrorCode code) {
    return error.domain() == kTranscriptionErrorDomain && error.code() == static_cast<int>(code);
}

}  // namespace zelvo
