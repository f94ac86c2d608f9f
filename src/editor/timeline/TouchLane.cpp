// The touch-gesture lane: one block per gesture with its kind's icon and name, the selected block's
// edge grips, the kind menu and the block's menu. Blocks that would overlap in time are put on
// tiers of their own, so no block covers another or cuts its name.
#include <algorithm>
#include <cmath>
#include <numeric>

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

constexpr double kMinimumBlockWidth = 26;
constexpr double kBlockGap = 2;       // between tiers, and above and below them
constexpr double kTierHeight = 19;    // a block's height once the lane has more than one tier
constexpr double kSingleHeight = 30;  // a block's height while every block has the lane to itself

double blockWidth(const TouchGesture& g, double pps) { return std::max(g.duration * pps, kMinimumBlockWidth); }

}  // namespace

const std::vector<int>& TimelineCanvas::touchTiers() const {
    const double pps = view_.pixelsPerSecond();
    if (touchTiersValid_ && touchTiersZoom_ == pps) return touchTiers_;
    const auto& gestures = view_.editor().timeline().touchGestures();
    std::vector<std::size_t> byStart(gestures.size());
    std::iota(byStart.begin(), byStart.end(), std::size_t{0});
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return gestures[a].startTime < gestures[b].startTime; });
    // Each block goes on the first tier whose last block ends before it starts.
    std::vector<double> tierEnds;
    touchTiers_.assign(gestures.size(), 0);
    for (std::size_t i : byStart) {
        const double left = gestures[i].startTime * pps;
        auto tier = std::find_if(tierEnds.begin(), tierEnds.end(), [&](double end) { return end <= left + 0.5; });
        if (tier == tierEnds.end()) tier = tierEnds.insert(tierEnds.end(), 0.0);
        *tier = left + blockWidth(gestures[i], pps);
        touchTiers_[i] = static_cast<int>(tier - tierEnds.begin());
    }
    touchTierCount_ = std::max<int>(1, static_cast<int>(tierEnds.size()));
    touchTiersZoom_ = pps;
    touchTiersValid_ = true;
    return touchTiers_;
}

double TimelineCanvas::touchLaneHeight() const {
    touchTiers();
    const double tiers = touchTierCount_;
    return std::max(kTouchLaneHeight, tiers * kTierHeight + (tiers + 1) * kBlockGap);
}

TimelineCanvas::GestureBlock TimelineCanvas::gestureBlock(const Row& row, std::size_t index) const {
    const TouchGesture& g = view_.editor().timeline().touchGestures()[index];
    const double pps = view_.pixelsPerSecond();
    const int tier = touchTiers()[index];
    GestureBlock block;
    const double left = xForTime(g.startTime), w = blockWidth(g, pps);
    if (touchTierCount_ == 1) {
        block.rect = QRectF(left, row.top + (row.height - kSingleHeight) / 2, w, kSingleHeight);
        block.icon = QRectF(left + 6, block.rect.center().y() - 9, 18, 18);
    } else {
        block.rect = QRectF(left, row.top + kBlockGap + tier * (kTierHeight + kBlockGap), w, kTierHeight);
        block.icon = QRectF(left + 4, block.rect.center().y() - 7.5, 15, 15);
    }
    // The kind's name only where the gesture is long enough and the whole name fits beside the icon.
    if (g.duration * pps > 74) {
        const QFont font = uiFont(kGestureLabelPixels);
        const QString text = fromView(touchKindInfo(g.kind).title);
        const double textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
        const QRectF room(block.icon.right() + 4, block.rect.top(), block.rect.right() - 6 - block.icon.right() - 4,
                          block.rect.height());
        if (textWidth <= room.width())
            block.label = Label{text, QRectF(room.left(), room.top(), textWidth, room.height()), font, alpha(Qt::white, 0.9)};
    }
    return block;
}

