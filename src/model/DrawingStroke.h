#pragma once
// Strokes drawn on the screen during a recording, with their palettes, colour along the stroke and
// fade. Plain values, usable on any thread.

#include <span>
#include <vector>

#include "model/CodableColor.h"

namespace zelvo {

enum class DrawingPalette { brand, warm, cool, fun };

const EnumTable<DrawingPalette>& enumTable(DrawingPalette);
// The palette's colours, in order (alpha 1).
std::span<const CodableColor> paletteColors(DrawingPalette palette);

struct DrawingEvent {
    enum class EventType { start, move, end };

    Uuid id;               // nil until given; the live panel draws a fresh one per point
    double timestamp = 0;  // seconds on the drawing clock
    Point position;        // normalised to the drawn-on area, origin top-left
    EventType type = EventType::move;
    CodableColor color;
    double strokeWidth = 0;  // points
    Uuid strokeID;

    bool operator==(const DrawingEvent&) const = default;
};

struct DrawingStroke {
    struct Rgb {
        double r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };

    Uuid id = Uuid::random();
    std::vector<DrawingEvent> points;  // start, moves, end
    CodableColor color;                // the palette's first colour when the stroke began
    DrawingPalette palette = DrawingPalette::brand;
    double strokeWidth = 3;   // points
    double startTime = 0;     // seconds on the drawing clock
    double fadeDuration = 3;  // seconds after the last point

    // The colour at `t` along the stroke, 0 at the first point and 1 at the last.
    Rgb gradientColor(double t) const;
    // Seconds of the last point, or the start when there is none.
    double lastPointTime() const;
    // 0 before the start, 1 up to the last point, then fading out over `fadeDuration`.
    double opacity(double time) const;
    // Drawn only while its opacity is above 0.01.
    bool isShown(double time) const;

    bool operator==(const DrawingStroke&) const = default;
};

const EnumTable<DrawingEvent::EventType>& enumTable(DrawingEvent::EventType);

void encode(Json& out, const DrawingEvent& value);
void decode(const Json& in, DrawingEvent& value);
void encode(Json& out, const DrawingStroke& value);
void decode(const Json& in, DrawingStroke& value);

}  // namespace zelvo
