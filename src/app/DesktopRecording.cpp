#include "app/DesktopRecording.h"

#include <qcoro/qcorotask.h>

#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/input/PointerSampler.h"
#include "state/AppState.h"

namespace zelvo {
namespace {

QCoro::Task<> initialize(QPointer<DesktopRecordingCoordinator> coordinator) {
    if (!coordinator) co_return;
    try {
        co_await coordinator->initializeServices();
    } catch (const std::exception& error) {
        log("[RC] Preparing the recording services failed: ", error.what());
    }
}

}  // namespace

std::unique_ptr<DesktopRecordingCoordinator> makeDesktopRecordingCoordinator(LiveTranscriberFactory liveTranscriber) {
    DesktopRecordingCoordinatorOptions options;
    if (liveTranscriber) {
        options.makeLiveTranscriber = std::move(liveTranscriber);
        // Speech is heard on this machine only: nobody's consent is needed.
        options.speechAuthorization = []() -> QCoro::Task<bool> { co_return true; };
    }
    options.screen = makeScreenCaptureX11();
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
    return std::make_unique<DesktopRecordingCoordinator>(std::move(options));
}

void attachDesktopRecording(ApplicationSetup& setup, DesktopRecordingCoordinator& coordinator) {
    setup.recordWindow = [&coordinator](const CaptureWindow& window) {
        coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Window{window}});
    };
    setup.controlBarSources.camera = &coordinator.cameraService();
    setup.controlBarSources.microphone = &coordinator.audioService();
    setup.controlBarSources.selectedCameraID = [&coordinator] {
        return coordinator.settings().selectedCameraDeviceID;
    };
}

void prepareRecordingInSetup(AppState& state, DesktopRecordingCoordinator& coordinator) {
    QPointer<DesktopRecordingCoordinator> guarded(&coordinator);
    const auto prepareIfSetUp = [&state, guarded] {
        if (state.phase().kind == AppPhase::Kind::setup) initialize(guarded);
    };
    QObject::connect(&state, &AppState::phaseChanged, &coordinator, prepareIfSetUp);
    prepareIfSetUp();
}

}  // namespace zelvo
