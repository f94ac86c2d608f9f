#include "capture/CameraService.h"

#include "capture/AtomicPauseFlag.h"
#include "capture/CameraStreamWriter.h"
#include "capture/VideoSession.h"
#include "capture/WorkerTask.h"
#include "capture/WriterFailure.h"
#include "platform/capture/CaptureError.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"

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
    : capture_(std::move(capture)), sessionQueue_(std::make_shared<SerialQueue>("camera.session")) {}

CameraService::~CameraService() {
    alive_.reset();
    if (captureSession_) captureSession_->stop();
    sessionQueue_.reset();
}

void CameraService::setSelectedCamera(std::optional<VideoDevice> camera) {
    selectedCamera_ = std::move(camera);
    emit selectedCameraChanged();
}

void CameraService::setRunning(bool running) {
    isRunning_ = running;
    emit isRunningChanged();
}

void CameraService::setAuthorization(CapturePermission status) {
    authorizationStatus_ = status;
    emit authorizationStatusChanged();
}

void CameraService::setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag) {
    std::lock_guard lock(hooksLock_);
    pauseFlag_ = std::move(flag);
}

void CameraService::setLiveCameraSink(std::function<void(const CameraFrame&)> sink) {
    std::lock_guard lock(hooksLock_);
    liveCameraSink_ = std::move(sink);
}

QCoro::Task<> CameraService::requestPermission() {
    const CapturePermission status = capture_->accessStatus();
    if (status != CapturePermission::NotDetermined) {
        setAuthorization(status);
        if (status == CapturePermission::Authorized) co_await discoverCameras();
        co_return;
    }
    // Nothing prompts here: asking is probing the devices again.
    const bool granted = capture_->accessStatus() == CapturePermission::Authorized;
    setAuthorization(granted ? CapturePermission::Authorized : CapturePermission::Denied);
    if (granted) co_await discoverCameras();
}

QCoro::Task<> CameraService::discoverCameras() {
    std::vector<VideoDevice> cameras;
    // Devices that deliver a screen with its sound belong to the device service.
    for (VideoDevice& device : capture_->devices()) {
        if (!device.offersMuxedMedia) cameras.push_back(std::move(device));
    }
    availableCameras_ = std::move(cameras);
    emit availableCamerasChanged();
    // V4L2 does not say which way a camera faces: the first one stands for the front camera.
    if (!selectedCamera_ && !availableCameras_.empty()) setSelectedCamera(availableCameras_.front());
    co_return;
}

std::function<void(const CameraFrame&)> CameraService::handlerFor(Delegate delegate) {
    std::weak_ptr<int> alive = alive_;
    if (delegate == Delegate::Preview) {
        return [this, alive](const CameraFrame& frame) {
            if (auto token = alive.lock()) handlePreviewBuffer(frame);
        };
    }
    return [this, alive](const CameraFrame& frame) {
        if (auto token = alive.lock()) handleRecordingBuffer(frame);
    };
}

void CameraService::buildSession(const VideoDevice& device, Delegate delegate) {
    const std::optional<VideoMode> mode = cameraSessionMode(device.modes);
    std::weak_ptr<int> alive = alive_;
    const auto onStop = [this, alive](const Error& error) {
        postToMainThread(alive, [this, error] {
            log("[CameraService] ❌ Camera stopped: ", error.description());
            streamError_ = error;
            emit cameraLost();
        });
    };
    const auto start = [&](std::optional<VideoMode> wanted) {
        return VideoSession::start(*capture_, device.uniqueID, wanted, sessionQueue_, handlerFor(delegate),
                                   onStop);
    };
    std::shared_ptr<VideoSession> session;
    try {
        session = start(mode);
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
        try {
            session = start(std::nullopt);
        } catch (const Error&) {
            throw cameraError(CameraErrorCode::cannotAddInput);
        }
    }
    streamError_.reset();
    captureSession_ = std::move(session);
    setRunning(true);
}

QCoro::Task<> CameraService::startPreview(const VideoDevice& device) {
    stopPreview();
    co_await sessionStopped();
    buildSession(device, Delegate::Preview);
}

