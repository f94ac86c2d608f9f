#include "app/ServiceGraph.h"

#include "app/AccountServices.h"
#include "app/DesktopRecording.h"
#include "app/ProgramSpeech.h"
#include "app/UnsavedChanges.h"
#include "editor/inspectors/InspectorPanels.h"
#include "editor/panels/EditorPanels.h"
#include "editor/touch/TouchPanels.h"
#include "instant/InstantPreviewPanel.h"
#include "platform/audio/AudioEngine.h"
#include "state/WallpaperLoader.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "export/ExportService.h"
#include "platform/core/PrivateFolders.h"
#include "platform/ui/DesktopNotifier.h"
#include "platform/ui/FileReveal.h"
#include "state/AppState.h"
#include "transcription/TranscriptionService.h"
#include "transcription/views/TranscriptionPanels.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QFileDialog>

namespace zelvo {

ServiceGraph::ServiceGraph(ApplicationSetup& setup, std::function<std::optional<Point>()> windowCentre)
    : folders_(setup.folders ? *setup.folders : PrivateFolders::standard()),
      audioProcessing_(AudioProcessingService(folders_.roots().temporary)),
      audioPlayers_(setup.makeAudioEngine
                        ? std::move(setup.makeAudioEngine)
                        : DeferredAudioPlayers::EngineMaker([]() -> std::unique_ptr<AudioPlayerFactory> {
                              return makeAudioEngine(AudioOutputChoice::Automatic);
                          })),
      diagnostics_(setup.defaults),
      sounds_(audioPlayers_, folders_) {
    if (setup.mediaChooser) chooser_ = setup.mediaChooser;
    const std::shared_ptr<const SpeechModels> speech =
        setup.speechModels ? setup.speechModels : installedSpeechModels();
    AppStateServices services;
    services.recordingCoordinator = setup.recordingCoordinator
                                        ? std::move(setup.recordingCoordinator)
                                        : makeDesktopRecordingCoordinator(setup.defaults, folders_,
                                                                          makeProgramLiveTranscriber(speech));
    services.analytics = &setup.accounts.analytics;
    services.timers = &setup.timers;
    services.filePanels = &panels_;
    services.regionHighlight = &regionHighlight_;
    services.countdownOverlay = setup.overlays.countdown;
    services.drawingOverlay = setup.overlays.drawing;
    instantPreview_ = std::make_unique<InstantPreviewPanel>();
    services.instantPreview = instantPreview_.get();
    services.sounds = &sounds_;
    services.folders = &folders_;
    services.firstVisibleWindowCenter = std::move(windowCentre);
    services.editor.clock = setup.clock ? setup.clock : &HostClock::shared();
    services.editor.timers = &setup.timers;
    services.editor.audioPlayers = &audioPlayers_;
    services.editor.audioProcessing = &audioProcessing_;
    services.editor.waveforms = &waveforms_;
    services.editor.analytics = &setup.accounts.analytics;
    transcription_ = makeProgramTranscription(speech);
    services.editor.transcription = transcription_.get();
    registerEditorPanels(panelRegistry_);
    registerInspectorPanels(panelRegistry_);
    registerTouchPanels(panelRegistry_);
    registerTranscriptionPanels(panelRegistry_);
    const QString resources = QDir(QCoreApplication::applicationDirPath()).filePath("../share/zelvo");
    state_ = std::make_unique<AppState>(
        EditorPreferences(setup.defaults, BundleResources(resources.toStdString()),
                          folders_.roots().applicationSupport / "Closing clips"),
        std::move(services));

    unsaved_ = std::make_unique<UnsavedChanges>(*state_);
    notifier_ = std::make_unique<DesktopNotifier>();
    reveal_ = std::make_unique<FileReveal>();
    exports_ = std::make_unique<BackgroundExport>(*state_, desktopExportEffects(std::move(setup.exportEffects)),
                                                  setup.timers);
}

ServiceGraph::~ServiceGraph() = default;

WallpaperLoader& ServiceGraph::wallpapers() {
    if (!wallpapers_)
        wallpapers_ = std::make_unique<WallpaperLoader>(systemWallpaperFolders(),
                                                        state_->editorPreferences().bundle().bundledBackgrounds());
    return *wallpapers_;
}

ExportEffects ServiceGraph::desktopExportEffects(ExportEffects given) {
    if (!given.chooseLocation) {
        given.chooseLocation = [](const ExportSaveRequest& request, QWidget* over) -> std::optional<std::filesystem::path> {
            const bool gif = request.format == VideoFormat::gif;
            QFileDialog dialog(over);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setMimeTypeFilters({gif ? QStringLiteral("image/gif") : QStringLiteral("video/mp4")});
            dialog.setDefaultSuffix(gif ? QStringLiteral("gif") : QStringLiteral("mp4"));
            const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
            if (!movies.isEmpty() && QDir(movies).exists()) dialog.setDirectory(movies);
            dialog.selectFile(QString::fromStdString(request.proposedName));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
            return std::filesystem::path(dialog.selectedFiles().first().toStdString());
        };
    }
    if (!given.makeService) {
        given.makeService = [this] {
            const PrivateFolderRoots& roots = folders_.roots();
            return std::make_shared<ExportService>(
                ExportService::Environment{roots.temporary, roots.logs, diagnostics_.isEnabled()});
        };
    }
    if (!given.playCompletionSound) given.playCompletionSound = [this] { playCompletionSound(); };
    if (!given.notify) given.notify = [this](const DesktopNotification& n) { notifier_->post(n); };
    if (!given.reveal) given.reveal = [this](const std::filesystem::path& file) { reveal_->reveal(file); };
    if (!given.copyToClipboard) {
        given.copyToClipboard = [](const std::filesystem::path& file) {
            const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
            auto* data = new QMimeData();
            data->setUrls({url});
            // File managers of GNOME paste this as a copy of the file.
            data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
            QGuiApplication::clipboard()->setMimeData(data);
        };
    }
    return given;
}

void ServiceGraph::playCompletionSound() {
    const std::filesystem::path folder = state_->editorPreferences().bundle().folder();
    for (const char* name : {"export_complete.wav", "export_complete.mp3"}) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder / name, error)) continue;
        try {
            completionSound_ = audioPlayers_.makeAudioPlayer(folder / name);
            if (completionSound_ && completionSound_->play()) return;
        } catch (const std::exception& failure) {
            log("[Export] The completion sound cannot be played: ", userFacingText(failure, failure.what()));
        }
        break;
    }
    sounds_.play(SynthesizedSystemSounds::glass);
}

}  // namespace zelvo
