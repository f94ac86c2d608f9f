#pragma once
// What the export dialog offers and how the user's choices become export settings: the quality
// classes and destinations, the dialog's length rules (GIF only up to 30 s, the size note past
// 6 minutes), the output size from a height tag and a scale, the footer's estimate from the export's
// size estimate, the default
// file name and the usage-event properties. Plain values and functions, usable on any thread.

#include "model/ExportSettings.h"
#include "platform/cloud/AnalyticsClient.h"

#include <QtCore/QDateTime>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo {

// The quality classes and destinations are the model's; their raw values are the chip titles.
struct CompressionInfo {
    std::string_view title;  // the raw value
    std::string_view description;
    double estimateBitsPerSecond;
};

inline constexpr std::array<CompressionQuality, 3> kCompressionQualities{
    CompressionQuality::studio, CompressionQuality::socialMedia, CompressionQuality::web};
inline constexpr std::array<ExportDestination, 2> kExportDestinations{ExportDestination::file,
                                                                      ExportDestination::clipboard};
inline constexpr std::array<double, 4> kExportFrameRates{24, 30, 60, 120};
inline constexpr std::array<int, 3> kExportHeightTags{720, 1080, 2160};
inline constexpr double kGifLengthLimit = 30;
inline constexpr double kLongVideoLength = 360;

const CompressionInfo& compressionInfo(CompressionQuality quality);
std::optional<CompressionQuality> compressionFromRawValue(std::string_view raw);
std::string_view destinationTitle(ExportDestination destination);  // "File", "Clipboard"
// studio very high, social media high, web medium.
VideoBitrate videoBitrate(CompressionQuality quality);

// The dialog's choices; a new dialog starts with these values.
struct ExportChoices {
    VideoFormat format = VideoFormat::mp4;
    double frameRate = 60;
    std::optional<int> heightTag;  // 720, 1080 or 2160; none: the canvas size
    std::optional<double> scale;   // 0.75 or 0.5; none: 1
    CompressionQuality compression = CompressionQuality::studio;
    ExportDestination destination = ExportDestination::file;
    double effectiveDuration = 0;  // the measured length; 0 until measured
};

// D: the measured length when above 0, else the timeline's.
double dialogDuration(const ExportChoices& choices, double timelineDuration);
bool isGifAllowed(double duration);  // 0 < D <= 30
bool shouldOfferSizeReduction(double duration);  // D > 360

// The canvas, or for a tag h the canvas's aspect at height h, each side made even. A canvas without
// a size (a side of 0 or less) counts as 16:9.
VideoResolution baseResolution(VideoResolution canvas, std::optional<int> heightTag);
// The base size times the scale, rounded half away from zero; every side is made even (the H.264
// encoder takes no odd size), the unchanged canvas too.
VideoResolution outputResolution(VideoResolution canvas, std::optional<int> heightTag, std::optional<double> scale);
// "1280 × 720".
std::string resolutionText(VideoResolution resolution);

// "Estimation — Export time 24 seconds — Output size 113 MB" for an export `duration` seconds long
// expected to weigh `bytes` (one decimal below 10 MB).
std::string estimatedFooter(double duration, std::int64_t bytes);
// "60 FPS" from the rate's whole part; "42%" from the progress's whole percent.
std::string frameRateTitle(double frameRate);
std::string percentText(double progress);

// The format written: GIF only while it is allowed; every other choice is an MPEG-4 movie, so the
// container always matches the ".mp4" name offered.
VideoFormat exportFormat(const ExportChoices& choices, double timelineDuration);
// "Zelvo 2026-12-16 17-05.mp4", ".gif" for GIF.
std::string defaultExportFileName(VideoFormat format, const QDateTime& localNow);

// The settings an export starts with: `current` with the format, frame rate, bit rate class, output
// size and location of the choices; everything else kept.
ExportSettings exportSettingsFor(const ExportSettings& current, const ExportChoices& choices, VideoFormat format,
                                 const std::filesystem::path& output);

// What the export of the choices in `format` is expected to weigh: a movie by the export's size
// estimate for its settings, a GIF by its class's rate.
std::int64_t estimatedOutputBytes(const ExportSettings& current, const ExportChoices& choices, VideoFormat format,
                                  double duration);

// "Export Started": format, fps, resolution, quality, destination.
AnalyticsProperties exportStartedProperties(const ExportChoices& choices, VideoResolution output);

}  // namespace zelvo
