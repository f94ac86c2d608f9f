#include "editor/timeline/TimelineCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include "accounts/AnalyticsService.h"
#include "editor/timeline/TimelineMath.h"
#include "editor/timeline/TimelineSymbols.h"
#include "editor/timeline/TimelineView.h"
#include "editor/timeline/WaveformCache.h"
#include "state/EditorState.h"
#include "ui/Theme.h"

namespace zelvo::editor {
namespace {

using Kind = TimelineCanvas::Hit::Kind;
using RowKind = TimelineCanvas::Row::Kind;

struct KindLook {
    std::string_view icon;
    QColor (*color)();
    std::string_view label;
};

const KindLook& look(Track::TrackType type) {
    static const KindLook table[] = {
        {"display", &Theme::trackScreen, "Screen"},
        {"camera", &Theme::trackCamera, "Camera"},
        {"music.note", &Theme::trackBgAudio, "Music"},
        {"mic", &Theme::trackMic, "Mic"},
        {"speaker.wave.2", &Theme::trackBgAudio, "System"},
        {"captions.bubble", &Theme::trackTranscript, "Captions"},
        {"cursorarrow", &Theme::trackCursor, "Cursor"},
        {"seal", &Theme::trackLogo, "Logo"},
        {"film.stack", &Theme::trackOverlays, "Overlay"},
        {"pencil.tip", &Theme::trackDrawing, "Drawing"},
    };
    return table[static_cast<std::size_t>(type)];
}

QColor alpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor separator() { return alpha(Theme::textPrimary(), 0.1); }
QColor systemGray() { return QColor::fromRgbF(0.557f, 0.557f, 0.576f); }
QColor systemPurple() { return QColor::fromRgbF(0.686f, 0.322f, 0.871f); }
QColor systemRed() { return QColor::fromRgbF(1.0f, 0.271f, 0.227f); }

QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

void send(EditorState& editor, AnalyticsEvent event, const AnalyticsProperties& properties = {}) {
    if (auto* analytics = editor.services().analytics) analytics->track(event, properties);
}

QString clipLabel(const Track& track, const Clip& clip) {
    QString text = track.type == Track::TrackType::overlays && clip.isDisabled
                       ? QString()
                       : QString::fromUtf8(look(track.type).label.data(), static_cast<int>(look(track.type).label.size()));
    if (clip.speed != 1) text += QString::asprintf(" %.1fx", clip.speed);
    return text;
}

QColor markerColor(CursorEvent::EventType::Kind kind) {
    if (kind == CursorEvent::EventType::Kind::rightClick) return QColor::fromRgbF(0.95f, 0.55f, 0.2f);
    if (kind == CursorEvent::EventType::Kind::doubleClick) return QColor::fromRgbF(0.9f, 0.3f, 0.9f);
    return Theme::trackCursor();
}

QColor regionColor(CursorEvent::EventType::Kind kind) {
    if (kind == CursorEvent::EventType::Kind::rightClick) return Theme::trackScreen();
    if (kind == CursorEvent::EventType::Kind::doubleClick) return Theme::trackCamera();
    return Theme::trackCursor();
}

// The trim handles are narrower on short clips, so a clickable core always stays.
double handleWidth(double clipWidth) { return std::min(16.0, clipWidth / 3); }

QRectF speedBadgeRect(const QRectF& body, const QString& text) {
    const QFontMetricsF metrics(uiFont(10, QFont::DemiBold));
    const double w = metrics.horizontalAdvance(text) + 12, h = metrics.height() + 4;
    return {body.center().x() - w / 2, body.center().y() - h / 2, w, h};
}

QRectF cellButton(const QRectF& cell, double size) {
    return {cell.right() - 8 - size, cell.center().y() - size / 2, size, size};
}

}  // namespace

QString speedBadgeText(double speed);
QString speedBadgeText(double speed) {
    if (speed == 1) return "x1";
    if (speed == std::floor(speed)) return QString::asprintf("x%d", static_cast<int>(speed));
    return QString::asprintf("x%.1f", speed);
}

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
    if (showsTouchLane()) out.push_back({RowKind::touch, 0, y, kTouchLaneHeight});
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
    if (showsTouchLane()) h += kTouchLaneHeight + 1;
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
    // Labels reach about 20 points either side of their tick.
    const double from = std::max(0.0, timeForX(area.left() - 40));
    const double to = std::min(duration, timeForX(area.right() + 40));
    const QColor tickColor = alpha(Qt::white, 0.25);
    const QFont labelFont = uiFont(8);
    p.setFont(labelFont);
    if (to >= from) {
        const auto first = static_cast<long long>(std::ceil(from / interval - 1e-9));
        const auto last = static_cast<long long>(std::floor(to / interval + 1e-9));
        p.setPen(QPen(tickColor, 0.5));
        for (long long k = first; k <= last; ++k) {
            const double t = static_cast<double>(k) * interval;
            const double x = xForTime(t);
            const bool isMajor = std::fmod(t, major) == 0;
            const double h = isMajor ? 12 : 5;
            p.setPen(QPen(tickColor, 0.5));
            p.drawLine(QPointF(x, kRulerHeight - h), QPointF(x, kRulerHeight));
            if (isMajor) {
                p.setPen(alpha(Qt::white, 0.4));
                p.drawText(QRectF(x + 12 - 30, 0, 60, 16), Qt::AlignCenter, QString::fromStdString(rulerLabel(t)));
            }
        }
    }
    const double endX = xForTime(duration) - 12;
    if (endX + 30 >= area.left() && endX - 30 <= area.right()) {
        p.setFont(uiFont(8, QFont::Medium));
        p.setPen(alpha(Qt::white, 0.55));
        p.drawText(QRectF(endX - 30, 0, 60, 16), Qt::AlignCenter, QString::fromStdString(rulerLabel(duration)));
    }
    const double head = xForTime(editor.playhead());
    if (head + 6 >= area.left() && head - 6 <= area.right()) {
        const QPointF triangle[] = {{head, 0}, {head + 5, 8}, {head - 5, 8}};
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawPolygon(triangle, 3);
    }
}

