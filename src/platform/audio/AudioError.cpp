#include "platform/audio/AudioError.h"

namespace zelvo {

Error audioError(AudioErrorCode code, const std::string& detail) {
    std::string text = "The sound output could not be opened.";
    if (!detail.empty()) text += " (" + detail + ")";
    return Error(kAudioErrorDomain, static_cast<int>(code), std::move(text));
}

}  // namespace zelvo
