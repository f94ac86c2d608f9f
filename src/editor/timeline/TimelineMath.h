#pragma once
// The timeline's arithmetic: time text, zoom label and limits, ruler ticks, fitting, the automatic
// scroll's target and the waveform's request and bars. Pure functions, usable on any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QRectF>

#include "model/Timeline.h"

namespace zelvo::editor {

inline constexpr double kMinZoom = 2;
inline constexpr double kMaxZoom = 400;
inline constexpr double kInitialZoom = 80;
inline constexpr double kLabelColumnWidth = 140;
inline constexpr double kMinContentWidth = 400;

double clampZoom(double pixelsPerSecond);
// "0:05.25", "12:00.00": minutes without limit, centiseconds cut.
std::string formatTime(double seconds);
// "1×", "0.5×", "0.05×".
std::string zoomLabel(double pixelsPerSecond);
// The zoom slider's logarithmic scale.
double zoomSliderMinimum();
double zoomSliderValue(double pixelsPerSecond);
double zoomFromSlider(double value);
// The zoom that fits `duration` into `availableWidth` points, or none when nothing sensible fits.
std::optional<double> zoomToFit(double duration, double availableWidth);

// Seconds between ruler ticks; every fifth is major.
double tickInterval(double pixelsPerSecond);
// "55s", "1:05".
std::string rulerLabel(double seconds);

// Where the scroll should go, in content x, or none when it stays.
struct AutoScrollInput {
    double playheadX = 0;
    double visibleOrigin = 0;
    double visibleWidth = 0;
    double contentWidth = 0;
    bool isPlaying = false;
    bool requested = false;
    double lastScrolledX = -1;
};
std::optional<double> autoScrollTarget(const AutoScrollInput& in);

// What one clip asks the waveform extractor for.
struct WaveformRequest {
    std::filesystem::path file;
    int samples = 0;
    double start = 0;   // source seconds
    double length = 0;  // source seconds
    bool operator==(const WaveformRequest&) const = default;
};
// None for clips that show no waveform. `maxSamples` caps the count at what the screen can show.
std::optional<WaveformRequest> waveformRequest(const Track& track, const Clip& clip, double pixelsPerSecond,
                                               int maxSamples);

// The bar of sample `index` of a waveform drawn into `rect`.
QRectF waveformBar(const std::vector<float>& samples, float peak, std::size_t index, const QRectF& rect);
float waveformPeak(const std::vector<float>& samples);

}  // namespace zelvo::editor