void TimelineCanvas::paintTrackRow(QPainter& p, const Row& row, const QRectF& area) {
    const Track& track = view_.editor().timeline().tracks()[row.track];
    const double from = timeForX(area.left()), to = timeForX(area.right());
    const double pps = view_.pixelsPerSecond();
    for (std::size_t i : visibleClips(row.track, from, to)) {
        const Clip& clip = track.clips[i];
        const double w = std::max(clip.duration * pps, 8.0);
        const double h = track.height - 4;
        // On whole pixels: a fill whose rows are each one span stays on this thread, while Qt hands
        // one of many part-covered spans to its thread pool, which for the hundreds of small clips of
        // a zoomed-out timeline costs far more than the fills.
        const double left = std::round(xForTime(clip.startTime)), top = std::round(row.top + (row.height - h) / 2);
        const QRectF body(left, top, std::round(left + w) - left, std::round(top + h) - top);
        paintClip(p, track, clip, body, area);
    }
}

void TimelineCanvas::paintClip(QPainter& p, const Track& track, const Clip& clip, const QRectF& body,
                               const QRectF& area) {
    EditorState& editor = view_.editor();
    const double pps = view_.pixelsPerSecond();
    p.save();
    p.setOpacity(clip.isDisabled ? 0.4 : 1);
    const QColor color = clip.isDisabled ? alpha(systemGray(), 0.4) : alpha(look(track.type).color(), 0.85);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(body, 4, 4);
    // The outline as a path, made only where a selection or a waveform needs it.
    const auto shape = [&body] {
        QPainterPath path;
        path.addRoundedRect(body, 4, 4);
        return path;
    };
    const bool selected = editor.selectedClipID() == clip.id;
    if (selected) p.strokePath(shape(), QPen(Qt::white, 2));

    if (auto* entry = view_.waveforms()->lookup(track, clip, pps, isTrimming(clip.id));
        entry && entry->samples && !entry->samples->empty()) {
        const bool frozen = isTrimming(clip.id) && entry->snapshotWidth > 0;
        const double width = frozen ? entry->snapshotWidth : body.width();
        const double offset = frozen ? -((clip.trimIn - entry->snapshotTrimIn) / clip.speed) * pps : 0;
        const QRectF wave(body.left() + offset, body.top(), width, body.height());
        const std::vector<float>& bars = view_.waveforms()->barsFor(*entry, width);
        if (!bars.empty()) {
            p.save();
            p.setClipPath(shape(), Qt::IntersectClip);
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(Qt::white, 0.55));
            const double pitch = wave.width() / static_cast<double>(bars.size());
            const QRectF visible = area & body;
            const auto first = static_cast<std::size_t>(std::max(0.0, std::floor((visible.left() - wave.left()) / pitch)));
            const auto last = static_cast<std::size_t>(std::clamp(std::ceil((visible.right() - wave.left()) / pitch),
                                                                  0.0, static_cast<double>(bars.size())));
            for (std::size_t i = first; i < last; ++i)
                p.drawRoundedRect(waveformBar(bars, entry->peak, i, wave), 0.5, 0.5);
            p.restore();
        }
    }

    const QString label = clipLabel(track, clip);
    // A label with no room for a few letters would only elide to "…", which costs a text shaping.
    if (!label.isEmpty() && body.width() > 28) {
        p.setFont(uiFont(10, QFont::Medium));
        p.setPen(Qt::white);
        const QRectF text(body.left() + 6, body.top() + 2, std::max(0.0, body.width() - 12), 14);
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                   QFontMetricsF(p.font()).elidedText(label, Qt::ElideRight, text.width()));
    }
    if (isVideoKind(track.type) && (hoveredClip_ == clip.id || clip.speed != 1)) {
        const QString text = speedBadgeText(clip.speed);
        const QRectF badge = speedBadgeRect(body, text);
        p.setPen(Qt::NoPen);
        p.setBrush(clip.speed != 1 ? alpha(Qt::white, 0.25) : alpha(Qt::black, 0.35));
        p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        QFont badgeFont("DejaVu Sans Mono");
        badgeFont.setPixelSize(10);
        badgeFont.setWeight(QFont::DemiBold);
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, text);
    }
    if (isVideoKind(track.type) && clip.isDisabled)
        drawSymbol(p, "eye.slash.fill", body, 15, alpha(Qt::white, 0.9));
    if (view_.razorMode() && razorHoverX_ && hoveredClip_ == clip.id)
        p.fillRect(QRectF(*razorHoverX_ - 1, body.top() - 2, 2, track.height), alpha(systemRed(), 0.85));
    // A clip too narrow for its grips to stand apart shows none; its edges still drag.
    if (!view_.razorMode() && body.width() >= 24) {
        const double hw = handleWidth(body.width());
        const double barHeight = std::max(0.0, track.height - 10);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::white, 0.5));
        for (double left : {body.left(), body.right() - hw})
            p.drawRoundedRect(QRectF(std::round(left + hw / 2 - 2), std::round(body.center().y() - barHeight / 2), 4,
                                     std::round(barHeight)),
                              2, 2);
    }
    p.restore();
}

