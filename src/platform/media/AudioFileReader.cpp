#include "platform/media/AudioFileReader.h"

#include "platform/media/Asset.h"
#include "platform/media/AudioTrackDecoder.h"
#include "platform/media/MediaError.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

std::int64_t framesAt(const MediaTime& t, int rate) {
    return static_cast<std::int64_t>(std::llround(t.seconds() * rate));
}

}  // namespace

std::vector<float> AudioSamples::channel(int index) const {
    std::vector<float> out;
    if (index < 0 || index >= channels) return out;
    out.reserve(static_cast<std::size_t>(frameCount()));
    for (std::size_t i = static_cast<std::size_t>(index); i < samples.size();
         i += static_cast<std::size_t>(channels))
        out.push_back(samples[i]);
    return out;
}

struct AudioFileReader::Impl {
    AssetRef asset;
    std::unique_ptr<AudioTrackDecoder> decoder;
    std::int64_t left = 0;  // frames still to read; negative: to the end of the track
    std::int64_t expected = 0;
};

AudioFileReader::AudioFileReader(const std::filesystem::path& path, AudioFileReaderOptions options)
    : impl_(std::make_unique<Impl>()) {
    impl_->asset = Asset::open(path);
    const AssetTrack* track = nullptr;
    for (const AssetTrack& t : impl_->asset->tracks())
        if (t.mediaType == MediaType::Audio && (options.trackID == 0 || t.trackID == options.trackID)) {
            track = &t;
            break;
        }
    if (track == nullptr)
        throw mediaError(MediaErrorCode::NoSuchTrack,
                         "The file \"" + path.filename().string() + "\" has no sound.");
    impl_->decoder = std::make_unique<AudioTrackDecoder>(*impl_->asset, track->trackID, options.sampleRate,
                                                         options.channels);
    const int rate = options.sampleRate;
    if (options.range.isValid() && options.range.start.isNumeric() && options.range.duration.isNumeric()) {
        const std::int64_t start = std::max<std::int64_t>(0, framesAt(options.range.start, rate));
        impl_->decoder->moveTo(start);
        impl_->left = std::max<std::int64_t>(0, framesAt(options.range.end(), rate) - start);
        const std::int64_t trackEnd = framesAt(track->timeRange.end(), rate);
        impl_->expected = std::max<std::int64_t>(0, std::min(impl_->left, trackEnd - start));
    } else {
        impl_->left = -1;
        impl_->expected = framesAt(track->timeRange.end(), rate);
    }
}

AudioFileReader::~AudioFileReader() = default;

int AudioFileReader::sampleRate() const { return impl_->decoder->sampleRate(); }
int AudioFileReader::channels() const { return impl_->decoder->channels(); }
std::int64_t AudioFileReader::expectedFrames() const { return impl_->expected; }

std::int64_t AudioFileReader::read(std::vector<float>& interleaved, std::int64_t maxFrames) {
    if (maxFrames <= 0 || impl_->left == 0) return 0;
    const std::int64_t want = impl_->left < 0 ? maxFrames : std::min(maxFrames, impl_->left);
    const std::int64_t got = impl_->decoder->read(interleaved, want);
    if (impl_->left > 0) impl_->left = got == 0 ? 0 : impl_->left - got;
    return got;
}

AudioSamples AudioFileReader::readAll(const std::filesystem::path& path, AudioFileReaderOptions options) {
    AudioFileReader reader(path, options);
    AudioSamples result;
    result.sampleRate = reader.sampleRate();
    result.channels = reader.channels();
    if (reader.expectedFrames() * result.channels > kMaxSamples)
        throw mediaError(MediaErrorCode::FileTooLarge,
                         "The sound of \"" + path.filename().string() + "\" is too long to read at once.");
    result.samples.reserve(static_cast<std::size_t>(reader.expectedFrames() * result.channels));
    constexpr std::int64_t kPiece = 1 << 16;
    while (reader.read(result.samples, kPiece) > 0) {
        if (static_cast<std::int64_t>(result.samples.size()) > kMaxSamples)
            throw mediaError(MediaErrorCode::FileTooLarge, "The sound of \"" + path.filename().string() +
                                                               "\" is too long to read at once.");
    }
    return result;
}

}  // namespace zelvo
