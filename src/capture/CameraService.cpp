#include "capture/CameraService.h"

#include "capture/CameraStreamWriter.h"
#include "platform/capture/CaptureError.h"
#include "platform/core/Log.h"

namespace zelvo {
namespace {

struct ErrorCase {
    CameraErrorCode code;
    const char* text;
};
constexpr ErrorCase kErrorCases[] = {
    {CameraErrorCode::cannotAddInput,
     "Cannot access camera. It may be in use by another program (a video call or a browser) or your user may "
     "not be in the \"video\" group. Try closing other programs that use the camera."},
    {CameraErrorCode::cannotAddOutput, "Cannot add video output to capture session."},
    {CameraErrorCode::notAuthorized,
     "Camera access not authorized. Add your user to the \"video\" group (sudo usermod -aG video $USER), "
     "then log out and in again."},
};

// The session presets in the order they are tried, as frame sizes.
struct Preset {
    const char* name;
    int width;
    int height;
};
constexpr Preset kPresets[] = {
    {"1920x1080", 1920, 1080},
    {"1280x720", 1280, 720},
    {"medium", 480, 360},
};

}  // namespace

Error cameraError(CameraErrorCode code) {
    for (const ErrorCase& entry : kErrorCases) {
        if (entry.code == code) return Error(kCameraErrorDomain, static_cast<int>(code), entry.text);
    }
    return Error(kCameraErrorDomain, static_cast<int>(code), "Camera failed.");
}

std::optional<VideoMode> cameraSessionMode(const std::vector<VideoMode>& modes) {
    for (const Preset& preset : kPresets) {
        for (const VideoMode& mode : modes) {
            if (mode.width == preset.width && mode.height == preset.height) return mode;
        }
    }
    return std::nullopt;  // the high preset: the device's own best
}

CameraService::CameraService(std::shared_ptr<VideoCapture> capture)
    : VideoDeviceRecorder(VideoDeviceKind::camera, std::move(capture)) {}

void CameraService::previewImageArrived() {
    emit previewImageChanged();
    if (onPreviewFrame) onPreviewFrame(previewImage());
}

void CameraService::setSelectedCamera(std::optional<VideoDevice> camera) {
    selectedCamera_ = std::move(camera);
    emit selectedCameraChanged();
}

void CameraService::setAuthorization(CapturePermission status) {
    authorizationStatus_ = status;
    emit authorizationStatusChanged();
}

QCoro::Task<> CameraService::requestPermission() {
    const CapturePermission status = capture().accessStatus();
    if (status != CapturePermission::NotDetermined) {
        setAuthorization(status);
        if (status == CapturePermission::Authorized) co_await discoverCameras();
        co_return;
    }
    // Nothing prompts here: asking is probing the devices again.
    const bool granted = capture().accessStatus() == CapturePermission::Authorized;
    setAuthorization(granted ? CapturePermission::Authorized : CapturePermission::Denied);
    if (granted) co_await discoverCameras();
}

QCoro::Task<> CameraService::discoverCameras() {
    std::vector<VideoDevice> cameras;
    // Devices that deliver a screen with its sound belong to the device service.
    for (VideoDevice& device : capture().devices()) {
        if (!device.offersMuxedMedia) cameras.push_back(std::move(device));
    }
    availableCameras_ = std::move(cameras);
    emit availableCamerasChanged();
    // V4L2 does not say which way a camera faces: the first one stands for the front camera.
    if (!selectedCamera_ && !availableCameras_.empty()) setSelectedCamera(availableCameras_.front());
    co_return;
}

void CameraService::openCamera(const VideoDevice& device, Delegate delegate) {
    const std::optional<VideoMode> mode = cameraSessionMode(device.modes);
    try {
        buildSession(device, mode, delegate);
        return;
    } catch (const Error& error) {
        const bool gone = error.domain() == kCaptureErrorDomain &&
                          error.code() == static_cast<int>(CaptureErrorCode::VideoDeviceNotFound);
        if (gone) {
            if (delegate == Delegate::Recording) throw;
            log("[CameraService] Cannot create input for ", device.name, ": ", error.description());
            throw cameraError(CameraErrorCode::cannotAddInput);
        }
        if (delegate == Delegate::Preview) {
            log("[CameraService] V4L2 capture could not start for ", device.name, " (preset=",
                mode ? std::to_string(mode->width) + "x" + std::to_string(mode->height) : std::string("high"),
                "), retrying with the device's best mode");
        }
    }
    try {
        buildSession(device, std::nullopt, delegate);
    } catch (const Error&) {
        throw cameraError(CameraErrorCode::cannotAddInput);
    }
}

QCoro::Task<> CameraService::startPreview(const VideoDevice& device) {
    stopPreview();
    co_await sessionStopped();
    openCamera(device, Delegate::Preview);
}

QCoro::Task<> CameraService::startRecording(const VideoDevice& device, const std::filesystem::path& url,
                                            const Uuid& sourceID) {
    outputURL_ = url;
    sourceID_ = sourceID;
    installWriter(std::make_shared<CameraStreamWriter>(url, emitOnMainThread(this, &CameraService::writerFailed)));
    // The preview of the same camera keeps running.
    if (takeOverSession(device)) co_return;
    stopPreview();
    co_await sessionStopped();
    openCamera(device, Delegate::Recording);
}

}  // namespace zelvo
