#include "editor/timeline/TimelineCanvas.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include "editor/timeline/TimelineMath.h"
#include "editor/timeline/TimelinePaint.h"
#include "editor/timeline/TimelineSymbols.h"
#include "editor/timeline/TimelineView.h"

namespace zelvo::editor {
namespace {

using Kind = TimelineCanvas::Hit::Kind;
using RowKind = TimelineCanvas::Row::Kind;

QRectF cellButton(const QRectF& cell, double size) {
    return {cell.right() - 8 - size, cell.center().y() - size / 2, size, size};
}

// The lane a hit belongs to, which answers its clicks, drags and menu.
enum class Lane { none, labels, ruler, track, views, cursor, touch };

Lane laneOf(Kind kind) {
    switch (kind) {
        case Kind::none: return Lane::none;
        case Kind::ruler: return Lane::ruler;
        case Kind::labelColumn:
        case Kind::trackLabel:
        case Kind::trackMute:
        case Kind::viewsAdd:
        case Kind::cursorHeader:
        case Kind::cursorZoomSwitch:
        case Kind::touchHeader:
        case Kind::touchAdd: return Lane::labels;
        case Kind::trackRow:
        case Kind::clip:
        case Kind::clipLeftHandle:
        case Kind::clipRightHandle:
        case Kind::speedBadge: return Lane::track;
        case Kind::keyframeLane:
        case Kind::keyframe: return Lane::views;
        case Kind::clickLane:
        case Kind::zoomRegion:
        case Kind::zoomStartHandle:
        case Kind::zoomEndHandle:
        case Kind::selectionTrash: return Lane::cursor;
        case Kind::touchLane:
        case Kind::gesture:
        case Kind::gestureKindMenu:
        case Kind::gestureLeftHandle:
        case Kind::gestureRightHandle: return Lane::touch;
    }
    return Lane::none;
}

}  // namespace

TimelineCanvas::TimelineCanvas(TimelineView& view) : QWidget(&view), view_(view) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

TimelineCanvas::~TimelineCanvas() = default;

bool TimelineCanvas::showsCursorLane() const { return !view_.editor().timeline().cursorEvents().empty(); }

bool TimelineCanvas::showsTouchLane() const {
    return !view_.editor().timeline().touchGestures().empty() ||
           view_.editor().rightPanelMode() == RightPanelMode::touch;
}

std::vector<TimelineCanvas::Row> TimelineCanvas::rows() const {
    std::vector<Row> out;
    double y = kRulerHeight - scrollY_;
    const auto& tracks = view_.editor().timeline().tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        out.push_back({RowKind::track, i, y, tracks[i].height});
        y += tracks[i].height + 1;
    }
    out.push_back({RowKind::views, 0, y, kViewsLaneHeight});
    y += kViewsLaneHeight + 1;
    if (showsCursorLane()) {
        out.push_back({RowKind::cursor, 0, y, kCursorLaneHeight});
        y += kCursorLaneHeight + 1;
    }
    if (showsTouchLane()) out.push_back({RowKind::touch, 0, y, touchLaneHeight()});
    return out;
}

std::optional<TimelineCanvas::Row> TimelineCanvas::row(Row::Kind kind, std::size_t track) const {
    for (const Row& r : rows())
        if (r.kind == kind && (kind != RowKind::track || r.track == track)) return r;
    return std::nullopt;
}

double TimelineCanvas::contentHeight() const {
    double h = kRulerHeight;
    for (const auto& t : view_.editor().timeline().tracks()) h += t.height + 1;
    h += kViewsLaneHeight + 1;
    if (showsCursorLane()) h += kCursorLaneHeight + 1;
    if (showsTouchLane()) h += touchLaneHeight() + 1;
    return h;
}

void TimelineCanvas::setScrollY(double y) {
    const double clamped = std::clamp(y, 0.0, std::max(0.0, contentHeight() - height()));
    if (clamped == scrollY_) return;
    scrollY_ = clamped;
    update();
}

double TimelineCanvas::xForTime(double time) const {
    return kContentLeft + time * view_.pixelsPerSecond() - view_.scrollX();
}

double TimelineCanvas::timeForX(double x) const {
    return (x - kContentLeft + view_.scrollX()) / view_.pixelsPerSecond();
}

