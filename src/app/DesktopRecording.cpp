#include "app/DesktopRecording.h"

#include <qcoro/qcorotask.h>

#include "app/CaptureAdapters.h"
#include "app/ImportedVideoWindow.h"
#include "instant/InstantLayout.h"
#include "instant/InstantLiveCompositor.h"
#include "overlays/RecordingOverlaySet.h"
#include "platform/audio/AudioEngine.h"
#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/DesktopSession.h"
#include "platform/capture/ScreenCaptureWayland.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/RecordingDiagnostics.h"
#include "platform/core/UserDefaults.h"
#include "platform/input/PointerSampler.h"
#include "state/AppState.h"
#include "state/EditorPreferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>

namespace zelvo {
namespace {

// In a Wayland session the pointer is read from the screen streams' cursor metadata wherever it
// is; XWayland still tells the buttons and the cursor's shape over its own windows, and the
// position while no stream reports one.
class StreamPointerSampler final : public PointerSampler {
public:
    StreamPointerSampler(std::shared_ptr<PointerSampler> xwayland, std::shared_ptr<ScreenCursorFeed> cursor)
        : xwayland_(std::move(xwayland)), cursor_(std::move(cursor)) {}

    std::optional<PointerSample> sample() override {
        std::optional<PointerSample> sample = xwayland_ ? xwayland_->sample() : std::nullopt;
        if (const auto reported = cursor_->latest()) {
            if (!sample) sample.emplace();
            sample->location = reported->location;
        }
        return sample;
    }

private:
    std::shared_ptr<PointerSampler> xwayland_;
    std::shared_ptr<ScreenCursorFeed> cursor_;
};

// The in-recording bar's drawing button over the live drawing panel.
class OverlayDrawingMode final : public DrawingModeControl {
public:
    OverlayDrawingMode(overlays::DrawingOverlay& overlay, const DesktopRecordingCoordinator& coordinator)
        : overlay_(overlay), coordinator_(coordinator) {}

    void show(Request request) override {
        overlay_.setSelectedPalette(request.palette);
        overlay_.setRecordingRegion(request.region);
        // A full-display take draws on the displays it records, not on every screen.
        overlay_.setRecordedDisplays(request.region ? std::vector<Rect>{} : coordinator_.recordedDisplayFrames());
        overlay_.setOnDismiss(std::move(request.onDismiss));
        overlay_.setElapsedTime(
            std::chrono::duration<double>(std::chrono::system_clock::now() - request.recordingStartTime).count());
        overlay_.show();
    }
    void hide() override { overlay_.hide(); }
    void setPalette(DrawingPalette palette) override { overlay_.setSelectedPalette(palette); }

private:
    overlays::DrawingOverlay& overlay_;
    const DesktopRecordingCoordinator& coordinator_;
};

}  // namespace

void attachRecordingOverlays(DesktopRecordingCoordinatorOptions& options, overlays::RecordingOverlaySet& overlays) {
    options.cameraBubble = &overlays.cameraBubble();
    options.drawingOverlay = &overlays.drawing();
    overlays::DrawingOverlay& drawing = overlays.drawing();
    options.isDrawing = [&drawing] { return drawing.isActive(); };
}

ImportedVideoPlayerFactory importedVideoWindowFactory(std::shared_ptr<AudioPlayerFactory> audio) {
    if (!audio) {
        // Its own output, opened at the first imported take: the editor's is not made yet when the
        // coordinator is, and no take of another source needs one.
        audio = std::make_shared<DeferredAudioPlayers>(
            []() -> std::unique_ptr<AudioPlayerFactory> { return makeAudioEngine(AudioOutputChoice::Automatic); });
    }
    return [audio](const ImportedVideoWindowRequest& request) -> std::unique_ptr<ImportedVideoPlayer> {
        // The program's windows the user works with during the take (the recording bar) stay
        // within reach; panels the pointer passes through do not count.
        std::vector<QRect> keepClear;
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->windowFlags().testFlag(Qt::WindowTransparentForInput))
                keepClear.push_back(window->frameGeometry());
        return openImportedVideoWindow(request, audio.get(), nullptr, keepClear);
    };
}

std::unique_ptr<ScreenCapture> makeDesktopScreenCapture(UserDefaults& settings, std::shared_ptr<ScreenCursorFeed> cursor) {
    if (detectDesktopSession() == DesktopSession::X11) return makeScreenCaptureX11();
    WaylandCaptureOptions wayland;
    wayland.cursor = std::move(cursor);
    wayland.settings = &settings;
    wayland.displays = makeScreenCaptureX11();
    return makeScreenCaptureWayland(std::move(wayland));
}

