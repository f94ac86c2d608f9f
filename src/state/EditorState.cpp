#include "state/EditorState.h"

#include <algorithm>

#include "platform/audio/AudioPlayer.h"
#include "platform/core/UserDefaults.h"
#include "state/AppState.h"
#include "state/CloserClips.h"
#include "state/Playback.h"
#include "transcription/TranscriptionService.h"

namespace zelvo {
namespace {

constexpr double kOverlaysTrackHeight = 28;
constexpr double kCloserClipLength = 2;

}  // namespace

EditorState::EditorState(EditorPreferences preferences, EditorServices services, QObject* parent)
    : QObject(parent),
      preferences_(std::move(preferences)),
      services_(services),
      timeline_(std::make_unique<Timeline>(0)),
      playback_(std::make_unique<Playback>(*this, services.clock ? *services.clock : HostClock::shared(),
                                           services.timers ? *services.timers : QtTimerSource::shared(),
                                           services.audioPlayers)) {
    observeTimeline();
    // Stored values go straight into the fields so that nothing is written back at start.
    savedLayouts_ = loadLayouts();
    document_.background = preferences_.loadPreferredBackground();
    document_.logoOverlay = preferences_.loadLogo();
    document_.logoSets = preferences_.loadLogoSets();
    document_.closerSettings = preferences_.loadCloser();
    document_.cursorSettings = preferences_.loadPreferredCursor();
    document_.touchSettings = preferences_.loadPreferredTouch();
    document_.animationSettings = preferences_.loadPreferredAnimation();
    closerClips_ = std::make_unique<CloserClips>(*this, preferences_.closerClipFolder());
    closerClips_->moveStoredBytesToFile();
}

EditorState::~EditorState() = default;

AppState* EditorState::appState() const { return static_cast<AppState*>(appState_.data()); }
void EditorState::setAppState(AppState* appState) { appState_ = appState; }

template <class T, class Signal>
void EditorState::assign(T& field, T value, Signal signal) {
    emit changed();
    field = std::move(value);
    emit(this->*signal)();
}

void EditorState::observeTimeline() {
    snapshotGestures_.reset();
    timelineObserver_ = timeline_->addObserver([this](Timeline::Property property) {
        if (property == Timeline::Property::touchGestures) snapshotGestures_.reset();
        emit changed();
        emit timelinePropertyChanged(property);
    });
}

ProjectDocument EditorState::document() const {
    ProjectDocument document = document_;
    document.timeline = timeline_->content();
    return document;
}

void EditorState::setStyle(const ProjectStyle& style) {
    setBackground(style.background);
    setCursorSettings(style.cursorSettings);
    setAnimationSettings(style.animationSettings);
    setAudioSettings(style.audioSettings);
    setLogoOverlay(style.logoOverlay);
    setLogoSets(style.logoSets);
    setThumbnailSettings(style.thumbnailSettings);
    setCloserSettings(style.closerSettings);
    setKeyboardOverlaySettings(style.keyboardOverlaySettings);
}

void EditorState::setDocument(ProjectDocument document) {
    ++documentGeneration_;
    setOpeningSlideFontPreview(std::nullopt);
    setLayers(std::move(document.layers));
    auto timeline = std::make_unique<Timeline>(document.timeline.duration);
    timeline->assign(std::move(document.timeline));
    setTimeline(std::move(timeline));
    setStyle(document.style());
    setTouchSettings(std::move(document.touchSettings));
    setTranscriptionSegments(std::move(document.transcriptionSegments));
    setShowCaptions(document.showCaptions);
    setBackgroundMusicVolume(document.backgroundMusicVolume);
    setBackgroundMusicURL(std::move(document.backgroundMusicURL));
    setViewKeyframes(std::move(document.viewKeyframes));
    setBackgroundMusicTrimStart(document.backgroundMusicTrimStart);
    setBackgroundMusicTrimEnd(document.backgroundMusicTrimEnd);
    setOriginalRecordingResolution(document.originalRecordingResolution);
    // Also when neither opening slide nor closer is on: the generated track follows the settings
    // now held, not the one stored with the timeline.
    syncOverlaysTrack();
}

void EditorState::setLayers(std::vector<VideoLayer> layers) {
    assign(document_.layers, std::move(layers), &EditorState::layersChanged);
}

void EditorState::setTimeline(std::unique_ptr<Timeline> timeline) {
    if (!timeline) timeline = std::make_unique<Timeline>(0);
    emit changed();
    timeline_->removeObserver(timelineObserver_);
    timeline_ = std::move(timeline);
    observeTimeline();
    emit timelineChanged();
}

void EditorState::setRightPanelMode(RightPanelMode mode) {
    assign(rightPanelMode_, mode, &EditorState::rightPanelModeChanged);
}
void EditorState::setSelectedLayerID(std::optional<Uuid> id) {
    assign(selectedLayerID_, id, &EditorState::selectedLayerIDChanged);
}
void EditorState::setIsDraggingLayer(bool dragging) {
    assign(isDraggingLayer_, dragging, &EditorState::isDraggingLayerChanged);
}

void EditorState::setIsDraggingControl(bool dragging) {
    assign(isDraggingControl_, dragging, &EditorState::isDraggingControlChanged);
}
void EditorState::setSelectedClipID(std::optional<Uuid> id) {
    assign(selectedClipID_, id, &EditorState::selectedClipIDChanged);
}
void EditorState::setSelectedKeyframeID(std::optional<Uuid> id) {
    assign(selectedKeyframeID_, id, &EditorState::selectedKeyframeIDChanged);
}
void EditorState::setSelectedZoomEventID(std::optional<Uuid> id) {
    assign(selectedZoomEventID_, id, &EditorState::selectedZoomEventIDChanged);
}
void EditorState::setSelectedTouchGestureID(std::optional<Uuid> id) {
    assign(selectedTouchGestureID_, id, &EditorState::selectedTouchGestureIDChanged);
}
void EditorState::setPlayhead(double seconds) { assign(playhead_, seconds, &EditorState::playheadChanged); }
void EditorState::setSelectedTimeRange(std::optional<TimeSpan> range) {
    assign(selectedTimeRange_, range, &EditorState::selectedTimeRangeChanged);
}

void EditorState::setSavedLayouts(std::vector<Layout> layouts) {
    assign(savedLayouts_, std::move(layouts), &EditorState::savedLayoutsChanged);
    persistLayouts();
}

void EditorState::setBackground(BackgroundSettings value) {
    assign(document_.background, std::move(value), &EditorState::backgroundChanged);
    if (!suppressPreferencePersistence_) preferences_.persistBackground(document_.background);
}
void EditorState::setLogoOverlay(std::optional<LogoOverlay> value) {
    assign(document_.logoOverlay, std::move(value), &EditorState::logoOverlayChanged);
    if (!suppressPreferencePersistence_) preferences_.persistLogo(document_.logoOverlay);
}
void EditorState::setLogoSets(std::vector<LogoVariantSet> value) {
    assign(document_.logoSets, std::move(value), &EditorState::logoSetsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistLogoSets(document_.logoSets);
}
void EditorState::setCloserSettings(CloserSettings value) {
    assign(document_.closerSettings, std::move(value), &EditorState::closerSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistCloser(document_.closerSettings);
    syncOverlaysTrack();
}
void EditorState::setCursorSettings(CursorSettings value) {
    assign(document_.cursorSettings, std::move(value), &EditorState::cursorSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistCursor(document_.cursorSettings);
}
void EditorState::setTouchSettings(TouchVisualizationSettings value) {
    assign(document_.touchSettings, std::move(value), &EditorState::touchSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistTouch(document_.touchSettings);
}
void EditorState::setAnimationSettings(AnimationSettings value) {
    assign(document_.animationSettings, std::move(value), &EditorState::animationSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistAnimation(document_.animationSettings);
}

void EditorState::setBackgroundMusicURL(std::optional<std::filesystem::path> url) {
    assign(document_.backgroundMusicURL, std::move(url), &EditorState::backgroundMusicURLChanged);
}
void EditorState::setBackgroundMusicVolume(double volume) {
    assign(document_.backgroundMusicVolume, volume, &EditorState::backgroundMusicVolumeChanged);
}
// The preview's loop follows the trims as the export does.
void EditorState::setBackgroundMusicTrimStart(double seconds) {
    assign(document_.backgroundMusicTrimStart, seconds, &EditorState::backgroundMusicTrimStartChanged);
    if (AudioPlayer* music = playback_->bgMusicPlayer()) music->setLoopRange(document_.backgroundMusicTrimStart, document_.backgroundMusicTrimEnd);
}
void EditorState::setBackgroundMusicTrimEnd(double seconds) {
    assign(document_.backgroundMusicTrimEnd, seconds, &EditorState::backgroundMusicTrimEndChanged);
    if (AudioPlayer* music = playback_->bgMusicPlayer()) music->setLoopRange(document_.backgroundMusicTrimStart, document_.backgroundMusicTrimEnd);
}
void EditorState::setTranscriptionSegments(std::vector<TranscriptionSegment> segments) {
    assign(document_.transcriptionSegments, std::move(segments), &EditorState::transcriptionSegmentsChanged);
}
void EditorState::setShowCaptions(bool show) {
    assign(document_.showCaptions, show, &EditorState::showCaptionsChanged);
}
void EditorState::setTranscriptCorrectionMode(bool on) {
    assign(transcriptCorrectionMode_, on, &EditorState::transcriptCorrectionModeChanged);
}
void EditorState::setOriginalRecordingResolution(std::optional<VideoResolution> resolution) {
    assign(document_.originalRecordingResolution, resolution, &EditorState::originalRecordingResolutionChanged);
}
void EditorState::setAudioSettings(AudioPanelSettings value) {
    assign(document_.audioSettings, std::move(value), &EditorState::audioSettingsChanged);
}
void EditorState::setThumbnailSettings(ThumbnailSettings value) {
    assign(document_.thumbnailSettings, std::move(value), &EditorState::thumbnailSettingsChanged);
    syncOverlaysTrack();
}
void EditorState::setOpeningSlideFontPreview(std::optional<std::string> family) {
    if (family == openingSlideFontPreview_) return;
    openingSlideFontPreview_ = std::move(family);
    emit openingSlideFontPreviewChanged();
}
void EditorState::setKeyboardOverlaySettings(KeyboardOverlaySettings value) {
    assign(document_.keyboardOverlaySettings, std::move(value), &EditorState::keyboardOverlaySettingsChanged);
}

void EditorState::setBackgroundTranscriptionService(std::shared_ptr<TranscriptionService> service) {
    assign(backgroundTranscriptionService_, std::move(service),
           &EditorState::backgroundTranscriptionServiceChanged);
}

void EditorState::setViewKeyframes(std::vector<ViewKeyframe> keyframes) {
    emit changed();
    document_.viewKeyframes = std::move(keyframes);
    cachedSortedKeyframes_ = document_.viewKeyframes;
    std::stable_sort(cachedSortedKeyframes_.begin(), cachedSortedKeyframes_.end(),
                     [](const ViewKeyframe& a, const ViewKeyframe& b) { return a.time < b.time; });
    emit viewKeyframesChanged();
}

// ---- undo and redo -----------------------------------------------------------------------------

std::shared_ptr<const std::vector<TouchGesture>> EditorState::sharedTouchGestures() const {
    if (!snapshotGestures_) snapshotGestures_ = std::make_shared<const std::vector<TouchGesture>>(timeline_->touchGestures());
    return snapshotGestures_;
}

EditorState::EditorSnapshot EditorState::snapshot(UndoExtent extent) const {
    return EditorSnapshot{
        .layers = document_.layers,
        .tracks = timeline_->tracks(),
        .selectedLayerID = selectedLayerID_,
        .selectedClipID = selectedClipID_,
        .background = document_.background,
        .cursorSettings = document_.cursorSettings,
        .touchSettings = document_.touchSettings,
        .showCaptions = document_.showCaptions,
        .style = extent == UndoExtent::style ? std::make_shared<const ProjectStyle>(document_.style()) : nullptr,
        .transcriptionSegments = document_.transcriptionSegments,
        .viewKeyframes = document_.viewKeyframes,
        .cursorEvents = timeline_->sharedCursorEvents(),
        .keyEvents = timeline_->sharedKeyEvents(),
        .touchGestures = sharedTouchGestures(),
        .timelineDuration = timeline_->duration(),
        .timelineOutPoint = timeline_->outPoint(),
    };
}

void EditorState::restore(const EditorSnapshot& s) {
    isRestoringSnapshot_ = true;
    suppressPreferencePersistence_ = true;
    setLayers(s.layers);
    timeline_->setTracks(s.tracks);
    timeline_->setCursorEvents(s.cursorEvents);
    timeline_->setKeyEvents(s.keyEvents);
    timeline_->setTouchGestures(*s.touchGestures);
    snapshotGestures_ = s.touchGestures;
    timeline_->setDuration(s.timelineDuration);
    timeline_->setOutPoint(s.timelineOutPoint);
    setSelectedLayerID(s.selectedLayerID);
    setSelectedClipID(s.selectedClipID);
    if (s.style) {
        ProjectStyle style = *s.style;
        style.audioSettings.isProcessing = document_.audioSettings.isProcessing;  // a running job goes on
        setStyle(style);
    }
    setBackground(s.background);
    setCursorSettings(s.cursorSettings);
    setTouchSettings(s.touchSettings);
    setShowCaptions(s.showCaptions);
    setTranscriptionSegments(s.transcriptionSegments);
    setViewKeyframes(s.viewKeyframes);
    isRestoringSnapshot_ = false;
    // The generated track follows the opening slide and closer now held (restored with the style,
    // else the current ones) rather than the one the snapshot had.
    syncOverlaysTrack();
    playback_->buildAudioPlayers();
    // The voice track follows the improve and stereo switches brought back.
    playback_->processAudioIfNeeded();
    suppressPreferencePersistence_ = false;
}

void EditorState::setCanUndo(bool value) { assign(canUndo_, value, &EditorState::canUndoChanged); }
void EditorState::setCanRedo(bool value) { assign(canRedo_, value, &EditorState::canRedoChanged); }

void EditorState::clearHistory() {
    undoStack_.clear();
    redoStack_.clear();
    setCanUndo(false);
    setCanRedo(false);
}

void EditorState::pushUndo(UndoExtent extent) {
    if (isRestoringSnapshot_) return;
    undoStack_.push_back(snapshot(extent));
    while (undoStack_.size() > maxUndoLevels) undoStack_.pop_front();
    redoStack_.clear();
    setCanUndo(true);
    setCanRedo(false);
}

void EditorState::undo() {
    if (undoStack_.empty()) return;
    EditorSnapshot target = std::move(undoStack_.back());
    undoStack_.pop_back();
    // The way back captures as much as the step it undoes.
    redoStack_.push_back(snapshot(target.style ? UndoExtent::style : UndoExtent::editing));
    restore(target);
    setCanUndo(!undoStack_.empty());
    setCanRedo(true);
}

void EditorState::redo() {
    if (redoStack_.empty()) return;
    EditorSnapshot target = std::move(redoStack_.back());
    redoStack_.pop_back();
    undoStack_.push_back(snapshot(target.style ? UndoExtent::style : UndoExtent::editing));
    restore(target);
    setCanUndo(true);
    setCanRedo(!redoStack_.empty());
}

// ---- overlays track ----------------------------------------------------------------------------

void EditorState::syncOverlaysTrack() {
    std::vector<Track> tracks;
    tracks.reserve(timeline_->tracks().size() + 1);
    for (const auto& track : timeline_->tracks())
        if (track.type != Track::TrackType::overlays) tracks.push_back(track);

    const double duration = timeline_->duration();
    if (duration > 0) {
        auto makeClip = [](double start, double length) {
            Clip clip;
            clip.layerID = Uuid::random();
            clip.startTime = start;
            clip.duration = length;
            return clip;
        };
        Track overlays;
        overlays.name = "Overlays";
        overlays.type = Track::TrackType::overlays;
        overlays.height = kOverlaysTrackHeight;
        if (document_.thumbnailSettings.isEnabled) {
            const double length = document_.thumbnailSettings.slideDuration();
            if (length > 0) overlays.clips.push_back(makeClip(0, std::min(duration, length)));
        }
        if (document_.closerSettings.isEnabled) {
            const double start = std::max(duration - kCloserClipLength, 0.0);
            overlays.clips.push_back(makeClip(start, duration - start));
        }
        if (!overlays.clips.empty()) tracks.push_back(std::move(overlays));
    }
    timeline_->setTracks(std::move(tracks));
}

// ---- saved layouts -----------------------------------------------------------------------------

std::vector<Layout> EditorState::loadLayouts() const {
    auto json = preferences_.store().record(PreferenceKey::savedLayouts);
    if (!json) return {};
    try {
        return fromJson<std::vector<Layout>>(*json);
    } catch (const std::exception&) {
        return {};
    }
}

void EditorState::persistLayouts() const {
    try {
        preferences_.store().setRecord(PreferenceKey::savedLayouts, toJson(savedLayouts_));
    } catch (const std::exception&) {
    }
}

}  // namespace zelvo