void TimelineCanvas::paintViewsLane(QPainter& p, const Row& row, const QRectF& area) {
    EditorState& editor = view_.editor();
    const auto& sorted = editor.cachedSortedKeyframes();
    const double pps = view_.pixelsPerSecond();
    const double margin = 16 / pps + std::abs(keyframeDragOffset_) / pps;
    const double from = timeForX(area.left()) - margin, to = timeForX(area.right()) + margin;
    auto byTime = [](const ViewKeyframe& k, double t) { return k.time < t; };
    const auto lo = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), from, byTime) - sorted.begin());
    const auto hi = static_cast<std::size_t>(
        std::upper_bound(sorted.begin(), sorted.end(), to, [](double t, const ViewKeyframe& k) { return t < k.time; }) -
        sorted.begin());
    const QColor camera = Theme::trackCamera();
    for (std::size_t i = std::max<std::size_t>(lo, 1); i < std::min(sorted.size(), hi + 1); ++i) {
        const double x0 = xForTime(sorted[i - 1].time);
        const QRectF bar(x0, row.top + (row.height - 18) / 2, std::max((sorted[i].time - sorted[i - 1].time) * pps, 4.0), 18);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0, alpha(camera, 0.15));
        gradient.setColorAt(1, alpha(camera, 0.35));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(bar, 3, 3);
    }
    const double duration = editor.timeline().duration();
    for (std::size_t i = lo; i < hi && i < sorted.size(); ++i) {
        const ViewKeyframe& k = sorted[i];
        const bool selected = editor.selectedKeyframeID() == k.id;
        const bool active = isKeyframeActive(sorted, i, editor.playhead(), duration);
        const double offset = keyframeDragID_ == k.id ? keyframeDragOffset_ : 0;
        const QRectF frame(xForTime(k.time) + offset - 12, row.top + (row.height - 36) / 2, 24, 36);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(camera, 0.5));
            p.drawRoundedRect(frame.adjusted(-2, 0, 2, 0), 4, 4);
        }
        const QColor tint = selected ? QColor(Qt::white) : active ? systemPurple() : Theme::textSecondary();
        drawSymbol(p, "diamond.fill", QRectF(frame.left(), frame.top() + 4, 24, 13), 12, tint);
        // Names of keyframes packed closer than a label's width would only overprint each other.
        const auto gap = [&](std::size_t a, std::size_t b) { return (sorted[b].time - sorted[a].time) * pps; };
        const bool room = selected || ((i == 0 || gap(i - 1, i) >= 48) && (i + 1 >= sorted.size() || gap(i, i + 1) >= 48));
        if (!room) continue;
        p.setFont(uiFont(7));
        p.setPen(tint);
        p.drawText(QRectF(frame.left() - 20, frame.top() + 17, 64, 9), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromStdString(k.name));
        p.setFont(uiFont(6));
        p.setPen(selected ? alpha(Qt::white, 0.7) : Theme::textTertiary());
        p.drawText(QRectF(frame.left() - 20, frame.top() + 26, 64, 8), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromUtf8(easingBadge(k.easing).data(), static_cast<int>(easingBadge(k.easing).size())));
    }
}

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
        drawSymbol(p, "trash", QRectF(capsule.right() - 16, capsule.top(), 10, capsule.height()), 10, alpha(systemRed(), 0.8));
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

