#pragma once
// The live drawing panel of a recording: while drawing mode is on, transparent panels over the
// recorded area (one per screen it crosses) take every press, drag and release as a stroke, shown at
// once in the chosen palette and fading out 3 s after its last point. Ten times a second, and after
// every change, the strokes still to be seen go to the listener (an Instant take's compositor).
// Escape calls the dismiss action. Thread: main thread.

#include "overlays/DrawingStore.h"
#include "overlays/StrokeLayerWorker.h"
#include "platform/core/Geometry.h"
#include "recording/RecordingOverlays.h"

#include <QtCore/QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zelvo {
class Clock;
class TimerHandle;
class TimerSource;
}  // namespace zelvo

namespace zelvo::overlays {

class DrawingCanvas;

struct DrawingOverlayOptions {
    const Clock* clock = nullptr;      // the drawing clock's source; the host clock when null
    TimerSource* timers = nullptr;     // the refresh; Qt timers when null
    std::function<void()> onStrokeCompleted;  // the usage event
};

class DrawingOverlay final : public QObject, public DrawingOverlayWindow {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshInterval{100};
    static constexpr Rect kFallbackFrame{0, 0, 1920, 1080};

    explicit DrawingOverlay(DrawingOverlayOptions options = {}, QObject* parent = nullptr);
    ~DrawingOverlay() override;

    // Switches drawing mode on (off first when it is on): panels, crosshair, refresh, Escape.
    void show();
    // Switches it off, finishing a stroke in progress; finished strokes stay.
    void hide() override;
    bool isActive() const { return active_; }

    void setSelectedPalette(DrawingPalette palette) { palette_ = palette; }
    DrawingPalette selectedPalette() const { return palette_; }
    // The recorded window's or region's rectangle (global desktop coordinates); none: the recorded
    // displays.
    void setRecordingRegion(std::optional<Rect> region) { region_ = region; }
    // The frames of the displays a full-display take records (global desktop coordinates); without a
    // region the panels cover only these, and without them every screen.
    void setRecordedDisplays(std::vector<Rect> frames) { displays_ = std::move(frames); }
    // The zero of the drawing clock, so that its time is the recording's elapsed time now.
    void setElapsedTime(double elapsedSeconds);
    // The drawing clock stands still while the recording is paused, so strokes keep the recording's
    // time; a stroke in progress ends at the pause, and no new one begins until the resume.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    void setOnDismiss(std::function<void()> action) { onDismiss_ = std::move(action); }
    void setOnStrokesChanged(StrokesObserver observer) override { onStrokesChanged_ = std::move(observer); }

    std::vector<DrawingStroke> takeStrokes() override;
    const DrawingStore& store() const { return store_; }

    // Global desktop points.
    void beginStroke(Point global);
    void continueStroke(Point global);
    void finishCurrentStroke();
    std::vector<VisibleStroke> visibleStrokes(double time) { return store_.visibleStrokes(time); }

    // The area drawn on: the region, else the recorded displays, else every screen, else the fallback.
    Rect overlayFrame() const;
    double drawingTime() const;
    std::vector<QWidget*> panels() const;
    // The panels' layers are composed on workers. Blocks until each has composed its latest request;
    // finishLayers also hands the layers to the panels at once rather than through the event loop.
    void waitForLayers();
    void finishLayers();
    // Blocks until each panel's worker has a layer showing the stroke in progress as last changed
    // (presented, or waiting to be taken), though a refresh's rest may still be painted.
    void waitForStrokeInProgress();
    // Whether every panel's worker puts its layers onto the panel's window itself (X11), so that a
    // refresh paints nothing on the main thread.
    bool presentsOnWorkers() const;
    // How long the last layer took to compose (the slowest panel), in seconds.
    double lastLayerSeconds() const;

signals:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DrawingCanvas;
    // Whether the finished strokes' fade is taken at the time now, or held as the last tick took it:
    // a pointer move changes only the stroke in progress, and a fade taken anew at each move would
    // draw every fading stroke again before the move could be shown.
    enum class Fade { sample, hold };
    void refresh(Fade fade);
    void requestLayers(double now, bool forget, Fade fade);
    Point normalised(Point global) const;

    DrawingOverlayOptions options_;
    const Clock& clock_;
    TimerSource& timers_;
    DrawingStore store_;
    DrawingPalette palette_ = DrawingPalette::brand;
    std::optional<Rect> region_;
    std::vector<Rect> displays_;
    double origin_ = 0;  // host seconds at drawing-clock zero
    bool paused_ = false;
    double pausedAt_ = 0;  // host seconds when the pause began
    bool active_ = false;
    Rect frame_;
    std::vector<std::unique_ptr<DrawingCanvas>> panels_;
    std::unique_ptr<TimerHandle> timer_;
    // What the panels' workers draw from: a share of each finished stroke still to be seen, by its
    // index (none below `released_`), and of the stroke in progress in its state `sharedRevision_`.
    std::vector<std::shared_ptr<const DrawingStroke>> shared_;
    std::size_t released_ = 0;
    std::shared_ptr<const DrawingStroke> sharedCurrent_;
    std::uint64_t sharedRevision_ = ~std::uint64_t(0);
    // The finished strokes of the last sampled fade, taken at `heldTime_` when `heldCount_` were done.
    std::vector<LayerRequest::Entry> held_;
    std::size_t heldCount_ = 0;
    double heldTime_ = 0;
    bool holding_ = false;
    std::function<void()> onDismiss_;
    StrokesObserver onStrokesChanged_;
};

}  // namespace zelvo::overlays
