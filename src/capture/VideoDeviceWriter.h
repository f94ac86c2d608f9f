#pragma once
// The movie of a recording camera or of a connected device's screen: one QuickTime file (H.264 at
// 20 Mbit/s, no frame reordering; HEVC cannot be encoded in real time here), configured by the
// first usable frame, whose size it then reports, so nothing is stretched. A frame beyond three in
// flight is dropped at once. The two kinds differ only in their queue and in what they say where.
// Thread: created and finished on the main thread; append() from the capture thread; everything
// else on the writer's own queue.

#include "capture/FrameBackpressure.h"
#include "capture/WriterFailure.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Geometry.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace zelvo {

class SerialQueue;

enum class VideoDeviceKind { camera, device };

class VideoDeviceWriter {
public:
    // Touches no file yet; throws only for an output location that cannot be written. `onFailure`
    // hears of a movie that failed while it was written.
    VideoDeviceWriter(VideoDeviceKind kind, std::filesystem::path outputURL, WriterFailureHandler onFailure = {});
    ~VideoDeviceWriter();
    VideoDeviceWriter(const VideoDeviceWriter&) = delete;
    VideoDeviceWriter& operator=(const VideoDeviceWriter&) = delete;

    void append(const CameraFrame& frame);
    // The movie when it was finished, or what was whole of it after a failure; none without frames
    // or when nothing could be kept. With an `end` (the take's stop on the frames' time line) the
    // last picture stands until then.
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
    std::shared_ptr<State> state_;  // on writeQueue_ only, but for the detected size under its lock
    std::shared_ptr<SerialQueue> writeQueue_;
    std::optional<MediaTime> firstTime_;  // set by finish(), on its caller's thread
};

}  // namespace zelvo