void TimelineCanvas::paintTouchLane(QPainter& p, const Row& row, const QRectF& area) {
    EditorState& editor = view_.editor();
    const double pps = view_.pixelsPerSecond();
    const double from = timeForX(area.left()) - 8 / pps, to = timeForX(area.right()) + 8 / pps;
    const QColor color = Theme::trackCamera();
    for (const TouchGesture& g : editor.timeline().touchGestures()) {
        const double w = std::max(g.duration * pps, 26.0);
        if (g.startTime > to || g.startTime + w / pps < from) continue;
        const bool selected = editor.selectedTouchGestureID() == g.id;
        const QRectF block(xForTime(g.startTime), row.top + (row.height - 30) / 2, w, 30);
        p.setPen(selected ? QPen(Qt::white, 2) : QPen(alpha(color, 0.6), 1));
        p.setBrush(alpha(color, selected ? 0.6 : 0.35));
        p.drawRoundedRect(block, 3, 3);
        const QRectF icon(block.left() + 6, block.center().y() - 9, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::black, 0.25));
        p.drawRoundedRect(icon, 4, 4);
        drawSymbol(p, touchKindInfo(g.kind).icon, icon, 13, Qt::white);
        if (g.duration * pps > 74) {
            p.setFont(uiFont(9));
            p.setPen(alpha(Qt::white, 0.9));
            const auto& label = touchKindInfo(g.kind).title;
            p.drawText(QRectF(icon.right() + 4, block.top(), block.right() - icon.right() - 6, 30),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(label.data(), static_cast<int>(label.size())));
        }
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(Qt::white, 0.7));
            p.drawRoundedRect(QRectF(block.left() - 5 + 4, block.center().y() - 9, 4, 18), 1, 1);
            p.drawRoundedRect(QRectF(block.right() - 7 + 4, block.center().y() - 9, 4, 18), 1, 1);
        }
    }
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
                drawSymbol(p, look(track.type).icon, QRectF(8, cell.top(), 16, cell.height()), 13, Theme::textSecondary());
                p.setFont(uiFont(11));
                p.setPen(Theme::textPrimary());
                const QRectF name(30, cell.top(), kLabelColumnWidth - 30 - 36, cell.height());
                p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(p.font()).elidedText(QString::fromStdString(track.name), Qt::ElideRight, name.width()));
                drawSymbol(p, track.isMuted ? "speaker.slash.fill" : "speaker.fill", cellButton(cell, 22), 13,
                           track.isMuted ? systemRed() : Theme::textSecondary());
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

