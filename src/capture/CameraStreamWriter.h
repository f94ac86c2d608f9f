#pragma once
// The recording camera's movie: a video-device writer of the camera kind, which prints its lines.
// Thread: as VideoDeviceWriter.

#include "capture/VideoDeviceWriter.h"

namespace zelvo {

class CameraStreamWriter final : public VideoDeviceWriter {
public:
    explicit CameraStreamWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure = {})
        : VideoDeviceWriter(VideoDeviceKind::camera, std::move(outputURL), std::move(onFailure)) {}
};

}  // namespace zelvo
