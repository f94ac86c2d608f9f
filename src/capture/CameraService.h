#pragma once
// The camera service, a video-device recorder of the camera kind: lists the cameras, previews one,
// and records it with paused time cut out, handing every unpaused frame to the Instant compositor's
// sink and the camera movie writer.
// Thread: main thread; frames arrive on "camera.session".

#include "capture/VideoDeviceRecorder.h"
#include "platform/core/Uuid.h"

#include <QtCore/QObject>

#include <vector>

namespace zelvo {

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

class CameraService final : public QObject, public VideoDeviceRecorder {
    Q_OBJECT

public:
    explicit CameraService(std::shared_ptr<VideoCapture> capture);

    const std::vector<VideoDevice>& availableCameras() const { return availableCameras_; }
    const std::optional<VideoDevice>& selectedCamera() const { return selectedCamera_; }
    void setSelectedCamera(std::optional<VideoDevice> camera);
    CapturePermission authorizationStatus() const { return authorizationStatus_; }
    const std::optional<std::filesystem::path>& outputURL() const { return outputURL_; }
    const std::optional<Uuid>& sourceID() const { return sourceID_; }

    QCoro::Task<> requestPermission();
    QCoro::Task<> discoverCameras();

    // Throws a CameraError. Starts once a stream stopped before has let go of its device.
    QCoro::Task<> startPreview(const VideoDevice& device);
    // Returns at once; the stream stops on the session queue.
    void stopPreview() { stopSession(); }
    // Throws a CameraError, the capture layer's error or the writer's.
    QCoro::Task<> startRecording(const VideoDevice& device, const std::filesystem::path& url,
                                 const Uuid& sourceID);

    // Called on the main thread with each new preview image.
    std::function<void(const PixelBufferRef&)> onPreviewFrame;
    // Receives every unpaused camera frame with its captured times, on the session queue.
    void setLiveCameraSink(std::function<void(const CameraFrame&)> sink) { setLiveSink(std::move(sink)); }

signals:
    void availableCamerasChanged();
    void selectedCameraChanged();
    void authorizationStatusChanged();
    void isRunningChanged();
    void previewImageChanged();
    // The recording's movie failed while it was written (a full disk); what was whole is kept.
    void writerFailed(const zelvo::Error& error);
    void cameraLost();

private:
    void openCamera(const VideoDevice& device, Delegate delegate);
    void setAuthorization(CapturePermission status);
    void runningChanged() override { emit isRunningChanged(); }
    void previewImageArrived() override;
    void streamLost() override { emit cameraLost(); }

    std::vector<VideoDevice> availableCameras_;
    std::optional<VideoDevice> selectedCamera_;
    CapturePermission authorizationStatus_ = CapturePermission::NotDetermined;
    std::optional<std::filesystem::path> outputURL_;
    std::optional<Uuid> sourceID_;
};

}  // namespace zelvo
