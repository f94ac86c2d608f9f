#pragma once
// What the canvas's lanes share when they paint, hit-test and report: the text sizes, a colour at an
// opacity, the interface font, the usage events. Internal to the timeline. Thread: main thread.

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "accounts/AnalyticsService.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

namespace zelvo::editor {

// The smallest texts the lanes write, large enough to be read on a desktop screen.
inline constexpr int kRulerLabelPixels = 9;
inline constexpr int kKeyframeNamePixels = 10;
inline constexpr int kEasingBadgePixels = 9;
inline constexpr int kGestureLabelPixels = 10;

inline QColor alpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

inline QColor separator() { return alpha(Theme::textPrimary(), 0.1); }

inline QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

inline void send(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties = {}) {
    if (auto* analytics = editor.services().analytics) analytics->track(event, properties);
}

// The symbol of a track's kind, in its label.
std::string_view trackSymbol(Track::TrackType type);

inline QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace zelvo::editor
