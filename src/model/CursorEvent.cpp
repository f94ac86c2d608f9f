#include "model/CursorEvent.h"

#include <array>

namespace zelvo {
namespace {

using Kind = CursorEvent::EventType::Kind;

constexpr EnumCase<CursorShape> kShapes[] = {
    {CursorShape::arrow, "arrow"},
    {CursorShape::pointingHand, "pointingHand"},
    {CursorShape::iBeam, "iBeam"},
    {CursorShape::crosshair, "crosshair"},
    {CursorShape::openHand, "openHand"},
    {CursorShape::closedHand, "closedHand"},
    {CursorShape::resizeLeftRight, "resizeLeftRight"},
    {CursorShape::resizeUpDown, "resizeUpDown"},
    {CursorShape::operationNotAllowed, "operationNotAllowed"},
    {CursorShape::unknown, "unknown"},
};

constexpr std::array<std::string_view, 6> kEventTypeNames = {"move",       "leftClick",   "leftRelease",
                                                             "rightClick", "doubleClick", "scroll"};

constexpr auto kScrollKeys = [](auto& io, auto& t) {
    io("deltaX", t.deltaX);
    io("deltaY", t.deltaY);
};

constexpr auto kCursorEventKeys = [](auto& io, auto& e) {
    io("id", e.id);
    io("timestamp", e.timestamp);
    io("position", e.position);
    io("type", e.type);
    io("cursorShape", e.cursorShape);
    io("zoomDurationOverride", e.zoomDurationOverride);
};

constexpr auto kKeyEventKeys = [](auto& io, auto& e) {
    io("id", e.id);
    io("timestamp", e.timestamp);
    io("characters", e.characters);
    io("isModifier", e.isModifier);
    io("isShortcut", e.isShortcut);
};

}  // namespace

const EnumTable<CursorShape>& enumTable(CursorShape) {
    static constexpr EnumTable<CursorShape> table{"CursorShape", kShapes};
    return table;
}

std::string_view CursorEvent::EventType::caseName() const {
    return kEventTypeNames[static_cast<std::size_t>(kind)];
}

std::optional<std::size_t> lastIndexAtOrBefore(std::span<const CursorEvent> events, double time) {
    if (events.empty() || events.front().timestamp > time) return std::nullopt;
    std::size_t low = 0;
    std::size_t high = events.size() - 1;
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (events[middle].timestamp > time) {
            high = middle - 1;
        } else {
            low = middle;
        }
    }
    return low;
}

const CursorEvent* lastClick(std::span<const CursorEvent> events, double before, double window) {
    const auto last = lastIndexAtOrBefore(events, before);
    if (!last) return nullptr;
    const double threshold = before - window;
    for (std::size_t i = *last + 1; i-- > 0;) {
        const CursorEvent& e = events[i];
        if (e.timestamp < threshold) return nullptr;
        if (e.type.isClick()) return &e;
    }
    return nullptr;
}

void encode(Json& out, const CursorEvent::EventType& t) {
    Json payload = Json::object();
    if (t.kind == Kind::scroll) codeAt({"scroll", {}}, [&] { encodeRecord(payload, t, kScrollKeys); });
    encodeOneKey(out, t.caseName(), std::move(payload));
}

void decode(const Json& in, CursorEvent::EventType& t) {
    const auto member = oneKeyMember(in, kEventTypeNames);
    const Json* payload = member.second;
    t = {static_cast<Kind>(member.first), 0, 0};
    if (t.kind == Kind::scroll)
        codeAt({"scroll", {}}, [&] { decodeRecord(*payload, t, DecoderKind::strict, kScrollKeys); });
}

void encode(Json& out, const CursorEvent& e) { encodeRecord(out, e, kCursorEventKeys); }
void decode(const Json& in, CursorEvent& e) { decodeRecord(in, e, DecoderKind::strict, kCursorEventKeys); }
void write(JsonWriter& out, const CursorEvent::EventType& t) {
    out.beginObject();
    out.key(t.caseName());
    if (t.kind == Kind::scroll) {
        codeAt({"scroll", {}}, [&] { writeRecord<2>(out, t, kScrollKeys); });
    } else {
        out.beginObject();
        out.endObject();
    }
    out.endObject();
}

void write(JsonWriter& out, const CursorEvent& e) { writeRecord<6>(out, e, kCursorEventKeys); }
void write(JsonWriter& out, const KeyEvent& e) { writeRecord<5>(out, e, kKeyEventKeys); }

void encode(Json& out, const KeyEvent& e) { encodeRecord(out, e, kKeyEventKeys); }
void decode(const Json& in, KeyEvent& e) { decodeRecord(in, e, DecoderKind::strict, kKeyEventKeys); }

}  // namespace zelvo
