// The ruler: ticks, their labels, the end label and the playhead's head, and seeking by dragging.
#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelinePaint.h"
#include "editor/timeline/TimelineView.h"

namespace zelvo::editor {

std::vector<TimelineCanvas::Label> TimelineCanvas::rulerLabels(const QRectF& area) const {
    EditorState& editor = view_.editor();
    const double pps = view_.pixelsPerSecond();
    const double duration = editor.timeline().duration();
    const QFont tickFont = uiFont(kRulerLabelPixels), endFont = uiFont(kRulerLabelPixels, QFont::Medium);
    const auto label = [](const QString& text, const QFont& font, double centre, const QColor& color) {
        const double w = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
        return Label{text, QRectF(centre - w / 2, 0, w, 16), font, color};
    };
    const Label end = label(QString::fromStdString(rulerLabel(duration)), endFont, xForTime(duration) - 12,
                            alpha(Qt::white, 0.55));
    std::vector<Label> out;
    const double major = tickInterval(pps) * 5;
    // A label stands 12 points right of its tick and is a few letters wide.
    const double from = std::max(0.0, timeForX(area.left() - 60)), to = std::min(duration, timeForX(area.right() + 60));
    if (to >= from) {
        const auto first = static_cast<long long>(std::ceil(from / major - 1e-9));
        const auto last = static_cast<long long>(std::floor(to / major + 1e-9));
        for (long long k = first; k <= last; ++k) {
            const double t = static_cast<double>(k) * major;
            Label tick = label(QString::fromStdString(rulerLabel(t)), tickFont, xForTime(t) + 12, alpha(Qt::white, 0.4));
            // A tick label the end label would overprint gives way to it.
            if (tick.rect.adjusted(-4, 0, 4, 0).intersects(end.rect)) continue;
            if (tick.rect.intersects(area)) out.push_back(std::move(tick));
        }
    }
    if (duration >= 0 && end.rect.intersects(area)) out.push_back(end);
    return out;
}

void TimelineCanvas::paintRuler(QPainter& p, const QRectF& area) {
    const QRectF band(kContentLeft, 0, width() - kContentLeft, kRulerHeight);
    if (!band.intersects(area)) return;
    EditorState& editor = view_.editor();
    const double pps = view_.pixelsPerSecond();
    const double duration = editor.timeline().duration();
    const double contentRight = kContentLeft - view_.scrollX() + view_.contentWidth();
    p.fillRect(band & area & QRectF(kContentLeft, 0, contentRight - kContentLeft, kRulerHeight), Theme::surfaceTertiary());

    const double interval = tickInterval(pps);
    const double major = interval * 5;
    const double from = std::max(0.0, timeForX(area.left() - 1));
    const double to = std::min(duration, timeForX(area.right() + 1));
    if (to >= from) {
        const auto first = static_cast<long long>(std::ceil(from / interval - 1e-9));
        const auto last = static_cast<long long>(std::floor(to / interval + 1e-9));
        p.setPen(QPen(alpha(Qt::white, 0.25), 0.5));
        for (long long k = first; k <= last; ++k) {
            const double t = static_cast<double>(k) * interval;
            const double x = xForTime(t);
            const double h = std::fmod(t, major) == 0 ? 12 : 5;
            p.drawLine(QPointF(x, kRulerHeight - h), QPointF(x, kRulerHeight));
        }
    }
    for (const Label& label : rulerLabels(area)) {
        p.setFont(label.font);
        p.setPen(label.color);
        p.drawText(label.rect, Qt::AlignCenter | Qt::TextDontClip, label.text);
    }
    const double head = xForTime(editor.playhead());
    if (head + 6 >= area.left() && head - 6 <= area.right()) {
        const QPointF triangle[] = {{head, 0}, {head + 5, 8}, {head - 5, 8}};
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawPolygon(triangle, 3);
    }
}

void TimelineCanvas::dragRuler(QPointF point, bool ended) {
    EditorState& editor = view_.editor();
    const double t = std::max(0.0, std::min(editor.timeline().duration(), timeForX(point.x())));
    if (!ended) return editor.setPlayhead(t);
    editor.playback().seek(t);
    send(editor, AnalyticsEvent::playheadSeeked);
}

}  // namespace zelvo::editor
