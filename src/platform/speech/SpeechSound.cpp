#include "platform/speech/SpeechSound.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

#include "platform/speech/SpeechError.h"
#include "platform/speech/SpeechRecognizer.h"

namespace zelvo {
namespace {

constexpr int kMaxSampleRate = 384000;
constexpr int kMaxChannels = 64;

struct SwrFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

}  // namespace

void appendSpeechSamples(std::span<const float> mono, std::vector<std::int16_t>& out) {
    out.reserve(out.size() + mono.size());
    for (const float s : mono) {
        const float scaled = std::clamp(s, -1.0f, 1.0f) * 32767.0f;
        out.push_back(static_cast<std::int16_t>(std::lrint(scaled)));
    }
}

struct SpeechResampler::Impl {
    std::unique_ptr<SwrContext, SwrFree> context;
    int rate = 0;
    int channels = 0;
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;

    void configure(int sampleRate, int channelCount, AVSampleFormat sampleFormat) {
        if (context && rate == sampleRate && channels == channelCount && format == sampleFormat) return;
        if (sampleRate <= 0 || sampleRate > kMaxSampleRate || channelCount <= 0 ||
            channelCount > kMaxChannels)
            throw speechError(SpeechErrorCode::recognitionFailed, "The sound's format cannot be heard.");
        AVChannelLayout in{}, out{};
        av_channel_layout_default(&in, channelCount);
        av_channel_layout_default(&out, 1);
        SwrContext* made = nullptr;
        const int result = swr_alloc_set_opts2(&made, &out, AV_SAMPLE_FMT_S16, kSpeechSampleRate, &in,
                                               sampleFormat, sampleRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        std::unique_ptr<SwrContext, SwrFree> owned(made);
        if (result < 0 || swr_init(owned.get()) < 0)
            throw speechError(SpeechErrorCode::recognitionFailed, "The sound's format cannot be heard.");
        context = std::move(owned);
        rate = sampleRate;
        channels = channelCount;
        format = sampleFormat;
    }

    void convert(const void* data, int frames, std::vector<std::int16_t>& out) {
        if (frames <= 0) return;
        const int room = swr_get_out_samples(context.get(), frames);
        if (room <= 0) return;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(room));
        auto* target = reinterpret_cast<std::uint8_t*>(out.data() + at);
        const auto* source = static_cast<const std::uint8_t*>(data);
        const int made = swr_convert(context.get(), &target, room, &source, frames);
        out.resize(at + static_cast<std::size_t>(std::max(0, made)));
    }
};

SpeechResampler::SpeechResampler() : impl_(std::make_unique<Impl>()) {}
SpeechResampler::~SpeechResampler() = default;

void SpeechResampler::convert(const float* interleaved, int frames, int sampleRate, int channels,
                              std::vector<std::int16_t>& out) {
    if (sampleRate == kSpeechSampleRate && channels == 1 && frames > 0) {
        appendSpeechSamples(std::span(interleaved, static_cast<std::size_t>(frames)), out);
        return;
    }
    impl_->configure(sampleRate, channels, AV_SAMPLE_FMT_FLT);
    impl_->convert(interleaved, frames, out);
}

void SpeechResampler::convert(const std::int16_t* interleaved, int frames, int sampleRate, int channels,
                              std::vector<std::int16_t>& out) {
    if (sampleRate == kSpeechSampleRate && channels == 1 && frames > 0) {
        out.insert(out.end(), interleaved, interleaved + frames);
        return;
    }
    impl_->configure(sampleRate, channels, AV_SAMPLE_FMT_S16);
    impl_->convert(interleaved, frames, out);
}

}  // namespace zelvo
