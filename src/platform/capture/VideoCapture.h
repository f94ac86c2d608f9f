#pragma once
// The camera and capture-device seam: the devices with their modes, and streams of BGRA frames
// stamped on the host clock.
// Thread: a VideoCapture is used from one thread at a time (the main thread); a stream reads on a
// thread of its own and delivers on the queue it was given.

#include "platform/capture/CapturePermission.h"
#include "platform/core/Error.h"
#include "platform/core/MediaTime.h"
#include "platform/media/PixelBuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

class SerialQueue;

struct VideoMode {
    int width = 0;
    int height = 0;
    double frameRate = 0;  // the highest the device offers at this size

    bool operator==(const VideoMode&) const = default;
};

struct VideoDevice {
    std::string uniqueID;  // stable across reconnection to the same port and across restarts
    std::string name;
    std::string path;  // "/dev/video0"; empty for a synthetic device
    // Delivers a device's screen together with its sound (a mirrored phone), not a camera picture.
    bool offersMuxedMedia = false;
    std::vector<VideoMode> modes;  // largest first

    bool operator==(const VideoDevice&) const = default;
};

struct CameraFrame {
    PixelBufferRef image;        // BGRA, opaque
    MediaTime presentationTime;  // host clock
    MediaTime duration;
};

struct VideoStreamCallbacks {
    std::function<void(const CameraFrame&)> onFrame;
    // The stream stopped by itself (the device was unplugged or failed).
    std::function<void(const Error&)> onStop;
};

class VideoCaptureStream {
public:
    virtual ~VideoCaptureStream() = default;
    // When it returns, no callback of this stream runs any more.
    virtual void stop() = 0;
    // The mode the device actually runs in.
    virtual VideoMode mode() const = 0;
};

class VideoCapture {
public:
    virtual ~VideoCapture() = default;

    // Authorized when there is no device or one can be opened; Denied when every device refuses.
    virtual CapturePermission accessStatus() = 0;
    virtual std::vector<VideoDevice> devices() = 0;
    // Opens the device in `mode` (the nearest it offers) or its default one. Throws a CaptureError
    // when the device is gone or cannot be opened.
    virtual std::unique_ptr<VideoCaptureStream> startStream(const std::string& uniqueID,
                                                            std::optional<VideoMode> mode,
                                                            std::shared_ptr<SerialQueue> queue,
                                                            VideoStreamCallbacks callbacks) = 0;
};

// The backend chosen by the environment variable ZELVO_VIDEO_CAPTURE: "v4l2" (the default) for the
// real devices, "synthetic" for the synthetic camera and device only, "all" for both.
std::unique_ptr<VideoCapture> makeVideoCapture();

}  // namespace zelvo
