#include "editor/canvas/CanvasView.h"

#include "compositor/BackgroundRenderer.h"
#include "compositor/ClosingClip.h"
#include "compositor/MaskShapes.h"
#include "compositor/OpeningSlide.h"
#include "compositor/TarnwickInstruction.h"
#include "editor/player/PlayerCoordinator.h"
#include "editor/player/PreviewPlayer.h"
#include "editor/player/SourcePlayhead.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/image/Fonts.h"
#include "platform/image/SymbolGlyphs.h"
#include "state/AppState.h"
#include "state/RightPanelMode.h"
#include "state/BundleResources.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"
#include "state/SystemSounds.h"
#include "ui/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtGui/QScreen>
#include <QtGui/QRegion>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

namespace zelvo::editor {

namespace {

constexpr double kLabelFontSize = 11;  // the second caption style
constexpr double kLabelBottom = 8;
constexpr double kOutlineWidth = 1.5;
constexpr double kSelectionWidth = 1.5;
// While playing, frames are composed this much ahead at most: the time a frame takes to reach the
// screen, followed smoothly.
constexpr double kLongestLead = Playback::kTickInterval;
constexpr double kLeadSmoothing = 0.2;
// The closing clip's and the opening movie's pictures arrive on tracks no layer uses.
constexpr std::int32_t kClosingTrack = -1;
constexpr std::int32_t kOpeningTrack = -2;
// How often the moving effects' patterns change (noise and grain, glitch).
constexpr double kNoiseInterval = 0.1;
constexpr double kGlitchInterval = 0.15;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QRectF toQRect(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QColor accentColor(const QWidget& widget) { return widget.palette().color(QPalette::Highlight); }

bool fileExists(const std::optional<std::filesystem::path>& file) {
    std::error_code failed;
    return file && std::filesystem::is_regular_file(*file, failed);
}

// The box a layer's picture is decoded for: the frame, or in crop mode the whole movie's box.
Size pictureBox(const VideoLayer& layer, Size canvas, double contentPadding) {
    const Rect frame = layerFrame(layer, canvas, contentPadding);
    if (!layer.cropReferenceSize) return frame.size;
    const double k = frame.width() / std::max(canvas.width * layer.size.width, 1e-9);
    const double kh = frame.height() / std::max(canvas.height * layer.size.height, 1e-9);
    return {canvas.width * layer.cropReferenceSize->width * k, canvas.height * layer.cropReferenceSize->height * kh};
}

QSize devicePixelsOf(Size points, double dpr) {
    const auto side = [&](double v) { return std::clamp(int(std::ceil(std::abs(v) * dpr - 1e-6)), 0, 8192); };
    return {side(points.width), side(points.height)};
}

// The outline that follows the layer's mask, around `rect` (1 point outside the frame `frame`).
QPainterPath selectionPath(const VideoLayer& layer, const Rect& rect, const Rect& frame) {
    using Kind = MaskShape::Kind;
    const MaskShape& mask = layer.mask;
    switch (mask.kind) {
        case Kind::roundedRectangle:
            return continuousRoundedRectPath(rect, mask.radius);
        case Kind::none:
        case Kind::rectangle:
        case Kind::squiggle:
        case Kind::image:
            return continuousRoundedRectPath(rect,
                                             layer.cornerRadius * std::min(frame.width(), frame.height()) * 0.5);
        default: {
            QPainterPath path = maskShapePath(mask, rect.width(), rect.height(), 0);
            path.translate(rect.x(), rect.y());
            return path;
        }
    }
}

// `work` on a thread of its own, then `done` with its result on the main thread, only while `alive`
// is held: posted to the application, so that the canvas is touched only there and only while it is.
template <class Work, class Done>
void offMainThread(std::weak_ptr<int> alive, Work work, Done done) {
    std::thread([alive = std::move(alive), work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, done = std::move(done), result = std::move(result)]() mutable {
                if (!alive.expired()) done(std::move(result));
            },
            Qt::QueuedConnection);
    }).detach();
}

std::pair<std::int64_t, std::int64_t> effectSteps(double time) {
    return {std::int64_t(std::floor(time / kNoiseInterval)), std::int64_t(std::floor(time / kGlitchInterval))};
}

}  // namespace

struct CanvasView::LayerPlayer {
    std::filesystem::path movie;
    std::unique_ptr<PreviewPlayer> player;
    std::unique_ptr<PlayerCoordinator> coordinator;
};



struct CanvasView::Drag {
    enum class Kind { move, resize, gesture };
    Kind kind = Kind::move;
    Uuid layerID;
    QPointF press;
    bool started = false;
    Point startPosition;
    LayerBox startBox;
    ResizeHandle handle = ResizeHandle::bottomRight;
    Uuid gestureID;
    GestureHandleKind gestureHandle = GestureHandleKind::move;
    std::pair<Point, Point> gestureEnds;  // a drag gesture's start and end as the press found them
};

CanvasView::CanvasView(EditorState& editor, QWidget* parent) : CanvasView(editor, CanvasDeps{}, parent) {}

