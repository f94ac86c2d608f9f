#include "state/EditorState.h"

#include <algorithm>

#include "platform/audio/AudioPlayer.h"
#include "platform/core/UserDefaults.h"
#include "state/AppState.h"
#include "state/TranscriptionService.h"

namespace zelvo {
namespace {

constexpr double kOverlaysTrackHeight = 28;
constexpr double kCloserClipLength = 2;

}  // namespace

EditorState::EditorState(EditorPreferences preferences, EditorServices services, QObject* parent)
    : QObject(parent),
      preferences_(std::move(preferences)),
      services_(services),
      clock_(services.clock ? services.clock : &HostClock::shared()),
      timers_(services.timers ? services.timers : &QtTimerSource::shared()),
      playerFactory_(services.audioPlayers),
      timeline_(std::make_unique<Timeline>(0)) {
    observeTimeline();
    // Stored values go straight into the fields so that nothing is written back at start.
    savedLayouts_ = loadLayouts();
    background_ = preferences_.loadPreferredBackground();
    logoOverlay_ = preferences_.loadLogo();
    logoSets_ = preferences_.loadLogoSets();
    closerSettings_ = preferences_.loadCloser();
    cursorSettings_ = preferences_.loadPreferredCursor();
    touchSettings_ = preferences_.loadPreferredTouch();
    animationSettings_ = preferences_.loadPreferredAnimation();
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
    timelineObserver_ = timeline_->addObserver([this](Timeline::Property property) {
        emit changed();
        emit timelinePropertyChanged(property);
    });
}

void EditorState::setLayers(std::vector<VideoLayer> layers) {
    assign(layers_, std::move(layers), &EditorState::layersChanged);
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
void EditorState::setIsPlaying(bool playing) { assign(isPlaying_, playing, &EditorState::isPlayingChanged); }
void EditorState::setSelectedTimeRange(std::optional<TimeSpan> range) {
    assign(selectedTimeRange_, range, &EditorState::selectedTimeRangeChanged);
}

void EditorState::setSavedLayouts(std::vector<Layout> layouts) {
    assign(savedLayouts_, std::move(layouts), &EditorState::savedLayoutsChanged);
    persistLayouts();
}

void EditorState::setBackground(BackgroundSettings value) {
    assign(background_, std::move(value), &EditorState::backgroundChanged);
    if (!suppressPreferencePersistence_) preferences_.persistBackground(background_);
}
void EditorState::setLogoOverlay(std::optional<LogoOverlay> value) {
    assign(logoOverlay_, std::move(value), &EditorState::logoOverlayChanged);
    if (!suppressPreferencePersistence_) preferences_.persistLogo(logoOverlay_);
}
void EditorState::setLogoSets(std::vector<LogoVariantSet> value) {
    assign(logoSets_, std::move(value), &EditorState::logoSetsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistLogoSets(logoSets_);
}
void EditorState::setCloserSettings(CloserSettings value) {
    assign(closerSettings_, std::move(value), &EditorState::closerSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistCloser(closerSettings_);
    syncOverlaysTrack();
}
void EditorState::setCursorSettings(CursorSettings value) {
    assign(cursorSettings_, std::move(value), &EditorState::cursorSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistCursor(cursorSettings_);
}
void EditorState::setTouchSettings(TouchVisualizationSettings value) {
    assign(touchSettings_, std::move(value), &EditorState::touchSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistTouch(touchSettings_);
}
void EditorState::setAnimationSettings(AnimationSettings value) {
    assign(animationSettings_, std::move(value), &EditorState::animationSettingsChanged);
    if (!suppressPreferencePersistence_) preferences_.persistAnimation(animationSettings_);
}

void EditorState::setBackgroundMusicURL(std::optional<std::string> url) {
    assign(backgroundMusicURL_, std::move(url), &EditorState::backgroundMusicURLChanged);
}
void EditorState::setBackgroundMusicVolume(double volume) {
    assign(backgroundMusicVolume_, volume, &EditorState::backgroundMusicVolumeChanged);
}
void EditorState::setBackgroundMusicTrimStart(double seconds) {
    assign(backgroundMusicTrimStart_, seconds, &EditorState::backgroundMusicTrimStartChanged);
}
void EditorState::setBackgroundMusicTrimEnd(double seconds) {
    assign(backgroundMusicTrimEnd_, seconds, &EditorState::backgroundMusicTrimEndChanged);
}
void EditorState::setBackgroundMusicWaveform(std::vector<float> samples) {
    assign(backgroundMusicWaveform_, std::move(samples), &EditorState::backgroundMusicWaveformChanged);
}
void EditorState::setTranscriptionSegments(std::vector<TranscriptionSegment> segments) {
    assign(transcriptionSegments_, std::move(segments), &EditorState::transcriptionSegmentsChanged);
}
void EditorState::setShowCaptions(bool show) {
    assign(showCaptions_, show, &EditorState::showCaptionsChanged);
}
void EditorState::setTranscriptCorrectionMode(bool on) {
    assign(transcriptCorrectionMode_, on, &EditorState::transcriptCorrectionModeChanged);
}
void EditorState::setOriginalRecordingResolution(std::optional<VideoResolution> resolution) {
    assign(originalRecordingResolution_, resolution, &EditorState::originalRecordingResolutionChanged);
}
void EditorState::setAudioSettings(AudioPanelSettings value) {
    assign(audioSettings_, std::move(value), &EditorState::audioSettingsChanged);
}
void EditorState::setThumbnailSettings(ThumbnailSettings value) {
    assign(thumbnailSettings_, std::move(value), &EditorState::thumbnailSettingsChanged);
    syncOverlaysTrack();
}
void EditorState::setKeyboardOverlaySettings(KeyboardOverlaySettings value) {
    assign(keyboardOverlaySettings_, std::move(value), &EditorState::keyboardOverlaySettingsChanged);
}

void EditorState::setBackgroundTranscriptionService(std::shared_ptr<TranscriptionService> service) {
    assign(backgroundTranscriptionService_, std::move(service),
           &EditorState::backgroundTranscriptionServiceChanged);
}

void EditorState::setViewKeyframes(std::vector<ViewKeyframe> keyframes) {
    emit changed();
    viewKeyframes_ = std::move(keyframes);
    cachedSortedKeyframes_ = viewKeyframes_;
    std::stable_sort(cachedSortedKeyframes_.begin(), cachedSortedKeyframes_.end(),
                     [](const ViewKeyframe& a, const ViewKeyframe& b) { return a.time < b.time; });
    emit viewKeyframesChanged();
}

// ---- undo and redo -----------------------------------------------------------------------------

EditorState::EditorSnapshot EditorState::snapshot() const {
    return EditorSnapshot{
        .layers = layers_,
        .tracks = timeline_->tracks(),
        .selectedLayerID = selectedLayerID_,
        .selectedClipID = selectedClipID_,
        .background = background_,
        .cursorSettings = cursorSettings_,
        .transcriptionSegments = transcriptionSegments_,
        .viewKeyframes = viewKeyframes_,
        .cursorEvents = timeline_->sharedCursorEvents(),
        .keyEvents = timeline_->sharedKeyEvents(),
        .touchGestures = timeline_->touchGestures(),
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
    timeline_->setTouchGestures(s.touchGestures);
    timeline_->setDuration(s.timelineDuration);
    timeline_->setOutPoint(s.timelineOutPoint);
    setSelectedLayerID(s.selectedLayerID);
    setSelectedClipID(s.selectedClipID);
    setBackground(s.background);
    setCursorSettings(s.cursorSettings);
    setTranscriptionSegments(s.transcriptionSegments);
    setViewKeyframes(s.viewKeyframes);
    isRestoringSnapshot_ = false;
    // The opening slide and closer are not part of the history, so the generated track is rebuilt
    // from their current values rather than left as the snapshot had it.
    syncOverlaysTrack();
    buildAudioPlayers();
    suppressPreferencePersistence_ = false;
}

void EditorState::setCanUndo(bool value) { assign(canUndo_, value, &EditorState::canUndoChanged); }
void EditorState::setCanRedo(bool value) { assign(canRedo_, value, &EditorState::canRedoChanged); }

void EditorState::pushUndo() {
    if (isRestoringSnapshot_) return;
    undoStack_.push_back(snapshot());
    while (undoStack_.size() > maxUndoLevels) undoStack_.pop_front();
    redoStack_.clear();
    setCanUndo(true);
    setCanRedo(false);
}

void EditorState::undo() {
    if (undoStack_.empty()) return;
    EditorSnapshot target = std::move(undoStack_.back());
    undoStack_.pop_back();
    redoStack_.push_back(snapshot());
    restore(target);
    setCanUndo(!undoStack_.empty());
    setCanRedo(true);
}

void EditorState::redo() {
    if (redoStack_.empty()) return;
    EditorSnapshot target = std::move(redoStack_.back());
    redoStack_.pop_back();
    undoStack_.push_back(snapshot());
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
        if (thumbnailSettings_.isEnabled) {
            const double length = thumbnailSettings_.slideDuration();
            if (length > 0) overlays.clips.push_back(makeClip(0, std::min(duration, length)));
        }
        if (closerSettings_.isEnabled) {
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
