#pragma once
// The camera service: lists the cameras, previews one, and records it with paused time cut out,
// handing every unpaused frame to the Instant compositor's sink and the camera movie writer.
// Thread: main thread; frames arrive on "camera.session".

#include "platform/capture/VideoCapture.h"
#include "platform/core/Error.h"
#include "platform/core/Uuid.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvo {

class AtomicPauseFlag;
template <typename Frame>
class OpeningPicture;
class CameraStreamWriter;
class SerialQueue;
class VideoSession;

inline constexpr const char* kCameraErrorDomain = "Zelvo.CameraError";

enum class CameraErrorCode : int {
    cannotAddInput = 1,
    cannotAddOutput = 2,
    notAuthorized = 3,
};

Error cameraError(CameraErrorCode code);

// The mode a camera session asks for: 1920 x 1080, else 1280 x 720, else 480 x 360, else the
// device's largest.
std::optional<VideoMode> cameraSessionMode(const std::vector<VideoMode>& modes);

class CameraService final : public QObject {
    Q_OBJECT

public:
    explicit CameraService(std::shared_ptr<VideoCapture> capture);
    ~CameraService() override;

    const std::vector<VideoDevice>& availableCameras() const { return availableCameras_; }
    const std::optional<VideoDevice>& selectedCamera() const { return selectedCamera_; }
    void setSelectedCamera(std::optional<VideoDevice> camera);
    bool isRunning() const { return isRunning_; }
    const PixelBufferRef& previewImage() const { return previewImage_; }
    CapturePermission authorizationStatus() const { return authorizationStatus_; }
    const std::optional<std::filesystem::path>& outputURL() const { return outputURL_; }
    const std::optional<Uuid>& sourceID() const { return sourceID_; }
    // Why the running camera stopped delivering before it was stopped, if it did.
    const std::optional<Error>& streamError() const { return streamError_; }

    QCoro::Task<> requestPermission();
    QCoro::Task<> discoverCameras();

    // Throws a CameraError. Starts once a stream stopped before has let go of its device.
    QCoro::Task<> startPreview(const VideoDevice& device);
    // Returns at once; the stream stops on the session queue.
    void stopPreview();
    // Throws a CameraError, the capture layer's error or the writer's.
    QCoro::Task<> startRecording(const VideoDevice& device, const std::filesystem::path& url,
                                 const Uuid& sourceID);
    QCoro::Task<std::optional<std::filesystem::path>> stopRecording();
    // Where the last recording's movie starts, on the take's time line; set by stopRecording().
    const std::optional<MediaTime>& recordedStartTime() const { return recordedStartTime_; }

    // Called on the main thread with each new preview image.
    std::function<void(const PixelBufferRef&)> onPreviewFrame;
    void setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag);
    // Receives every unpaused camera frame with its captured times, on the session queue.
    void setLiveCameraSink(std::function<void(const CameraFrame&)> sink);

signals:
    void availableCamerasChanged();
    void selectedCameraChanged();
    void isRunningChanged();
    void previewImageChanged();
    void authorizationStatusChanged();
    // The recording's movie failed while it was written (a full disk); what was whole is kept.
    void writerFailed(const zelvo::Error& error);
    void cameraLost();

private:
    enum class Delegate { Preview, Recording };

    void buildSession(const VideoDevice& device, Delegate delegate);
    // Resumes once every stop queued before has run.
    QCoro::Task<> sessionStopped();
    std::function<void(const CameraFrame&)> handlerFor(Delegate delegate);
    void handlePreviewBuffer(const CameraFrame& frame);
    void handleRecordingBuffer(const CameraFrame& frame);
    void setRunning(bool running);
    void setAuthorization(CapturePermission status);

    std::shared_ptr<VideoCapture> capture_;
    std::vector<VideoDevice> availableCameras_;
    std::optional<VideoDevice> selectedCamera_;
    bool isRunning_ = false;
    PixelBufferRef previewImage_;
    CapturePermission authorizationStatus_ = CapturePermission::NotDetermined;
    std::shared_ptr<VideoSession> captureSession_;
    std::optional<std::filesystem::path> outputURL_;
    std::optional<Uuid> sourceID_;
    std::optional<Error> streamError_;
    std::optional<MediaTime> recordedStartTime_;

    mutable std::mutex writerLock_;  // the writer holder
    std::shared_ptr<CameraStreamWriter> writer_;
    mutable std::mutex counterLock_;  // the frame counter
    int recordingFrameCounter_ = 0;
    mutable std::mutex hooksLock_;
    std::shared_ptr<AtomicPauseFlag> pauseFlag_;
    // The take's opening picture, made afresh with each recording's writer (under writerLock_).
    std::shared_ptr<OpeningPicture<CameraFrame>> opening_;
    std::function<void(const CameraFrame&)> liveCameraSink_;

    std::shared_ptr<SerialQueue> sessionQueue_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
