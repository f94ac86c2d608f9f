#pragma once
// Recorded pointer samples, clicks, scrolls and key presses, and the per-frame lookups on a
// time-ordered list of cursor events. Plain values, usable on any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/Coding.h"

namespace zelvo {

enum class CursorShape : std::uint8_t {
    arrow,
    pointingHand,
    iBeam,
    crosshair,
    openHand,
    closedHand,
    resizeLeftRight,
    resizeUpDown,
    operationNotAllowed,
    unknown,
};

const EnumTable<CursorShape>& enumTable(CursorShape);

struct CursorEvent {
    struct EventType {
        enum class Kind : std::uint8_t { move, leftClick, leftRelease, rightClick, doubleClick, scroll };

        Kind kind = Kind::move;
        double deltaX = 0;  // scroll only
        double deltaY = 0;  // scroll only

        static EventType scroll(double dx, double dy) { return {Kind::scroll, dx, dy}; }
        // Left, right and double clicks; moves, releases and scrolls are not clicks.
        bool isClick() const {
            return kind == Kind::leftClick || kind == Kind::rightClick || kind == Kind::doubleClick;
        }
        std::string_view caseName() const;
        bool operator==(const EventType& o) const {
            return kind == o.kind && (kind != Kind::scroll || (deltaX == o.deltaX && deltaY == o.deltaY));
        }
    };

    Uuid id;               // nil until given; recorders draw a fresh one per event
    double timestamp = 0;  // seconds of recorded time from the start
    // Normalised to the captured area (origin top-left), not clamped; (-1, -1) when unknown.
    Point position;
    EventType type;
    CursorShape cursorShape = CursorShape::arrow;
    std::optional<double> zoomDurationOverride;  // seconds; replaces the click-zoom duration

    bool operator==(const CursorEvent&) const = default;
};

struct KeyEvent {
    Uuid id;  // nil until given; the key capture draws a fresh one per press
    double timestamp = 0;
    std::string characters;  // "⌘⇧S", "Space", "A"
    bool isModifier = false;
    bool isShortcut = false;

    bool operator==(const KeyEvent&) const = default;
};

// The last event at or before `time` (the last of several with the same timestamp); binary search on
// a list in ascending timestamp order.
std::optional<std::size_t> lastIndexAtOrBefore(std::span<const CursorEvent> events, double time);
// The most recent click at or before `time` that is no older than `window` seconds.
const CursorEvent* lastClick(std::span<const CursorEvent> events, double before, double window);

void encode(Json& out, const CursorEvent::EventType& value);
void decode(const Json& in, CursorEvent::EventType& value);
void encode(Json& out, const CursorEvent& value);
void decode(const Json& in, CursorEvent& value);
void encode(Json& out, const KeyEvent& value);
void decode(const Json& in, KeyEvent& value);
// Straight to text, for the long lists.
void write(JsonWriter& out, const CursorEvent::EventType& value);
void write(JsonWriter& out, const CursorEvent& value);
void write(JsonWriter& out, const KeyEvent& value);

}  // namespace zelvo
