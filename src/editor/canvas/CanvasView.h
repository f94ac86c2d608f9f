#pragma once
// The editor canvas: the project at the playhead, drawn by the export's compositor at the canvas's
// own device-pixel size from the one render model, with each video layer's movie played by a preview
// player kept on the playhead. Over that frame it paints only what is interactive: the selection
// outline and its handles, the centre guides while a layer is dragged, the veil around the canvas,
// its outline and the time label, and while the touch panel is open the selected touch gesture's
// paths and handles. A click selects a layer, a drag moves it (one undo step), the handles resize it;
// the gesture's handles move it and set a drag's ends (one undo step a drag); the click sounds of
// the cursor play as the playhead reaches each click. An animated gradient background shows the playhead's pattern and runs
// on from it while paused, as do the layers' noise, grain, glitch and turning borders; the closing
// clip covers the end where the export puts it, and the opening slide's movie the start. The click
// effect under the cursor is the canvas's alone.
// Thread: main thread; frames are composed on a thread of their own.

#include "editor/canvas/CanvasGeometry.h"
#include "editor/canvas/CanvasRenderer.h"
#include "editor/canvas/ClickSounds.h"
#include "editor/canvas/TouchGestureEditing.h"
#include "compositor/RenderModel.h"
#include "model/ProjectDocument.h"

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QTimer;

namespace zelvo {
class Clock;
class EditorState;
class SystemSounds;
class TarnwickInstruction;
}  // namespace zelvo

namespace zelvo::editor {

class PreviewPlayer;
class PlayerCoordinator;

// Services the canvas uses besides the editor state; none of them is owned.
struct CanvasDeps {
    SystemSounds* clickSounds = nullptr;  // none: clicks stay silent
    const Clock* clock = nullptr;         // the players' and the sound check's clock; none: the editor's
};

class CanvasView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasView(EditorState& editor, QWidget* parent = nullptr);
    CanvasView(EditorState& editor, CanvasDeps deps, QWidget* parent = nullptr);
    ~CanvasView() override;

    // The canvas rectangle in the widget, in points.
    Rect canvasFrame() const;
    // The last frame composed and the one last painted.
    const CanvasFrame& composedFrame() const { return renderer_->frame(); }
    const CanvasFrame& paintedFrame() const { return painted_; }
    // Counts each change of what the frame is drawn from (document, size, pictures of the
    // background and logo); a frame carries the generation it was drawn from.
    std::uint64_t generation() const { return generation_; }
    // Everything asked for has been composed (no rebuild or frame pending).
    bool isIdle() const;
    // Whether the layer's movie could not be found or opened, so its placeholder is drawn.
    bool showsPlaceholder(const Uuid& layerID) const;
    // The handles of the touch gesture being edited, in the widget's points, as painted; none while
    // the touch panel is closed or no gesture of the timeline is selected.
    std::vector<GestureHandle> touchGestureHandles() const;
    // Frames are asked for at the display's rate while something runs on with the playhead still
    // (an animated gradient background, or the noise, grain or glitch of a layer on show), and only
    // then.
    bool isAnimating() const;
    // The closing clip's start on the timeline, as the export places it; none while no closing
    // clip is shown (switched off, its movie missing or unreadable, or not yet read).
    std::optional<double> closingStart() const { return closingStart_; }

signals:
    // A frame composed after the last change has been painted.
    void framePainted();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct LayerPlayer;
    struct Drag;

    // What a pending refresh redoes: the players' places on the clips, or the whole model.
    enum class Refresh { none, tracks, all };
    void observeEditor();
    void scheduleRebuild() { scheduleRefresh(Refresh::all); }
    void scheduleRefresh(Refresh what);
    void rebuild();
    void retrack();
    // Whether a layer's hidden ranges or picture spans on `tracks` differ from the model's.
    bool hiddenRangesChanged(const std::vector<Track>& tracks) const;
    void syncPlayers();
    void updatePlayers();
    void followLead();
    void scheduleFrame();
    // `backdropOnly`: nothing but the animated backdrop moved on since the last frame.
    void requestFrame(bool backdropOnly = false);
    void updateAnimation();
    void playheadChanged();
    void fitChanged();
    void loadBackground();
    void loadClosing();
    void loadMovieLength(const std::filesystem::path& movie);
    void loadOpening();
    // Until when the opening slide's movie covers the canvas; none while it is not shown.
    std::optional<double> openingEnd() const;
    // What moves on by itself on the layers on show at the playhead: noise, film grain or glitch,
    // whose patterns change a few times a second, and turning gradient borders.
    struct MovingParts {
        bool effects = false;
        bool borders = false;
    };
    MovingParts movingParts() const;
    // While paused, the time the moving effects, turning borders and the animated backdrop are drawn
    // for: they run on from the playhead.
    double pausedEffectTime() const;
    double frameTime() const;
    double hostNow() const;
    Size canvasPoints() const { return canvasFrame().size; }
    Size devicePixels() const;
    std::int32_t trackIDFor(const Uuid& layerID);
    const Image& placeholderFor(const VideoLayer& layer, QSize pixels);
    std::vector<bool> layersTakingInput() const;
    QRect labelRect() const;
    // The selected touch gesture while the touch panel is open.
    std::optional<TouchGesture> editedGesture() const;
    // Where touch gestures are drawn: the screen content in widget points, and the click zoom's
    // scale about its pivot that the drawing gets.
    struct TouchPlacement {
        Rect content;
        double zoom = 1;
        Point pivot;
        Point shown(Point p) const { return {pivot.x + (p.x - pivot.x) * zoom, pivot.y + (p.y - pivot.y) * zoom}; }
        Point unzoomed(Point p) const { return {pivot.x + (p.x - pivot.x) / zoom, pivot.y + (p.y - pivot.y) / zoom}; }
    };
    TouchPlacement touchPlacement() const;
    void paintTouchEditing(QPainter& painter);
    bool pressGestureHandle(QPointF position);
    void dragGestureHandle(QPointF position);
    // What a new frame repaints: the canvas and the selected layer's outline and handles.
    QRegion frameRegion() const;
    void paintSelection(QPainter& painter, const Rect& canvas);
    void paintGuides(QPainter& painter, const Rect& canvas);
    void paintOutline(QPainter& painter, const QRectF& canvasRect);