CanvasView::CanvasView(EditorState& editor, CanvasDeps deps, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      deps_(deps),
      clock_(deps.clock ? deps.clock
                        : (editor.services().clock ? editor.services().clock : &HostClock::shared())),
      renderer_(new CanvasRenderer(this)),
      animationTimer_(new QTimer(this)),
      labelFont_(monospacedSystemFont(kLabelFontSize)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    animationTimer_->setTimerType(Qt::PreciseTimer);
    connect(animationTimer_, &QTimer::timeout, this, [this] {
        if (renderer_->isBusy()) return;  // a tick that finds a frame in flight waits for the next
        // The effects' patterns change a few times a second: the scene is composed again only then.
        // A turning border turns on every tick, as the backdrop does.
        if (moving_.borders || (moving_.effects && effectSteps(pausedEffectTime()) != effectSteps_))
            return requestFrame();
        if (backdrop_) requestFrame(true);
    });
    setMouseTracking(false);
    setMinimumSize(160, 120);
    // A new frame is painted at once (not at the next paint the window system grants), over the
    // canvas rectangle and the selection's handles only.
    connect(renderer_, &CanvasRenderer::frameReady, this, [this] {
        const QRegion region = frameRegion();
        repaint(region + lastFrameRegion_);  // where the handles stood before, too
        lastFrameRegion_ = region;
        followLead();
    });
    observeEditor();
    lastPlayhead_ = editor_.playhead();
    lastPlayheadHost_ = hostNow();
    rebuild();
}

CanvasView::~CanvasView() {
    players_.clear();  // their threads stop before the renderer's
    closingPlayer_.reset();
    openingPlayer_.reset();
}

double CanvasView::hostNow() const { return clock_->nowSeconds(); }

void CanvasView::observeEditor() {
    EditorState* e = &editor_;
    for (auto signal : {&EditorState::layersChanged, &EditorState::timelineChanged, &EditorState::backgroundChanged,
                        &EditorState::logoOverlayChanged, &EditorState::logoSetsChanged,
                        &EditorState::closerSettingsChanged, &EditorState::cursorSettingsChanged,
                        &EditorState::touchSettingsChanged, &EditorState::animationSettingsChanged,
                        &EditorState::transcriptionSegmentsChanged, &EditorState::showCaptionsChanged,
                        &EditorState::keyboardOverlaySettingsChanged, &EditorState::viewKeyframesChanged})
        connect(e, signal, this, &CanvasView::scheduleRebuild);
    for (auto signal : {&EditorState::thumbnailSettingsChanged, &EditorState::openingSlideFontPreviewChanged}) {
        connect(e, signal, this, [this] {
            const bool alone = pending_ != Refresh::all &&
                               sameUnderText(editor_.thumbnailSettings(), document_.thumbnailSettings);
            scheduleRebuild();
            slideTextAlone_ = alone;
        });
    }
    connect(e, &EditorState::timelinePropertyChanged, this, [this](Timeline::Property property) {
        using P = Timeline::Property;
        switch (property) {
            case P::playhead:  // followed on its own
            case P::inPoint:   // nothing the frame is drawn from
            case P::outPoint:
            case P::markers: return;
            // A trim or a move of clips: the players follow them; the model rarely changes.
            case P::tracks: return scheduleRefresh(Refresh::tracks);
            default: return scheduleRebuild();
        }
    });
    connect(e, &EditorState::playheadChanged, this, &CanvasView::playheadChanged);
    connect(&e->playback(), &Playback::isPlayingChanged, this, [this] {
        lastPlayhead_ = editor_.playhead();
        lastPlayheadHost_ = hostNow();
        updatePlayers();
        scheduleFrame();
        updateAnimation();
    });
    connect(e, &EditorState::selectedLayerIDChanged, this, qOverload<>(&QWidget::update));
    connect(e, &EditorState::rightPanelModeChanged, this, qOverload<>(&QWidget::update));
    connect(e, &EditorState::selectedTouchGestureIDChanged, this, qOverload<>(&QWidget::update));
    connect(e, &EditorState::isDraggingLayerChanged, this, qOverload<>(&QWidget::update));
    connect(e, &EditorState::isDraggingControlChanged, this, [this] {
        if (!editor_.isDraggingControl()) scheduleRebuild();
    });
    if (AppState* app = editor_.appState())
        connect(app, &AppState::exportSettingsChanged, this, &CanvasView::fitChanged);
}

Rect CanvasView::canvasFrame() const {
    std::int64_t w = 1920, h = 1080;
    if (AppState* app = editor_.appState()) {
        w = app->exportSettings().resolution.width;
        h = app->exportSettings().resolution.height;
    }
    return fittedCanvasFrame({double(width()), double(height())}, w, h);
}

Size CanvasView::devicePixels() const {
    const QSize px = devicePixelsOf(canvasPoints(), devicePixelRatioF());
    return {double(px.width()), double(px.height())};
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitChanged();
}

void CanvasView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal)  // another screen may have another pixel ratio
        scheduleRebuild();
}

void CanvasView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateAnimation();
}

void CanvasView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimation();
}

bool CanvasView::isAnimating() const { return animationTimer_->isActive(); }

// While playing, the players' pictures ask for frames, each with the backdrop and effects as of then.
void CanvasView::updateAnimation() {
    const bool paused = !editor_.playback().isPlaying() && isVisible();
    moving_ = paused ? movingParts() : MovingParts{};
    const bool animate = (backdrop_ || moving_.effects || moving_.borders) && paused;
    if (animate == animationTimer_->isActive()) return;
    if (!animate) return animationTimer_->stop();
    const double rate = screen() && screen()->refreshRate() > 1 ? screen()->refreshRate() : 60;
    animationTimer_->start(std::max(1, int(std::lround(1000 / rate))));
}

void CanvasView::fitChanged() {
    const Rect fitted = canvasFrame();
    if (fitted == fittedFor_) return;
    const bool sizeChanged = fitted.size != fittedFor_.size;
    fittedFor_ = fitted;
    if (sizeChanged && fitted.height() > 0) editor_.setEditorCanvasHeight(fitted.height());
    if (sizeChanged) scheduleRebuild();
    update();
}

namespace {

// Ahead of the pictures and paints already queued, so that a change reaches the screen first.
const QEvent::Type kRebuildEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kFrameEvent = QEvent::Type(QEvent::registerEventType());

}  // namespace

bool CanvasView::event(QEvent* event) {
    if (event->type() == kRebuildEvent) {
        const Refresh what = std::exchange(pending_, Refresh::none);
        if (what == Refresh::tracks)
            retrack();
        else
            rebuild();
        return true;
    }
    if (event->type() == kFrameEvent) {
        framePending_ = false;
        requestFrame();
        return true;
    }
    return QWidget::event(event);
}

void CanvasView::scheduleRefresh(Refresh what) {
    // The slide's overlays track follows its changes; the tracks are looked at when the model is built.
    if (what == Refresh::all) slideTextAlone_ = false;
    const bool posted = pending_ != Refresh::none;
    pending_ = std::max(pending_, what);
    if (!posted) QCoreApplication::postEvent(this, new QEvent(kRebuildEvent), Qt::HighEventPriority);
}

