// The view-keyframe lane: the bars between keyframes, the diamonds with their names and easings,
// dragging a keyframe in time and its menu.
#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelinePaint.h"
#include "editor/timeline/TimelineSymbols.h"
#include "editor/timeline/TimelineView.h"

namespace zelvo::editor {
namespace {

// A name is cut short beyond this, so that one long name does not hide its neighbours'.
constexpr double kLongestName = 96;
constexpr double kLabelGap = 6;
using Kind = TimelineCanvas::Hit::Kind;

}  // namespace

std::vector<TimelineCanvas::Label> TimelineCanvas::keyframeLabels(const Row& row, const QRectF& area) const {
    EditorState& editor = view_.editor();
    const auto& sorted = editor.cachedSortedKeyframes();
    const double pps = view_.pixelsPerSecond();
    // Keyframes whose labels reach into the area, and the neighbours those labels must keep clear of.
    const double reach = (kLongestName + kLabelGap + std::abs(keyframeDragOffset_)) / pps;
    const double from = timeForX(area.left()) - 2 * reach, to = timeForX(area.right()) + 2 * reach;
    const auto lo = static_cast<std::size_t>(
        std::lower_bound(sorted.begin(), sorted.end(), from, [](const ViewKeyframe& k, double t) { return k.time < t; }) -
        sorted.begin());
    const auto hi = static_cast<std::size_t>(
        std::upper_bound(sorted.begin(), sorted.end(), to, [](double t, const ViewKeyframe& k) { return t < k.time; }) -
        sorted.begin());
    const QFont nameFont = uiFont(kKeyframeNamePixels), badgeFont = uiFont(kEasingBadgePixels);
    const QFontMetricsF nameMetrics(nameFont), badgeMetrics(badgeFont);
    struct Group {
        double centre;
        QString name, badge;
        double nameWidth, badgeWidth;
        double half() const { return std::max(nameWidth, badgeWidth) / 2; }
    };
    std::vector<Group> groups;
    groups.reserve(hi - lo);
    for (std::size_t i = lo; i < hi; ++i) {
        const ViewKeyframe& k = sorted[i];
        const double offset = keyframeDragID_ == k.id ? keyframeDragOffset_ : 0;
        Group g{xForTime(k.time) + offset, nameMetrics.elidedText(QString::fromStdString(k.name), Qt::ElideRight, kLongestName),
                fromView(easingBadge(k.easing)), 0, 0};
        g.nameWidth = std::ceil(nameMetrics.horizontalAdvance(g.name));
        g.badgeWidth = std::ceil(badgeMetrics.horizontalAdvance(g.badge));
        // Texts of keyframes at the very start or end stay inside the lane.
        const double first = xForTime(0) + g.half() + 1, last = xForTime(0) + view_.contentWidth() - g.half() - 1;
        if (first <= last) g.centre = std::clamp(g.centre, first, last);
        groups.push_back(std::move(g));
    }
    const auto selectedAt = [&](std::size_t n) { return editor.selectedKeyframeID() == sorted[lo + n].id; };
    // A keyframe's texts show when they keep clear of every neighbour's (or it is the selected one):
    // decided from the neighbours alone, so every part of the lane paints the same.
    const auto clear = [&](std::size_t n) {
        const Group& g = groups[n];
        for (std::size_t m = 0; m < groups.size(); ++m) {
            if (m == n || std::abs(groups[m].centre - g.centre) > kLongestName + kLabelGap) continue;
            if (std::abs(groups[m].centre - g.centre) < g.half() + groups[m].half() + kLabelGap) return false;
        }
        return true;
    };
    std::vector<Label> out;
    for (std::size_t n = 0; n < groups.size(); ++n) {
        const Group& g = groups[n];
        if (g.centre + g.half() < area.left() || g.centre - g.half() > area.right()) continue;
        const bool selected = selectedAt(n);
        if (!selected && !clear(n)) continue;
        const std::size_t i = lo + n;
        const bool active = isKeyframeActive(sorted, i, editor.playhead(), editor.timeline().duration());
        const QColor tint = selected ? QColor(Qt::white) : active ? Theme::keyframeActive() : Theme::textSecondary();
        const double top = row.top + (row.height - 36) / 2;
        out.push_back({g.name, QRectF(g.centre - g.nameWidth / 2, top + 14, g.nameWidth, 11), nameFont, tint});
        out.push_back({g.badge, QRectF(g.centre - g.badgeWidth / 2, top + 25, g.badgeWidth, 11), badgeFont,
                       selected ? alpha(Qt::white, 0.7) : Theme::textTertiary()});
    }
    return out;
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
        const QColor tint = selected ? QColor(Qt::white) : active ? Theme::keyframeActive() : Theme::textSecondary();
        drawSymbol(p, "diamond.fill", QRectF(frame.left(), frame.top() + 2, 24, 12), 12, tint);
    }
    for (const Label& label : keyframeLabels(row, area)) {
        p.setFont(label.font);
        p.setPen(label.color);
        p.drawText(label.rect, Qt::AlignCenter | Qt::TextDontClip, label.text);
    }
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

void TimelineCanvas::dragKeyframe(const Press& press, QPointF point, bool ended) {
    const double dx = point.x() - press.position.x();
    if (!ended) {
        keyframeDragOffset_ = dx;
    } else {
        keyframeDragOffset_ = 0;
        keyframeDragID_.reset();
        moveKeyframe(view_.editor(), press.hit.id, press.hit.itemTime + dx / view_.pixelsPerSecond());
    }
    updateRow(Row::Kind::views);
}

bool TimelineCanvas::fillKeyframeMenu(QMenu& menu, const Hit& hit) {
    const auto& keyframes = view_.editor().viewKeyframes();
    auto it = std::find_if(keyframes.begin(), keyframes.end(), [&](const ViewKeyframe& k) { return k.id == hit.id; });
    if (it == keyframes.end()) return false;
    menu.addSection("Transition Easing");
    for (auto easing : kEasings) {
        QAction* action = menu.addAction(fromView(easingTitle(easing)), this,
                                         [this, easing, id = hit.id] { setKeyframeEasing(view_.editor(), id, easing); });
        action->setCheckable(true);
        action->setChecked(easing == it->easing);
    }
    menu.addSeparator();
    menu.addAction("Delete Keyframe", this, [this, id = hit.id] { deleteKeyframe(view_.editor(), id); });
    return true;
}

}  // namespace zelvo::editor