    EditorState& editor_;
    CanvasDeps deps_;
    const Clock* clock_;
    CanvasRenderer* renderer_;

    ProjectDocument document_;  // as of the last rebuild, its tracks as of the last retrack
    std::shared_ptr<TarnwickInstruction> instruction_;
    std::uint64_t generation_ = 0;
    Refresh pending_ = Refresh::none;
    // Changes with every rebuild but one for a change of the opening slide's text alone, so that
    // the frame under the text is kept while it is typed.
    std::uint64_t underSlide_ = 0;
    bool slideTextAlone_ = false;  // the pending rebuild is for that change alone
    bool framePending_ = false;
    std::uint64_t lastRequest_ = 0;
    double requestedAt_ = 0;  // host seconds of the last request
    double lead_ = 0;         // while playing, how long a frame takes to the screen
    CanvasFrame painted_;
    std::uint64_t scene_ = 0;
    std::optional<CanvasBackdrop> backdrop_;  // the animated gradient, drawn under the scene
    QTimer* animationTimer_ = nullptr;
    std::pair<QRectF, double> outlineFor_;  // the canvas rectangle and pixel ratio the bars were made for
    std::vector<std::pair<QPointF, QImage>> outlineBars_;
    QFont labelFont_;  // looked up once: a lookup asks the font configuration every time
    MovingParts moving_;  // movingParts() as of the last check, while paused
    std::optional<std::pair<std::int64_t, std::int64_t>> effectSteps_;  // of the last frame asked for
    // The last frame asked for while playing: what it was drawn from.
    struct PlayingFrame {
        std::uint64_t generation = 0;
        Size size;
        double time = 0;
        std::vector<std::shared_ptr<const Image>> pictures;
    };
    std::optional<PlayingFrame> lastPlaying_;

    std::map<Uuid, std::unique_ptr<LayerPlayer>> players_;
    std::map<Uuid, std::int32_t> trackIDs_;
    std::int32_t nextTrackID_ = 1;
    struct Placeholder {
        std::string name;
        bool camera = false;
        QSize pixels;
        Image image;
    };
    std::map<Uuid, Placeholder> placeholders_;
    std::map<Uuid, std::string> placeholderLogged_;  // what was logged for each layer
    // The layers' movies' video lengths, read once per file; absent until read or when unreadable.
    std::set<std::filesystem::path> lengthRequested_;
    std::map<std::filesystem::path, MediaTime> movieLengths_;

    // Background picture, decoded off the main thread once per file.
    std::optional<std::filesystem::path> backgroundURL_;
    bool backgroundRequested_ = false;
    std::optional<Image> backgroundImage_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // The closing clip: its movie, read off the main thread once per file for its length (none:
    // it cannot be shown), and its player, kept on the playhead's place in the clip.
    std::optional<std::filesystem::path> closingMovie_;
    bool closingRequested_ = false;
    std::optional<MediaTime> closingLength_;
    std::unique_ptr<LayerPlayer> closingPlayer_;
    // The opening slide's movie in "Video" mode and its player, kept on the playhead while it shows.
    std::optional<std::filesystem::path> openingMovie_;
    std::unique_ptr<LayerPlayer> openingPlayer_;
    std::optional<double> closingStart_;
    std::optional<LogoOverlay> logoFor_;
    std::vector<LogoVariantSet> logoSetsFor_;
    DocumentPictures logoPictures_;

    double lastPlayhead_ = 0;
    double lastPlayheadHost_ = 0;
    std::optional<double> soundPlayhead_;
    ClickSoundTracker clickSounds_;

    std::unique_ptr<Drag> drag_;
    QRegion lastFrameRegion_;
    Rect fittedFor_;
};

}  // namespace zelvo::editor
