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

    std::vector<float> interleaved;
    std::int64_t frames = 0;
    try {
        options.range =
            MediaTimeRange{MediaTime(first, options.sampleRate), MediaTime(count, options.sampleRate)};
        AudioFileReader reader(url, options);
        interleaved.reserve(static_cast<std::size_t>(count * options.channels));
        while (frames < count) {
            const std::int64_t got = reader.read(interleaved, count - frames);
            if (got == 0) break;
            frames += got;
        }
    } catch (const std::exception& error) {
        log("[WaveformExtractor] Read error: ", error.what());
        return WaveformData::empty();
    }
    if (frames == 0) return WaveformData::empty();

    const std::int64_t buckets = std::min<std::int64_t>(targetSamples, frames);
    const std::int64_t span = std::max<std::int64_t>(1, frames / targetSamples);
    const std::size_t channels = static_cast<std::size_t>(options.channels);
    WaveformData data;
    data.samples.resize(static_cast<std::size_t>(buckets));
    for (std::int64_t i = 0; i < buckets; ++i) {
        const std::size_t from = static_cast<std::size_t>(i * span) * channels;
        const std::size_t to = static_cast<std::size_t>(std::min(i * span + span, frames)) * channels;
        float peak = 0;
        for (std::size_t k = from; k < to; ++k) peak = std::max(peak, std::fabs(interleaved[k]));
        data.samples[static_cast<std::size_t>(i)] = peak;
    }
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
