#pragma once
// The model the editor's views read and change for the open project: the project's document
// (layers, timeline, style settings, captions, view keyframes, music) and the session around it
// (selection, playhead, saved layouts and the undo history), and the playback that plays it. Every
// published property has a getter, a setter and a change signal; `changed()` comes before any of
// them changes. Preference-backed setters write the user-defaults store unless
// `suppressPreferencePersistence` is raised. Thread: main thread.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "documents/MediaReferences.h"
#include "model/Layout.h"
#include "model/ProjectDocument.h"
#include "platform/core/Clock.h"
#include "platform/core/TimerSource.h"
#include "state/AudioProcessing.h"
#include "state/EditorPreferences.h"
#include "state/Playback.h"
#include "state/RightPanelMode.h"

namespace zelvo {

class AnalyticsService;
class AppState;
class AudioPlayerFactory;
class AudioProcessing;
class CloserClips;
class TranscriptionService;
class TranscriptionServiceFactory;
class WaveformSource;
struct RecordingSession;

// What the editor needs from outside; defaults are the host clock and Qt timers, and no audio,
// transcription, processing, waveforms or usage events.
struct EditorServices {
    const Clock* clock = nullptr;
    TimerSource* timers = nullptr;
    AudioPlayerFactory* audioPlayers = nullptr;
    TranscriptionServiceFactory* transcription = nullptr;
    AudioProcessing* audioProcessing = nullptr;
    WaveformSource* waveforms = nullptr;
    AnalyticsService* analytics = nullptr;
};

struct TimeSpan {
    double start = 0;
    double end = 0;
    bool operator==(const TimeSpan&) const = default;
};

class EditorState : public QObject {
    Q_OBJECT

public:
    // Reads the saved layouts and the stored preferences; writes nothing.
    explicit EditorState(EditorPreferences preferences, EditorServices services = {},
                         QObject* parent = nullptr);
    ~EditorState() override;

    const EditorPreferences& preferences() const { return preferences_; }
    const EditorServices& services() const { return services_; }

    // The application state this editor belongs to (not owned); none for a free-standing editor.
    AppState* appState() const;
    void setAppState(AppState* appState);

    // Turns a finished recording into layers, a new timeline with its tracks and the recording's
    // events; stored preferences are read, never written.
    void loadSession(const RecordingSession& session);
    // Each run of clicks no more than 3 s apart keeps its first click, whose zoom is stretched over
    // the run; the other events stay.
    static std::vector<CursorEvent> mergeRapidClickEvents(std::vector<CursorEvent> events);

    // Transcribes the voice track (else the first layer's movie) in the background and puts the
    // segments into the captions, which stay hidden.
    void startBackgroundTranscription();
    TranscriptionService* backgroundTranscriptionService() const {
        return backgroundTranscriptionService_.get();
    }

    // The open project as one value (the timeline's content included), and all of it at once
    // through the ordinary setters; records no undo step.
    ProjectDocument document() const;
    void setDocument(ProjectDocument document);
    const ProjectStyle& style() const { return document_.style(); }
    // The brand look through its setters (their preferences and the overlays track follow).
    void setStyle(const ProjectStyle& style);

    const std::vector<VideoLayer>& layers() const { return document_.layers; }
    void setLayers(std::vector<VideoLayer> layers);

    Timeline& timeline() const { return *timeline_; }
    // Replaces the timeline object; its notices are forwarded from then on.
    void setTimeline(std::unique_ptr<Timeline> timeline);

    double editorCanvasHeight() const { return editorCanvasHeight_; }
    void setEditorCanvasHeight(double height) { editorCanvasHeight_ = height; }

    RightPanelMode rightPanelMode() const { return rightPanelMode_; }
    void setRightPanelMode(RightPanelMode mode);
    const std::optional<Uuid>& selectedLayerID() const { return selectedLayerID_; }
    void setSelectedLayerID(std::optional<Uuid> id);
    bool isDraggingLayer() const { return isDraggingLayer_; }
    void setIsDraggingLayer(bool dragging);
    // A panel control is being dragged: views may hold costly work (decoding pictures at a new
    // size) until it ends.
    bool isDraggingControl() const { return isDraggingControl_; }
    void setIsDraggingControl(bool dragging);
    const std::optional<Uuid>& selectedClipID() const { return selectedClipID_; }
    void setSelectedClipID(std::optional<Uuid> id);
    const std::optional<Uuid>& selectedKeyframeID() const { return selectedKeyframeID_; }
    void setSelectedKeyframeID(std::optional<Uuid> id);
    const std::optional<Uuid>& selectedZoomEventID() const { return selectedZoomEventID_; }
    void setSelectedZoomEventID(std::optional<Uuid> id);
    const std::optional<Uuid>& selectedTouchGestureID() const { return selectedTouchGestureID_; }
    void setSelectedTouchGestureID(std::optional<Uuid> id);
    double playhead() const { return playhead_; }
    void setPlayhead(double seconds);
    const std::optional<TimeSpan>& selectedTimeRange() const { return selectedTimeRange_; }
    void setSelectedTimeRange(std::optional<TimeSpan> range);

