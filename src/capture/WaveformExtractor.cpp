#include "capture/WaveformExtractor.h"

#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/media/Asset.h"
#include "platform/media/AudioFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace zelvo {

const WaveformData& WaveformData::empty() {
    static const WaveformData value;
    return value;
}

WaveformData WaveformExtractor::extractSync(const std::filesystem::path& url, int targetSamples,
                                            double startTime, std::optional<double> clipDuration) {
    std::error_code ec;
    if (!std::filesystem::exists(url, ec) || targetSamples < 1) return WaveformData::empty();

    AudioFileReaderOptions options;
    std::int64_t total = 0;
    try {
        const AssetRef asset = Asset::open(url);
        const std::vector<AssetTrack> tracks = asset->tracks(MediaType::Audio);
        if (tracks.empty()) throw std::runtime_error("no audio track");
        options.sampleRate = tracks.front().sampleRate;
        options.channels = tracks.front().channelCount;
        total = AudioFileReader(url, options).expectedFrames();
    } catch (const std::exception&) {
        log("[WaveformExtractor] Cannot open audio file: ", url.filename().string());
        return WaveformData::empty();
    }
    const double rate = options.sampleRate;
    if (total <= 0 || !(total / rate > 0)) return WaveformData::empty();

    // Out-of-range starts and negative durations are clamped rather than converted blindly.
    const double startFrame = std::isfinite(startTime) ? std::floor(startTime * rate) : 0.0;
    std::int64_t first = 0;
    if (startFrame >= static_cast<double>(total))
        first = total;
    else if (startFrame >= 1)
        first = static_cast<std::int64_t>(startFrame);
    std::int64_t count = total - first;
    if (clipDuration) {
        const double wanted = std::isnan(*clipDuration) ? 0.0 : std::max(0.0, *clipDuration * rate);
        count = static_cast<std::int64_t>(std::floor(std::min(static_cast<double>(count), wanted)));
    }
    if (count <= 0) return WaveformData::empty();

    // Peaks are folded in as the audio is decoded, a piece at a time, so an hour of sound never has
    // to fit in memory at once. Buckets span the frames the file promises.
    const std::int64_t span = std::max<std::int64_t>(1, count / targetSamples);
    const std::int64_t maxBuckets = std::min<std::int64_t>(targetSamples, count);
    const std::size_t channels = static_cast<std::size_t>(options.channels);
    WaveformData data;
    data.samples.assign(static_cast<std::size_t>(maxBuckets), 0.0f);
    std::vector<float> piece;
    std::int64_t frames = 0;
    try {
        options.range =
            MediaTimeRange{MediaTime(first, options.sampleRate), MediaTime(count, options.sampleRate)};
        AudioFileReader reader(url, options);
        constexpr std::int64_t kPiece = 1 << 15;
        piece.reserve(static_cast<std::size_t>(kPiece) * channels);
        while (frames < count) {
            piece.clear();
            const std::int64_t got = reader.read(piece, std::min(kPiece, count - frames));
            if (got == 0) break;
            std::int64_t frame = frames;
            const float* sample = piece.data();
            const std::int64_t last = frames + got;
            // Frames past the last full bucket are left out, as they always were.
            const std::int64_t covered = std::min(last, maxBuckets * span);
            while (frame < covered) {
                const std::int64_t bucket = frame / span;
                const std::int64_t bucketEnd = std::min(covered, (bucket + 1) * span);
                float peak = data.samples[static_cast<std::size_t>(bucket)];
                const float* stop = sample + static_cast<std::size_t>(bucketEnd - frame) * channels;
                for (; sample < stop; ++sample) peak = std::max(peak, std::fabs(*sample));
                data.samples[static_cast<std::size_t>(bucket)] = peak;
                frame = bucketEnd;
            }
            frames = last;
        }
    } catch (const std::exception& error) {
        log("[WaveformExtractor] Read error: ", error.what());
        return WaveformData::empty();
    }
    if (frames == 0) return WaveformData::empty();

    // A file shorter than it said keeps only the buckets its audio reached.
    const std::int64_t buckets = std::min<std::int64_t>(maxBuckets, (frames + span - 1) / span);
    data.samples.resize(static_cast<std::size_t>(buckets));
    data.duration = static_cast<double>(frames) / rate;
    data.sampleCount = static_cast<int>(buckets);
    return data;
}

QCoro::Task<WaveformData> WaveformExtractor::extract(std::filesystem::path url, int targetSamples,
                                                     double startTime, std::optional<double> clipDuration) {
    // Named locals: GCC 12 destroys temporaries of a co_await expression twice.
    auto work = runOnWorker([url, targetSamples, startTime, clipDuration] {
        return extractSync(url, targetSamples, startTime, clipDuration);
    });
    WaveformData data = co_await work;
    co_return data;
}

}  // namespace zelvo
