#include "capture/MicrophoneBuffers.h"

#include "capture/AtomicPauseFlag.h"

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

namespace zelvo {

std::vector<AudioBuffer> keptParts(const AudioBuffer& buffer, const AtomicPauseFlag& flag) {
    std::vector<AudioBuffer> parts;
    const int rate = buffer.format.sampleRate;
    if (!buffer.data || buffer.frameCount < 1 || rate < 1) return parts;
    const MediaTime end = buffer.presentationTime + MediaTime(buffer.frameCount, rate);
    const auto bytesPerFrame = static_cast<std::size_t>(buffer.format.bytesPerFrame());
    const auto frameAt = [&](const MediaTime& time) {
        const double frames = (time - buffer.presentationTime).seconds() * rate;
        return std::clamp(static_cast<int>(std::llround(frames)), 0, buffer.frameCount);
    };
    for (const AtomicPauseFlag::Span& span : flag.keptSpans(buffer.presentationTime, end)) {
        const int first = frameAt(span.from);
        const int last = frameAt(span.to);
        if (last <= first) continue;
        AudioBuffer part = buffer;
        // The stamp of the first kept sample, moved as its span is.
        part.presentationTime = buffer.presentationTime + MediaTime(first, rate) - (span.from - span.adjustedFrom);
        part.frameCount = last - first;
        part.duration = MediaTime(part.frameCount, rate);
        if (first > 0 || last < buffer.frameCount) {
            const std::uint8_t* from = buffer.data->data() + static_cast<std::size_t>(first) * bytesPerFrame;
            part.data = std::make_shared<const std::vector<std::uint8_t>>(
                from, from + static_cast<std::size_t>(part.frameCount) * bytesPerFrame);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

std::vector<AudioBuffer> silenceBetween(const MediaTime& from, const AudioBuffer& next) {
    std::vector<AudioBuffer> out;
    const int rate = next.format.sampleRate;
    if (rate < 1 || next.frameCount < 1 || !next.data || !from.isNumeric() || !next.presentationTime.isNumeric())
        return out;
    const std::int64_t frames = std::llround((next.presentationTime - from).seconds() * rate);
    // As many bytes a frame as the buffer really holds, which decides the file's channels.
    const std::size_t bytesPerFrame = next.data->size() / static_cast<std::size_t>(next.frameCount);
    for (std::int64_t done = 0; done < frames;) {
        const auto count = static_cast<int>(std::min<std::int64_t>(frames - done, rate));
        AudioBuffer silence;
        silence.format = next.format;
        silence.frameCount = count;
        silence.presentationTime = from + MediaTime(done, rate);
        silence.duration = MediaTime(count, rate);
        silence.data = std::make_shared<const std::vector<std::uint8_t>>(static_cast<std::size_t>(count) * bytesPerFrame);
        out.push_back(std::move(silence));
        done += count;
    }
    return out;
}

std::vector<AudioBuffer> SoundHold::take(const AudioBuffer& buffer, const AtomicPauseFlag& flag,
                                         const MediaTime& now) {
    held_.push_back(buffer);
    std::vector<AudioBuffer> out;
    while (!held_.empty()) {
        const AudioBuffer& oldest = held_.front();
        const int rate = std::max(oldest.format.sampleRate, 1);
        if (!flag.isSettled(oldest.presentationTime + MediaTime(oldest.frameCount, rate), now)) break;
        for (AudioBuffer& part : keptParts(oldest, flag)) out.push_back(std::move(part));
        held_.pop_front();
    }
    return out;
}

std::vector<AudioBuffer> SoundHold::drain(const AtomicPauseFlag& flag) {
    std::vector<AudioBuffer> out;
    for (const AudioBuffer& buffer : held_)
        for (AudioBuffer& part : keptParts(buffer, flag)) out.push_back(std::move(part));
    held_.clear();
    return out;
}

}  // namespace zelvo
