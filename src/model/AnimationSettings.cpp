#include "model/AnimationSettings.h"

#include <array>
#include <cmath>

#include "model/CursorEvent.h"

namespace zelvo {
namespace {

using ScreenAnimationStyle = AnimationSettings::ScreenAnimationStyle;
using CursorAnimationStyle = AnimationSettings::CursorAnimationStyle;

constexpr EnumCase<ScreenAnimationStyle> kScreenStyles[] = {
    {ScreenAnimationStyle::focused, "Focused"},
    {ScreenAnimationStyle::smooth, "Smooth"},
};

constexpr EnumCase<CursorAnimationStyle> kCursorStyles[] = {
    {CursorAnimationStyle::smooth, "Smooth"},
    {CursorAnimationStyle::medium, "Medium"},
    {CursorAnimationStyle::rapid, "Rapid"},
    {CursorAnimationStyle::none, "None"},
};

// Smoothing windows in seconds, in the order of the cursor styles.
constexpr std::array<double, 4> kWindows{0.18, 0.10, 0.03, 0};

constexpr auto kAnimationKeys = [](auto& io, auto& a) {
    io("screenStyle", a.screenStyle);
    io("cursorStyle", a.cursorStyle);
    io("motionBlur", a.motionBlur);
    io("motionBlurAngle", a.motionBlurAngle);
    io("motionBlurSamples", a.motionBlurSamples);
    io("cursorSmoothingLevel", a.cursorSmoothingLevel);
};

}  // namespace

const EnumTable<ScreenAnimationStyle>& enumTable(ScreenAnimationStyle) {
    static constexpr EnumTable<ScreenAnimationStyle> table{"ScreenAnimationStyle", kScreenStyles};
    return table;
}
const EnumTable<CursorAnimationStyle>& enumTable(CursorAnimationStyle) {
    static constexpr EnumTable<CursorAnimationStyle> table{"CursorAnimationStyle", kCursorStyles};
    return table;
}

void encode(Json& out, const AnimationSettings& a) { encodeRecord(out, a, kAnimationKeys); }
void decode(const Json& in, AnimationSettings& a) {
    decodeRecord(in, a, DecoderKind::strict, kAnimationKeys);
}

double smoothingWindow(AnimationSettings::CursorAnimationStyle style) {
    return kWindows[static_cast<std::size_t>(style)];
}

std::optional<Point> smoothedCursorPosition(std::span<const CursorEvent> events, double time, double window) {
    const std::optional<std::size_t> last = lastIndexAtOrBefore(events, time);
    if (!last) return std::nullopt;
    const Point lastPosition = events[*last].position;
    // A window of zero would weigh the event at `time` with e^(-0/0); it smooths nothing anyway.
    if (!(window > 0)) return lastPosition;
    const double tau = 0.4 * window;
    double sumX = 0, sumY = 0, sumW = 0;
    for (std::size_t i = *last + 1; i-- > 0;) {
        if (events[i].timestamp < time - window) break;
        const double w = std::exp(-(time - events[i].timestamp) / tau);
        sumX += events[i].position.x * w;
        sumY += events[i].position.y * w;
        sumW += w;
    }
    if (!(sumW > 0)) return lastPosition;
    return Point{sumX / sumW, sumY / sumW};
}

}  // namespace zelvo