TimelineCanvas::Hit TimelineCanvas::hitClipRow(const Row& row, QPointF point) const {
    const Track& track = view_.editor().timeline().tracks()[row.track];
    Hit hit;
    hit.kind = Kind::trackRow;
    hit.track = row.track;
    hit.trackID = track.id;
    const double pps = view_.pixelsPerSecond();
    // The topmost clip wins: later clips are drawn over earlier ones.
    for (std::size_t i = track.clips.size(); i-- > 0;) {
        const Clip& clip = track.clips[i];
        const QRectF body(xForTime(clip.startTime), row.top, std::max(clip.duration * pps, 8.0), row.height);
        if (!body.contains(point)) continue;
        hit.id = clip.id;
        hit.rect = body;
        hit.itemTime = clip.startTime;
        hit.kind = Kind::clip;
        const double h = track.height - 4;
        const QRectF shown(body.left(), row.top + (row.height - h) / 2, body.width(), h);
        if (isVideoKind(track.type) && (hoveredClip_ == clip.id || clip.speed != 1) &&
            speedBadgeRect(shown, speedBadgeText(clip.speed)).contains(point))
            hit.kind = Kind::speedBadge;
        else if (!view_.razorMode() && point.x() < body.left() + handleWidth(body.width()))
            hit.kind = Kind::clipLeftHandle;
        else if (!view_.razorMode() && point.x() >= body.right() - handleWidth(body.width()))
            hit.kind = Kind::clipRightHandle;
        return hit;
    }
    return hit;
}

TimelineCanvas::Hit TimelineCanvas::hitViewsLane(const Row& row, QPointF point) const {
    EditorState& editor = view_.editor();
    Hit hit;
    hit.kind = Kind::keyframeLane;
    const auto& sorted = editor.cachedSortedKeyframes();
    for (std::size_t i = sorted.size(); i-- > 0;) {
        const QRectF frame(xForTime(sorted[i].time) - 12, row.top + (row.height - 36) / 2, 24, 36);
        if (!frame.contains(point)) continue;
        hit.kind = Kind::keyframe;
        hit.id = sorted[i].id;
        hit.rect = frame;
        hit.itemTime = sorted[i].time;
        return hit;
    }
    return hit;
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

TimelineCanvas::Hit TimelineCanvas::hitTouchLane(const Row& row, QPointF point) const {
    EditorState& editor = view_.editor();
    Hit hit;
    hit.kind = Kind::touchLane;
    const double pps = view_.pixelsPerSecond();
    const auto& gestures = editor.timeline().touchGestures();
    // The selected block's handles stand out of it, so they are tried first.
    for (const TouchGesture& g : gestures) {
        if (editor.selectedTouchGestureID() != g.id) continue;
        const QRectF block(xForTime(g.startTime), row.top + (row.height - 30) / 2, std::max(g.duration * pps, 26.0), 30);
        hit.id = g.id;
        hit.rect = block;
        hit.itemTime = g.startTime;
        if (QRectF(block.left() - 5, block.center().y() - 17, 12, 34).contains(point)) {
            hit.kind = Kind::gestureLeftHandle;
            return hit;
        }
        if (QRectF(block.right() - 7, block.center().y() - 17, 12, 34).contains(point)) {
            hit.kind = Kind::gestureRightHandle;
            return hit;
        }
    }
    for (std::size_t i = gestures.size(); i-- > 0;) {
        const TouchGesture& g = gestures[i];
        const QRectF block(xForTime(g.startTime), row.top + (row.height - 30) / 2, std::max(g.duration * pps, 26.0), 30);
        if (!block.contains(point)) continue;
        hit.id = g.id;
        hit.rect = block;
        hit.itemTime = g.startTime;
        hit.kind = QRectF(block.left() + 6, block.center().y() - 9, 18, 18).contains(point) ? Kind::gestureKindMenu
                                                                                            : Kind::gesture;
        return hit;
    }
    hit.id = {};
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
        case Kind::ruler:
            editor.setPlayhead(std::max(0.0, std::min(editor.timeline().duration(), timeForX(point.x()))));
            break;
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
        case Kind::keyframe:
            keyframeDragOffset_ = dx;
            updateRow(RowKind::views);
            break;
        case Kind::clickLane: {
            dragSelectEnd_ = point.x() - kContentLeft + view_.scrollX();
            const double lo = std::min(*dragSelectStart_, *dragSelectEnd_) / pps;
            const double hi = std::max(*dragSelectStart_, *dragSelectEnd_) / pps;
            selectedEventIDs_ = clicksBetween(editor.timeline().cursorEvents(), clickIndex_.clicks(editor.timeline()), lo, hi);
            updateRow(RowKind::cursor);
            emit dragSelectionChanged();
            break;
        }
        default: break;
    }
}

