#include "editor/timeline/TimelineMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/timeline/ClipOperations.h"

namespace zelvo::editor {

double clampZoom(double pixelsPerSecond) {
    if (!std::isfinite(pixelsPerSecond)) return kInitialZoom;
    return std::clamp(pixelsPerSecond, kMinZoom, kMaxZoom);
}

std::string formatTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // A hair of tolerance, so that 0.57 reads .57 and not the .56 of its binary neighbour.
    const long long centis = static_cast<long long>(std::floor(seconds * 100 + 1e-6));
    const long long whole = centis / 100, c = centis % 100;
    char text[48];
    if (whole < 60)
        std::snprintf(text, sizeof text, "0:%02lld.%02lld", whole, c);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", whole / 60, whole % 60, c);
    return text;
}

std::string zoomLabel(double pixelsPerSecond) {
    const double z = pixelsPerSecond / kInitialZoom;
    char text[32];
    if (z < 1) {
        const double rounded = std::round(z * 100) / 100;
        std::snprintf(text, sizeof text, rounded < 0.1 ? "%.2f×" : "%.1f×", rounded);
    } else {
        std::snprintf(text, sizeof text, "%.0f×", std::round(z));
    }
    return text;
}

double zoomSliderMinimum() { return std::log(kMinZoom) / std::log(kMaxZoom); }
double zoomSliderValue(double pixelsPerSecond) {
    return std::log(std::max(pixelsPerSecond, kMinZoom)) / std::log(kMaxZoom);
}
double zoomFromSlider(double value) { return clampZoom(std::pow(kMaxZoom, value)); }

std::optional<double> zoomToFit(double duration, double availableWidth) {
    if (!(duration > 0) || !(availableWidth > 100)) return std::nullopt;
    return std::max(kMinZoom, std::min(kMaxZoom, (availableWidth - 20) / duration));
}

double tickInterval(double pixelsPerSecond) {
    if (pixelsPerSecond > 200) return 0.5;
    if (pixelsPerSecond > 80) return 1;
    if (pixelsPerSecond > 40) return 5;
    return 10;
}

std::string rulerLabel(double seconds) {
    const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof text, "%llds", s);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

std::optional<double> autoScrollTarget(const AutoScrollInput& in) {
    const double p = in.playheadX, o = in.visibleOrigin, w = in.visibleWidth;
    const bool outside = p > o + w - 0.15 * w || p < o + 0.10 * w;
    if (!in.requested && !(in.isPlaying && outside)) return std::nullopt;
    const double target =
        std::max(0.0, std::min(in.contentWidth - w, p - w * (in.isPlaying ? 0.25 : 0.40)));
    if (in.isPlaying && std::abs(target - in.lastScrolledX) < 1) return std::nullopt;
    return target;
}

std::optional<WaveformRequest> waveformRequest(const Track& track, const Clip& clip, double pixelsPerSecond,
                                               int maxSamples) {
    if (!isAudioKind(track.type) || !track.sourceURL) return std::nullopt;
    const double width = std::max(clip.duration * pixelsPerSecond, 8.0);
    int samples = std::max(100, static_cast<int>(std::min(width, 1e9)));
    if (maxSamples > 0) samples = std::min(samples, std::max(100, maxSamples));
    return WaveformRequest{*track.sourceURL, samples, clip.trimIn, clip.duration * clip.speed};
}

float waveformPeak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, s);
    return std::max(peak, 0.01f);
}

QRectF waveformBar(const std::vector<float>& samples, float peak, std::size_t index, const QRectF& rect) {
    const double pitch = rect.width() / static_cast<double>(samples.size());
    const double half = rect.height() * 0.5;
    const double centre = rect.center().y();
    const double a = half * std::sqrt(std::min(static_cast<double>(samples[index]) / peak, 1.0));
    return {rect.left() + static_cast<double>(index) * pitch, centre - std::max(a, 1.0),
            std::max(pitch - 0.5, 0.5), a <= 1 ? 2.0 : 2 * a};
}

}  // namespace zelvo::editor
