#include "app/DesktopRecording.h"

#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/input/PointerSampler.h"
namespace zelvo {

std::unique_ptr<DesktopRecordingCoordinator> makeDesktopRecordingCoordinator() {
    DesktopRecordingCoordinatorOptions options;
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
    // The display cards keep a connection of their own, so their slow grabs never wait on a take's.
    setup.displaySnapshots = makeScreenCaptureX11();
}

}  // namespace zelvo
