#pragma once
// The timeline editor under the preview canvas: the transport and tool bar, the label column, and the
// scrolling area with the ruler, one row per track and the view-keyframe, click-zoom and touch lanes.
// It keeps no copy of the project: everything it draws is read from the editor state when painted,
// and only what is exposed is painted. Thread: main thread.

#include <memory>
#include <optional>

#include <QtWidgets/QWidget>

#include "editor/timeline/LaneOperations.h"
#include "model/Timeline.h"

class QAction;
class QScrollBar;
class QVariantAnimation;

namespace zelvo {
class EditorState;
class WaveformSource;
}

namespace zelvo::editor {

class TimelineCanvas;
class TransportBar;
class WaveformCache;

struct TimelineViewDeps {
    // The waveform reader; the editor state's, else capture's extractor.
    WaveformSource* waveforms = nullptr;
};

class TimelineView : public QWidget {
    Q_OBJECT

public:
    enum class Tool { none, razor, mute, hide };

    explicit TimelineView(EditorState& editor, QWidget* parent = nullptr);
    TimelineView(EditorState& editor, TimelineViewDeps deps, QWidget* parent = nullptr);
    ~TimelineView() override;

    EditorState& editor() const { return editor_; }

    double pixelsPerSecond() const { return pixelsPerSecond_; }
    void setPixelsPerSecond(double pixelsPerSecond);
    void zoomToFit();
    double availableWidth() const { return availableWidth_; }

    Tool tool() const { return tool_; }
    bool razorMode() const { return tool_ == Tool::razor; }
    bool muteMode() const { return tool_ == Tool::mute; }
    bool hideMode() const { return tool_ == Tool::hide; }
    // The tool bar's and the shortcuts' switch: the tool on (the others off), or off when it was on.
    void toggleTool(Tool tool);

    // The operations the rows call back.
    void splitClipsAtTime(double time);
    void toggleClipMute(const Uuid& clipID, const Uuid& trackID);
    void addTouchGesture(TouchGestureKind kind);

    // Content x of the left edge of the visible area, and the visible width.
    double scrollX() const;
    void setScrollX(double x);
    double contentWidth() const;

    TimelineCanvas* canvas() const { return canvas_; }
    TransportBar* transportBar() const { return bar_; }
    WaveformCache* waveforms() const { return waveforms_.get(); }
    QScrollBar* horizontalBar() const { return hbar_; }

    // The shortcuts (S, M, Space, Delete, Escape), live while the timeline's window is active.
    QAction* razorAction() const { return razorAction_; }
    QAction* muteAction() const { return muteAction_; }
    QAction* playAction() const { return playAction_; }
    QAction* deleteAction() const { return deleteAction_; }
    QAction* escapeAction() const { return escapeAction_; }

    // The height the editor window gives the timeline for the current tracks and lanes.
    int preferredHeight() const;

    // Scroll requests: the next playhead update scrolls it into view.
    void requestAutoScroll() { shouldAutoScroll_ = true; }
    bool isAutoScrollRequested() const { return shouldAutoScroll_; }
    // Where the last automatic scroll went, in content x (-1 before the first).
    double lastAutoScrollTarget() const { return lastScrolledX_; }

signals:
    void pixelsPerSecondChanged(double pixelsPerSecond);
    void toolChanged();
    void preferredHeightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void buildActions();
    void updateActions();
    void updateScrollRange();
    void onPlayheadChanged(double previous);
    void runAutoScroll();
    void onTimelineChanged(Timeline::Property property);
    void onSelectedRangeChanged();

    EditorState& editor_;
    double pixelsPerSecond_;
    Tool tool_ = Tool::none;
    double availableWidth_ = 0;
    bool fitted_ = false;
    double fittedDuration_ = 0;  // the duration last heard; an equal one assigned again keeps the zoom
    bool shouldAutoScroll_ = false;
    double lastScrolledX_ = -1;
    double lastPlayhead_ = 0;
    double lastRangeStart_ = -1;
    double pinchStartZoom_ = 0;
    int lastPreferredHeight_ = 0;

    std::unique_ptr<WaveformCache> waveforms_;
    TransportBar* bar_ = nullptr;
    TimelineCanvas* canvas_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    QVariantAnimation* scrollAnimation_ = nullptr;
    QAction* razorAction_ = nullptr;
    QAction* muteAction_ = nullptr;
    QAction* playAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* escapeAction_ = nullptr;
};

}  // namespace zelvo::editor
