#pragma once
// The phone and tablet capture service: lists external capture devices that deliver a device's
// screen (not cameras), previews one, and records it with paused time cut out into a movie sized by
// its first frame.
// Thread: main thread; frames arrive on "device.session".

#include "platform/capture/VideoCapture.h"
#include "platform/core/Error.h"
#include "platform/core/Geometry.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QObject>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace zelvo {

class AtomicPauseFlag;
class DeviceStreamWriter;
template <typename Frame>
class OpeningPicture;
class SerialQueue;
class VideoSession;

inline constexpr const char* kDeviceErrorDomain = "Zelvo.DeviceError";

enum class DeviceErrorCode : int {
    cannotAddInput = 1,    // "Cannot connect to device"
    cannotAddOutput = 2,   // "Cannot capture from device"
    noDeviceSelected = 3,  // "No device selected"
};

Error deviceError(DeviceErrorCode code);

class DeviceService final : public QObject {
    Q_OBJECT

public:
    explicit DeviceService(std::shared_ptr<VideoCapture> capture);
    ~DeviceService() override;

    // A phone, tablet or music player by its name.
    static bool isLikelyIOSDevice(std::string_view name);

    const std::vector<VideoDevice>& availableDevices() const { return availableDevices_; }
    const std::optional<VideoDevice>& selectedDevice() const { return selectedDevice_; }
    void setSelectedDevice(std::optional<VideoDevice> device);
    bool isRunning() const { return isRunning_; }
    const PixelBufferRef& previewImage() const { return previewImage_; }
    // The frame size of the last recording that saw a frame.
    Size detectedResolution() const { return detectedResolution_; }
    const std::optional<Error>& streamError() const { return streamError_; }

    void discoverDevices();
    // Throw the capture layer's error when the device cannot be opened. Each starts once a stream
    // stopped before has let go of its device.
    QCoro::Task<> startPreview(const VideoDevice& device);
    // Returns at once; the stream stops on the session queue.
    void stopCapture();
    // Also throws the writer's error.
    QCoro::Task<std::shared_ptr<DeviceStreamWriter>> startRecording(const VideoDevice& device,
                                                                    const std::filesystem::path& url);
    QCoro::Task<std::optional<std::filesystem::path>> stopRecording();
    // The first frame's time of the last finished movie.
    const std::optional<MediaTime>& recordedStartTime() const { return recordedStartTime_; }

    void setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag);

signals:
    void availableDevicesChanged();
    void selectedDeviceChanged();
    void isRunningChanged();
    void previewImageChanged();
    void detectedResolutionChanged();
    // The recording's movie failed while it was written (a full disk); what was whole is kept.
    void writerFailed(const zelvo::Error& error);
    void deviceLost();

private:
    enum class Delegate { Preview, Recording };

    void buildSession(const VideoDevice& device, Delegate delegate);
    // Resumes once every stop queued before has run.
    QCoro::Task<> sessionStopped();
    void handlePreviewBuffer(const CameraFrame& frame);
    void handleRecordingBuffer(const CameraFrame& frame);
    void setRunning(bool running);

    std::shared_ptr<VideoCapture> capture_;
    std::vector<VideoDevice> availableDevices_;
    std::optional<VideoDevice> selectedDevice_;
    bool isRunning_ = false;
    PixelBufferRef previewImage_;
    Size detectedResolution_;
    std::shared_ptr<VideoSession> captureSession_;
    std::optional<Error> streamError_;

    mutable std::mutex writerLock_;  // the writer holder
    std::shared_ptr<DeviceStreamWriter> writer_;
    std::shared_ptr<OpeningPicture<CameraFrame>> opening_;
    std::optional<MediaTime> recordedStartTime_;
    mutable std::mutex hooksLock_;
    std::shared_ptr<AtomicPauseFlag> pauseFlag_;

    std::shared_ptr<SerialQueue> sessionQueue_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelvo
