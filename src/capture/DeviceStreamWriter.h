#pragma once
// The movie of a connected device's screen: one QuickTime file like the camera's, configured only
// when the first usable frame shows the device's size, which it then reports.
// Thread: created and finished on the main thread; append() from the capture thread; everything
// else on the writer's own queue.

#include "capture/FrameBackpressure.h"
#include "capture/WriterFailure.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Geometry.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace zelvo {

class MovieWriter;
class SerialQueue;

class DeviceStreamWriter {
public:
    // Touches no file yet; throws only for an output location that cannot be written. `onFailure`
    // hears of a movie that failed while it was written.
    explicit DeviceStreamWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure = {});
    ~DeviceStreamWriter();

    void append(const CameraFrame& frame);
    // With an `end` (the take's stop on the frames' time line) the last picture stands until then.
    QCoro::Task<std::optional<std::filesystem::path>> finish(std::optional<MediaTime> end = std::nullopt);
    // The time of the movie's first frame, known once finish() has returned.
    const std::optional<MediaTime>& firstTime() const { return firstTime_; }

    // The first usable frame's size; zero before it. Any thread.
    Size detectedSize() const;

    const std::filesystem::path& outputURL() const { return outputURL_; }
    const FrameBackpressure& backpressure() const { return *backpressure_; }

private:
    struct State;

    std::filesystem::path outputURL_;
    std::shared_ptr<FrameBackpressure> backpressure_;
    std::shared_ptr<State> state_;
    std::shared_ptr<SerialQueue> writeQueue_;
    std::optional<MediaTime> firstTime_;  // set by finish(), on its caller's thread
};

}  // namespace zelvo