    // Written to the store on every assignment, suppressed or not.
    const std::vector<Layout>& savedLayouts() const { return savedLayouts_; }
    void setSavedLayouts(std::vector<Layout> layouts);

    bool suppressPreferencePersistence() const { return suppressPreferencePersistence_; }
    void setSuppressPreferencePersistence(bool suppress) { suppressPreferencePersistence_ = suppress; }

    // Locations the opened package names that are not used: files outside it the user has not
    // agreed to, and ones that are no media at all. Their fields stay empty; a save writes each
    // location back where it was and copies nothing of it. Not part of the document.
    const std::vector<HeldReference>& heldMedia() const { return heldMedia_; }
    void setHeldMedia(std::vector<HeldReference> media) { heldMedia_ = std::move(media); }

    // Preference-backed.
    const BackgroundSettings& background() const { return document_.background; }
    void setBackground(BackgroundSettings value);
    const std::optional<LogoOverlay>& logoOverlay() const { return document_.logoOverlay; }
    void setLogoOverlay(std::optional<LogoOverlay> value);
    const std::vector<LogoVariantSet>& logoSets() const { return document_.logoSets; }
    void setLogoSets(std::vector<LogoVariantSet> value);
    // Also rebuilds the overlays track, suppressed or not.
    const CloserSettings& closerSettings() const { return document_.closerSettings; }
    void setCloserSettings(CloserSettings value);
    // Where a chosen closing clip is copied before the closer takes its path.
    CloserClips& closerClips() const { return *closerClips_; }
    const CursorSettings& cursorSettings() const { return document_.cursorSettings; }
    void setCursorSettings(CursorSettings value);
    const TouchVisualizationSettings& touchSettings() const { return document_.touchSettings; }
    void setTouchSettings(TouchVisualizationSettings value);
    const AnimationSettings& animationSettings() const { return document_.animationSettings; }
    void setAnimationSettings(AnimationSettings value);

    const std::optional<std::filesystem::path>& backgroundMusicURL() const {
        return document_.backgroundMusicURL;
    }
    void setBackgroundMusicURL(std::optional<std::filesystem::path> url);
    double backgroundMusicVolume() const { return document_.backgroundMusicVolume; }
    void setBackgroundMusicVolume(double volume);
    double backgroundMusicTrimStart() const { return document_.backgroundMusicTrimStart; }
    void setBackgroundMusicTrimStart(double seconds);
    double backgroundMusicTrimEnd() const { return document_.backgroundMusicTrimEnd; }
    void setBackgroundMusicTrimEnd(double seconds);

    const std::vector<TranscriptionSegment>& transcriptionSegments() const { return document_.transcriptionSegments; }
    void setTranscriptionSegments(std::vector<TranscriptionSegment> segments);
    bool showCaptions() const { return document_.showCaptions; }
    void setShowCaptions(bool show);
    bool transcriptCorrectionMode() const { return transcriptCorrectionMode_; }
    void setTranscriptCorrectionMode(bool on);

    const std::optional<VideoResolution>& originalRecordingResolution() const {
        return document_.originalRecordingResolution;
    }
    void setOriginalRecordingResolution(std::optional<VideoResolution> resolution);
    const AudioPanelSettings& audioSettings() const { return document_.audioSettings; }
    void setAudioSettings(AudioPanelSettings value);
    // Also rebuilds the overlays track; never stored as a preference.
    const ThumbnailSettings& thumbnailSettings() const { return document_.thumbnailSettings; }
    void setThumbnailSettings(ThumbnailSettings value);
    // A font family the opening slide is drawn in while the user points at it in a list, in place of
    // its own; no edit of the project (not saved, no undo step). Equal values are ignored.
    const std::optional<std::string>& openingSlideFontPreview() const { return openingSlideFontPreview_; }
    void setOpeningSlideFontPreview(std::optional<std::string> family);
    // Advances whenever another project or recording is loaded: work started for one project checks
    // it before it writes its answer.
    std::uint64_t documentGeneration() const { return documentGeneration_; }
    const KeyboardOverlaySettings& keyboardOverlaySettings() const { return document_.keyboardOverlaySettings; }
    void setKeyboardOverlaySettings(KeyboardOverlaySettings value);

