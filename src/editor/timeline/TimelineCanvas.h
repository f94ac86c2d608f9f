#pragma once
// Everything of the timeline below its bar, painted in one widget: the label column with its headers,
// the ruler, the track rows with their clips, and the view-keyframe, click-zoom and touch lanes.
// Painting walks only what lies in the exposed rectangle (binary searches over items kept in time
// order), so neither the length of the project nor the zoom drives its cost. Each lane's painting,
// hit test, clicks, drags and menu live in a file of its own (TimelineRuler.cpp, TrackLane.cpp,
// ViewsLane.cpp, CursorLane.cpp, TouchLane.cpp). Thread: main thread.

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include "editor/timeline/ClipOperations.h"
#include "editor/timeline/LaneOperations.h"
#include "editor/timeline/TimelineMath.h"

class QMenu;

namespace zelvo::editor {

class TimelineView;

inline constexpr double kRulerHeight = 24;
inline constexpr double kViewsLaneHeight = 36;
inline constexpr double kCursorLaneHeight = 36;
inline constexpr double kTouchLaneHeight = 44;  // with its blocks in one or two tiers; more tiers make it taller
inline constexpr double kContentLeft = kLabelColumnWidth + 1;

class TimelineCanvas : public QWidget {
    Q_OBJECT

public:
    struct Row {
        enum class Kind { track, views, cursor, touch } kind;
        std::size_t track = 0;
        double top = 0;  // widget y
        double height = 0;
    };

    struct Hit {
        enum class Kind {
            none,
            ruler,
            labelColumn,
            trackLabel,
            trackMute,
            viewsAdd,
            cursorHeader,
            cursorZoomSwitch,
            touchHeader,
            touchAdd,
            trackRow,
            clip,
            clipLeftHandle,
            clipRightHandle,
            speedBadge,
            keyframeLane,
            keyframe,
            clickLane,
            zoomRegion,
            zoomStartHandle,
            zoomEndHandle,
            selectionTrash,
            touchLane,
            gesture,
            gestureKindMenu,
            gestureLeftHandle,
            gestureRightHandle,
        };
        Kind kind = Kind::none;
        std::size_t track = 0;
        Uuid trackID;
        Uuid id;             // clip, keyframe, click or gesture
        QRectF rect;         // the item's rectangle in widget coordinates
        double itemTime = 0; // the item's start time
    };

    explicit TimelineCanvas(TimelineView& view);
    ~TimelineCanvas() override;

    // Rows below the ruler, top to bottom, at the current vertical scroll.
    std::vector<Row> rows() const;
    std::optional<Row> row(Row::Kind kind, std::size_t track = 0) const;
    double contentHeight() const;
    void setScrollY(double y);
    double scrollY() const { return scrollY_; }

    double xForTime(double time) const;
    double timeForX(double x) const;
    Hit hitTest(QPointF point) const;

    // Paints `area` (widget coordinates) as a paint event would.
    void paintArea(QPainter& painter, const QRect& area);
    // The strip the playhead at `time` covers (its line and the ruler's head).
    QRect playheadStrip(double time) const;
    // Repaints one row's rectangle.
    void updateRow(Row::Kind kind, std::size_t track = 0);

    // The menu a secondary click at `point` opens; none where there is none.
    std::unique_ptr<QMenu> contextMenuAt(QPointF point);

    // A text the canvas writes, where and in which font (widget coordinates).
    struct Label {
        QString text;
        QRectF rect;
        QFont font;
        QColor color;
    };
    // The ruler's labels, and the names and easings of the view keyframes, that reach into `area`.
    std::vector<Label> rulerLabels(const QRectF& area) const;
    std::vector<Label> keyframeLabels(const Row& row, const QRectF& area) const;
    // Each gesture's block in the touch lane (list order), and the kind's name where it fits whole.
    struct GestureBlock {
        QRectF rect;
        QRectF icon;
        std::optional<Label> label;
    };
    GestureBlock gestureBlock(const Row& row, std::size_t index) const;

    // The click-zoom lane's drag selection.
    const std::set<Uuid>& selectedEventIDs() const { return selectedEventIDs_; }
    void deleteSelectedEvents();
    bool isTrimming(const Uuid& clipID) const { return trim_ && trim_->clipID() == clipID && trim_->isTrimming(); }

