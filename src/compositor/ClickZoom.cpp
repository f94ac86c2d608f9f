#include "compositor/ClickZoom.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

struct StyleConstants {
    double inFraction, inCap, outFraction, outCap;
};

constexpr StyleConstants kStyles[] = {
    {0.10, 0.18, 0.15, 0.25},  // focused
    {0.18, 0.40, 0.22, 0.50},  // smooth
};

const StyleConstants& constantsFor(AnimationSettings::ScreenAnimationStyle style) {
    return kStyles[style == AnimationSettings::ScreenAnimationStyle::focused ? 0 : 1];
}

bool hasPosition(const CursorEvent& e) { return !(e.position.x == -1 && e.position.y == -1); }

}  // namespace

ClickZoomTiming clickZoomTiming(const CursorEvent& click, double settingDuration,
                                AnimationSettings::ScreenAnimationStyle style) {
    const double d = click.zoomDurationOverride.value_or(settingDuration);
    const auto& k = constantsFor(style);
    ClickZoomTiming t;
    t.zoomIn = std::min(d * k.inFraction, k.inCap);
    t.zoomOut = std::min(d * k.outFraction, k.outCap);
    t.hold = std::max(d - t.zoomIn - t.zoomOut, 0.0);
    return t;
}

double clickZoomEnd(const CursorEvent& click, double settingDuration,
                    AnimationSettings::ScreenAnimationStyle style) {
    const auto t = clickZoomTiming(click, settingDuration, style);
    return click.timestamp + t.hold + t.zoomOut;
}

double burstEnd(const ClickZoomBurst& burst, double settingDuration,
                AnimationSettings::ScreenAnimationStyle style) {
    if (burst.events.empty()) return burst.first.timestamp;
    double end = -INFINITY;
    for (const auto& e : burst.events) end = std::max(end, clickZoomEnd(e, settingDuration, style));
    return end;
}

std::vector<ClickZoomBurst> buildClickZoomBursts(std::span<const CursorEvent> events, double settingDuration,
                                                 AnimationSettings::ScreenAnimationStyle style) {
    std::vector<CursorEvent> clicks;
    for (const auto& e : events)
        if (e.type.isClick()) clicks.push_back(e);
    std::stable_sort(clicks.begin(), clicks.end(),
                     [](const CursorEvent& a, const CursorEvent& b) { return a.timestamp < b.timestamp; });

    std::vector<ClickZoomBurst> builders;
    for (const auto& click : clicks) {
        if (!builders.empty() && click.timestamp - builders.back().last.timestamp <= 0.5) {
            builders.back().events.push_back(click);
            builders.back().last = click;
        } else {
            builders.push_back({click, click, {click}});
        }
    }

    std::vector<ClickZoomBurst> bursts;
    for (auto& builder : builders) {
        if (!bursts.empty() && builder.first.timestamp <= burstEnd(bursts.back(), settingDuration, style)) {
            auto& burst = bursts.back();
            burst.events.insert(burst.events.end(), builder.events.begin(), builder.events.end());
            burst.last = builder.last;
        } else {
            bursts.push_back(std::move(builder));
        }
    }
    return bursts;
}

Point interpolatedCursorPosition(std::span<const CursorEvent> all, double t, Point fallback) {
    // Samples without a position would pull the curve towards the corner.
    std::vector<const CursorEvent*> events;
    events.reserve(all.size());
    for (const auto& e : all)
        if (hasPosition(e)) events.push_back(&e);
    if (events.empty()) return fallback;
    const auto after =
        std::upper_bound(events.begin(), events.end(), t,
                         [](double time, const CursorEvent* e) { return time < e->timestamp; });
    if (after == events.begin()) return fallback;
    const std::size_t i = static_cast<std::size_t>(after - events.begin()) - 1;
    const std::size_t n = events.size();
    if (i + 1 == n) return events[i]->position;
    const double t1 = events[i]->timestamp, t2 = events[i + 1]->timestamp;
    if (t2 <= t1) return events[i]->position;
    const double u = std::clamp((t - t1) / (t2 - t1), 0.0, 1.0);
    const Point p1 = events[i]->position, p2 = events[i + 1]->position;
    const Point p0 = i == 0 ? p1 : events[i - 1]->position;
    const Point p3 = i + 2 >= n ? p2 : events[i + 2]->position;
    const double u2 = u * u, u3 = u2 * u;
    const auto spline = [&](double a, double b, double c, double d) {
        return 0.5 * (a * (2 * u2 - u3 - u) + b * (3 * u3 - 5 * u2 + 2) + c * (u + 4 * u2 - 3 * u3) +
                      d * (u3 - u2));
    };
    return {spline(p0.x, p1.x, p2.x, p3.x), spline(p0.y, p1.y, p2.y, p3.y)};
}

double clickZoomEase(double q) { return q < 0.5 ? 4 * q * q * q : 1 - std::pow(2 - 2 * q, 3) / 2; }

std::optional<ClickZoomResult> clickZoomState(std::span<const ClickZoomBurst> bursts,
                                              std::span<const CursorEvent> cursorEvents,
                                              const CursorSettings& cursor,
                                              AnimationSettings::ScreenAnimationStyle style, double t) {
    if (!cursor.clickZoomEnabled || bursts.empty()) return std::nullopt;
    const double s = cursor.clickZoomScale;
    const double duration = cursor.clickZoomDuration;
    const ClickZoomBurst* active = nullptr;
    for (const auto& b : bursts) {
        if (b.first.timestamp <= t && t < burstEnd(b, duration, style)) {
            active = &b;
            break;
        }
    }
    if (!active) return std::nullopt;

    const CursorEvent* last = &active->first;
    double lastEnd = -INFINITY;
    for (const auto& e : active->events) {
        const double end = clickZoomEnd(e, duration, style);
        if (end > lastEnd) {
            lastEnd = end;
            last = &e;
        }
    }

    double scale;
    const auto firstTiming = clickZoomTiming(active->first, duration, style);
    const double d = t - active->first.timestamp;
    if (d < firstTiming.zoomIn) {
        scale = 1 + (s - 1) * clickZoomEase(d / firstTiming.zoomIn);
    } else {
        const auto lastTiming = clickZoomTiming(*last, duration, style);
        const double holdEnd = last->timestamp + lastTiming.hold;
        if (t < holdEnd) {
            scale = s;
        } else {
            const double q = lastTiming.zoomOut > 0 ? std::min((t - holdEnd) / lastTiming.zoomOut, 1.0) : 1.0;
            scale = s - (s - 1) * clickZoomEase(q);
        }
    }
    if (!(scale > 1.001)) return std::nullopt;

    const Point focus = interpolatedCursorPosition(cursorEvents, t, last->position);
    if (focus.x < -0.05 || focus.x > 1.05 || focus.y < -0.05 || focus.y > 1.05) return std::nullopt;

    double cameraScale = 1;
    if (cursor.clickZoomShrinkCamera)
        cameraScale = 1 - (1 - cursor.clickZoomCameraShrinkScale) * (scale - 1) / std::max(s - 1, 0.01);
    return ClickZoomResult{scale, focus, cameraScale};
}

}  // namespace zelvo
