#include "capture/DeviceService.h"

#include "capture/AtomicPauseFlag.h"
#include "capture/DeviceStreamWriter.h"
#include "capture/VideoSession.h"
#include "capture/WorkerTask.h"
#include "capture/WriterFailure.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace zelvo {
namespace {

struct ErrorCase {
    DeviceErrorCode code;
    const char* text;
};
constexpr ErrorCase kErrorCases[] = {
    {DeviceErrorCode::cannotAddInput, "Cannot connect to device"},
    {DeviceErrorCode::cannotAddOutput, "Cannot capture from device"},
    {DeviceErrorCode::noDeviceSelected, "No device selected"},
};

constexpr std::string_view kDeviceNames[] = {"iphone", "ipad", "ipod"};

}  // namespace

Error deviceError(DeviceErrorCode code) {
    for (const ErrorCase& entry : kErrorCases) {
        if (entry.code == code) return Error(kDeviceErrorDomain, static_cast<int>(code), entry.text);
    }
    return Error(kDeviceErrorDomain, static_cast<int>(code), "Device failed");
}

bool DeviceService::isLikelyIOSDevice(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return std::any_of(std::begin(kDeviceNames), std::end(kDeviceNames),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

DeviceService::DeviceService(std::shared_ptr<VideoCapture> capture)
    : capture_(std::move(capture)), sessionQueue_(std::make_shared<SerialQueue>("device.session")) {}

DeviceService::~DeviceService() {
    alive_.reset();
    if (captureSession_) captureSession_->stop();
    sessionQueue_.reset();
}

void DeviceService::setSelectedDevice(std::optional<VideoDevice> device) {
    selectedDevice_ = std::move(device);
    emit selectedDeviceChanged();
}

void DeviceService::setRunning(bool running) {
    isRunning_ = running;
    emit isRunningChanged();
}

void DeviceService::setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag) {
    std::lock_guard lock(hooksLock_);
    pauseFlag_ = std::move(flag);
}

void DeviceService::discoverDevices() {
    // The capture layer lists each device once, muxed or not; the first report of an id wins.
    std::vector<VideoDevice> kept;
    std::set<std::string> seen;
    for (VideoDevice& device : capture_->devices()) {
        if (!seen.insert(device.uniqueID).second) continue;
        if (device.offersMuxedMedia || isLikelyIOSDevice(device.name)) kept.push_back(std::move(device));
    }
    availableDevices_ = std::move(kept);
    emit availableDevicesChanged();

    const bool keep = selectedDevice_ && std::any_of(availableDevices_.begin(), availableDevices_.end(),
                                                     [&](const VideoDevice& d) {
                                                         return d.uniqueID == selectedDevice_->uniqueID;
                                                     });
    if (!keep) {
        setSelectedDevice(availableDevices_.empty() ? std::nullopt
                                                    : std::optional<VideoDevice>(availableDevices_.front()));
    }
    std::string list;
    for (const VideoDevice& device : availableDevices_) {
        if (!list.empty()) list += ", ";
        list += device.name + " [" + device.uniqueID.substr(0, 8) + "]";
    }
    log("[DeviceService] Found ", static_cast<int>(availableDevices_.size()), " device(s): ", list);
}

void DeviceService::buildSession(const VideoDevice& device, Delegate delegate) {
    std::weak_ptr<int> alive = alive_;
    VideoSession::Handler handler;
    if (delegate == Delegate::Preview) {
        handler = [this, alive](const CameraFrame& frame) {
            if (auto token = alive.lock()) handlePreviewBuffer(frame);
        };
    } else {
        handler = [this, alive](const CameraFrame& frame) {
            if (auto token = alive.lock()) handleRecordingBuffer(frame);
        };
    }
    const auto onStop = [this, alive](const Error& error) {
        postToMainThread(alive, [this, error] {
            log("[DeviceService] ❌ Device stopped: ", error.description());
            streamError_ = error;
            emit deviceLost();
        });
    };
    // The high preset: the device's own best mode.
    captureSession_ =
        VideoSession::start(*capture_, device.uniqueID, std::nullopt, sessionQueue_, handler, onStop);
    streamError_.reset();
    setRunning(true);
}

QCoro::Task<> DeviceService::startPreview(const VideoDevice& device) {
    stopCapture();
    co_await sessionStopped();
    buildSession(device, Delegate::Preview);
    log("[DeviceService] Preview started for ", device.name);
}

void DeviceService::stopCapture() {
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

QCoro::Task<> DeviceService::sessionStopped() {
    QCoro::Task<> stopped = runOnQueue(*sessionQueue_, [] {});
    co_await std::move(stopped);
}

QCoro::Task<std::shared_ptr<DeviceStreamWriter>> DeviceService::startRecording(
    const VideoDevice& device, const std::filesystem::path& url) {
    stopCapture();
    auto writer =
        std::make_shared<DeviceStreamWriter>(url, emitOnMainThread(this, &DeviceService::writerFailed));
    {
        std::lock_guard lock(writerLock_);
        writer_ = writer;
        opening_ = std::make_shared<OpeningPicture<CameraFrame>>();
    }
    co_await sessionStopped();
    buildSession(device, Delegate::Recording);
    log("[DeviceService] Recording started for ", device.name, " → ", url.filename().string());
    co_return writer;
}

QCoro::Task<std::optional<std::filesystem::path>> DeviceService::stopRecording() {
    std::shared_ptr<DeviceStreamWriter> writer;
    {
        std::lock_guard lock(writerLock_);
        writer = writer_;
    }
    if (writer) {
        const Size size = writer->detectedSize();
        if (size.width > 0 && size.height > 0) {
            detectedResolution_ = size;
            emit detectedResolutionChanged();
        }
    }
    stopCapture();
    // No frame reaches the writer once the stream has stopped.
    co_await sessionStopped();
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

void DeviceService::handleRecordingBuffer(const CameraFrame& frame) {
    std::shared_ptr<AtomicPauseFlag> flag;
    {
        std::lock_guard lock(hooksLock_);
        flag = pauseFlag_;
    }
    // Judged by its stamp, as the camera's frames are, and opening with the picture of the start.
    std::shared_ptr<DeviceStreamWriter> writer;
    std::shared_ptr<OpeningPicture<CameraFrame>> opening;
    {
        std::lock_guard lock(writerLock_);
        writer = writer_;
        opening = opening_;
    }
    const std::vector<CameraFrame> retimed =
        flag && opening ? opening->admit(frame, *flag) : std::vector<CameraFrame>{frame};
    if (retimed.empty()) return;
    if (writer)
        for (const CameraFrame& kept : retimed) writer->append(kept);
    handlePreviewBuffer(frame);
}

void DeviceService::handlePreviewBuffer(const CameraFrame& frame) {
    if (!frame.image) return;
    postToMainThread(this, [this, image = frame.image] {
        // A frame that was under way when the stream was stopped.
        if (!captureSession_) return;
        previewImage_ = image;
        emit previewImageChanged();
    });
}

}  // namespace zelvo
