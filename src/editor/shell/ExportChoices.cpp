#include "editor/shell/ExportChoices.h"

#include "export/SizeEstimate.h"
#include "model/Coding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvo {
namespace {

std::int64_t even(std::int64_t value) { return value % 2 != 0 ? value + 1 : value; }

std::int64_t roundedEven(double value) { return even(static_cast<std::int64_t>(std::round(value))); }

}  // namespace

const CompressionInfo& compressionInfo(CompressionQuality quality) {
    static const std::array<CompressionInfo, 3> table{{
        {"Studio", "Highest quality, best for further editing. Compression is almost impossible to notice.",
         50'320'000},
        {"Social Media", "Great quality for uploading to social platforms. Smaller file size than Studio.",
         25'320'000},
        {"Web", "Good quality for web playback. Balanced between quality and file size.", 12'320'000},
    }};
    return table[static_cast<std::size_t>(quality)];
}

std::optional<CompressionQuality> compressionFromRawValue(std::string_view raw) {
    for (CompressionQuality quality : kCompressionQualities)
        if (compressionInfo(quality).title == raw) return quality;
    return std::nullopt;
}

std::string_view destinationTitle(ExportDestination destination) {
    return destination == ExportDestination::clipboard ? "Clipboard" : "File";
}

VideoBitrate videoBitrate(CompressionQuality quality) {
    // 3 minus the class's position, as a position in the bit-rate list.
    return static_cast<VideoBitrate>(3 - static_cast<int>(quality));
}

double dialogDuration(const ExportChoices& choices, double timelineDuration) {
    return choices.effectiveDuration > 0 ? choices.effectiveDuration : timelineDuration;
}

bool isGifAllowed(double duration) { return duration > 0 && duration <= kGifLengthLimit; }

bool shouldOfferSizeReduction(double duration) { return duration > kLongVideoLength; }

VideoResolution baseResolution(VideoResolution canvas, std::optional<int> heightTag) {
    if (canvas.width <= 0 || canvas.height <= 0) canvas = {1920, 1080};
    if (!heightTag) return canvas;
    const double h = *heightTag;
    return {roundedEven(double(canvas.width) / double(canvas.height) * h), even(*heightTag)};
}

VideoResolution outputResolution(VideoResolution canvas, std::optional<int> heightTag, std::optional<double> scale) {
    const VideoResolution base = baseResolution(canvas, heightTag);
    const double s = scale.value_or(1);
    if (s == 1) return {even(base.width), even(base.height)};
    return {roundedEven(s * double(base.width)), roundedEven(s * double(base.height))};
}

std::string resolutionText(VideoResolution resolution) {
    return std::to_string(resolution.width) + " \u00d7 " + std::to_string(resolution.height);
}

std::string estimatedFooter(double duration, std::int64_t bytes) {
    long long seconds = static_cast<long long>(duration * 0.4);
    if (seconds < 1) seconds = 1;
    const double megabytes = static_cast<double>(std::max<std::int64_t>(bytes, 0)) / 1'000'000;
    char size[64];
    if (megabytes >= 1000)
        std::snprintf(size, sizeof size, "%.1f GB", megabytes / 1000);
    else if (megabytes > 0 && megabytes < 9.95)
        std::snprintf(size, sizeof size, "%.1f MB", megabytes);
    else
        std::snprintf(size, sizeof size, "%.0f MB", megabytes);
    return "Estimation \u2014 Export time " + std::to_string(seconds) + " seconds \u2014 Output size " + size;
}

std::string frameRateTitle(double frameRate) {
    return std::to_string(static_cast<long long>(frameRate)) + " FPS";
}

std::string percentText(double progress) {
    return std::to_string(static_cast<long long>(progress * 100)) + "%";
}

VideoFormat exportFormat(const ExportChoices& choices, double timelineDuration) {
    const bool gif = choices.format == VideoFormat::gif && isGifAllowed(dialogDuration(choices, timelineDuration));
    return gif ? VideoFormat::gif : VideoFormat::mp4;
}

std::string defaultExportFileName(VideoFormat format, const QDateTime& localNow) {
    return "Zelvo " + localNow.toString(QStringLiteral("yyyy-MM-dd HH-mm")).toStdString() +
           (format == VideoFormat::gif ? ".gif" : ".mp4");
}

ExportSettings exportSettingsFor(const ExportSettings& current, const ExportChoices& choices, VideoFormat format,
                                 const std::filesystem::path& output) {
    ExportSettings settings = current;
    settings.format = format;
    settings.frameRate = choices.frameRate;
    settings.videoBitrate = videoBitrate(choices.compression);
    settings.resolution = outputResolution(current.resolution, choices.heightTag, choices.scale);
    settings.outputURL = output;
    return settings;
}

std::int64_t estimatedOutputBytes(const ExportSettings& current, const ExportChoices& choices, VideoFormat format,
                                  double duration) {
    if (format == VideoFormat::gif) {
        const double bytes = duration * compressionInfo(choices.compression).estimateBitsPerSecond * 0.125 * 0.3;
        return std::isfinite(bytes) && bytes > 0 ? static_cast<std::int64_t>(std::llround(bytes)) : 0;
    }
    return estimatedExportBytes(exportSettingsFor(current, choices, format, {}), duration);
}

AnalyticsProperties exportStartedProperties(const ExportChoices& choices, VideoResolution output) {
    return {
        {"format", std::string(rawValue(choices.format))},
        {"fps", choices.frameRate},
        {"resolution", std::to_string(output.width) + "x" + std::to_string(output.height)},
        {"quality", std::string(compressionInfo(choices.compression).title)},
        {"destination", std::string(destinationTitle(choices.destination))},
    };
}

}  // namespace zelvo