QRect TimelineCanvas::playheadStrip(double time) const {
    const double x = xForTime(time);
    return QRect(static_cast<int>(std::floor(x - 6)), 0, 13, height());
}

void TimelineCanvas::updateRow(Row::Kind kind, std::size_t track) {
    if (auto r = row(kind, track))
        update(QRect(0, static_cast<int>(std::floor(r->top)), width(), static_cast<int>(std::ceil(r->height)) + 1));
}

const std::vector<TimelineCanvas::TrackIndex>& TimelineCanvas::trackIndexes() {
    if (tracksIndexValid_) return tracksIndex_;
    const auto& tracks = view_.editor().timeline().tracks();
    tracksIndex_.assign(tracks.size(), {});
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        TrackIndex& index = tracksIndex_[t];
        const auto& clips = tracks[t].clips;
        index.byStart.resize(clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i) index.byStart[i] = i;
        std::stable_sort(index.byStart.begin(), index.byStart.end(),
                         [&](std::size_t a, std::size_t b) { return clips[a].startTime < clips[b].startTime; });
        index.starts.resize(clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i) {
            index.starts[i] = clips[index.byStart[i]].startTime;
            index.longest = std::max(index.longest, clips[i].duration);
        }
    }
    tracksIndexValid_ = true;
    return tracksIndex_;
}

std::vector<std::size_t> TimelineCanvas::visibleClips(std::size_t track, double from, double to) {
    const auto& indexes = trackIndexes();
    std::vector<std::size_t> out;
    if (track >= indexes.size()) return out;
    const TrackIndex& index = indexes[track];
    // A clip is never drawn narrower than 8 points, so a short one may reach past its end time.
    const double minimumWidth = 8 / view_.pixelsPerSecond();
    const double earliest = from - std::max(index.longest, minimumWidth);
    auto lo = std::lower_bound(index.starts.begin(), index.starts.end(), earliest);
    auto hi = std::upper_bound(index.starts.begin(), index.starts.end(), to);
    const auto& clips = view_.editor().timeline().tracks()[track].clips;
    for (auto it = lo; it != hi; ++it) {
        const std::size_t i = index.byStart[static_cast<std::size_t>(it - index.starts.begin())];
        const Clip& clip = clips[i];
        if (clip.startTime + std::max(clip.duration, minimumWidth) >= from) out.push_back(i);
    }
    std::sort(out.begin(), out.end());  // list order: later clips draw over earlier ones
    return out;
}

// ---- painting ----------------------------------------------------------------------------------

bool TimelineCanvas::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const Hit hit = hitTest(help->pos());
    QString text;
    if (hit.kind == Kind::trackMute)
        text = view_.editor().timeline().tracks()[hit.track].isMuted ? "Unmute" : "Mute";
    else if (hit.kind == Kind::cursorZoomSwitch)
        text = view_.editor().cursorSettings().clickZoomEnabled ? "Zoom on click enabled" : "Zoom on click disabled";
    else if (hit.kind == Kind::touchAdd)
        text = "Add a touch gesture at the playhead";
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this, hit.rect.toRect());
    return true;
}

void TimelineCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintArea(p, event->rect());
}