    // Every assignment rebuilds `cachedSortedKeyframes`.
    const std::vector<ViewKeyframe>& viewKeyframes() const { return document_.viewKeyframes; }
    void setViewKeyframes(std::vector<ViewKeyframe> keyframes);
    // `viewKeyframes` by time, ties in list order.
    const std::vector<ViewKeyframe>& cachedSortedKeyframes() const { return cachedSortedKeyframes_; }
    // Captures the layers as a new keyframe and keeps the list sorted; records no undo step.
    void addViewKeyframe(double at, const std::string& name);
    // Sets the layers to the keyframe state at the playhead; no keyframes leave them alone. The
    // layers it sets follow the playhead and are no edit of the project.
    void applyViewKeyframes();
    bool isApplyingViewKeyframes() const { return isApplyingViewKeyframes_; }
    static double applyViewEasing(double t, ViewKeyframe::ViewEasing easing);
    // Moves and resizes the layers the layout knows, by id and else by kind and order (a layout
    // saved in an earlier recording still applies); records no undo step. Returns how many layers
    // it placed; with none, the layers are not published again.
    std::size_t applyLayout(const Layout& layout);
    void saveCurrentLayout(const std::string& name);

    // Undo and redo: snapshots of the editable state (layers, tracks and events, background, cursor,
    // touch settings, captions and whether they show, view keyframes), at most `maxUndoLevels`
    // deep. A step that changes the rest of the style (applying a style preset, a panel's edit of
    // the brand look) captures all of it, and undoing it brings all of it back.
    static constexpr std::size_t maxUndoLevels = 20;
    enum class UndoExtent { editing, style };
    void pushUndo(UndoExtent extent = UndoExtent::editing);
    void undo();
    void redo();
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    std::size_t undoDepth() const { return undoStack_.size(); }
    std::size_t redoDepth() const { return redoStack_.size(); }
    bool isRestoringSnapshot() const { return isRestoringSnapshot_; }

    // Selection: clip, keyframe and zoom-event selections exclude each other.
    std::optional<VideoLayer> selectedLayer() const;
    // Replaces the layer with the same id; none, or an unknown id, changes nothing.
    void setSelectedLayer(const std::optional<VideoLayer>& layer);
    void selectClip(std::optional<Uuid> id);
    void selectKeyframe(std::optional<Uuid> id);
    void selectZoomEvent(std::optional<Uuid> id);
    bool hasSelectedItem() const;
    // The selected keyframe, else zoom event, else clip; an id that matches nothing records no undo step.
    void deleteSelectedItem();
    // Ripple delete: the clip's span leaves every track (the overlays track aside), the cursor and key
    // events, the view keyframes and the captions, and what follows moves earlier; drawing strokes and
    // touch gestures keep their times. Linear in the events.
    void deleteSelectedClip();
    // The same for any clip; false (and no undo step) when no track but the overlays holds it.
    bool deleteClip(const Uuid& clipID);
    // Hidden at `time` by a disabled clip of the layer, with no enabled one covering it.
    bool videoLayerHiddenByClip(const VideoLayer& layer, double time) const;

    // Rebuilds the generated "Overlays" track from the opening slide, the closer and the duration.
    void syncOverlaysTrack();

    // Preview playback and the audio players (owned).
    Playback& playback() const { return *playback_; }

