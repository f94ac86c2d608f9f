// The click-zoom lane: each click's marker and zoom region with its handles, adding a region by a
// click, selecting clicks by a drag and deleting them, and a region's menu.
#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelinePaint.h"
#include "editor/timeline/TimelineSymbols.h"
#include "editor/timeline/TimelineView.h"

namespace zelvo::editor {
namespace {

using Kind = TimelineCanvas::Hit::Kind;
using RowKind = TimelineCanvas::Row::Kind;

QColor markerColor(CursorEvent::EventType::Kind kind) {
    if (kind == CursorEvent::EventType::Kind::rightClick) return Theme::rightClickMark();
    if (kind == CursorEvent::EventType::Kind::doubleClick) return Theme::doubleClickMark();
    return Theme::trackCursor();
}

QColor regionColor(CursorEvent::EventType::Kind kind) {
    if (kind == CursorEvent::EventType::Kind::rightClick) return Theme::trackScreen();
    if (kind == CursorEvent::EventType::Kind::doubleClick) return Theme::trackCamera();
    return Theme::trackCursor();
}

}  // namespace

void TimelineCanvas::paintCursorLane(QPainter& p, const Row& row, const QRectF& area) {
    EditorState& editor = view_.editor();
    const Timeline& timeline = editor.timeline();
    const auto& events = timeline.cursorEvents();
    const auto& clicks = clickIndex_.clicks(timeline);
    const CursorSettings& settings = editor.cursorSettings();
    if (clickSpanRevision_ != timeline.cursorEventsRevision() || clickSpanDefault_ != settings.clickZoomDuration) {
        clickSpanRevision_ = timeline.cursorEventsRevision();
        clickSpanDefault_ = settings.clickZoomDuration;
        longestZoom_ = 0;
        for (std::size_t i : clicks) longestZoom_ = std::max(longestZoom_, zoomDuration(events[i], settings));
    }
    const double pps = view_.pixelsPerSecond();
    const double from = timeForX(area.left()) - std::max(longestZoom_, 20 / pps) - 16 / pps;
    const double to = timeForX(area.right()) + 16 / pps;
    auto lo = std::lower_bound(clicks.begin(), clicks.end(), from,
                               [&](std::size_t i, double t) { return events[i].timestamp < t; });
    auto hi = std::upper_bound(lo, clicks.end(), to, [&](double t, std::size_t i) { return t < events[i].timestamp; });
    const double mid = row.top + row.height / 2;

    if (settings.clickZoomEnabled) {
        for (auto it = lo; it != hi; ++it) {
            const CursorEvent& e = events[*it];
            const bool selected = editor.selectedZoomEventID() == e.id;
            const QColor color = regionColor(e.type.kind);
            const QRectF region(xForTime(e.timestamp), mid - 11, std::max(zoomDuration(e, settings) * pps, 20.0), 22);
            QPen pen = selected ? QPen(Qt::white, 2) : QPen(alpha(color, 0.6), 1);
            if (!e.zoomDurationOverride) pen.setDashPattern({3.0 / pen.widthF(), 2.0 / pen.widthF()});
            p.setPen(pen);
            p.setBrush(alpha(color, selected ? 0.6 : 0.35));
            p.drawRoundedRect(region, 3, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(Qt::white, 0.6));
            p.drawRoundedRect(QRectF(region.left() - 5 + 5, mid - 9, 6, 18), 1, 1);
            p.drawRoundedRect(QRectF(region.right() - 11 + 5, mid - 9, 6, 18), 1, 1);
        }
    }
    for (auto it = lo; it != hi; ++it) {
        const CursorEvent& e = events[*it];
        const bool selected = selectedEventIDs_.contains(e.id);
        const double d = selected ? 10 : 8;
        p.setPen(selected ? QPen(Qt::white, 2) : QPen(alpha(Qt::white, 0.8), 1));
        p.setBrush(markerColor(e.type.kind));
        p.drawEllipse(QRectF(xForTime(e.timestamp) - d / 2, mid - d / 2, d, d));
    }
    if (dragSelectStart_ && dragSelectEnd_) {
        const double a = kContentLeft - view_.scrollX() + std::min(*dragSelectStart_, *dragSelectEnd_);
        const double b = kContentLeft - view_.scrollX() + std::max(*dragSelectStart_, *dragSelectEnd_);
        const QColor accent = palette().color(QPalette::Highlight);
        p.setPen(QPen(alpha(accent, 0.5), 1));
        p.setBrush(alpha(accent, 0.15));
        p.drawRect(QRectF(a, row.top, b - a, row.height));
    }
    if (!selectedEventIDs_.empty()) {
        const QString text = QString::asprintf("%lld selected", static_cast<long long>(selectedEventIDs_.size()));
        const QFont badgeFont = uiFont(9, QFont::Medium);
        const double w = QFontMetricsF(badgeFont).horizontalAdvance(text) + 6 + 10 + 12;
        const QRectF capsule(kContentLeft, row.top + row.height - 2 - 15, w, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Theme::surfaceTertiary(), 0.9));
        p.drawRoundedRect(capsule, 4, 4);
        p.setFont(badgeFont);
        p.setPen(alpha(Qt::white, 0.7));
        p.drawText(capsule.adjusted(6, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        drawSymbol(p, "trash", QRectF(capsule.right() - 16, capsule.top(), 10, capsule.height()), 10, alpha(Theme::destructive(), 0.8));
    }
    if (clickHoverX_ && !dragSelectStart_ &&
        !isOverExistingRegion(events, clicks, settings, *clickHoverX_ / pps)) {
        const double x = kContentLeft - view_.scrollX() + *clickHoverX_ - 0.5;
        p.fillRect(QRectF(x, row.top, 1, row.height - 18), alpha(Qt::white, 0.3));
        const QRectF circle(x, row.top + row.height - 18, 18, 18);
        p.setPen(QPen(alpha(Qt::white, 0.5), 1));
        p.setBrush(Theme::surfaceElevated());
        p.drawEllipse(circle);
        drawSymbol(p, "plus", circle, 11, alpha(Qt::white, 0.8));
    }
}

TimelineCanvas::Hit TimelineCanvas::hitCursorLane(const Row& row, QPointF point) const {
    EditorState& editor = view_.editor();
    Hit hit;
    hit.kind = Kind::clickLane;
    hit.rect = QRectF(kContentLeft, row.top, width() - kContentLeft, row.height);
    if (!selectedEventIDs_.empty()) {
        const QString text = QString::asprintf("%lld selected", static_cast<long long>(selectedEventIDs_.size()));
        const double w = QFontMetricsF(uiFont(9, QFont::Medium)).horizontalAdvance(text) + 6 + 10 + 12;
        if (QRectF(kContentLeft + w - 18, row.top + row.height - 17, 18, 15).contains(point)) {
            hit.kind = Kind::selectionTrash;
            return hit;
        }
    }
    const CursorSettings& settings = editor.cursorSettings();
    if (!settings.clickZoomEnabled) return hit;
    const auto& events = editor.timeline().cursorEvents();
    const auto& clicks = const_cast<ClickIndex&>(clickIndex_).clicks(editor.timeline());
    const double pps = view_.pixelsPerSecond();
    const double mid = row.top + row.height / 2;
    // Nearby clicks only: the search starts a zoom span (at least 20 points) before the pointer.
    const double t = timeForX(point.x());
    double longest = 20 / pps;
    for (std::size_t i : clicks) longest = std::max(longest, zoomDuration(events[i], settings));
    auto lo = std::lower_bound(clicks.begin(), clicks.end(), t - longest - 16 / pps,
                               [&](std::size_t i, double v) { return events[i].timestamp < v; });
    auto hi = std::upper_bound(lo, clicks.end(), t + 16 / pps,
                               [&](double v, std::size_t i) { return v < events[i].timestamp; });
    for (auto it = hi; it != lo;) {
        const CursorEvent& e = events[*--it];
        const QRectF region(xForTime(e.timestamp), mid - 11, std::max(zoomDuration(e, settings) * pps, 20.0), 22);
        const QRectF start(region.left() - 5, mid - 18, 16, 36), end(region.right() - 11, mid - 18, 16, 36);
        hit.id = e.id;
        hit.rect = region;
        hit.itemTime = e.timestamp;
        if (end.contains(point)) {
            hit.kind = Kind::zoomEndHandle;
            return hit;
        }
        if (start.contains(point)) {
            hit.kind = Kind::zoomStartHandle;
            return hit;
        }
        if (region.contains(point)) {
            hit.kind = Kind::zoomRegion;
            return hit;
        }
    }
    hit.id = {};
    hit.rect = QRectF(kContentLeft, row.top, width() - kContentLeft, row.height);
    return hit;
}

void TimelineCanvas::clickCursorLane(const Hit& hit, QPointF point) {
    EditorState& editor = view_.editor();
    switch (hit.kind) {
        case Kind::zoomRegion:
            editor.selectZoomEvent(hit.id);
            editor.setRightPanelMode(RightPanelMode::cursor);
            break;
        case Kind::clickLane: {
            if (!selectedEventIDs_.empty()) {
                selectedEventIDs_.clear();
                updateRow(Row::Kind::cursor);
                emit dragSelectionChanged();
                break;
            }
            const double t = timeForX(point.x());
            const Timeline& timeline = editor.timeline();
            if (isOverExistingRegion(timeline.cursorEvents(), clickIndex_.clicks(timeline), editor.cursorSettings(), t))
                break;
            addZoomEvent(editor, std::max(0.0, std::min(timeline.duration(), t)));
            break;
        }
        case Kind::selectionTrash: deleteSelectedEvents(); break;
        default: break;
    }
}

void TimelineCanvas::dragClickSelection(QPointF point, bool ended) {
    if (ended) {
        dragSelectStart_.reset();
        dragSelectEnd_.reset();
        updateRow(Row::Kind::cursor);
        return;
    }
    EditorState& editor = view_.editor();
    const double pps = view_.pixelsPerSecond();
    dragSelectEnd_ = point.x() - kContentLeft + view_.scrollX();
    const double lo = std::min(*dragSelectStart_, *dragSelectEnd_) / pps;
    const double hi = std::max(*dragSelectStart_, *dragSelectEnd_) / pps;
    selectedEventIDs_ = clicksBetween(editor.timeline().cursorEvents(), clickIndex_.clicks(editor.timeline()), lo, hi);
    updateRow(Row::Kind::cursor);
    emit dragSelectionChanged();
}

void TimelineCanvas::deleteSelectedEvents() {
    if (selectedEventIDs_.empty()) return;
    deleteZoomEvents(view_.editor(), selectedEventIDs_);
    selectedEventIDs_.clear();
    updateRow(RowKind::cursor);
    emit dragSelectionChanged();
}

void TimelineCanvas::fillZoomMenu(QMenu& menu, const Hit& hit) {
    const Timeline& timeline = view_.editor().timeline();
    const auto index = cursorEventIndex(timeline, hit.id);
    if (index && timeline.cursorEvents()[*index].zoomDurationOverride)
        menu.addAction("Reset to Default Duration", this, [this, id = hit.id] { resetZoomDuration(view_.editor(), id); });
    menu.addAction("Delete Zoom Event", this, [this, id = hit.id] { deleteZoomEvent(view_.editor(), id); });
}

}  // namespace zelvo::editor