QRegion CanvasView::frameRegion() const {
    if (editedGesture()) return rect();  // its handles may stand outside the canvas
    const Rect canvas = canvasFrame();
    QRegion region(toQRect(canvas).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (const auto selected = editor_.selectedLayer()) {
        const Rect frame = layerFrame(*selected, canvas.size, editor_.background().contentPadding)
                               .standardized()
                               .offsetBy(canvas.x(), canvas.y());
        const double m = kHandleDiameter;
        region += toQRect(frame.insetBy(-m, -m)).toAlignedRect();
    }
    return region;
}

void CanvasView::loadBackground() {
    const BackgroundSettings& background = document_.background;
    const bool usesPicture = background.type == BackgroundSettings::BackgroundType::wallpaper ||
                             background.type == BackgroundSettings::BackgroundType::image;
    const std::optional<std::filesystem::path> url = usesPicture ? background.imageURL : std::nullopt;
    if (backgroundRequested_ && url == backgroundURL_) return;
    backgroundRequested_ = true;
    backgroundURL_ = url;
    backgroundImage_.reset();
    if (!url) return;
    // Decoded off the main thread; a result for a file no longer asked for is dropped.
    offMainThread(
        alive_, [url] { return decodedImageFile(url); },
        [this, url](std::optional<Image> image) {
            if (url != backgroundURL_) return;
            backgroundImage_ = std::move(image);
            scheduleRebuild();
        });
}

// The export's closing movie, read for its length as the export reads it; its player is made once
// the movie is known to be shown.
void CanvasView::loadClosing() {
    std::optional<std::filesystem::path> movie =
        closingSource(document_.closerSettings, editor_.preferences().bundle().bundledCloserURL());
    if (!fileExists(movie)) movie.reset();
    if (closingRequested_ && movie == closingMovie_) return;
    closingRequested_ = true;
    closingMovie_ = movie;
    closingLength_.reset();
    closingPlayer_.reset();
    if (!movie) return;
    offMainThread(
        alive_,
        [file = *movie]() -> std::optional<MediaTime> {
            try {
                if (const auto video = closingVideoTrack(*Asset::open(file))) return video->timeRange.duration;
            } catch (const Error&) {
                // An unreadable closing movie is left out, as the export leaves it out.
            }
            return std::nullopt;
        },
        [this, movie](std::optional<MediaTime> length) {
            if (movie != closingMovie_ || !length || !(length->seconds() > 0)) return;
            closingLength_ = length;
            closingPlayer_ = std::make_unique<LayerPlayer>();
            closingPlayer_->movie = *movie;
            closingPlayer_->player = std::make_unique<PreviewPlayer>(*movie, *clock_);
            closingPlayer_->coordinator = std::make_unique<PlayerCoordinator>(*closingPlayer_->player);
            connect(closingPlayer_->player.get(), &PreviewPlayer::pictureChanged, this, [this] {
                if (closingStart_ && frameTime() >= *closingStart_) scheduleFrame();
            });
            scheduleRebuild();
        });
}

// A layer's movie, read off the main thread once per file for the length of its video, which ends
// the layer's pictures as the export places them.
void CanvasView::loadMovieLength(const std::filesystem::path& movie) {
    if (!lengthRequested_.insert(movie).second) return;
    offMainThread(
        alive_,
        [movie]() -> std::optional<MediaTime> {
            try {
                const auto tracks = Asset::open(movie)->tracks(MediaType::Video);
                if (!tracks.empty()) return tracks.front().timeRange.duration;
            } catch (const Error&) {
                // Unreadable: the player shows its placeholder.
            }
            return std::nullopt;
        },
        [this, movie](std::optional<MediaTime> length) {
            if (!length) return;
            movieLengths_[movie] = *length;
            scheduleRebuild();
        });
}

// The opening slide's movie, played while the slide shows it; read for its length like a layer's.
void CanvasView::loadOpening() {
    const ThumbnailSettings& slide = document_.thumbnailSettings;
    std::optional<std::filesystem::path> movie;
    if (slide.isEnabled && slide.mode == ThumbnailSettings::ThumbnailMode::video && slide.videoDuration > 0 &&
        fileExists(slide.videoURL))
        movie = slide.videoURL;
    if (movie == openingMovie_ && (openingPlayer_ || !movie)) return;
    openingMovie_ = movie;
    openingPlayer_.reset();
    if (!movie) return;
    loadMovieLength(*movie);
    openingPlayer_ = std::make_unique<LayerPlayer>();
    openingPlayer_->movie = *movie;
    openingPlayer_->player = std::make_unique<PreviewPlayer>(*movie, *clock_);
    openingPlayer_->coordinator = std::make_unique<PlayerCoordinator>(*openingPlayer_->player);
    connect(openingPlayer_->player.get(), &PreviewPlayer::pictureChanged, this, [this] {
        if (const auto end = openingEnd(); end && frameTime() < *end) scheduleFrame();
    });
}

std::optional<double> CanvasView::openingEnd() const {
    if (!openingPlayer_) return std::nullopt;
    double end = document_.thumbnailSettings.videoDuration;
    if (const auto length = movieLengths_.find(openingPlayer_->movie); length != movieLengths_.end())
        end = std::min(end, length->second.seconds());
    return end;
}

std::int32_t CanvasView::trackIDFor(const Uuid& layerID) {
    auto [it, added] = trackIDs_.try_emplace(layerID, nextTrackID_);
    if (added) ++nextTrackID_;
    return it->second;
}

void CanvasView::rebuild() {
    ++generation_;
    const bool textAlone = std::exchange(slideTextAlone_, false) && instruction_ &&
                           !hiddenRangesChanged(editor_.timeline().tracks());
    if (!textAlone) ++underSlide_;
    document_ = editor_.document();
    if (const auto& family = editor_.openingSlideFontPreview()) document_.thumbnailSettings.textFontName = *family;
    loadBackground();
    loadClosing();
    loadOpening();
    if (document_.logoOverlay != logoFor_ || document_.logoSets != logoSetsFor_) {
        logoFor_ = document_.logoOverlay;
        logoSetsFor_ = document_.logoSets;
        logoPictures_ = DocumentPictures::decodeLogo(document_.style());
    }
    syncPlayers();

    const Size pixels = devicePixels();
    RenderModelRequest request;
    request.timeRange = {MediaTime::zero(), MediaTime::fromSeconds(std::max(document_.timeline.duration, 0.0))};
    request.renderSize = pixels;
    request.canvasHeight = std::max(canvasPoints().height, 1.0);
    request.drawsClickEffects = true;
    for (const VideoLayer& layer : document_.layers) {
        const auto player = players_.find(layer.id);
        const bool placeholder = showsPlaceholder(layer.id);
        QSize drawn;
        if (!placeholder) {
            drawn = player->second->player->drawnSize();
        } else {
            drawn = devicePixelsOf(layerFrame(layer, canvasPoints(), document_.background.contentPadding).size,
                                   devicePixelRatioF());
        }
        LayerSource source;
        source.layerID = layer.id;
        source.trackID = trackIDFor(layer.id);
        source.naturalSize = {double(std::max(drawn.width(), 1)), double(std::max(drawn.height(), 1))};
        // The movie's end ends its pictures where the export's do; a placeholder has no end.
        if (!placeholder) {
            if (const auto length = movieLengths_.find(player->second->movie); length != movieLengths_.end())
                source.sourceDuration = length->second;
        }
        request.sources.push_back(source);
    }
    request.pictures = logoPictures_;
    request.pictures.background = backgroundImage_;
    // The closing clip over the end, placed as the export places it.
    const bool closes = closingPlayer_ && closingLength_ && document_.timeline.duration > 0;
    if (closes) request.closing = ClosingClipSource{kClosingTrack, *closingLength_};
    if (openingPlayer_) {
        request.openingTrack = kOpeningTrack;
        openingPlayer_->player->setDrawnSize(QSize(int(pixels.width), int(pixels.height)));
    }
    // The clicks' zoom bursts come from the cursor events alone: grouped again only when they changed.
    if (instruction_) request.clickZoomGrouping = instruction_->clickZoomGrouping;
    // An animated gradient is drawn under the scene, so that it can run on by itself while paused
    // without the scene composed again; the model's background is left clear for it.
    const BackgroundSettings background = document_.background;
    backdrop_.reset();
    if (backgroundChangesOverTime(background)) {
        backdrop_ = CanvasBackdrop{background.gradientColors, *background.animatedGradient, 0};
        document_.background.type = BackgroundSettings::BackgroundType::color;
        document_.background.color = CodableColor{};
        document_.background.animatedGradient.reset();
    }
    std::shared_ptr<TarnwickInstruction> instruction = buildRenderModel(document_, std::move(request));
    document_.background = background;
    // Masks, borders and shadows stay with their layer from one model to the next.
    if (instruction_) {
        for (ExportLayerInfo& info : instruction->layerInfos) {
            for (const ExportLayerInfo& old : instruction_->layerInfos)
                if (old.layer.id == info.layer.id) info.partCache = old.partCache;
        }
    }
    closingStart_.reset();
    if (closes) {
        closingStart_ = instruction->closerStartTime();
        closingPlayer_->player->setDrawnSize(QSize(int(pixels.width), int(pixels.height)));
    }
    instruction_ = std::move(instruction);
    updatePlayers();
    requestFrame();  // its frame repaints the canvas and the selection
    updateAnimation();
}

bool CanvasView::hiddenRangesChanged(const std::vector<Track>& tracks) const {
    std::vector<Track> video;
    for (const Track& track : tracks)
        if (track.isVideo()) video.push_back(track);
    const auto& infos = instruction_->layerInfos;
    const MediaTime length = MediaTime::fromSeconds(std::max(document_.timeline.duration, 0.0));
    return std::any_of(infos.begin(), infos.end(), [&](const ExportLayerInfo& info) {
        const Track* track = layerTimelineTrack(video, info.layer.id);
        if (info.hiddenRanges != hiddenRanges(track, info.layer.id)) return true;
        if (!info.pictureSpans) return false;
        const auto movie = players_.find(info.layer.id);
        std::optional<MediaTime> duration;
        if (movie != players_.end())
            if (const auto found = movieLengths_.find(movie->second->movie); found != movieLengths_.end())
                duration = found->second;
        return *info.pictureSpans != layerPictureSpans(track, info.layer.id, duration, length);
    });
}

// Trims and moves of clips change only where each player reads its movie, as long as no layer's
// hidden ranges changed: the model stays, so the document is not copied, the clicks are not grouped
// again and the composing thread keeps its masks and background.
void CanvasView::retrack() {
    const std::vector<Track>& tracks = editor_.timeline().tracks();
    if (!instruction_ || hiddenRangesChanged(tracks)) return rebuild();
    ++generation_;
    ++underSlide_;
    document_.timeline.tracks = tracks;
    updatePlayers();
    requestFrame();
}

void CanvasView::syncPlayers() {
    const double dpr = devicePixelRatioF();
    const Size canvas = canvasPoints();
    std::map<Uuid, std::unique_ptr<LayerPlayer>> kept;
    for (const VideoLayer& layer : document_.layers) {
        const auto& file = layer.source.fileURL;
        const bool exists = fileExists(file);
        auto found = players_.find(layer.id);
        std::unique_ptr<LayerPlayer> entry;
        if (found != players_.end()) entry = std::move(found->second);
        if (!exists) {
            entry.reset();
            // Logged once per change of what is missing, not on every frame.
            const std::string what = (file ? file->string() : std::string("nil")) + "|" + layer.name;
            auto& logged = placeholderLogged_[layer.id];
            if (logged != what) {
                logged = what;
                log(logText("[VideoLayerView] placeholder shown for '", layer.name,
                            "' url=", file ? file->filename().string() : std::string("nil"), " exists=0"));
            }
            continue;
        }
        placeholderLogged_.erase(layer.id);
        if (entry && entry->movie != *file) entry.reset();  // a re-linked source plays its new movie
        if (!entry) {
            loadMovieLength(*file);
            entry = std::make_unique<LayerPlayer>();
            entry->movie = *file;
            entry->player = std::make_unique<PreviewPlayer>(*file, *clock_);
            entry->coordinator = std::make_unique<PlayerCoordinator>(*entry->player);
            connect(entry->player.get(), &PreviewPlayer::pictureChanged, this, &CanvasView::scheduleFrame);
            connect(entry->player.get(), &PreviewPlayer::statusChanged, this, &CanvasView::scheduleRebuild);
        }
        // While a handle or a panel's slider is dragged the picture is only scaled; it is decoded
        // anew at the size the drag ends with.
        const bool resizing = drag_ && drag_->started && drag_->kind == Drag::Kind::resize && drag_->layerID == layer.id;
        if (!resizing && !(editor_.isDraggingControl() && entry->player->drawnSize().isValid()))
            entry->player->setDrawnSize(
                devicePixelsOf(pictureBox(layer, canvas, document_.background.contentPadding), dpr));
        kept.emplace(layer.id, std::move(entry));
    }
    players_ = std::move(kept);
    for (auto it = placeholders_.begin(); it != placeholders_.end();) {
        const bool used = std::any_of(document_.layers.begin(), document_.layers.end(),
                                      [&](const VideoLayer& l) { return l.id == it->first; });
        it = used ? std::next(it) : placeholders_.erase(it);
    }
}

void CanvasView::updatePlayers() {
    const double playhead = editor_.playhead();
    const bool playing = editor_.playback().isPlaying();
    const double now = hostNow();
    for (auto& [id, entry] : players_) {
        const SourcePlayhead mapped = sourcePlayheadMapped(document_.timeline.tracks, id, playhead);
        entry->player->setLead(lead_);
        entry->coordinator->update(mapped.time, playing && !mapped.inGap, now);
    }
    if (const auto end = openingEnd()) {
        const bool inside = playhead < *end;
        openingPlayer_->player->setLead(lead_);
        openingPlayer_->coordinator->update(inside ? playhead : 0, playing && inside, now);
    }
    // Before its start the closing clip waits on its first picture.
    if (closingPlayer_ && closingStart_) {
        const bool inside = playhead >= *closingStart_;
        closingPlayer_->player->setLead(lead_);
        closingPlayer_->coordinator->update(inside ? playhead - *closingStart_ : 0, playing && inside, now);
    }
}

// While playing, how long a frame takes from its request to the screen; frames are composed for the
// time they will be seen, and the players hand their pictures over that much early.
void CanvasView::followLead() {
    const CanvasFrame& frame = renderer_->frame();
    if (!editor_.playback().isPlaying() || frame.serial != lastRequest_) return;
    const double took = std::clamp(hostNow() - requestedAt_, 0.0, kLongestLead);
    lead_ += kLeadSmoothing * (took - lead_);
}

void CanvasView::playheadChanged() {
    const double playhead = editor_.playhead();
    const std::optional<double> previous = soundPlayhead_;
    soundPlayhead_ = playhead;
    const QString before = QString::fromStdString(formatTimeLabel(lastPlayhead_));
    lastPlayhead_ = playhead;
    lastPlayheadHost_ = hostNow();
    updatePlayers();
    const auto& events = editor_.timeline().cursorEvents();
    if (const auto sound =
            clickSounds_.playheadChanged(events, document_.cursorSettings, playhead, previous, editor_.playback().isPlaying());
        sound && deps_.clickSounds)
        deps_.clickSounds->play(*sound);
    if (!editor_.viewKeyframes().empty() && !editor_.playback().isPlaying()) {
        QMetaObject::invokeMethod(
            this, [this] { editor_.applyViewKeyframes(); }, Qt::QueuedConnection);
    }
    if (QString::fromStdString(formatTimeLabel(playhead)) != before) update(labelRect());
    scheduleFrame();
    updateAnimation();  // a layer with moving effects may have come or gone
}

double CanvasView::frameTime() const {
    if (!editor_.playback().isPlaying()) return editor_.playhead();
    // Between the editor's ticks the frame runs on with the clock the players follow, to the time it
    // will be on screen.
    const double ahead = std::clamp(hostNow() - lastPlayheadHost_, 0.0, Playback::kTickInterval) + lead_;
    return std::min(lastPlayhead_ + ahead, std::max(document_.timeline.duration, lastPlayhead_));
}

void CanvasView::scheduleFrame() {
    if (framePending_) return;
    framePending_ = true;
    QCoreApplication::postEvent(this, new QEvent(kFrameEvent), Qt::HighEventPriority);
}

const Image& CanvasView::placeholderFor(const VideoLayer& layer, QSize pixels) {
    Placeholder& p = placeholders_[layer.id];
    const bool camera = layer.isCameraLayer();
    if (p.pixels == pixels && p.name == layer.name && p.camera == camera && !p.image.isEmpty()) return p.image;
    p.pixels = pixels;
    p.name = layer.name;
    p.camera = camera;
    QImage image(std::max(pixels.width(), 1), std::max(pixels.height(), 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(image.rect(), QColor::fromRgbF(0, 0, 0, 0.7f));
        const double dpr = std::max(devicePixelRatioF(), 1.0);
        const double h = image.height() / dpr;
        const QColor ink = QColor::fromRgbF(1, 1, 1, 0.4f);
        const Image symbol = symbolTemplate(camera ? "camera.fill" : "display", 0.15 * h * dpr);
        const QFont caption = systemFont(11 * dpr);
        const QFontMetricsF metrics(caption);
        const double symbolH = symbol.isEmpty() ? 0 : symbol.extent().height();
        const double total = symbolH + 4 * dpr + metrics.height();
        double y = (image.height() - total) / 2;
        if (!symbol.isEmpty()) {
            QImage glyph = symbol.toQImage().copy();
            QPainter tint(&glyph);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glyph.rect(), ink);
            tint.end();
            painter.drawImage(QPointF((image.width() - glyph.width()) / 2.0, y), glyph);
            y += symbolH + 4 * dpr;
        }
        painter.setFont(caption);
        painter.setPen(ink);
        painter.drawText(QRectF(0, y, image.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(layer.name));
    }
    p.image = Image::fromQImage(image);
    return p.image;
}

void CanvasView::requestFrame(bool backdropOnly) {
    if (!instruction_) return;
    CanvasFrameRequest request;
    if (!backdropOnly) ++scene_;
    request.scene = scene_;
    request.instruction = instruction_;
    request.size = devicePixels();
    request.time = frameTime();
    if (backdrop_) {
        request.backdrop = backdrop_;
        // The pattern of the frame's time, as the export draws it; paused, it runs on from the playhead.
        request.backdrop->time = editor_.playback().isPlaying() ? request.time : pausedEffectTime();
    }
    request.generation = generation_;
    request.underSlide = underSlide_;
    const bool playing = editor_.playback().isPlaying();
    std::vector<std::shared_ptr<const Image>> pictures;
    for (const VideoLayer& layer : document_.layers) {
        const std::int32_t track = trackIDFor(layer.id);
        const auto found = players_.find(layer.id);
        if (showsPlaceholder(layer.id)) {
            const QSize pixels =
                devicePixelsOf(layerFrame(layer, canvasPoints(), document_.background.contentPadding).size,
                               devicePixelRatioF());
            if (!pixels.isEmpty()) request.sources[track] = placeholderFor(layer, pixels);
            continue;
        }
        // Playing, the picture of the frame's own time, which the player has ready ahead of it.
        const PreviewPlayer& player = *found->second->player;
        const PreviewPlayer::Picture picture =
            playing ? player.pictureFor(sourcePlayheadMapped(document_.timeline.tracks, layer.id, request.time).time)
                    : PreviewPlayer::Picture{player.latestPicture(), player.pictureTime()};
        if (picture.image) {
            request.sources[track] = *picture.image;
            request.pictureTimes[layer.id] = picture.time;
            pictures.push_back(picture.image);
        }
    }
    if (closingPlayer_ && closingStart_ && request.time >= *closingStart_) {
        const PreviewPlayer& player = *closingPlayer_->player;
        const PreviewPlayer::Picture picture = playing ? player.pictureFor(request.time - *closingStart_)
                                                       : PreviewPlayer::Picture{player.latestPicture(), player.pictureTime()};
        if (picture.image) {
            request.sources[kClosingTrack] = *picture.image;
            request.closingPictureTime = picture.time;
            pictures.push_back(picture.image);
        }
    }
    if (const auto end = openingEnd(); end && request.time < *end) {
        const PreviewPlayer& player = *openingPlayer_->player;
        const PreviewPlayer::Picture picture = playing ? player.pictureFor(request.time)
                                                       : PreviewPlayer::Picture{player.latestPicture(), player.pictureTime()};
        if (picture.image) {
            request.sources[kOpeningTrack] = *picture.image;
            request.openingPictureTime = picture.time;
            pictures.push_back(picture.image);
        }
    }
    // While playing, the editor's ticks and each player's pictures ask for frames apart, often for
    // the same moment: a frame of the last one's pictures within a display interval of its time
    // would look the same, and is not composed.
    if (playing) {
        const double interval =
            1 / (screen() && screen()->refreshRate() > 1 ? screen()->refreshRate() : 60.0);
        PlayingFrame asked{generation_, request.size, request.time, pictures};
        if (lastPlaying_ && lastPlaying_->generation == asked.generation &&
            lastPlaying_->size == asked.size && lastPlaying_->pictures == asked.pictures &&
            std::abs(asked.time - lastPlaying_->time) < interval)
            return;
        lastPlaying_ = std::move(asked);
    } else {
        lastPlaying_.reset();
    }
    if (moving_.effects || moving_.borders) {
        request.effectTime = pausedEffectTime();
        effectSteps_ = effectSteps(*request.effectTime);
    }
    request.pictures = std::move(pictures);
    requestedAt_ = hostNow();
    lastRequest_ = renderer_->request(std::move(request));
}

double CanvasView::pausedEffectTime() const {
    return editor_.playhead() + std::max(hostNow() - lastPlayheadHost_, 0.0);
}

CanvasView::MovingParts CanvasView::movingParts() const {
    if (!instruction_) return {};
    using Type = VideoEffect::EffectType;
    const double t = editor_.playhead();
    const auto states = instruction_->interpolatedLayerStates(t);
    const CursorSettings& cursor = instruction_->cursorSettings;
    const bool bubble = cursor.isVisible && cursor.cameraCursorEnabled;
    MovingParts moving;
    for (const ExportLayerInfo& info : instruction_->layerInfos) {
        const auto state = states ? states->find(info.layer.id) : LayerStates::const_iterator{};
        const ViewKeyframe::LayerState* ov = states && state != states->end() ? &state->second : nullptr;
        if (!info.isShownAt(t, ov) || (bubble && !info.isScreen)) continue;
        moving.effects =
            moving.effects ||
            std::any_of(info.layer.effects.begin(), info.layer.effects.end(), [](const VideoEffect& e) {
                return e.isEnabled && e.intensity > 0 &&
                       (e.type == Type::noise || e.type == Type::filmGrain || e.type == Type::glitch);
            });
        moving.borders =
            moving.borders || (info.layer.border.isEnabled &&
                               info.layer.border.style == BorderSettings::BorderStyle::animatedGradient);
    }
    return moving;
}

bool CanvasView::isIdle() const {
    return pending_ == Refresh::none && !framePending_ && !renderer_->isBusy() &&
           renderer_->frame().serial == lastRequest_;
}

bool CanvasView::showsPlaceholder(const Uuid& layerID) const {
    const auto found = players_.find(layerID);
    if (found == players_.end()) return true;
    const PreviewPlayer& player = *found->second->player;
    // A file that is gone, or that never gave a picture; a movie damaged later keeps its last one.
    return player.isMissing() || (player.isDamaged() && !player.latestPicture());
}

std::vector<bool> CanvasView::layersTakingInput() const {
    const CursorSettings& cursor = editor_.cursorSettings();
    const bool bubble = cursor.isVisible && cursor.cameraCursorEnabled;
    std::vector<bool> takes;
    for (const VideoLayer& layer : editor_.layers()) {
        LayerShown shown;
        shown.hiddenByClip = editor_.videoLayerHiddenByClip(layer, editor_.playhead());
        shown.cameraInBubble = bubble;
        takes.push_back(layerTakesInput(layer, shown));
    }
    return takes;
}

QRect CanvasView::labelRect() const {
    const QFontMetricsF metrics(labelFont_);
    const double h = metrics.height();
    return QRectF(0, height() - kLabelBottom - h - 1, width(), h + 2).toAlignedRect();
}

void CanvasView::paintGuides(QPainter& painter, const Rect& canvas) {
    if (!editor_.isDraggingLayer()) return;
    const auto selected = editor_.selectedLayer();
    if (!selected) return;
    const CentreGuides guides = centreGuides(selected->position);
    const QColor colour = withAlpha(Theme::brandPrimary(), 0.7);
    if (guides.vertical)
        painter.fillRect(QRectF(canvas.midX() - 0.5, canvas.y(), 1, canvas.height()), colour);
    if (guides.horizontal)
        painter.fillRect(QRectF(canvas.x(), canvas.midY() - 0.5, canvas.width(), 1), colour);
}

void CanvasView::paintSelection(QPainter& painter, const Rect& canvas) {
    const auto selected = editor_.selectedLayer();
    if (!selected) return;
    const Rect frame = layerFrame(*selected, canvas.size, editor_.background().contentPadding)
                           .standardized()
                           .offsetBy(canvas.x(), canvas.y());
    const QColor accent = accentColor(*this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen outline(accent, kSelectionWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(selectionPath(*selected, frame.insetBy(-1, -1), frame));
    for (ResizeHandle handle : kResizeHandles) {
        const Point c = handleCenter(handle, frame);
        const QRectF circle(c.x - kHandleDiameter / 2, c.y - kHandleDiameter / 2, kHandleDiameter, kHandleDiameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        painter.setPen(QPen(accent, kHandleRing));
        painter.setBrush(Qt::NoBrush);
        const double inset = kHandleRing / 2;
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }
}

// The outline as four bars astride the canvas's edges, made once per place of the canvas: stroking
// the rectangle, or filling a tall bar, wakes the rasterizer's threads for every row on every frame,
// where an image of the bar is laid down at once.
void CanvasView::paintOutline(QPainter& painter, const QRectF& canvasRect) {
    const double dpr = devicePixelRatioF();
    if (outlineFor_ != std::pair{canvasRect, dpr}) {
        outlineFor_ = {canvasRect, dpr};
        outlineBars_.clear();
        const QColor outline = withAlpha(Qt::white, 0.15);
        const double half = kOutlineWidth / 2;
        const QRectF outer = canvasRect.adjusted(-half, -half, half, half);
        const double w = kOutlineWidth;
        const double side = std::max(outer.height() - 2 * w, 0.0);
        for (const QRectF& bar : {QRectF(outer.left(), outer.top(), outer.width(), w),
                                  QRectF(outer.left(), outer.bottom() - w, outer.width(), w),
                                  QRectF(outer.left(), outer.top() + w, w, side),
                                  QRectF(outer.right() - w, outer.top() + w, w, side)}) {
            const double x0 = std::floor(bar.left() * dpr), y0 = std::floor(bar.top() * dpr);
            const QSize pixels(int(std::ceil(bar.right() * dpr) - x0), int(std::ceil(bar.bottom() * dpr) - y0));
            if (pixels.isEmpty()) continue;
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            const QPointF at(x0 / dpr, y0 / dpr);
            QPainter bars(&image);
            bars.setRenderHint(QPainter::Antialiasing);
            bars.fillRect(bar.translated(-at), outline);
            bars.end();
            outlineBars_.emplace_back(at, std::move(image));
        }
    }
    for (const auto& [at, image] : outlineBars_) painter.drawImage(at, image);
}

void CanvasView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const Rect canvas = canvasFrame();
    const QRectF canvasRect = toQRect(canvas);
    const CanvasFrame& frame = renderer_->frame();
    const QSize pixels = devicePixelsOf(canvas.size, devicePixelRatioF());
    const bool onGrid = std::abs(canvas.x() - std::round(canvas.x())) < 1e-9 &&
                        std::abs(canvas.y() - std::round(canvas.y())) < 1e-9;
    const bool fits = !frame.image.isEmpty() && frame.size.width == pixels.width() &&
                      frame.size.height == pixels.height() && onGrid;
    // Outside the canvas: the area's fill under the veil, surfaceBase at 0.6 over surfaceBase, which
    // is the fill itself; the frame is clipped to the canvas, so nothing else shows there.
    const QColor base = Theme::surfaceBase();
    // Each fill only where this paint reaches: a frame repaints the canvas alone, and a fill of
    // the whole band would wake the rasterizer's threads for the few pixels kept.
    const QRectF dirty = event->rect();
    const auto fill = [&](const QRectF& area) {
        const QRectF reached = area.intersected(dirty);
        if (!reached.isEmpty()) painter.fillRect(reached, base);
    };
    if (!fits) {
        fill(rect());
    } else {
        fill(QRectF(0, 0, width(), canvasRect.top()));
        fill(QRectF(0, canvasRect.bottom(), width(), height() - canvasRect.bottom()));
        fill(QRectF(0, canvasRect.top(), canvasRect.left(), canvasRect.height()));
        fill(QRectF(canvasRect.right(), canvasRect.top(), width() - canvasRect.right(), canvasRect.height()));
    }
    if (!frame.image.isEmpty()) {
        QImage image = frame.image.toQImage();
        image.setDevicePixelRatio(devicePixelRatioF());
        // Pixel for pixel when the frame is of the canvas's size; scaled while a new size is composed.
        if (fits) {
            // Copied, not blended: the frame is opaque, as the movie is, so nothing under it shows.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(canvas.x(), canvas.y()), image);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(canvasRect, image);
        }
        painted_ = frame;
    }

    paintOutline(painter, canvasRect);
    painter.setRenderHint(QPainter::Antialiasing);

    paintGuides(painter, canvas);
    paintSelection(painter, canvas);
    paintTouchEditing(painter);

    painter.setFont(labelFont_);
    painter.setPen(withAlpha(Qt::white, 0.5));
    painter.drawText(labelRect(), Qt::AlignHCenter | Qt::AlignVCenter,
                     QString::fromStdString(formatTimeLabel(editor_.playhead())));
    painter.end();
    if (!frame.image.isEmpty()) emit framePainted();
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const Rect canvas = canvasFrame();
    const Point p{event->position().x() - canvas.x(), event->position().y() - canvas.y()};
    // The editor's layers as they are now; the model may be rebuilt only later.
    const double padding = editor_.background().contentPadding;
    drag_.reset();
    // The touch overlay lies above the layers and takes presses on its handles only.
    if (pressGestureHandle(event->position())) return;
    if (const auto selected = editor_.selectedLayer()) {
        const Rect frame = layerFrame(*selected, canvas.size, padding).standardized();
        if (const auto handle = handleAt(frame, p)) {
            drag_ = std::make_unique<Drag>();
            drag_->kind = Drag::Kind::resize;
            drag_->layerID = selected->id;
            drag_->press = event->position();
            drag_->handle = *handle;
            drag_->startBox = {selected->size, selected->position};
            return;
        }
    }
    const std::vector<VideoLayer>& layers = editor_.layers();
    const auto index = layerAt(layers, layersTakingInput(), canvas.size, padding, p);
    if (!index) return;
    const VideoLayer& layer = layers[*index];
    drag_ = std::make_unique<Drag>();
    drag_->kind = Drag::Kind::move;
    drag_->layerID = layer.id;
    drag_->press = event->position();
    drag_->startPosition = layer.position;
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_) return QWidget::mouseMoveEvent(event);
    const QPointF moved = event->position() - drag_->press;
    const double distance = std::hypot(moved.x(), moved.y());
    const Size canvas = canvasPoints();
    if (drag_->kind == Drag::Kind::gesture) {
        if (!drag_->started) {
            if (distance < kGestureHandleDragMinimum) return;
            drag_->started = true;
            // One undo step per drag, so that undo takes back the drag alone.
            editor_.pushUndo();
        }
        dragGestureHandle(event->position());
        return;
    }
    if (drag_->kind == Drag::Kind::move) {
        if (!drag_->started) {
            if (distance < kMoveDragMinimum) return;
            drag_->started = true;
            editor_.pushUndo();
            editor_.setSelectedLayerID(drag_->layerID);
            editor_.setIsDraggingLayer(true);
        }
        auto layer = editor_.selectedLayer();
        if (!layer || layer->id != drag_->layerID) return;  // gone: nothing to write
        layer->position = movedPosition(drag_->startPosition, {moved.x(), moved.y()}, canvas);
        editor_.setSelectedLayer(layer);
        return;
    }
    if (!drag_->started) {
        if (distance < kResizeDragMinimum) return;
        drag_->started = true;
        // One undo step per resize, so that undo takes back the resize alone.
        editor_.pushUndo();
    }
    auto layer = editor_.selectedLayer();
    if (!layer || layer->id != drag_->layerID) return;
    const bool symmetric = event->modifiers().testFlag(Qt::AltModifier);
    const LayerBox box = resizedBox(drag_->handle, drag_->startBox, {moved.x(), moved.y()}, canvas, symmetric);
    layer->size = box.size;
    layer->position = box.position;
    editor_.setSelectedLayer(layer);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_) return QWidget::mouseReleaseEvent(event);
    const std::unique_ptr<Drag> drag = std::move(drag_);
    if (drag->kind == Drag::Kind::move) {
        if (!drag->started)
            editor_.setSelectedLayerID(drag->layerID);
        else
            editor_.setIsDraggingLayer(false);
    } else if (drag->kind == Drag::Kind::resize && drag->started) {
        scheduleRebuild();  // the picture is decoded at the size the drag ended with
    }
}

std::optional<TouchGesture> CanvasView::editedGesture() const {
    if (editor_.rightPanelMode() != RightPanelMode::touch) return std::nullopt;
    const auto& id = editor_.selectedTouchGestureID();
    if (!id) return std::nullopt;
    for (const TouchGesture& g : editor_.timeline().touchGestures())
        if (g.id == *id) return g;
    return std::nullopt;
}

CanvasView::TouchPlacement CanvasView::touchPlacement() const {
    const Rect canvas = canvasFrame();
    TouchPlacement placement;
    const Rect screen = screenLayerFrame(editor_.layers(), canvas.size, editor_.background().contentPadding);
    placement.content = screen.offsetBy(canvas.x(), canvas.y());
    // The drawing is scaled with the click zoom of the frame on show, about the same point.
    if (instruction_) {
        if (const auto zoom = instruction_->clickZoomState(painted_.time); zoom && zoom->scale > 1.001) {
            placement.zoom = zoom->scale;
            placement.pivot = {placement.content.minX() + zoom->focus.x * placement.content.width(),
                               placement.content.minY() + zoom->focus.y * placement.content.height()};
        }
    }
    return placement;
}

std::vector<GestureHandle> CanvasView::touchGestureHandles() const {
    const auto gesture = editedGesture();
    if (!gesture) return {};
    const TouchPlacement placement = touchPlacement();
    std::vector<GestureHandle> handles = gestureHandles(*gesture, placement.content, canvasPoints().height);
    for (GestureHandle& h : handles) {
        h.center = placement.shown(h.center);
        h.diameter *= placement.zoom;
    }
    return handles;
}

bool CanvasView::pressGestureHandle(QPointF position) {
    const auto gesture = editedGesture();
    if (!gesture) return false;
    const auto handle = gestureHandleAt(touchGestureHandles(), {position.x(), position.y()});
    if (!handle) return false;
    drag_ = std::make_unique<Drag>();
    drag_->kind = Drag::Kind::gesture;
    drag_->press = position;
    drag_->gestureID = gesture->id;
    drag_->gestureHandle = *handle;
    drag_->gestureEnds = dragEnds(*gesture);
    return true;
}

// Each movement edits the gesture as the timeline holds it; the drag's undo step came before the first.
void CanvasView::dragGestureHandle(QPointF position) {
    Timeline& timeline = editor_.timeline();
    std::vector<TouchGesture> gestures = timeline.touchGestures();
    const auto it = std::find_if(gestures.begin(), gestures.end(),
                                 [&](const TouchGesture& g) { return g.id == drag_->gestureID; });
    if (it == gestures.end()) return;  // gone: nothing to write
    const TouchPlacement placement = touchPlacement();
    const Point pointer = placement.unzoomed({position.x(), position.y()});
    *it = gestureDragged(*it, drag_->gestureHandle, pointer, placement.content, drag_->gestureEnds);
    timeline.setTouchGestures(std::move(gestures));
}

namespace {

// The move handle's symbol: arrows to the four sides, in a box of `side`.
void drawMoveArrows(QPainter& painter, QPointF c, double side, const QColor& ink) {
    const double r = side / 2, head = side * 0.22, w = std::max(side * 0.12, 1.0);
    painter.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        const QPointF tip = c + d * r;
        const QPointF back = tip - d * head, across(d.y() * head, d.x() * head);
        painter.drawPolyline(QPolygonF{back + across, tip, back - across});
    }
}

// The end handle's symbol: a disc with an arrow to the right cut into it.
void drawArrowDisc(QPainter& painter, QPointF c, double side, const QColor& ink, const QColor& cut) {
    const double r = side / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(c, r, r);
    const double w = std::max(side * 0.12, 1.0), a = r * 0.5;
    painter.setPen(QPen(cut, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    painter.drawPolyline(QPolygonF{QPointF(c.x() + a * 0.1, c.y() - a * 0.9), QPointF(c.x() + a, c.y()),
                                   QPointF(c.x() + a * 0.1, c.y() + a * 0.9)});
}

}  // namespace

void CanvasView::paintTouchEditing(QPainter& painter) {
    const auto gesture = editedGesture();
    if (!gesture) return;
    const TouchPlacement placement = touchPlacement();
    const double s = canvasPoints().height / 1080 * placement.zoom;
    const QColor accent = accentColor(*this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Finger paths, dashed.
    QPen dashes(withAlpha(accent, 0.5), 2 * s, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    dashes.setMiterLimit(10);
    dashes.setDashPattern({2.5, 2.5});  // 5 s on, 5 s off, in units of the 2 s width
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    for (const TouchFinger& finger : gesture->fingers) {
        if (finger.path.size() < 2) continue;
        QPolygonF line;
        for (const TouchPathPoint& p : finger.path) {
            const Point q = placement.shown(touchPointOnCanvas(p.position, placement.content));
            line << QPointF(q.x, q.y);
        }
        painter.drawPolyline(line);
    }
    for (const GestureHandle& h : touchGestureHandles()) {
        const QPointF c(h.center.x, h.center.y);
        const double r = h.diameter / 2, k = h.diameter / kGestureHandleSide;
        // Shadow: black at 0.33, 3 points soft, no offset.
        QRadialGradient shadow(c, r + 3);
        shadow.setColorAt(0, withAlpha(Qt::black, 0.33));
        shadow.setColorAt(std::max(0.0, (r - 3) / (r + 3)), withAlpha(Qt::black, 0.33));
        shadow.setColorAt(1, withAlpha(Qt::black, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(c, r + 3, r + 3);
        painter.setBrush(accent);
        painter.drawEllipse(c, r, r);
        const double glyph = 13 * k;
        switch (h.kind) {
            case GestureHandleKind::move:
                drawMoveArrows(painter, c, glyph, Qt::white);
                break;
            case GestureHandleKind::start:
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::white);
                painter.drawEllipse(c, glyph * 0.42, glyph * 0.42);
                break;
            case GestureHandleKind::end:
                drawArrowDisc(painter, c, glyph, Qt::white, accent);
                break;
        }
        painter.setPen(QPen(withAlpha(Qt::white, 0.9), 1.5 * k));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r, r);
    }
    painter.restore();
}

}  // namespace zelvo::editor