void TimelineCanvas::paintArea(QPainter& p, const QRect& exposed) {
    p.save();
    p.setClipRect(exposed);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(exposed, Theme::surfacePrimary());
    const QRectF area(exposed);
    const QRectF content(kContentLeft, 0, std::max(0.0, width() - kContentLeft), height());
    const QRectF contentArea = area & content;

    if (!contentArea.isEmpty()) {
        p.save();
        p.setClipRect(contentArea & QRectF(kContentLeft, kRulerHeight, content.width(), height()), Qt::IntersectClip);
        for (const Row& r : rows()) {
            const QRectF rowRect(kContentLeft, r.top, content.width(), r.height + 1);
            if (!rowRect.intersects(contentArea)) continue;
            switch (r.kind) {
                case RowKind::track: paintTrackRow(p, r, contentArea); break;
                case RowKind::views: paintViewsLane(p, r, contentArea); break;
                case RowKind::cursor: paintCursorLane(p, r, contentArea); break;
                case RowKind::touch: paintTouchLane(p, r, contentArea); break;
            }
            p.fillRect(QRectF(kContentLeft, r.top + r.height, content.width(), 1), separator());
        }
        p.restore();

        p.save();
        p.setClipRect(contentArea, Qt::IntersectClip);
        paintRuler(p, contentArea);
        EditorState& editor = view_.editor();
        const double pps = view_.pixelsPerSecond();
        if (const auto& range = editor.selectedTimeRange()) {
            const QRectF highlight(xForTime(range->start), 0, std::max((range->end - range->start) * pps, 2.0),
                                   height());
            if (highlight.intersects(contentArea)) {
                const QColor accent = palette().color(QPalette::Highlight);
                p.setPen(QPen(alpha(accent, 0.4), 1));
                p.setBrush(alpha(accent, 0.15));
                p.drawRect(highlight);
            }
        }
        const QRectF playhead(xForTime(editor.playhead()) - 1, 0, 2, height());
        if (playhead.intersects(contentArea)) p.fillRect(playhead, palette().color(QPalette::Highlight));
        p.restore();
    }
    if (area.left() < kContentLeft) paintLabelColumn(p, area);
    p.restore();
}

void TimelineCanvas::paintHeader(QPainter& p, const QRectF& cell, std::string_view icon, const QString& title,
                                 std::string_view button, const QColor& buttonColor) {
    p.fillRect(cell, Theme::surfaceSecondary());
    drawSymbol(p, icon, QRectF(cell.left() + 8, cell.top(), 16, cell.height()), 13, Theme::textSecondary());
    p.setFont(uiFont(11));
    p.setPen(Theme::textPrimary());
    p.drawText(QRectF(cell.left() + 30, cell.top(), cell.width() - 30 - 34, cell.height()),
               Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!button.empty()) drawSymbol(p, button, cellButton(cell, 22), 14, buttonColor);
}

void TimelineCanvas::paintLabelColumn(QPainter& p, const QRectF& area) {
    EditorState& editor = view_.editor();
    const QRectF column(0, 0, kLabelColumnWidth, height());
    p.fillRect(column & area, Theme::surfaceSecondary());
    p.save();
    p.setClipRect(QRectF(0, kRulerHeight, kLabelColumnWidth, height()) & area, Qt::IntersectClip);
    const auto& tracks = editor.timeline().tracks();
    for (const Row& r : rows()) {
        const QRectF cell(0, r.top, kLabelColumnWidth, r.height);
        if (!cell.adjusted(0, 0, 0, 1).intersects(area)) continue;
        switch (r.kind) {
            case RowKind::track: {
                const Track& track = tracks[r.track];
                p.fillRect(cell, Theme::surfaceSecondary());
                drawSymbol(p, trackSymbol(track.type), QRectF(8, cell.top(), 16, cell.height()), 13, Theme::textSecondary());
                p.setFont(uiFont(11));
                p.setPen(Theme::textPrimary());
                const QRectF name(30, cell.top(), kLabelColumnWidth - 30 - 36, cell.height());
                p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(p.font()).elidedText(QString::fromStdString(track.name), Qt::ElideRight, name.width()));
                drawSymbol(p, track.isMuted ? "speaker.slash.fill" : "speaker.fill", cellButton(cell, 22), 13,
                           track.isMuted ? Theme::destructive() : Theme::textSecondary());
                break;
            }
            case RowKind::views:
                paintHeader(p, cell, "rectangle.3.group", "Views", "plus.circle", Theme::textSecondary());
                break;
            case RowKind::cursor:
                paintHeader(p, cell, "cursorarrow.click.2", "Cursor", "magnifyingglass",
                            editor.cursorSettings().clickZoomEnabled ? palette().color(QPalette::Highlight)
                                                                     : Theme::textSecondary());
                break;
            case RowKind::touch:
                paintHeader(p, cell, "hand.tap", "Touch", "plus.circle", Theme::textSecondary());
                break;
        }
        p.fillRect(QRectF(0, r.top + r.height, kLabelColumnWidth, 1), separator());
    }
    p.restore();
    const QRectF header(0, 0, kLabelColumnWidth, kRulerHeight);
    if (header.intersects(area)) {
        p.fillRect(header, Theme::surfaceSecondary());
        p.setFont(uiFont(11));
        p.setPen(Theme::textSecondary());
        p.drawText(header.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, "Tracks");
    }
    p.fillRect(QRectF(kLabelColumnWidth, 0, 1, height()) & area, separator());
}

