#pragma once
// Private to the video-device recorder: one running video stream whose frames go to whichever
// handler is current, so a recording can take over a running preview without restarting it.
// Thread: started and stopped on the main thread; handlers run on the stream's queue.

#include "platform/capture/VideoCapture.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zelvo {

class VideoSession {
public:
    using Handler = std::function<void(const CameraFrame&)>;

    // Throws the capture layer's error when the device cannot be opened.
    static std::shared_ptr<VideoSession> start(VideoCapture& capture, const std::string& uniqueID,
                                               std::optional<VideoMode> mode,
                                               std::shared_ptr<SerialQueue> queue, Handler handler,
                                               std::function<void(const Error&)> onStop);

    const std::string& deviceID() const { return deviceID_; }
    void setHandler(Handler handler);
    // When it returns, no handler runs any more.
    void stop();

private:
    struct Route {
        std::mutex lock;
        Handler handler;
    };

    std::string deviceID_;
    std::shared_ptr<Route> route_ = std::make_shared<Route>();
    std::unique_ptr<VideoCaptureStream> stream_;
};

}  // namespace zelvo
