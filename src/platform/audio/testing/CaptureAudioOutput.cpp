#include "platform/audio/testing/CaptureAudioOutput.h"

#include <algorithm>

namespace zelvo::testing {

std::vector<float> CaptureAudioOutput::pull(std::int64_t frames, std::int64_t pieceFrames) {
    std::vector<float> out(static_cast<std::size_t>(std::max<std::int64_t>(0, frames)) * kOutputChannels);
    if (renderer_ == nullptr) return out;
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t piece = std::min(std::max<std::int64_t>(1, pieceFrames), frames - done);
        renderer_->feed();
        renderer_->render(out.data() + done * kOutputChannels, piece);
        done += piece;
        pulled_ += piece;
    }
    return out;
}

}  // namespace zelvo::testing