void TimelineCanvas::paintTouchLane(QPainter& p, const Row& row, const QRectF& area) {
    EditorState& editor = view_.editor();
    const double pps = view_.pixelsPerSecond();
    const double from = timeForX(area.left()) - 8 / pps, to = timeForX(area.right()) + 8 / pps;
    const QColor color = Theme::trackCamera();
    const auto& gestures = editor.timeline().touchGestures();
    for (std::size_t i = 0; i < gestures.size(); ++i) {
        const TouchGesture& g = gestures[i];
        if (g.startTime > to || g.startTime + blockWidth(g, pps) / pps < from) continue;
        const bool selected = editor.selectedTouchGestureID() == g.id;
        const GestureBlock block = gestureBlock(row, i);
        p.setPen(selected ? QPen(Qt::white, 2) : QPen(alpha(color, 0.6), 1));
        p.setBrush(alpha(color, selected ? 0.6 : 0.35));
        p.drawRoundedRect(block.rect, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(Qt::black, 0.25));
        p.drawRoundedRect(block.icon, 4, 4);
        drawSymbol(p, touchKindInfo(g.kind).icon, block.icon, block.icon.height() * 13 / 18, Qt::white);
        if (block.label) {
            p.setFont(block.label->font);
            p.setPen(block.label->color);
            p.drawText(block.label->rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, block.label->text);
        }
        if (selected) {
            const double grip = std::min(18.0, block.rect.height() - 6);
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(Qt::white, 0.7));
            p.drawRoundedRect(QRectF(block.rect.left() - 1, block.rect.center().y() - grip / 2, 4, grip), 1, 1);
            p.drawRoundedRect(QRectF(block.rect.right() - 3, block.rect.center().y() - grip / 2, 4, grip), 1, 1);
        }
    }
}

TimelineCanvas::Hit TimelineCanvas::hitTouchLane(const Row& row, QPointF point) const {
    EditorState& editor = view_.editor();
    Hit hit;
    hit.kind = Kind::touchLane;
    const auto& gestures = editor.timeline().touchGestures();
    const double pps = view_.pixelsPerSecond();
    const auto nearX = [&](const TouchGesture& g) {
        const double left = xForTime(g.startTime);
        return point.x() >= left - 6 && point.x() <= left + blockWidth(g, pps) + 6;
    };
    // The selected block's handles stand out of it, so they are tried first.
    for (std::size_t i = 0; i < gestures.size(); ++i) {
        const TouchGesture& g = gestures[i];
        if (editor.selectedTouchGestureID() != g.id) continue;
        if (!nearX(g)) continue;
        const QRectF block = gestureBlock(row, i).rect;
        const double reach = std::max(34.0, block.height() + 4);
        hit.id = g.id;
        hit.rect = block;
        hit.itemTime = g.startTime;
        if (QRectF(block.left() - 5, block.center().y() - reach / 2, 12, reach).contains(point)) {
            hit.kind = Kind::gestureLeftHandle;
            return hit;
        }
        if (QRectF(block.right() - 7, block.center().y() - reach / 2, 12, reach).contains(point)) {
            hit.kind = Kind::gestureRightHandle;
            return hit;
        }
    }
    for (std::size_t i = gestures.size(); i-- > 0;) {
        const TouchGesture& g = gestures[i];
        if (!nearX(g)) continue;
        const GestureBlock block = gestureBlock(row, i);
        if (!block.rect.contains(point)) continue;
        hit.id = g.id;
        hit.rect = block.rect;
        hit.itemTime = g.startTime;
        hit.kind = block.icon.contains(point) ? Kind::gestureKindMenu : Kind::gesture;
        return hit;
    }
    hit.id = {};
    return hit;
}

void TimelineCanvas::clickTouchLane(const Hit& hit) {
    EditorState& editor = view_.editor();
    switch (hit.kind) {
        case Kind::gesture:
            editor.setSelectedTouchGestureID(hit.id);
            editor.setRightPanelMode(RightPanelMode::touch);
            break;
        case Kind::gestureKindMenu: {
            QMenu menu(this);
            for (TouchGestureKind kind : kTouchGestureKinds) {
                menu.addAction(fromView(touchKindInfo(kind).title), this, [this, kind, id = hit.id] {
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

void TimelineCanvas::fillGestureMenu(QMenu& menu, const Hit& hit) {
    QMenu* change = menu.addMenu("Change type");
    for (TouchGestureKind kind : kTouchGestureKinds)
        change->addAction(fromView(touchKindInfo(kind).title), this,
                          [this, kind, id = hit.id] { changeGestureKind(view_.editor(), id, kind); });
    menu.addAction("Delete Gesture", this, [this, id = hit.id] { deleteGesture(view_.editor(), id); });
}

}  // namespace zelvo::editor