void TimelineCanvas::endDrag(Press& press, QPointF point) {
    EditorState& editor = view_.editor();
    switch (press.hit.kind) {
        case Kind::ruler: {
            const double t = std::max(0.0, std::min(editor.timeline().duration(), timeForX(point.x())));
            editor.seek(t);
            send(editor, AnalyticsEvent::playheadSeeked);
            break;
        }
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
        case Kind::keyframe: {
            const double dx = point.x() - press.position.x();
            keyframeDragOffset_ = 0;
            keyframeDragID_.reset();
            moveKeyframe(editor, press.hit.id, press.hit.itemTime + dx / view_.pixelsPerSecond());
            updateRow(RowKind::views);
            break;
        }
        case Kind::clickLane:
            dragSelectStart_.reset();
            dragSelectEnd_.reset();
            updateRow(RowKind::cursor);
            break;
        default: break;
    }
}

void TimelineCanvas::selectScreenOrPanel(Track::TrackType type) {
    EditorState& editor = view_.editor();
    auto panel = [&](std::optional<RightPanelMode> mode) {
        editor.setSelectedLayerID(std::nullopt);
        if (mode) editor.setRightPanelMode(*mode);
    };
    switch (type) {
        case Track::TrackType::screenVideo: break;  // handled by the caller, which knows the clip's layer
        case Track::TrackType::cameraVideo: panel(RightPanelMode::camera); break;
        case Track::TrackType::backgroundAudio:
        case Track::TrackType::voiceAudio:
        case Track::TrackType::systemAudio: panel(RightPanelMode::audio); break;
        case Track::TrackType::transcription: panel(RightPanelMode::captions); break;
        case Track::TrackType::cursorEvents: panel(RightPanelMode::cursor); break;
        case Track::TrackType::logo: panel(RightPanelMode::settings); break;
        case Track::TrackType::overlays: panel(RightPanelMode::layouts); break;
        case Track::TrackType::drawing: panel(std::nullopt); break;
    }
}

namespace {
// The layer a screen item opens: the item's own layer when it is a screen layer, else the first one.
std::optional<Uuid> screenLayer(const EditorState& editor, const std::optional<Uuid>& preferred) {
    const auto& layers = editor.layers();
    if (preferred)
        for (const auto& layer : layers)
            if (layer.id == *preferred && layer.source.type != CapturedSourceType::camera) return layer.id;
    for (const auto& layer : layers)
        if (layer.source.type != CapturedSourceType::camera) return layer.id;
    return std::nullopt;
}
}  // namespace

void TimelineCanvas::labelTap(const Track& track) {
    EditorState& editor = view_.editor();
    if (track.type == Track::TrackType::screenVideo) {
        if (auto id = screenLayer(editor, std::nullopt)) {
            editor.setSelectedLayerID(id);
            editor.setRightPanelMode(RightPanelMode::layer);
        }
    } else {
        selectScreenOrPanel(track.type);
    }
    send(editor, AnalyticsEvent::trackClicked, {{"track", track.name}});
}

