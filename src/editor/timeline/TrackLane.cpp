// The track rows: clips with their waveforms, labels, speed badges and trim grips; clicks by the
// active tool, the speed menu and the clip's menu, and the label column's track taps.
#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelinePaint.h"
#include "editor/timeline/TimelineSymbols.h"
#include "editor/timeline/TimelineView.h"
#include "editor/timeline/WaveformCache.h"

namespace zelvo::editor {
namespace {

using Kind = TimelineCanvas::Hit::Kind;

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

QString clipLabel(const Track& track, const Clip& clip) {
    QString text = track.type == Track::TrackType::overlays && clip.isDisabled ? QString() : fromView(look(track.type).label);
    if (clip.speed != 1) text += QString::asprintf(" %.1fx", clip.speed);
    return text;
}

// The trim handles are narrower on short clips, so a clickable core always stays.
double handleWidth(double clipWidth) { return std::min(16.0, clipWidth / 3); }

QString speedBadgeText(double speed) {
    if (speed == 1) return "x1";
    if (speed == std::floor(speed)) return QString::asprintf("x%d", static_cast<int>(speed));
    return QString::asprintf("x%.1f", speed);
}

QRectF speedBadgeRect(const QRectF& body, const QString& text) {
    const QFontMetricsF metrics(uiFont(10, QFont::DemiBold));
    const double w = metrics.horizontalAdvance(text) + 12, h = metrics.height() + 4;
    return {body.center().x() - w / 2, body.center().y() - h / 2, w, h};
}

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

std::string_view trackSymbol(Track::TrackType type) { return look(type).icon; }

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
    const QColor color = clip.isDisabled ? alpha(Theme::inactiveFill(), 0.4) : alpha(look(track.type).color(), 0.85);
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
        p.fillRect(QRectF(*razorHoverX_ - 1, body.top() - 2, 2, track.height), alpha(Theme::destructive(), 0.85));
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
    editor.playback().seek(time);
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

void TimelineCanvas::clickTrackLane(const Hit& hit, QPointF point) {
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
        default: break;
    }
}

void TimelineCanvas::toggleTrackMute(const Uuid& trackID) {
    EditorState& editor = view_.editor();
    auto tracks = editor.timeline().tracks();
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.id == trackID; });
    if (it == tracks.end()) return;
    it->isMuted = !it->isMuted;
    const bool muted = it->isMuted;
    const std::string name = it->name;
    editor.timeline().setTracks(std::move(tracks));
    send(editor, AnalyticsEvent::trackMuteToggled, {{"track", name}, {"muted", muted}});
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

bool TimelineCanvas::fillClipMenu(QMenu& menu, const Hit& hit) {
    EditorState& editor = view_.editor();
    const auto ref = findClip(editor.timeline().tracks(), hit.trackID, hit.id);
    if (!ref) return false;
    const double current = editor.timeline().tracks()[ref->track].clips[ref->clip].speed;
    menu.addSection("Speed");
    for (double speed : kClipSpeeds) {
        QAction* action = menu.addAction(speed == 1 ? QString("Normal") : QString::asprintf("%.1fx", speed), this,
                                         [this, hit, speed] { setClipSpeed(view_.editor(), hit.trackID, hit.id, speed); });
        action->setCheckable(true);
        action->setChecked(speed == current);
    }
    menu.addSeparator();
    menu.addAction("Mute Audio in Clip", this, [this, hit] { muteClipAudio(view_.editor(), hit.trackID, hit.id); });
    menu.addSeparator();
    menu.addAction("Delete Clip", this, [this, hit] { deleteClip(view_.editor(), hit.trackID, hit.id); });
    return true;
}

}  // namespace zelvo::editor
