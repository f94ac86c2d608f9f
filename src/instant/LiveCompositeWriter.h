#pragma once
// Writes the composited frames of an Instant take into one QuickTime movie: H.264 (libx264 at the
// real-time preset) at the screen writers' bit rate, crash-safe fragments while recording, the
// ordinary layout once finished. Frames beyond two in flight are refused at the gate and counted;
// the compositor's thread never waits.
// Thread: created on any thread (the set-up runs on the write queue: waited for by the opening
// constructor, awaited by open()); append() and finish() from any thread; all writer state lives on
// the write queue.

#include "capture/FrameBackpressure.h"
#include "platform/core/Error.h"
#include "platform/media/MovieWriter.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

class SerialQueue;

struct LiveCompositeWriterSettings {
    int width = 1920;
    int height = 1080;
    int fps = 60;
    std::vector<MetadataItem> metadata;
    // The encoder's speed; real-time H.264 unless a test or benchmark asks for another.
    H264Preset preset = H264Preset::Ultrafast;
};

class LiveCompositeWriter {
public:
    static constexpr std::int64_t kFramesInFlight = 2;
    static constexpr const char* kErrorDomain = "LiveCompositeWriter";

    // Throws zelvo::Error (domain "LiveCompositeWriter", -1) when the movie cannot be started; no
    // file is then left behind.
    LiveCompositeWriter(std::filesystem::path outputURL, LiveCompositeWriterSettings settings);
    struct Unopened {};
    // Starts nothing yet: open() does, and frames appended before it are ignored.
    LiveCompositeWriter(std::filesystem::path outputURL, LiveCompositeWriterSettings settings, Unopened);
    ~LiveCompositeWriter();  // waits for a finish under way; an unfinished movie is cancelled
    LiveCompositeWriter(const LiveCompositeWriter&) = delete;
    LiveCompositeWriter& operator=(const LiveCompositeWriter&) = delete;

    const std::filesystem::path& outputURL() const { return outputURL_; }

    // Awaited on the main thread: starts the movie on the write queue. Throws what the opening
    // constructor throws, on the awaiting thread. The writer must outlive the await.
    QCoro::Task<void> open();

    // Never blocks. The first frame admitted starts the movie's time line at its time; appends after
    // finish() are ignored.
    void append(PixelBufferRef frame, const MediaTime& presentationTime);
    // After every append already admitted: the finished file, or what was whole of it after the
    // writer failed (a full disk); none when no frame was ever written (the writing is cancelled and
    // no file is left) or nothing could be kept. The same future again when called twice.
    std::shared_future<std::optional<std::filesystem::path>> finish();

    // Frames refused at the gate so far.
    std::int64_t droppedFrames() const { return gate_.dropped(); }
    // Frames the encoder took. Read on the write queue.
    std::int64_t writtenFrames() const;

    // Tests: runs `task` on the write queue before the next frames, so a test can hold the queue.
    void runOnWriteQueue(std::function<void()> task);

private:
    // On the write queue: the writer started, or why not (its file then removed).
    std::optional<Error> openOnQueue();
    void appendOnQueue(const PixelBufferRef& frame, const MediaTime& time);

    const std::filesystem::path outputURL_;
    const LiveCompositeWriterSettings settings_;
    FrameBackpressure gate_;
    std::unique_ptr<MovieWriter> writer_;
    bool sessionStarted_ = false;
    bool finishing_ = false;
    std::int64_t written_ = 0;
    std::shared_future<std::optional<std::filesystem::path>> finished_;
    std::unique_ptr<SerialQueue> queue_;  // last: it drains before the members above go
};

}  // namespace zelvo
