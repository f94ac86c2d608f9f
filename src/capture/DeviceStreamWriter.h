#pragma once
// A connected device's screen movie: a video-device writer of the device kind, which logs its lines.
// Thread: as VideoDeviceWriter.

#include "capture/VideoDeviceWriter.h"

namespace zelvo {

class DeviceStreamWriter final : public VideoDeviceWriter {
public:
    explicit DeviceStreamWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure = {})
        : VideoDeviceWriter(VideoDeviceKind::device, std::move(outputURL), std::move(onFailure)) {}
};

}  // namespace zelvo