    // Drops every index built from the timeline's lists.
    void invalidateIndexes() {
        tracksIndexValid_ = false;
        touchTiersValid_ = false;
    }
    void invalidateTouchLayout() { touchTiersValid_ = false; }

signals:
    void dragSelectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct TrackIndex {
        std::vector<std::size_t> byStart;  // clip indices by start time
        std::vector<double> starts;
        double longest = 0;
    };
    struct Press {
        Hit hit;
        QPointF position;
        bool dragging = false;
    };

    const std::vector<TrackIndex>& trackIndexes();
    std::vector<std::size_t> visibleClips(std::size_t track, double from, double to);
    bool showsCursorLane() const;
    bool showsTouchLane() const;
    double touchLaneHeight() const;
    const std::vector<int>& touchTiers() const;  // tier of each gesture, list order

    void paintLabelColumn(QPainter& p, const QRectF& area);
    void paintHeader(QPainter& p, const QRectF& cell, std::string_view icon, const QString& title,
                     std::string_view button, const QColor& buttonColor);
    void click(const Hit& hit, QPointF point);
    void clickHeader(const Hit& hit);
    void beginDrag(Press& press);
    void drag(Press& press, QPointF point);
    void endDrag(Press& press, QPointF point);
    void hover(QPointF point);

    // The ruler (TimelineRuler.cpp).
    void paintRuler(QPainter& p, const QRectF& area);
    void dragRuler(QPointF point, bool ended);

    // Track rows and clips (TrackLane.cpp).
    void paintTrackRow(QPainter& p, const Row& row, const QRectF& area);
    void paintClip(QPainter& p, const Track& track, const Clip& clip, const QRectF& body, const QRectF& area);
    Hit hitClipRow(const Row& row, QPointF point) const;
    void clickTrackLane(const Hit& hit, QPointF point);
    void clipClick(const Hit& hit, QPointF point);
    void showSpeedMenu(const Hit& hit);
    bool fillClipMenu(QMenu& menu, const Hit& hit);
    void labelTap(const Track& track);
    void toggleTrackMute(const Uuid& trackID);
    void selectScreenOrPanel(Track::TrackType type);

    // View keyframes (ViewsLane.cpp).
    void paintViewsLane(QPainter& p, const Row& row, const QRectF& area);
    Hit hitViewsLane(const Row& row, QPointF point) const;
    void dragKeyframe(const Press& press, QPointF point, bool ended);
    bool fillKeyframeMenu(QMenu& menu, const Hit& hit);

    // Click-zoom regions (CursorLane.cpp).
    void paintCursorLane(QPainter& p, const Row& row, const QRectF& area);
    Hit hitCursorLane(const Row& row, QPointF point) const;
    void clickCursorLane(const Hit& hit, QPointF point);
    void dragClickSelection(QPointF point, bool ended);
    void fillZoomMenu(QMenu& menu, const Hit& hit);

    // Touch gestures (TouchLane.cpp).
    void paintTouchLane(QPainter& p, const Row& row, const QRectF& area);
    Hit hitTouchLane(const Row& row, QPointF point) const;
    void clickTouchLane(const Hit& hit);
    void fillGestureMenu(QMenu& menu, const Hit& hit);

    TimelineView& view_;
    double scrollY_ = 0;
    bool tracksIndexValid_ = false;
    std::vector<TrackIndex> tracksIndex_;
    ClickIndex clickIndex_;
    std::int64_t clickSpanRevision_ = -1;
    double clickSpanDefault_ = -1;
    double longestZoom_ = 0;
    mutable bool touchTiersValid_ = false;
    mutable double touchTiersZoom_ = 0;
    mutable std::vector<int> touchTiers_;
    mutable int touchTierCount_ = 1;

    std::optional<Press> press_;
    std::optional<EdgeTrim> trim_;
    std::optional<ZoomHandleDrag> zoomDrag_;
    std::optional<GestureDrag> gestureDrag_;
    std::optional<Uuid> keyframeDragID_;
    double keyframeDragOffset_ = 0;
    std::optional<double> dragSelectStart_;  // content x
    std::optional<double> dragSelectEnd_;
    std::set<Uuid> selectedEventIDs_;

    std::optional<Uuid> hoveredClip_;
    std::optional<double> razorHoverX_;  // widget x
    std::optional<double> clickHoverX_;  // content x
    bool speedMenuOpen_ = false;
};

}  // namespace zelvo::editor