// ---- hit tests ---------------------------------------------------------------------------------

TimelineCanvas::Hit TimelineCanvas::hitTest(QPointF point) const {
    Hit hit;
    if (point.x() < kContentLeft) {
        hit.kind = Kind::labelColumn;
        if (point.y() < kRulerHeight) return hit;
        const auto& tracks = view_.editor().timeline().tracks();
        for (const Row& r : rows()) {
            const QRectF cell(0, r.top, kLabelColumnWidth, r.height);
            if (!cell.contains(point)) continue;
            const bool onButton = cellButton(cell, 22).contains(point);
            hit.rect = cell;
            switch (r.kind) {
                case RowKind::track:
                    hit.kind = onButton ? Kind::trackMute : Kind::trackLabel;
                    hit.track = r.track;
                    hit.trackID = tracks[r.track].id;
                    break;
                case RowKind::views: hit.kind = onButton ? Kind::viewsAdd : Kind::labelColumn; break;
                case RowKind::cursor: hit.kind = onButton ? Kind::cursorZoomSwitch : Kind::cursorHeader; break;
                case RowKind::touch: hit.kind = onButton ? Kind::touchAdd : Kind::touchHeader; break;
            }
            return hit;
        }
        return hit;
    }
    if (point.y() < kRulerHeight) {
        hit.kind = Kind::ruler;
        return hit;
    }
    for (const Row& r : rows()) {
        if (point.y() < r.top || point.y() >= r.top + r.height) continue;
        switch (r.kind) {
            case RowKind::track: return hitClipRow(r, point);
            case RowKind::views: return hitViewsLane(r, point);
            case RowKind::cursor: return hitCursorLane(r, point);
            case RowKind::touch: return hitTouchLane(r, point);
        }
    }
    return hit;
}

// ---- input -------------------------------------------------------------------------------------

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    press_ = Press{hitTest(event->position()), event->position(), false};
    if (press_->hit.kind == Kind::ruler) {
        // A plain click counts: the ruler's drag has no minimum distance.
        press_->dragging = true;
        drag(*press_, event->position());
    }
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!press_ || !(event->buttons() & Qt::LeftButton)) return hover(event->position());
    Press& press = *press_;
    if (!press.dragging) {
        const QPointF d = event->position() - press.position;
        const double distance = std::hypot(d.x(), d.y());
        double minimum = -1;
        switch (press.hit.kind) {
            case Kind::clipLeftHandle:
            case Kind::clipRightHandle: minimum = 2; break;
            case Kind::zoomStartHandle:
            case Kind::zoomEndHandle:
            case Kind::gestureLeftHandle:
            case Kind::gestureRightHandle: minimum = 1; break;
            case Kind::gesture:
            case Kind::gestureKindMenu:
            case Kind::keyframe: minimum = 3; break;
            case Kind::clickLane: minimum = 5; break;
            default: break;
        }
        if (minimum < 0 || distance < minimum) return;
        press.dragging = true;
        beginDrag(press);
    }
    drag(press, event->position());
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_) return QWidget::mouseReleaseEvent(event);
    Press press = *press_;
    press_.reset();
    if (press.dragging)
        endDrag(press, event->position());
    else
        click(press.hit, event->position());
    hover(event->position());
}

void TimelineCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && hitTest(event->position()).kind == Kind::keyframeLane) {
        addKeyframeAtPlayhead(view_.editor());
        return;
    }
    mousePressEvent(event);
}