    // The saved layouts in the store; empty when missing or unreadable.
    std::vector<Layout> loadLayouts() const;
    void persistLayouts() const;

signals:
    void changed();
    void layersChanged();
    void timelineChanged();
    // A property of the current timeline object was assigned.
    void timelinePropertyChanged(zelvo::Timeline::Property property);
    void rightPanelModeChanged();
    void selectedLayerIDChanged();
    void isDraggingLayerChanged();
    void isDraggingControlChanged();
    void selectedClipIDChanged();
    void selectedKeyframeIDChanged();
    void selectedZoomEventIDChanged();
    void selectedTouchGestureIDChanged();
    void playheadChanged();
    void selectedTimeRangeChanged();
    void savedLayoutsChanged();
    void backgroundChanged();
    void logoOverlayChanged();
    void logoSetsChanged();
    void closerSettingsChanged();
    void cursorSettingsChanged();
    void touchSettingsChanged();
    void animationSettingsChanged();
    void backgroundMusicURLChanged();
    void backgroundMusicVolumeChanged();
    void backgroundMusicTrimStartChanged();
    void backgroundMusicTrimEndChanged();
    void transcriptionSegmentsChanged();
    void showCaptionsChanged();
    void transcriptCorrectionModeChanged();
    void originalRecordingResolutionChanged();
    void audioSettingsChanged();
    void thumbnailSettingsChanged();
    void openingSlideFontPreviewChanged();
    void keyboardOverlaySettingsChanged();
    void viewKeyframesChanged();
    void canUndoChanged();
    void canRedoChanged();
    void backgroundTranscriptionServiceChanged();

private:
    // The captured fields; the big event lists are shared, not copied. The rest of the style is
    // captured only by the steps that change it.
    struct EditorSnapshot {
        std::vector<VideoLayer> layers;
        std::vector<Track> tracks;
        std::optional<Uuid> selectedLayerID;
        std::optional<Uuid> selectedClipID;
        BackgroundSettings background;
        CursorSettings cursorSettings;
        TouchVisualizationSettings touchSettings;
        bool showCaptions = true;
        std::shared_ptr<const ProjectStyle> style;
        std::vector<TranscriptionSegment> transcriptionSegments;
        std::vector<ViewKeyframe> viewKeyframes;
        CursorEventList cursorEvents;
        KeyEventList keyEvents;
        std::shared_ptr<const std::vector<TouchGesture>> touchGestures;
        double timelineDuration = 0;
        double timelineOutPoint = 0;
    };

    template <class T, class Signal>
    void assign(T& field, T value, Signal signal);
    friend class Playback;
    // Forgets every undo and redo step.
    void clearHistory();
    void observeTimeline();
    void setBackgroundTranscriptionService(std::shared_ptr<TranscriptionService> service);
    QCoro::Task<void> runBackgroundTranscription(std::shared_ptr<TranscriptionService> service,
                                                 std::filesystem::path file, std::uint64_t generation);
    void setCanUndo(bool value);
    void setCanRedo(bool value);
    EditorSnapshot snapshot(UndoExtent extent) const;
    std::shared_ptr<const std::vector<TouchGesture>> sharedTouchGestures() const;
    void restore(const EditorSnapshot& snapshot);

    EditorPreferences preferences_;
    EditorServices services_;
    QPointer<QObject> appState_;
    // Everything but the timeline, whose content lives in `timeline_`.
    ProjectDocument document_;
    std::unique_ptr<Timeline> timeline_;
    std::unique_ptr<CloserClips> closerClips_;
    Timeline::ObserverToken timelineObserver_ = 0;
    double editorCanvasHeight_ = 1080;
    RightPanelMode rightPanelMode_ = RightPanelMode::layouts;
    std::optional<Uuid> selectedLayerID_;
    bool isDraggingLayer_ = false;
    bool isDraggingControl_ = false;
    std::optional<Uuid> selectedClipID_;
    std::optional<Uuid> selectedKeyframeID_;
    std::optional<Uuid> selectedZoomEventID_;
    double playhead_ = 0;
    std::optional<TimeSpan> selectedTimeRange_;
    std::vector<Layout> savedLayouts_;
    bool suppressPreferencePersistence_ = false;
    std::vector<HeldReference> heldMedia_;
    bool transcriptCorrectionMode_ = false;
    std::optional<Uuid> selectedTouchGestureID_;
    std::vector<ViewKeyframe> cachedSortedKeyframes_;
    // The gestures as the last snapshot copied them, shared by the snapshots until the list changes.
    mutable std::shared_ptr<const std::vector<TouchGesture>> snapshotGestures_;
    std::deque<EditorSnapshot> undoStack_;
    std::vector<EditorSnapshot> redoStack_;
    bool isRestoringSnapshot_ = false;
    bool isApplyingViewKeyframes_ = false;
    bool canUndo_ = false;
    bool canRedo_ = false;
    std::shared_ptr<TranscriptionService> backgroundTranscriptionService_;
    std::uint64_t transcriptionGeneration_ = 0;
    std::optional<std::string> openingSlideFontPreview_;
    std::uint64_t documentGeneration_ = 0;
    // Last: it stops before the document it plays goes.
    std::unique_ptr<Playback> playback_;
};

}  // namespace zelvo
