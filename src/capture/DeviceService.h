#pragma once
// The phone and tablet capture service, a video-device recorder of the device kind: lists external
// capture devices that deliver a device's screen (not cameras), previews one, and records it with
// paused time cut out into a movie sized by its first frame.
// Thread: main thread; frames arrive on "device.session".

#include "capture/VideoDeviceRecorder.h"
#include "platform/core/Geometry.h"

#include <QtCore/QObject>

#include <string_view>
#include <vector>

namespace zelvo {

class DeviceStreamWriter;

inline constexpr const char* kDeviceErrorDomain = "Zelvo.DeviceError";

enum class DeviceErrorCode : int {
    cannotAddInput = 1,    // "Cannot connect to device"
    cannotAddOutput = 2,   // "Cannot capture from device"
    noDeviceSelected = 3,  // "No device selected"
};

Error deviceError(DeviceErrorCode code);

class DeviceService final : public QObject, public VideoDeviceRecorder {
    Q_OBJECT

public:
    explicit DeviceService(std::shared_ptr<VideoCapture> capture);

    // A phone, tablet or music player by its name.
    static bool isLikelyIOSDevice(std::string_view name);

    const std::vector<VideoDevice>& availableDevices() const { return availableDevices_; }
    const std::optional<VideoDevice>& selectedDevice() const { return selectedDevice_; }
    void setSelectedDevice(std::optional<VideoDevice> device);
    // The frame size of the last recording that saw a frame.
    Size detectedResolution() const { return detectedResolution_; }

    void discoverDevices();
    // Throw the capture layer's error when the device cannot be opened. Each starts once a stream
    // stopped before has let go of its device.
    QCoro::Task<> startPreview(const VideoDevice& device);
    // Returns at once; the stream stops on the session queue.
    void stopCapture() { stopSession(); }
    // Also throws the writer's error.
    QCoro::Task<std::shared_ptr<DeviceStreamWriter>> startRecording(const VideoDevice& device,
                                                                    const std::filesystem::path& url);

signals:
    void availableDevicesChanged();
    void selectedDeviceChanged();
    void detectedResolutionChanged();
    void isRunningChanged();
    void previewImageChanged();
    // The recording's movie failed while it was written (a full disk); what was whole is kept.
    void writerFailed(const zelvo::Error& error);
    void deviceLost();

private:
    void runningChanged() override { emit isRunningChanged(); }
    void previewImageArrived() override { emit previewImageChanged(); }
    void streamLost() override { emit deviceLost(); }
    void recordingStopping(const VideoDeviceWriter& writer) override;

    std::vector<VideoDevice> availableDevices_;
    std::optional<VideoDevice> selectedDevice_;
    Size detectedResolution_;
};

}  // namespace zelvo