std::unique_ptr<DesktopRecordingCoordinator> makeDesktopRecordingCoordinator(UserDefaults& defaults,
                                                                             const PrivateFolders& folders,
                                                                             LiveTranscriberFactory liveTranscriber,
                                                                             overlays::RecordingOverlaySet* overlays) {
    DesktopRecordingCoordinatorOptions options;
    options.defaults = &defaults;
    options.sessionRoot = folders.takes();
    options.audioServiceOptions.diagnosticsFolder = folders.roots().temporary;
    // Read once at launch: a change of the switch takes effect at the next one.
    options.diagnostics = RecordingDiagnostics(defaults).isEnabled();
    options.audioServiceOptions.diagnostics = *options.diagnostics;
    if (overlays) attachRecordingOverlays(options, *overlays);
    if (liveTranscriber) {
        options.makeLiveTranscriber = std::move(liveTranscriber);
        // Speech is heard on this machine only: nobody's consent is needed.
        options.speechAuthorization = []() -> QCoro::Task<bool> { co_return true; };
    }
    const bool wayland = detectDesktopSession() == DesktopSession::Wayland;
    auto cursor = wayland ? std::make_shared<ScreenCursorFeed>() : nullptr;
    if (wayland) log("[RC] Wayland session: the screen is recorded through the desktop portal");
    options.screen = makeDesktopScreenCapture(defaults, cursor);
    // The system's sound and the microphones keep their own sound-server connections, so a
    // stalled one does not hold up the other.
    options.systemAudio = makeAudioCapturePulse();
    options.microphones = makeAudioCapturePulse();
    // Cameras and other capture devices are both video devices; each service keeps its own handle.
    options.cameras = makeVideoCapture();
    options.devices = makeVideoCapture();
    try {
        options.pointer = makePointerSamplerX11();
    } catch (const Error& error) {
        // A take without a cursor track still records.
        log("[RC] Cursor sampling unavailable: ", error.description());
    }
    if (wayland) options.pointer = std::make_shared<StreamPointerSampler>(std::move(options.pointer), cursor);
    options.importedVideoPlayer = importedVideoWindowFactory();
    // An Instant take composites live, in the look the user stored.
    options.makeLiveCompositor = instantLiveCompositorFactory();
    options.instantPreferences = [&defaults] {
        const QString resources = QDir(QCoreApplication::applicationDirPath()).filePath("../share/zelvo");
        return loadInstantPreferences(EditorPreferences(defaults, BundleResources(resources.toStdString())));
    };
    return std::make_unique<DesktopRecordingCoordinator>(std::move(options));
}

void attachDesktopRecording(ApplicationSetup& setup, DesktopRecordingCoordinator& coordinator,
                            overlays::RecordingOverlaySet* overlays) {
    setup.recordWindow = [&coordinator](const CaptureWindow& window) {
        coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Window{window}});
    };
    setup.controlBarSources.camera = &coordinator.cameraService();
    setup.controlBarSources.microphone = &coordinator.audioService();
    setup.controlBarSources.selectedCameraID = [&coordinator] {
        return coordinator.settings().selectedCameraDeviceID;
    };
    // The display cards keep a connection of their own, so their slow grabs never wait on a take's.
    setup.displaySnapshots = makeScreenCaptureX11();
    if (overlays) attachOverlayHooks(setup, coordinator, *overlays);
}

void attachOverlayHooks(ApplicationSetup& setup, DesktopRecordingCoordinator& coordinator,
                        overlays::RecordingOverlaySet& overlays) {
    setup.controlBarSources.cameraBubble = [&overlays, &coordinator](bool shown) {
        if (shown) {
            overlays.cameraBubble().show(coordinator.cameraService());
        } else {
            overlays.cameraBubble().hide();
        }
    };
    RecordingOverlayHooks& hooks = setup.overlays;
    hooks.countdown = &overlays.countdown();
    hooks.drawing = &overlays.drawing();
    hooks.drawingMode = std::make_shared<OverlayDrawingMode>(overlays.drawing(), coordinator);
    hooks.launchWindowPicker = [&overlays](std::vector<WindowInfo> windows, WindowChoice done) {
        overlays.showWindowPicker(std::move(windows), std::move(done));
    };
    hooks.launchRegionSelector = [&overlays, &coordinator](RegionChoice done) {
        overlays.showRegionSelector([&coordinator, done = std::move(done)](std::optional<Rect> area, bool start,
                                                                           int countdown) {
            // Set before the answer, which may start the take at once.
            if (area && start) coordinator.setAreaCountdown(countdown);
            if (done) done(area, start);
        });
    };
    // Strokes carry the take's time: the drawing clock stands still while the take is paused.
    overlays::DrawingOverlay& drawing = overlays.drawing();
    QObject::connect(&coordinator, &RecordingCoordinator::changed, &drawing,
                     [&drawing, &coordinator] { drawing.setPaused(coordinator.isPaused()); });
}

}  // namespace zelvo
