#pragma once
// Turns the frames of one screen stream (a display, a window or a region) into one QuickTime movie
// of the session folder: H.264 (libx264, ultrafast, real time) at a bit rate that grows with the
// pixel rate. Frames beyond three in flight are refused at the gate; the capture thread never waits.
// Behind the gate the movie writer holds up to 16 frames within 128 MB, so a short stall
// of the encoder costs no frames.
// Thread: created on any thread but the main one (the set-up runs synchronously on the writer's
// queue), or from the main thread through open(); append()
// from the stream's sample queue; finish() from anywhere; all writer state lives on the queue.

#include "capture/FrameBackpressure.h"
#include "capture/WriterFailure.h"
#include "platform/capture/ScreenCapture.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

namespace zelvo {

class MovieWriter;
class SerialQueue;

class ScreenStreamWriter {
public:
    // 0.15 bit per pixel per frame, between 25 and 200 Mbit/s; a frame rate below 1 counts as 1.
    static std::int64_t recommendedBitrate(int width, int height, int fps);

    // Returns once the movie is being written; throws the writer's error when it cannot start.
    // Waits while the encoder opens: the main thread uses open() instead. `onFailure` hears of a
    // movie that failed while it was written.
    ScreenStreamWriter(std::filesystem::path outputURL, int width, int height, int fps,
                       WriterFailureHandler onFailure = {});
    // The same, made on a worker; the awaiting coroutine resumes with the writer or the error.
    static QCoro::Task<std::shared_ptr<ScreenStreamWriter>> open(std::filesystem::path outputURL, int width,
                                                                 int height, int fps,
                                                                 WriterFailureHandler onFailure = {});
    // Waits for a finish under way: the screen service lets its writers go on a worker.
    ~ScreenStreamWriter();
    ScreenStreamWriter(const ScreenStreamWriter&) = delete;
    ScreenStreamWriter& operator=(const ScreenStreamWriter&) = delete;

    const std::filesystem::path& outputURL() const { return outputURL_; }

    // Never blocks. The first frame that reaches a writing writer starts the movie's time line.
    void append(const ScreenFrame& frame);
    // Runs after every append already queued; ready once the movie is finished (a movie that failed
    // keeps what was whole), or cancelled when no frame ever arrived (then no file is left). Called
    // again, it gives the same future. With an `end` (the take's stop on the frames' time line) the
    // last picture stands until then: a screen that did not change, or frames refused under load,
    // leave the movie as long as the take.
    std::shared_future<void> finish(std::optional<MediaTime> end = std::nullopt);
    // The time of the movie's first frame, once it was written; read after finish().
    std::optional<MediaTime> firstTime() const;

    const FrameBackpressure& backpressure() const { return backpressure_; }
    // Frames handed to the encoder so far (appended or refused by it). Read on the writer's queue.
    std::int64_t frameCount() const;

private:
    void appendOnQueue(const ScreenFrame& frame);
    void finishOnQueue(const std::shared_ptr<std::promise<void>>& done, const std::optional<MediaTime>& end);

    const std::filesystem::path outputURL_;
    const std::string fileName_;
    std::unique_ptr<MovieWriter> writer_;
    const int fps_;
    bool sessionStarted_ = false;
    std::optional<MediaTime> firstTime_;
    MediaTime lastTime_;
    PixelBufferRef lastImage_;
    std::int64_t frameCount_ = 0;
    std::shared_future<void> finished_;
    FrameBackpressure backpressure_;
    // Last, so it drains its work first when the writer goes away.
    std::unique_ptr<SerialQueue> writeQueue_;
};

}  // namespace zelvo
