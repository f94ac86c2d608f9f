#include "capture/DeviceService.h"

#include "capture/DeviceStreamWriter.h"
#include "platform/core/Log.h"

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
    : VideoDeviceRecorder(VideoDeviceKind::device, std::move(capture)) {}

void DeviceService::setSelectedDevice(std::optional<VideoDevice> device) {
    selectedDevice_ = std::move(device);
    emit selectedDeviceChanged();
}

void DeviceService::discoverDevices() {
    // The capture layer lists each device once, muxed or not; the first report of an id wins.
    std::vector<VideoDevice> kept;
    std::set<std::string> seen;
    for (VideoDevice& device : capture().devices()) {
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

QCoro::Task<> DeviceService::startPreview(const VideoDevice& device) {
    stopCapture();
    co_await sessionStopped();
    // The high preset: the device's own best mode.
    buildSession(device, std::nullopt, Delegate::Preview);
    log("[DeviceService] Preview started for ", device.name);
}

QCoro::Task<std::shared_ptr<DeviceStreamWriter>> DeviceService::startRecording(
    const VideoDevice& device, const std::filesystem::path& url) {
    stopCapture();
    auto writer = std::make_shared<DeviceStreamWriter>(url, emitOnMainThread(this, &DeviceService::writerFailed));
    installWriter(writer);
    co_await sessionStopped();
    buildSession(device, std::nullopt, Delegate::Recording);
    log("[DeviceService] Recording started for ", device.name, " → ", url.filename().string());
    co_return writer;
}

void DeviceService::recordingStopping(const VideoDeviceWriter& writer) {
    const Size size = writer.detectedSize();
    if (size.width > 0 && size.height > 0) {
        detectedResolution_ = size;
        emit detectedResolutionChanged();
    }
}

}  // namespace zelvo
