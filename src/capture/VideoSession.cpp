#include "capture/VideoSession.h"

namespace zelvo {

std::shared_ptr<VideoSession> VideoSession::start(VideoCapture& capture, const std::string& uniqueID,
                                                  std::optional<VideoMode> mode,
                                                  std::shared_ptr<SerialQueue> queue, Handler handler,
                                                  std::function<void(const Error&)> onStop) {
    auto session = std::make_shared<VideoSession>();
    session->deviceID_ = uniqueID;
    session->route_->handler = std::move(handler);
    VideoStreamCallbacks callbacks;
    callbacks.onFrame = [route = session->route_](const CameraFrame& frame) {
        Handler current;
        {
            std::lock_guard lock(route->lock);
            current = route->handler;
        }
        if (current) current(frame);
    };
    callbacks.onStop = std::move(onStop);
    session->stream_ = capture.startStream(uniqueID, mode, std::move(queue), std::move(callbacks));
    return session;
}

void VideoSession::setHandler(Handler handler) {
    std::lock_guard lock(route_->lock);
    route_->handler = std::move(handler);
}

void VideoSession::stop() {
    if (stream_) stream_->stop();
    setHandler({});
}

}  // namespace zelvo
