#include "model/CursorSettings.h"

#include <array>
#include <string_view>

namespace zelvo {
namespace {

using CursorStyle = CursorSettings::CursorStyle;

constexpr EnumCase<CursorStyle> kStyles[] = {
    {CursorStyle::defaultStyle, "Default"},
    {CursorStyle::large, "Large"},
    {CursorStyle::circle, "Circle"},
    {CursorStyle::crosshair, "Crosshair"},
    {CursorStyle::focus, "Focus"},
    {CursorStyle::dot, "Dot"},
    {CursorStyle::ring, "Ring"},
    {CursorStyle::outline, "Outline"},
    {CursorStyle::neon, "Neon"},
    {CursorStyle::cameraCursor, "Camera"},
    {CursorStyle::custom, "Custom"},
};

// The cursor set that each older style became.
struct StyleMigration {
    std::string_view setID;
    bool enablesCameraCursor;
};

// In the order of the styles.
constexpr std::array<StyleMigration, 11> kMigrations{{
    {"macClassic", false},
    {"bold", false},
    {"circle", false},
    {"crosshair", false},
    {"focus", false},
    {"dot", false},
    {"ring", false},
    {"minimal", false},
    {"neonGreen", false},
    {"macClassic", true},
    {"macClassic", false},
}};

constexpr auto kSettingsKeys = [](auto& io, auto& s) {
    io("isVisible", s.isVisible);
    io("selectedSetID", s.selectedSetID);
    io("customSets", s.customSets);
    io("cameraCursorEnabled", s.cameraCursorEnabled);
    io("scale", s.scale);
    io("alwaysUsePointerCursor", s.alwaysUsePointerCursor);
    io("hideIfNotMoving", s.hideIfNotMoving);
    io("hideIfNotMovingTimeout", s.hideIfNotMovingTimeout);
    io("loopCursorPosition", s.loopCursorPosition);
    io("clickZoomEnabled", s.clickZoomEnabled);
    io("clickZoomScale", s.clickZoomScale);
    io("clickZoomDuration", s.clickZoomDuration);
    io("customCursorImageData", s.customCursorImageData);
    io("clickZoomEasing", s.clickZoomEasing);
    io("clickZoomShrinkCamera", s.clickZoomShrinkCamera);
    io("clickZoomCameraShrinkScale", s.clickZoomCameraShrinkScale);
    io("clickHighlightEnabled", s.clickHighlightEnabled);
    io("clickHighlightColor", s.clickHighlightColor);
    io("clickHighlightRadius", s.clickHighlightRadius);
    io("clickEffect", s.clickEffect);
    io("clickSound", s.clickSound);
    io("cameraCursorHideOnExit", s.cameraCursorHideOnExit);
    io("cameraCursorSize", s.cameraCursorSize);
    io("cameraCursorDistance", s.cameraCursorDistance);
    io("touchCursorMode", s.touchCursorMode);
};

// An older key's value, or nothing when it is missing, null or unreadable: its failures are dropped.
template <class T>
std::optional<T> readOlderKey(const Decoder& io, const char* key) {
    const Json* item = io.find(key);
    if (!item) return std::nullopt;
    try {
        return fromJson<T>(*item);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

bool isBlackOnWhite(const CodableColor& fill, const CodableColor& stroke) {
    return fill.red < 0.01 && fill.green < 0.01 && fill.blue < 0.01 && stroke.red > 0.99 &&
           stroke.green > 0.99 && stroke.blue > 0.99;
}

void migrateOlderStyle(const Decoder& io, CursorSettings& s) {
    const std::optional<CursorStyle> style = readOlderKey<CursorStyle>(io, "style");
    if (!style) return;
    const StyleMigration& migration = kMigrations[static_cast<std::size_t>(*style)];
    s.selectedSetID = std::string(migration.setID);
    if (migration.enablesCameraCursor) s.cameraCursorEnabled = true;

    const std::optional<CodableColor> fill = readOlderKey<CodableColor>(io, "cursorColor");
    if (!fill) return;
    const std::optional<CodableColor> stroke = readOlderKey<CodableColor>(io, "strokeColor");
    if (!stroke || isBlackOnWhite(*fill, *stroke)) return;

    CursorSet migrated;
    for (const CursorSet& set : CursorSet::builtInSets()) {
        if (set.id == s.selectedSetID) {
            migrated = set;
            break;
        }
    }
    migrated.id = "migrated-" + Uuid::random().toString().substr(0, 8);
    migrated.name = "Migrated";
    migrated.isBuiltIn = false;
    for (CursorVariant* v : {&migrated.pointer, &migrated.iBeam, &migrated.handHover, &migrated.handClick}) {
        v->fillColor = *fill;
        v->strokeColor = *stroke;
    }
    s.selectedSetID = migrated.id;
    s.customSets.push_back(std::move(migrated));
}

}  // namespace

const EnumTable<CursorStyle>& enumTable(CursorStyle) {
    static constexpr EnumTable<CursorStyle> table{"CursorStyle", kStyles};
    return table;
}

const CursorSet& CursorSettings::activeSet() const {
    for (const CursorSet& set : customSets) {
        if (set.id == selectedSetID) return set;
    }
    for (const CursorSet& set : CursorSet::builtInSets()) {
        if (set.id == selectedSetID) return set;
    }
    return CursorSet::macClassic();
}

void encode(Json& out, const CursorSettings& s) { encodeRecord(out, s, kSettingsKeys); }

void decode(const Json& in, CursorSettings& s) {
    s = {};
    Decoder io(in, DecoderKind::lenient);
    kSettingsKeys(io, s);
    migrateOlderStyle(io, s);
}

}  // namespace zelvo