void TimelineCanvas::clipClick(const Hit& hit, QPointF point) {
    EditorState& editor = view_.editor();
    const auto ref = findClip(editor.timeline().tracks(), hit.trackID, hit.id);
    if (!ref) return;
    const Track track = editor.timeline().tracks()[ref->track];
    const Clip clip = track.clips[ref->clip];
    const double time = clip.startTime + (point.x() - hit.rect.left()) / view_.pixelsPerSecond();
    if (view_.razorMode()) return view_.splitClipsAtTime(time);
    if (view_.muteMode()) {
        if (isAudioKind(track.type)) view_.toggleClipMute(clip.id, track.id);
        return;
    }
    if (view_.hideMode()) {
        if (isVideoKind(track.type)) view_.toggleClipMute(clip.id, track.id);
        return;
    }
    editor.selectClip(editor.selectedClipID() == clip.id ? std::nullopt : std::optional<Uuid>(clip.id));
    editor.seek(time);
    if (track.type == Track::TrackType::screenVideo) {
        if (auto id = screenLayer(editor, clip.layerID)) {
            editor.setSelectedLayerID(id);
            editor.setRightPanelMode(RightPanelMode::layer);
        }
    } else {
        selectScreenOrPanel(track.type);
    }
    send(editor, AnalyticsEvent::trackClicked, {{"track", track.name}});
}

void TimelineCanvas::click(const Hit& hit, QPointF point) {
    EditorState& editor = view_.editor();
    switch (hit.kind) {
        case Kind::clip:
        case Kind::clipLeftHandle:
        case Kind::clipRightHandle: clipClick(hit, point); break;
        case Kind::speedBadge:
            if (view_.razorMode() || view_.muteMode() || view_.hideMode())
                clipClick(hit, point);
            else
                showSpeedMenu(hit);
            break;
        case Kind::trackLabel: labelTap(editor.timeline().tracks()[hit.track]); break;
        case Kind::trackMute: {
            auto tracks = editor.timeline().tracks();
            auto it = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.id == hit.trackID; });
            if (it == tracks.end()) break;
            it->isMuted = !it->isMuted;
            const bool muted = it->isMuted;
            const std::string name = it->name;
            editor.timeline().setTracks(std::move(tracks));
            send(editor, AnalyticsEvent::trackMuteToggled, {{"track", name}, {"muted", muted}});
            break;
        }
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
        case Kind::keyframe: editor.selectKeyframe(hit.id); break;
        case Kind::keyframeLane: editor.selectKeyframe(std::nullopt); break;
        case Kind::zoomRegion:
            editor.selectZoomEvent(hit.id);
            editor.setRightPanelMode(RightPanelMode::cursor);
            break;
        case Kind::clickLane: {
            if (!selectedEventIDs_.empty()) {
                selectedEventIDs_.clear();
                updateRow(RowKind::cursor);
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
        case Kind::gesture:
            editor.setSelectedTouchGestureID(hit.id);
            editor.setRightPanelMode(RightPanelMode::touch);
            break;
        case Kind::gestureKindMenu: {
            QMenu menu(this);
            for (TouchGestureKind kind : kTouchGestureKinds) {
                const auto& label = touchKindInfo(kind).title;
                menu.addAction(QString::fromUtf8(label.data(), static_cast<int>(label.size())), this, [this, kind, id = hit.id] {
                    changeGestureKind(view_.editor(), id, kind);
                    send(view_.editor(), AnalyticsEvent::touchGestureEdited,
                         {{"kind", std::string(enumTable(kind).rawValue(kind))}});
                });
            }
            menu.exec(mapToGlobal(hit.rect.bottomLeft().toPoint()));
            break;
        }
        case Kind::touchLane: editor.setSelectedTouchGestureID(std::nullopt); break;
        default: break;
    }
}

void TimelineCanvas::deleteSelectedEvents() {
    if (selectedEventIDs_.empty()) return;
    deleteZoomEvents(view_.editor(), selectedEventIDs_);
    selectedEventIDs_.clear();
    updateRow(RowKind::cursor);
    emit dragSelectionChanged();
}