void CameraService::stopPreview() {
    std::shared_ptr<VideoSession> session = std::move(captureSession_);
    captureSession_.reset();
    setRunning(false);
    // Stopping joins the device's reading thread: the session queue does it, nobody waits here.
    if (session) {
        sessionQueue_->async([session]() mutable {
            session->stop();
            releaseOffThread(std::move(session));
        });
    }
}

QCoro::Task<> CameraService::sessionStopped() {
    QCoro::Task<> stopped = runOnQueue(*sessionQueue_, [] {});
    co_await std::move(stopped);
}

QCoro::Task<> CameraService::startRecording(const VideoDevice& device, const std::filesystem::path& url,
                                            const Uuid& sourceID) {
    outputURL_ = url;
    sourceID_ = sourceID;
    auto writer =
        std::make_shared<CameraStreamWriter>(url, emitOnMainThread(this, &CameraService::writerFailed));
    {
        std::lock_guard lock(writerLock_);
        writer_ = std::move(writer);
        opening_ = std::make_shared<OpeningPicture<CameraFrame>>();
    }
    {
        std::lock_guard lock(counterLock_);
        recordingFrameCounter_ = 0;
    }
    if (captureSession_ && !streamError_ && captureSession_->deviceID() == device.uniqueID) {
        // The preview keeps running; only the frames' destination changes.
        sessionQueue_->async([session = captureSession_, handler = handlerFor(Delegate::Recording)]() mutable {
            session->setHandler(handler);
            releaseOffThread(std::move(session));
        });
        co_return;
    }
    stopPreview();
    co_await sessionStopped();
    buildSession(device, Delegate::Recording);
}

QCoro::Task<std::optional<std::filesystem::path>> CameraService::stopRecording() {
    stopPreview();
    // No frame reaches the writer once the stream has stopped.
    co_await sessionStopped();
    std::shared_ptr<CameraStreamWriter> writer;
    {
        std::lock_guard lock(writerLock_);
        writer = std::move(writer_);
        writer_.reset();
    }
    recordedStartTime_.reset();
    if (!writer) co_return std::nullopt;
    std::shared_ptr<AtomicPauseFlag> flag;
    {
        std::lock_guard lock(hooksLock_);
        flag = pauseFlag_;
    }
    auto finishing = writer->finish(flag ? flag->adjustedStopTime() : std::nullopt);
    std::optional<std::filesystem::path> result = co_await finishing;
    if (result) recordedStartTime_ = writer->firstTime();
    co_return result;
}

void CameraService::handleRecordingBuffer(const CameraFrame& frame) {
    std::shared_ptr<AtomicPauseFlag> flag;
    std::function<void(const CameraFrame&)> sink;
    {
        std::lock_guard lock(hooksLock_);
        flag = pauseFlag_;
        sink = liveCameraSink_;
    }
    // Judged by its stamp: a frame delivered late may lie inside a pause or after the stop.
    std::shared_ptr<CameraStreamWriter> writer;
    std::shared_ptr<OpeningPicture<CameraFrame>> opening;
    {
        std::lock_guard lock(writerLock_);
        writer = writer_;
        opening = opening_;
    }
    const std::vector<CameraFrame> retimed =
        flag && opening ? opening->admit(frame, *flag) : std::vector<CameraFrame>{frame};
    if (retimed.empty()) return;
    if (sink) sink(frame);
    if (writer)
        for (const CameraFrame& kept : retimed) writer->append(kept);
    int count = 0;
    {
        std::lock_guard lock(counterLock_);
        count = ++recordingFrameCounter_;
    }
    if (count % 30 == 0) log("[CameraService] recording frame #", count);
    handlePreviewBuffer(frame);
}

void CameraService::handlePreviewBuffer(const CameraFrame& frame) {
    if (!frame.image) return;
    postToMainThread(this, [this, image = frame.image] {
        // A frame that was under way when the stream was stopped.
        if (!captureSession_) return;
        previewImage_ = image;
        emit previewImageChanged();
        if (onPreviewFrame) onPreviewFrame(image);
    });
}

}  // namespace zelvo
