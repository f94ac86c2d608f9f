#include "transcription/testing/SpeechBuffers.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/speech/SpeechRecognizer.h"

namespace zelvo::testing {

AudioBuffer speechBuffer(std::span<const std::int16_t> samples, double seconds, MediaTime presentationTime) {
    AudioBuffer b;
    b.format = {.sampleRate = kSpeechSampleRate, .channels = 1, .sample = AudioFormat::Sample::Int16};
    b.frameCount = static_cast<int>(samples.size());
    b.presentationTime = presentationTime;
    b.duration = seconds >= 0 ? MediaTime::fromSeconds(seconds) : MediaTime::invalid();
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(samples.size() * 2);
    if (!samples.empty()) std::memcpy(bytes->data(), samples.data(), bytes->size());
    b.data = std::move(bytes);
    return b;
}

std::vector<AudioBuffer> speechBuffers(std::span<const std::int16_t> sound, double startSeconds) {
    constexpr std::size_t kPiece = kSpeechSampleRate / 50;  // 20 ms
    std::vector<AudioBuffer> buffers;
    buffers.reserve(sound.size() / kPiece + 1);
    for (std::size_t at = 0; at < sound.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, sound.size() - at);
        const double start = startSeconds + static_cast<double>(at) / kSpeechSampleRate;
        buffers.push_back(speechBuffer(sound.subspan(at, n), static_cast<double>(n) / kSpeechSampleRate,
                                       MediaTime::fromSeconds(start, kSpeechSampleRate)));
    }
    return buffers;
}

}  // namespace zelvo::testing
