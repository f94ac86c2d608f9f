#include "export/GIFConverter.h"

#include "export/ExportError.h"
#include "export/ExportLogText.h"
#include "platform/core/Log.h"
#include "platform/media/Asset.h"
#include "platform/media/GifWriter.h"
#include "platform/media/ImageGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace zelvo {

namespace {

constexpr double kMaxGifFps = 30;
constexpr double kExportGifFps = 15;
constexpr int kExportGifWidth = 640;
constexpr double kTolerance = 0.02;

constexpr std::array<const char*, 3> kDescriptions{
    "The video file is invalid or empty.",
    "Could not create GIF file.",
    "Failed to write GIF frames.",
};

}  // namespace

Error GIFConverter::makeError(GIFError error, std::shared_ptr<const Error> underlying) {
    const auto code = static_cast<int>(error);
    return Error(kErrorDomain, code, kDescriptions.at(static_cast<std::size_t>(code)), std::move(underlying));
}

void GIFConverter::convert(const std::filesystem::path& video, const std::filesystem::path& output,
                           const Options& options, const std::function<void(double)>& onProgress,
                           ExportCancellation& cancellation) {
    const AssetRef asset = Asset::open(video);
    const double duration = asset->duration().seconds();
    if (!(duration > 0) || asset->tracks(MediaType::Video).empty()) throw makeError(GIFError::invalidVideo);
    ImageGeneratorOptions sampling;
    sampling.appliesPreferredTrackTransform = true;
    sampling.requestedTimeToleranceBefore = MediaTime::fromSeconds(kTolerance);
    sampling.requestedTimeToleranceAfter = MediaTime::fromSeconds(kTolerance);
    sampling.maximumWidth = std::max(0, options.width);
    ImageGenerator generator(asset, sampling);
    const double fps = effectiveFps(options);
    const int count = frameCount(duration, options);

    std::unique_ptr<GifWriter> gif;
    try {
        GifWriterSettings settings;
        settings.loopCount = options.loopCount;
        gif = std::make_unique<GifWriter>(output, settings);
    } catch (const Error& e) {
        throw makeError(GIFError::cannotCreateDestination, std::make_shared<Error>(e));
    }
    const ExportCancellation::Registration stop = cancellation.onCancel([&] {
        generator.cancelAllImageGeneration();
        gif->cancel();
    });
    for (int i = 0; i < count; ++i) {
        cancellation.throwIfCancelled();
        GeneratedImage image;
        try {
            image = generator.copyImage(frameTime(i, options));
        } catch (const Error& e) {
            cancellation.throwIfCancelled();
            log("[GIFConverter] Skipping frame ", i, ": ", e.description());
            continue;
        }
        try {
            gif->addFrame(*image.pixels, 1.0 / fps);
        } catch (const Error&) {
            cancellation.throwIfCancelled();
            throw;
        }
        if (onProgress) onProgress(static_cast<double>(i + 1) / count);
    }
    try {
        gif->finish();
    } catch (const Error& e) {
        cancellation.throwIfCancelled();
        throw makeError(GIFError::finalizeFailed, std::make_shared<Error>(e));
    }
    log("[GIFConverter] GIF created: ", count, " frames, ", fixedDecimals(fps, 1), " fps, ",
        fixedDecimals(duration, 1), "s → ", output.filename().string());
}

double GIFConverter::effectiveFps(const Options& options) { return std::min(options.fps, kMaxGifFps); }

int GIFConverter::frameCount(double durationSeconds, const Options& options) {
    const double fps = effectiveFps(options);
    if (!(durationSeconds > 0) || !(fps > 0) || !std::isfinite(durationSeconds)) return 0;
    // Rounded off first so that 4.0 s at 15 frames per second stays 60 frames.
    const double frames = std::round(durationSeconds * fps * 1e6) / 1e6;
    return static_cast<int>(std::ceil(frames));
}

MediaTime GIFConverter::frameTime(int index, const Options& options) {
    return MediaTime::fromSeconds(1.0 / effectiveFps(options) * index);
}

std::vector<int> GIFConverter::frameDelays(int frameCount, const Options& options) {
    std::vector<int> delays;
    const double delay = 100.0 / effectiveFps(options);
    long long written = 0;
    for (int i = 0; i < frameCount; ++i) {
        const auto due = std::llround(delay * (i + 1));
        delays.push_back(static_cast<int>(due - written));
        written = due;
    }
    return delays;
}

GIFConverter::Options gifExportOptions(const ExportSettings& settings) {
    return {std::min(settings.frameRate, kExportGifFps), kExportGifWidth, 0};
}

ExportSettings gifIntermediateSettings(const ExportSettings& settings) {
    ExportSettings copy = settings;
    copy.format = VideoFormat::mp4;
    // MPEG-4 takes no ProRes.
    if (isProRes(copy.videoBitrate)) copy.videoBitrate = VideoBitrate::veryHigh;
    if (copy.resolution.width > kExportGifWidth) {
        const double height = static_cast<double>(kExportGifWidth) /
                              static_cast<double>(copy.resolution.width) *
                              static_cast<double>(copy.resolution.height);
        auto truncated = static_cast<std::int64_t>(height);
        if (truncated % 2 != 0) ++truncated;
        copy.resolution = {kExportGifWidth, truncated};
    }
    copy.frameRate = std::min(copy.frameRate, kExportGifFps);
    return copy;
}

}  // namespace zelvo