void TimelineCanvas::showSpeedMenu(const Hit& hit) {
    const auto ref = findClip(view_.editor().timeline().tracks(), hit.trackID, hit.id);
    if (!ref) return;
    const double current = view_.editor().timeline().tracks()[ref->track].clips[ref->clip].speed;
    QMenu menu(this);
    for (double speed : kClipSpeeds) {
        QAction* action = menu.addAction(speed == 1 ? QString("Normal (x1)") : QString::asprintf("x%.1f", speed), this,
                                         [this, hit, speed] { setClipSpeed(view_.editor(), hit.trackID, hit.id, speed); });
        action->setCheckable(true);
        action->setChecked(speed == current);
    }
    speedMenuOpen_ = true;
    menu.exec(mapToGlobal(hit.rect.bottomLeft().toPoint()));
    speedMenuOpen_ = false;
    hoveredClip_.reset();
    update();
}

std::unique_ptr<QMenu> TimelineCanvas::contextMenuAt(QPointF point) {
    const Hit hit = hitTest(point);
    EditorState& editor = view_.editor();
    auto menu = std::make_unique<QMenu>(this);
    switch (hit.kind) {
        case Kind::clip:
        case Kind::clipLeftHandle:
        case Kind::clipRightHandle:
        case Kind::speedBadge: {
            const auto ref = findClip(editor.timeline().tracks(), hit.trackID, hit.id);
            if (!ref) return nullptr;
            const double current = editor.timeline().tracks()[ref->track].clips[ref->clip].speed;
            menu->addSection("Speed");
            for (double speed : kClipSpeeds) {
                QAction* action = menu->addAction(speed == 1 ? QString("Normal") : QString::asprintf("%.1fx", speed), this,
                                                  [this, hit, speed] { setClipSpeed(view_.editor(), hit.trackID, hit.id, speed); });
                action->setCheckable(true);
                action->setChecked(speed == current);
            }
            menu->addSeparator();
            menu->addAction("Mute Audio in Clip", this, [this, hit] { muteClipAudio(view_.editor(), hit.trackID, hit.id); });
            menu->addSeparator();
            menu->addAction("Delete Clip", this, [this, hit] { deleteClip(view_.editor(), hit.trackID, hit.id); });
            return menu;
        }
        case Kind::zoomRegion:
        case Kind::zoomStartHandle:
        case Kind::zoomEndHandle: {
            const auto index = cursorEventIndex(editor.timeline(), hit.id);
            if (index && editor.timeline().cursorEvents()[*index].zoomDurationOverride)
                menu->addAction("Reset to Default Duration", this, [this, id = hit.id] { resetZoomDuration(view_.editor(), id); });
            menu->addAction("Delete Zoom Event", this, [this, id = hit.id] { deleteZoomEvent(view_.editor(), id); });
            return menu;
        }
        case Kind::gesture:
        case Kind::gestureKindMenu:
        case Kind::gestureLeftHandle:
        case Kind::gestureRightHandle: {
            QMenu* change = menu->addMenu("Change type");
            for (TouchGestureKind kind : kTouchGestureKinds) {
                const auto& label = touchKindInfo(kind).title;
                change->addAction(QString::fromUtf8(label.data(), static_cast<int>(label.size())), this,
                                  [this, kind, id = hit.id] { changeGestureKind(view_.editor(), id, kind); });
            }
            menu->addAction("Delete Gesture", this, [this, id = hit.id] { deleteGesture(view_.editor(), id); });
            return menu;
        }
        case Kind::keyframe: {
            const auto& keyframes = editor.viewKeyframes();
            auto it = std::find_if(keyframes.begin(), keyframes.end(), [&](const ViewKeyframe& k) { return k.id == hit.id; });
            if (it == keyframes.end()) return nullptr;
            menu->addSection("Transition Easing");
            for (auto easing : kEasings) {
                const auto title = easingTitle(easing);
                QAction* action = menu->addAction(QString::fromUtf8(title.data(), static_cast<int>(title.size())), this,
                                                  [this, easing, id = hit.id] { setKeyframeEasing(view_.editor(), id, easing); });
                action->setCheckable(true);
                action->setChecked(easing == it->easing);
            }
            menu->addSeparator();
            menu->addAction("Delete Keyframe", this, [this, id = hit.id] { deleteKeyframe(view_.editor(), id); });
            return menu;
        }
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