void TimelineCanvas::beginDrag(Press& press) {
    const Hit& hit = press.hit;
    switch (hit.kind) {
        case Kind::clipLeftHandle:
        case Kind::clipRightHandle:
            trim_.emplace(hit.trackID, hit.id,
                          hit.kind == Kind::clipLeftHandle ? EdgeTrim::Edge::left : EdgeTrim::Edge::right);
            break;
        case Kind::zoomStartHandle:
        case Kind::zoomEndHandle:
            zoomDrag_.emplace(hit.id, hit.kind == Kind::zoomStartHandle ? ZoomHandleDrag::Handle::start
                                                                        : ZoomHandleDrag::Handle::end);
            break;
        case Kind::gesture:
        case Kind::gestureKindMenu: gestureDrag_.emplace(hit.id, GestureDrag::Kind::move); break;
        case Kind::gestureLeftHandle: gestureDrag_.emplace(hit.id, GestureDrag::Kind::left); break;
        case Kind::gestureRightHandle: gestureDrag_.emplace(hit.id, GestureDrag::Kind::right); break;
        case Kind::keyframe: keyframeDragID_ = hit.id; break;
        case Kind::clickLane: dragSelectStart_ = press.position.x() - kContentLeft + view_.scrollX(); break;
        default: break;
    }
}

void TimelineCanvas::drag(Press& press, QPointF point) {
    EditorState& editor = view_.editor();
    const double dx = point.x() - press.position.x();
    const double pps = view_.pixelsPerSecond();
    switch (press.hit.kind) {
        case Kind::ruler: dragRuler(point, false); break;
        case Kind::clipLeftHandle:
        case Kind::clipRightHandle:
            if (trim_) trim_->change(editor, dx, pps);
            break;
        case Kind::zoomStartHandle:
        case Kind::zoomEndHandle:
            if (zoomDrag_) zoomDrag_->change(editor, dx, pps);
            break;
        case Kind::gesture:
        case Kind::gestureKindMenu:
        case Kind::gestureLeftHandle:
        case Kind::gestureRightHandle:
            if (gestureDrag_) gestureDrag_->change(editor, dx, pps);
            break;
        case Kind::keyframe: dragKeyframe(press, point, false); break;
        case Kind::clickLane: dragClickSelection(point, false); break;
        default: break;
    }
}

void TimelineCanvas::endDrag(Press& press, QPointF point) {
    EditorState& editor = view_.editor();
    switch (press.hit.kind) {
        case Kind::ruler: dragRuler(point, true); break;
        case Kind::clipLeftHandle:
        case Kind::clipRightHandle:
            if (trim_) trim_->end(editor);
            trim_.reset();
            update();
            break;
        case Kind::zoomStartHandle:
        case Kind::zoomEndHandle:
            if (zoomDrag_) zoomDrag_->end(editor);
            zoomDrag_.reset();
            break;
        case Kind::gesture:
        case Kind::gestureKindMenu:
        case Kind::gestureLeftHandle:
        case Kind::gestureRightHandle:
            if (gestureDrag_) gestureDrag_->end();
            gestureDrag_.reset();
            break;
        case Kind::keyframe: dragKeyframe(press, point, true); break;
        case Kind::clickLane: dragClickSelection(point, true); break;
        default: break;
    }
}

void TimelineCanvas::clickHeader(const Hit& hit) {
    EditorState& editor = view_.editor();
    switch (hit.kind) {
        case Kind::trackLabel: labelTap(editor.timeline().tracks()[hit.track]); break;
        case Kind::trackMute: toggleTrackMute(hit.trackID); break;
        case Kind::viewsAdd:
            addKeyframeAtPlayhead(editor);
            send(editor, AnalyticsEvent::viewKeyframeAdded);
            break;
        case Kind::cursorHeader:
            editor.setRightPanelMode(RightPanelMode::cursor);
            editor.setSelectedLayerID(std::nullopt);
            send(editor, AnalyticsEvent::trackClicked, {{"track", std::string("Cursor")}});
            break;
        case Kind::cursorZoomSwitch: {
            CursorSettings settings = editor.cursorSettings();
            settings.clickZoomEnabled = !settings.clickZoomEnabled;
            editor.setCursorSettings(settings);
            send(editor, AnalyticsEvent::cursorZoomOnClickToggled, {{"enabled", settings.clickZoomEnabled}});
            break;
        }
        case Kind::touchHeader:
            editor.setRightPanelMode(RightPanelMode::touch);
            editor.setSelectedLayerID(std::nullopt);
            send(editor, AnalyticsEvent::trackClicked, {{"track", std::string("Touch")}});
            break;
        case Kind::touchAdd: view_.addTouchGesture(TouchGestureKind::tap); break;
        default: break;
    }
}

