#include "instant/InstantLayout.h"

#include "export/WriterSettings.h"
#include "model/VideoContentKind.h"
#include "platform/core/UserDefaults.h"
#include "state/EditorPreferences.h"

#include <algorithm>
#include <cmath>

namespace zelvo {

namespace {

double clampedOr(double value, double low, double high, double fallback) {
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace

InstantLayout loadInstantLayout(const EditorPreferences& prefs, const CursorSettings& cursor) {
    InstantLayout layout;
    layout.background = prefs.loadInstantBackground();
    layout.cameraMask = prefs.loadPreferredCameraMask();
    if (layout.cameraMask.kind == MaskShape::Kind::none) layout.cameraMask = MaskShape(MaskShape::Kind::circle);
    // Square corners are not stored: 0 (or less) reads back as the default rounding, as the take's
    // composition reads it, so the preview shows what the movie will.
    const auto corner = prefs.loadPreferredCameraCornerRadius();
    layout.cameraCornerFraction = corner && std::isfinite(*corner) && *corner > 0
                                      ? std::min(*corner, kMaxCameraCornerFraction)
                                      : kDefaultCameraCornerFraction;
    if (const auto stored = prefs.loadInstantCameraLayout()) {
        layout.cameraPos = {clampedOr(stored->first.x, 0, 1, layout.cameraPos.x),
                            clampedOr(stored->first.y, 0, 1, layout.cameraPos.y)};
        layout.cameraSize = clampedOr(stored->second.width, kMinCameraSize, kMaxCameraSize, layout.cameraSize);
    }
    layout.clickHighlight = cursor.clickHighlightEnabled;
    layout.containerShadow = prefs.loadInstantContainerShadow();
    if (layout.containerShadow && layout.background.contentShadowOpacity < 0.01)
        layout.background.contentShadowOpacity = 0.85;
    layout.cameraShadow = prefs.loadInstantCameraShadow();
    return layout;
}

void persistInstantCamera(const EditorPreferences& prefs, const InstantLayout& layout) {
    prefs.persistCameraPreferences(layout.cameraMask, layout.cameraCornerFraction,
                                   prefs.loadPreferredCameraPadding());
    prefs.persistInstantCameraLayout(layout.cameraPos, {layout.cameraSize, layout.cameraSize});
}

InstantPreferences loadInstantPreferences(const EditorPreferences& prefs) {
    const InstantLayout layout = loadInstantLayout(prefs, prefs.loadPreferredCursor());
    InstantPreferences out = instantPreferences(layout, prefs.loadPreferredCameraPadding());
    if (!prefs.loadInstantCameraLayout()) out.cameraLayout.reset();
    const UserDefaults& store = prefs.store();
    if (store.contains(kVideoContentKindKey))
        out.metadata = contentKindMetadata(contentKindFromStoredValue(store.stringValue(kVideoContentKindKey, "")));
    return out;
}

InstantPreferences instantPreferences(const InstantLayout& layout, double cameraPadding) {
    InstantPreferences out;
    out.background = layout.background;
    out.containerShadow = layout.containerShadow;
    out.cameraLayout = std::pair{layout.cameraPos, Size{layout.cameraSize, layout.cameraSize}};
    out.cameraMask = layout.cameraMask;
    out.cameraCornerRadius = layout.cameraCornerFraction;
    out.cameraPadding = cameraPadding;
    out.cameraShadow = layout.cameraShadow;
    return out;
}

Size instantPreviewSize(Size area, double aspect) {
    const double maxWidth = area.width > 520 ? 464 : std::max(area.width - 56, 220.0);
    const double maxHeight = std::max(area.height * 0.38, 150.0);
    const double r = std::clamp(std::isfinite(aspect) ? aspect : 16.0 / 9, 0.4, 2.6);
    if (maxHeight < maxWidth / r) return {std::round(maxHeight * r), std::round(maxHeight)};
    return {std::round(maxWidth), std::round(maxWidth / r)};
}

Point draggedBubbleCenter(Point pointer, Size canvas) {
    if (!(canvas.width > 0) || !(canvas.height > 0)) return {0.5, 0.5};
    return {std::clamp(pointer.x / canvas.width, 0.0, 1.0), std::clamp(pointer.y / canvas.height, 0.0, 1.0)};
}

double resizedBubbleSize(Point pointer, Point center, double factor, double canvasHeight) {
    const double dy = 2 * std::abs(pointer.y - center.y);
    const double dx = factor > 0 ? 2 * std::abs(pointer.x - center.x) / factor : dy;
    if (!(canvasHeight > 0)) return kMinCameraSize;
    return std::clamp(std::max(dx, dy) / canvasHeight, kMinCameraSize, kMaxCameraSize);
}

bool maskHasCornerRadius(const MaskShape& mask) {
    return mask.kind == MaskShape::Kind::roundedRectangle || mask.kind == MaskShape::Kind::rectangle;
}

AppPhase instantSetupExitPhase(bool editingDefault, const AppPhase& returnPhase) {
    return editingDefault ? returnPhase : AppPhase::setup();
}

}  // namespace zelvo
