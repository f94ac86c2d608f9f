#include "platform/capture/CaptureError.h"
#include "platform/capture/VideoCapture.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/capture/VideoCaptureV4L2.h"
#include "platform/core/Log.h"

#include <cstdlib>
#include <string>

namespace zelvo {

namespace {

// The real devices first, then the synthetic ones; a stream goes to the backend that lists the id.
class CombinedVideoCapture final : public VideoCapture {
public:
    CombinedVideoCapture(std::unique_ptr<VideoCapture> first, std::unique_ptr<VideoCapture> second) {
        backends_.push_back(std::move(first));
        backends_.push_back(std::move(second));
    }

    CapturePermission accessStatus() override {
        for (auto& backend : backends_) {
            if (backend->accessStatus() == CapturePermission::Authorized)
                return CapturePermission::Authorized;
        }
        return CapturePermission::Denied;
    }

    std::vector<VideoDevice> devices() override {
        std::vector<VideoDevice> all;
        for (auto& backend : backends_) {
            for (VideoDevice& device : backend->devices()) all.push_back(std::move(device));
        }
        return all;
    }

    std::unique_ptr<VideoCaptureStream> startStream(const std::string& uniqueID,
                                                    std::optional<VideoMode> mode,
                                                    std::shared_ptr<SerialQueue> queue,
                                                    VideoStreamCallbacks callbacks) override {
        for (auto& backend : backends_) {
            for (const VideoDevice& device : backend->devices()) {
                if (device.uniqueID == uniqueID) {
                    return backend->startStream(uniqueID, mode, std::move(queue), std::move(callbacks));
                }
            }
        }
        throw captureError(CaptureErrorCode::VideoDeviceNotFound, uniqueID);
    }

private:
    std::vector<std::unique_ptr<VideoCapture>> backends_;
};

}  // namespace

std::unique_ptr<VideoCapture> makeVideoCapture() {
    const char* raw = std::getenv("ZELVO_VIDEO_CAPTURE");
    const std::string choice = raw ? raw : "";
    if (choice == "synthetic") return makeVideoCaptureSynthetic();
    if (choice == "all")
        return std::make_unique<CombinedVideoCapture>(makeVideoCaptureV4L2(), makeVideoCaptureSynthetic());
    if (!choice.empty() && choice != "v4l2")
        log("[VideoCapture] unknown ZELVO_VIDEO_CAPTURE \"", choice, "\"; using v4l2");
    return makeVideoCaptureV4L2();
}

}  // namespace zelvo
