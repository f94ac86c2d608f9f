#pragma once
// The movie of the recording camera: one QuickTime file (H.264 at 20 Mbit/s, no frame reordering;
// HEVC cannot be encoded in real time here), sized by its first frame so no camera is stretched.
// A frame beyond three in flight is dropped at once.
// Thread: created and finished on the main thread; append() from the capture thread; everything
// else on the writer's own queue.

#include "capture/FrameBackpressure.h"
#include "capture/WriterFailure.h"
#include "platform/capture/VideoCapture.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace zelvo {

class MovieWriter;
class SerialQueue;

class CameraStreamWriter {
public:
    // Throws the writer's error, or a "CameraStreamWriter" error when writing cannot start.
    // `onFailure` hears of a movie that failed while it was written.
    explicit CameraStreamWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure = {});
    ~CameraStreamWriter();

    void append(const CameraFrame& frame);
    // The movie when it was finished, or what was whole of it after a failure; none without frames
    // or when nothing could be kept. With an `end` (the
    // take's stop on the frames' time line) the last picture stands until then.
    QCoro::Task<std::optional<std::filesystem::path>> finish(std::optional<MediaTime> end = std::nullopt);
    // The time of the movie's first frame, known once finish() has returned.
    const std::optional<MediaTime>& firstTime() const { return firstTime_; }

    const std::filesystem::path& outputURL() const { return outputURL_; }
    const FrameBackpressure& backpressure() const { return *backpressure_; }

private:
    struct State;

    std::filesystem::path outputURL_;
    std::shared_ptr<FrameBackpressure> backpressure_;
    std::shared_ptr<State> state_;  // touched on writeQueue_ only
    std::shared_ptr<SerialQueue> writeQueue_;
    std::optional<MediaTime> firstTime_;  // set by finish(), on its caller's thread
};

}  // namespace zelvo
