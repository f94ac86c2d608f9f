#include "instant/LiveCompositeWriter.h"

#include "capture/ScreenStreamWriter.h"
#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace zelvo {

LiveCompositeWriter::LiveCompositeWriter(std::filesystem::path outputURL, LiveCompositeWriterSettings s, Unopened)
    : outputURL_(std::move(outputURL)),
      settings_(std::move(s)),
      gate_(kFramesInFlight, "live-composite " + outputURL_.filename().string()),
      queue_(std::make_unique<SerialQueue>("com.tarnwick.live-composite-writer")) {}

LiveCompositeWriter::LiveCompositeWriter(std::filesystem::path outputURL, LiveCompositeWriterSettings s)
    : LiveCompositeWriter(std::move(outputURL), std::move(s), Unopened{}) {
    std::optional<Error> failure;
    queue_->sync([&] { failure = openOnQueue(); });
    if (failure) throw *failure;
}

QCoro::Task<void> LiveCompositeWriter::open() {
    auto opening = runOnQueue(*queue_, [this] { return openOnQueue(); });
    const std::optional<Error> failure = co_await std::move(opening);
    if (failure) throw *failure;
}

std::optional<Error> LiveCompositeWriter::openOnQueue() {
    const LiveCompositeWriterSettings& s = settings_;
    const std::int64_t bitrate = ScreenStreamWriter::recommendedBitrate(s.width, s.height, s.fps);
    std::optional<Error> failure;
    try {
        VideoSettings video;
        video.codec = VideoCodec::H264;
        video.width = s.width;
        video.height = s.height;
        video.frameRate = FrameRate{std::max(s.fps, 1), 1};
        video.averageBitRate = bitrate;
        video.preset = s.preset;
        video.allowFrameReordering = true;
        video.expectsMediaDataInRealTime = true;
        // A keyframe each second, so each crash-safe fragment starts on one. Apart from that,
        // x264 gets what a plain ffmpeg ultrafast encode at this bit rate gets (frame threads,
        // no B-frames, no lookahead), so the live movie costs no more to encode than one made by it.
        video.maxKeyFrameInterval = std::max(s.fps, 1);
        MovieWriterSettings settings;
        settings.container = MovieContainer::Mov;
        settings.fragmented = true;
        settings.video = video;
        settings.metadata = s.metadata;
        // Room behind the gate for a short stall of the encoder's threads (16 converted 1080p
        // frames, about 50 MB), so a busy moment costs no frames while it keeps up on average.
        settings.videoQueueLimit = 16;
        auto writer = std::make_unique<MovieWriter>(outputURL_, settings);
        if (writer->startWriting()) {
            writer_ = std::move(writer);
        } else {
            const auto error = writer->error();
            failure = Error(kErrorDomain, -1,
                            "startWriting() failed for H.264" + (error ? ": " + error->description() : std::string()));
        }
    } catch (const Error& e) {
        failure = Error(kErrorDomain, -1, "startWriting() failed for H.264: " + e.description());
    }
    if (failure) {
        std::error_code ignored;
        std::filesystem::remove(outputURL_, ignored);
        return failure;
    }
    log("[LiveCompositeWriter] ready (H.264) ", s.width, "x", s.height, " @ ", s.fps, "fps, ",
        bitrate / 1'000'000, " Mbps \u2192 ", outputURL_.filename().string());
    return std::nullopt;
}

LiveCompositeWriter::~LiveCompositeWriter() {
    if (finished_.valid()) finished_.wait();
    // The queue drains its tasks before the writer goes (cancelled when unfinished).
    queue_.reset();
}

void LiveCompositeWriter::append(PixelBufferRef frame, const MediaTime& presentationTime) {
    if (!frame || !gate_.acquire()) return;
    const bool queued = queue_->async([this, frame = std::move(frame), presentationTime] {
        appendOnQueue(frame, presentationTime);
        gate_.release();
    });
    if (!queued) gate_.release();
}

void LiveCompositeWriter::appendOnQueue(const PixelBufferRef& frame, const MediaTime& time) {
    if (!writer_ || finishing_ || writer_->status() != MovieWriter::Status::Writing) return;
    if (!sessionStarted_) {
        sessionStarted_ = true;
        writer_->startSession(time);
    }
    // Waiting for the encoder here holds this frame's place at the gate: a slow encoder shows as
    // refused frames at the gate, counted in one place.
    if (writer_->waitUntilReady(MediaKind::Video) && writer_->appendVideo(frame, time)) ++written_;
}

std::shared_future<std::optional<std::filesystem::path>> LiveCompositeWriter::finish() {
    if (finished_.valid()) return finished_;
    auto done = std::make_shared<std::promise<std::optional<std::filesystem::path>>>();
    finished_ = done->get_future().share();
    const bool queued = queue_->async([this, done] {
        finishing_ = true;
        if (!writer_) return done->set_value(std::nullopt);
        if (!sessionStarted_ || written_ == 0) {
            log("[LiveCompositeWriter] finish() with no frames: cancelled");
            writer_->cancelWriting();
            writer_->waitUntilDone();
            return done->set_value(std::nullopt);
        }
        writer_->markAsFinished(MediaKind::Video);
        writer_->finishWriting();
        const bool completed = writer_->waitUntilDone() == MovieWriter::Status::Completed;
        // A movie that failed (a full disk) still plays up to its last whole fragment.
        const bool kept = !completed && writer_->keptWhatWasWritten();
        if (!completed) {
            const auto error = writer_->error();
            log("[LiveCompositeWriter] finishing failed: ",
                error ? error->description() : std::string("the movie was not completed"),
                kept ? " (what was written before is kept)" : "");
        } else {
            log("[LiveCompositeWriter] finished ", written_, " frames, ", gate_.dropped(), " dropped");
        }
        done->set_value(completed || kept ? std::optional(outputURL_) : std::nullopt);
    });
    if (!queued) done->set_value(std::nullopt);
    return finished_;
}

std::int64_t LiveCompositeWriter::writtenFrames() const {
    std::int64_t count = 0;
    queue_->sync([&] { count = written_; });
    return count;
}

void LiveCompositeWriter::runOnWriteQueue(std::function<void()> task) { queue_->async(std::move(task)); }

}  // namespace zelvo
