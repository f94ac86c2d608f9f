#include "capture/MicrophoneBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelvo {

float peakLevel(const AudioBuffer& buffer) {
    if (!buffer.data || buffer.data->empty()) return 0;
    const std::size_t bytes = buffer.data->size();
    float peak = 0;
    if (buffer.format.sample == AudioFormat::Sample::Float32) {
        const float* samples = buffer.floats();
        for (std::size_t i = 0; i < bytes / 4; ++i) peak = std::max(peak, std::fabs(samples[i]));
    } else {
        const std::int16_t* samples = buffer.int16s();
        int magnitude = 0;
        for (std::size_t i = 0; i < bytes / 2; ++i)
            magnitude = std::max(magnitude, std::min(32767, std::abs(static_cast<int>(samples[i]))));
        peak = static_cast<float>(magnitude) / 32768.0f;
    }
    return std::min(peak, 1.0f);
}

std::optional<AudioBuffer> downmixBuffer(const AudioBuffer& buffer, int fromChannels, int toChannels) {
    if (!buffer.data || buffer.frameCount < 1 || fromChannels < 1 || toChannels < 1 ||
        fromChannels < toChannels)
        return std::nullopt;
    const std::size_t bytesPerSample = static_cast<std::size_t>(buffer.format.bytesPerSample());
    const std::size_t sourceFrame = static_cast<std::size_t>(fromChannels) * bytesPerSample;
    const std::size_t targetFrame = static_cast<std::size_t>(toChannels) * bytesPerSample;
    const std::size_t frames = static_cast<std::size_t>(buffer.frameCount);
    if (buffer.data->size() < frames * sourceFrame) return std::nullopt;

    auto data = std::make_shared<std::vector<std::uint8_t>>(frames * targetFrame);
    const std::uint8_t* from = buffer.data->data();
    for (std::size_t f = 0; f < frames; ++f)
        std::memcpy(data->data() + f * targetFrame, from + f * sourceFrame, targetFrame);

    AudioBuffer out = buffer;
    out.format.channels = toChannels;
    out.data = std::move(data);
    return out;
}

}  // namespace zelvo
