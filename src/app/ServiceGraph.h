#pragma once
// The program's services, built once over the stores and seams of the setup: the audio players and
// sounds, the panels, the transcription, the application state, its unsaved-changes watch and the
// background export with the desktop's effects. Thread: main thread.

#include "app/ApplicationSetup.h"
#include "app/CaptureAdapters.h"
#include "app/FileDialogPanels.h"
#include "app/RegionHighlightPanels.h"
#include "app/SynthesizedSystemSounds.h"
#include "editor/kit/MediaChooser.h"
#include "editor/kit/PanelRegistry.h"
#include "editor/kit/ThumbnailLoader.h"
#include "editor/shell/BackgroundExport.h"
#include "platform/core/Geometry.h"
#include "platform/core/RecordingDiagnostics.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelvo {

class AppState;
class AudioPlayer;
class DesktopNotifier;
class FileReveal;
class InstantPreviewPanel;
class PrivateFolders;
class TranscriptionServiceFactory;
class UnsavedChanges;
class WallpaperLoader;

class ServiceGraph {
public:
    // Takes from `setup` the parts the services own. `windowCentre` is the centre of the first
    // visible window of the program, if one shows.
    ServiceGraph(ApplicationSetup& setup, std::function<std::optional<Point>()> windowCentre);
    ~ServiceGraph();
    ServiceGraph(const ServiceGraph&) = delete;
    ServiceGraph& operator=(const ServiceGraph&) = delete;

    AppState& state() const { return *state_; }
    UnsavedChanges& unsaved() const { return *unsaved_; }
    BackgroundExport& exports() const { return *exports_; }
    FileDialogPanels& filePanels() { return panels_; }
    const PanelRegistry& panelRegistry() const { return panelRegistry_; }
    kit::MediaChooser& mediaChooser() const { return *chooser_; }
    kit::ThumbnailLoader& thumbnails() { return thumbnails_; }
    // The wallpaper library the editor's panels list, made the first time it is asked for.
    WallpaperLoader& wallpapers();
    AudioPlayerFactory& audioPlayers() { return audioPlayers_; }
    const PrivateFolders& folders() const { return folders_; }
    SynthesizedSystemSounds& sounds() { return sounds_; }
    RegionHighlightPanels& regionHighlight() { return regionHighlight_; }

    // `given` with the desktop's save panel, completion sound, notification, file manager,
    // clipboard and an export service over the program's folders in the parts it leaves out.
    ExportEffects desktopExportEffects(ExportEffects given);

private:
    void playCompletionSound();

    const PrivateFolders& folders_;
    FileDialogPanels panels_;
    PanelRegistry panelRegistry_;
    kit::FileDialogMediaChooser fileDialogChooser_;
    kit::MediaChooser* chooser_ = &fileDialogChooser_;
    kit::ThumbnailLoader thumbnails_;
    CaptureAudioProcessing audioProcessing_;
    CaptureWaveformSource waveforms_;
    DeferredAudioPlayers audioPlayers_;
    RecordingDiagnostics diagnostics_;
    SynthesizedSystemSounds sounds_;
    RegionHighlightPanels regionHighlight_;
    std::unique_ptr<InstantPreviewPanel> instantPreview_;
    std::unique_ptr<TranscriptionServiceFactory> transcription_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<WallpaperLoader> wallpapers_;
    std::unique_ptr<UnsavedChanges> unsaved_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<FileReveal> reveal_;
    std::unique_ptr<BackgroundExport> exports_;
    std::unique_ptr<AudioPlayer> completionSound_;
};

}  // namespace zelvo