void TimelineCanvas::click(const Hit& hit, QPointF point) {
    switch (laneOf(hit.kind)) {
        case Lane::labels: clickHeader(hit); break;
        case Lane::track: clickTrackLane(hit, point); break;
        case Lane::views: view_.editor().selectKeyframe(hit.kind == Kind::keyframe ? std::optional(hit.id) : std::nullopt); break;
        case Lane::cursor: clickCursorLane(hit, point); break;
        case Lane::touch: clickTouchLane(hit); break;
        case Lane::none:
        case Lane::ruler: break;
    }
}

std::unique_ptr<QMenu> TimelineCanvas::contextMenuAt(QPointF point) {
    const Hit hit = hitTest(point);
    auto menu = std::make_unique<QMenu>(this);
    switch (hit.kind) {
        case Kind::clip:
        case Kind::clipLeftHandle:
        case Kind::clipRightHandle:
        case Kind::speedBadge: return fillClipMenu(*menu, hit) ? std::move(menu) : nullptr;
        case Kind::zoomRegion:
        case Kind::zoomStartHandle:
        case Kind::zoomEndHandle: fillZoomMenu(*menu, hit); return menu;
        case Kind::gesture:
        case Kind::gestureKindMenu:
        case Kind::gestureLeftHandle:
        case Kind::gestureRightHandle: fillGestureMenu(*menu, hit); return menu;
        case Kind::keyframe: return fillKeyframeMenu(*menu, hit) ? std::move(menu) : nullptr;
        default: return nullptr;
    }
}

void TimelineCanvas::contextMenuEvent(QContextMenuEvent* event) {
    if (auto menu = contextMenuAt(event->pos())) menu->exec(event->globalPos());
}

void TimelineCanvas::hover(QPointF point) {
    const Hit hit = hitTest(point);
    const std::optional<Uuid> previousClip = hoveredClip_;
    const bool onClip = hit.kind == Kind::clip || hit.kind == Kind::clipLeftHandle ||
                        hit.kind == Kind::clipRightHandle || hit.kind == Kind::speedBadge;
    if (!speedMenuOpen_) hoveredClip_ = onClip ? std::optional<Uuid>(hit.id) : std::nullopt;
    const std::optional<double> previousRazor = razorHoverX_;
    razorHoverX_ = view_.razorMode() && onClip ? std::optional<double>(point.x()) : std::nullopt;
    if (previousClip != hoveredClip_ || previousRazor != razorHoverX_) {
        if (hit.kind == Kind::trackRow || onClip) updateRow(RowKind::track, hit.track);
        if (previousClip != hoveredClip_) update(0, static_cast<int>(kRulerHeight), width(), height());
    }
    const std::optional<double> previousAdd = clickHoverX_;
    clickHoverX_ = hit.kind == Kind::clickLane ? std::optional<double>(point.x() - kContentLeft + view_.scrollX())
                                               : std::nullopt;
    if (previousAdd != clickHoverX_) updateRow(RowKind::cursor);

    Qt::CursorShape shape = Qt::ArrowCursor;
    const Track* track = (hit.kind == Kind::trackRow || onClip) ? &view_.editor().timeline().tracks()[hit.track] : nullptr;
    if (view_.razorMode() && track) {
        shape = Qt::CrossCursor;
    } else if (track && (view_.muteMode() || view_.hideMode())) {
        const bool accepts = view_.muteMode() ? isAudioKind(track->type) : isVideoKind(track->type);
        shape = accepts ? Qt::PointingHandCursor : (onClip ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    }
    if (hit.kind == Kind::clipLeftHandle || hit.kind == Kind::clipRightHandle || hit.kind == Kind::zoomStartHandle ||
        hit.kind == Kind::zoomEndHandle || hit.kind == Kind::gestureLeftHandle || hit.kind == Kind::gestureRightHandle)
        shape = Qt::SizeHorCursor;
    if (cursor().shape() != shape) setCursor(shape);
}

void TimelineCanvas::leaveEvent(QEvent* event) {
    if (!speedMenuOpen_ && hoveredClip_) {
        hoveredClip_.reset();
        update();
    }
    razorHoverX_.reset();
    if (clickHoverX_) {
        clickHoverX_.reset();
        updateRow(RowKind::cursor);
    }
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

}  // namespace zelvo::editor
