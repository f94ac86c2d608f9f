#include "platform/speech/SpeechError.h"

namespace zelvo {

Error speechError(SpeechErrorCode code, std::string description) {
    return Error(kSpeechErrorDomain, static_cast<int>(code), std::move(description));
}

}  // namespace zelvo
