#pragma once
// How the view moves when it zooms to a click, how closely the picture follows the recorded
// pointer, and the motion blur of the moving cursor. Plain value.

#include <cstdint>
#include <optional>
#include <span>

#include "model/Coding.h"
#include "platform/core/Geometry.h"

namespace zelvo {

struct CursorEvent;

struct AnimationSettings {
    enum class ScreenAnimationStyle { focused, smooth };
    enum class CursorAnimationStyle { smooth, medium, rapid, none };

    ScreenAnimationStyle screenStyle = ScreenAnimationStyle::smooth;
    CursorAnimationStyle cursorStyle = CursorAnimationStyle::smooth;
    double motionBlur = 0.2;
    double motionBlurAngle = 0;  // degrees
    std::int64_t motionBlurSamples = 8;
    double cursorSmoothingLevel = 0.5;

    bool operator==(const AnimationSettings&) const = default;
};

const EnumTable<AnimationSettings::ScreenAnimationStyle>& enumTable(AnimationSettings::ScreenAnimationStyle);
const EnumTable<AnimationSettings::CursorAnimationStyle>& enumTable(AnimationSettings::CursorAnimationStyle);

// Strict: every key is required.
void encode(Json& out, const AnimationSettings& value);
void decode(const Json& in, AnimationSettings& value);

// The smoothing window of a cursor style, in seconds.
double smoothingWindow(AnimationSettings::CursorAnimationStyle style);

// The cursor position at `time`, as an exponentially weighted mean of the events of the last
// `window` seconds (time constant 0.4 x window); the last position at or before `time` when no
// event weighs in, and nothing when no event lies at or before it. `events` are in time order.
std::optional<Point> smoothedCursorPosition(std::span<const CursorEvent> events, double time, double window);

}  // namespace zelvo
