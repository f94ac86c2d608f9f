#include "capture/ScreenStreamWriter.h"

#include "capture/DeviceMovie.h"
#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/media/MovieWriter.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace zelvo {

namespace {

constexpr std::int64_t kMinimumBitrate = 25'000'000;
constexpr std::int64_t kMaximumBitrate = 200'000'000;
constexpr int kFramesInFlight = 3;
// Frames the movie writer may hold behind the gate, most of them already converted (12 bits a
// pixel): up to 16 (about 270 ms at 60 fps) within 128 MB, so a stall of the encoder's threads on a
// busy machine costs no frames while it keeps up on average. 1080p and 1440p get 16, 4K 10.
constexpr std::int64_t kEncoderQueueBytes = 128LL << 20;
constexpr int kEncoderQueueMaxFrames = 16;

int encoderQueueFrames(int width, int height) {
    const std::int64_t frameBytes = std::max<std::int64_t>(1, std::int64_t(width) * height * 3 / 2);
    return static_cast<int>(
        std::clamp<std::int64_t>(kEncoderQueueBytes / frameBytes, kFramesInFlight, kEncoderQueueMaxFrames));
}

std::string secondsText(const MediaTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", time.seconds());
    return text;
}

}  // namespace

std::int64_t ScreenStreamWriter::recommendedBitrate(int width, int height, int fps) {
    const std::int64_t pixels =
        static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) * std::max(fps, 1);
    const double bits = static_cast<double>(pixels) * 0.15;
    if (bits <= static_cast<double>(kMinimumBitrate)) return kMinimumBitrate;
    return static_cast<std::int64_t>(std::min(bits, static_cast<double>(kMaximumBitrate)));
}

ScreenStreamWriter::ScreenStreamWriter(std::filesystem::path outputURL, int width, int height, int fps,
                                       WriterFailureHandler onFailure)
    : outputURL_(std::move(outputURL)),
      fileName_(outputURL_.filename().string()),
      fps_(std::max(fps, 1)),
      backpressure_(kFramesInFlight, fileName_),
      writeQueue_(std::make_unique<SerialQueue>("com.tarnwick.writer." + fileName_)) {
    const std::int64_t bitrate = recommendedBitrate(width, height, fps);
    char megabits[32];
    std::snprintf(megabits, sizeof megabits, "%.0f", static_cast<double>(bitrate) / 1'000'000);
    log("[ScreenStreamWriter] ", width, "x", height, " @ ", fps, "fps → ", megabits, " Mbps");

    std::optional<Error> failure;
    writeQueue_->sync([&] {
        try {
            VideoSettings video;
            video.codec = VideoCodec::H264;
            video.width = width;
            video.height = height;
            video.frameRate = FrameRate{std::max(fps, 1), 1};
            video.averageBitRate = bitrate;
            video.preset = H264Preset::Ultrafast;
            video.allowFrameReordering = true;
            video.expectsMediaDataInRealTime = true;
            // A keyframe each second, so that each crash-safe fragment starts on one.
            video.maxKeyFrameInterval = std::max(fps, 1);
            MovieWriterSettings settings;
            settings.container = MovieContainer::Mov;
            settings.fragmented = true;
            settings.video = video;
            settings.videoQueueLimit = encoderQueueFrames(width, height);
            auto writer = std::make_unique<MovieWriter>(outputURL_, settings);
            writer->setFailureHandler(std::move(onFailure));
            if (!writer->startWriting()) {
                failure = writer->error().value_or(
                    Error("ScreenStreamWriter", -1, "startWriting() failed for H.264"));
                return;
            }
            writer_ = std::move(writer);
        } catch (const Error& e) {
            failure = e;
        }
    });
    if (failure) throw *failure;
    std::printf("[ScreenStreamWriter] ready (H.264) → %s (%d×%d)\n", fileName_.c_str(), width, height);
    std::fflush(stdout);
}

QCoro::Task<std::shared_ptr<ScreenStreamWriter>> ScreenStreamWriter::open(std::filesystem::path outputURL,
                                                                          int width, int height, int fps,
                                                                          WriterFailureHandler onFailure) {
    QCoro::Task<std::shared_ptr<ScreenStreamWriter>> opening =
        runOnWorker([outputURL = std::move(outputURL), width, height, fps, onFailure = std::move(onFailure)] {
            return std::make_shared<ScreenStreamWriter>(outputURL, width, height, fps, onFailure);
        });
    co_return co_await std::move(opening);
}

ScreenStreamWriter::~ScreenStreamWriter() {
    // A finish under way completes; a writer dropped without one leaves no partial movie (the
    // movie writer cancels it).
    if (finished_.valid()) finished_.wait();
}

void ScreenStreamWriter::append(const ScreenFrame& frame) {
    if (!backpressure_.acquire()) return;
    writeQueue_->async([this, frame] {
        appendOnQueue(frame);
        backpressure_.release();
    });
}

void ScreenStreamWriter::appendOnQueue(const ScreenFrame& frame) {
    if (!writer_) return;
    const MovieWriter::Status status = writer_->status();
    if (status != MovieWriter::Status::Writing) {
        if (frameCount_ == 0) {
            log("[ScreenStreamWriter] ⚠️ writer status=", static_cast<int>(status), ", not .writing for ",
                fileName_);
            if (const auto error = writer_->error())
                log("[ScreenStreamWriter] error: ", error->description());
        }
        return;
    }
    if (!sessionStarted_) {
        sessionStarted_ = true;
        writer_->startSession(frame.presentationTime);
        firstTime_ = frame.presentationTime;
        log("[ScreenStreamWriter] session started at ", secondsText(frame.presentationTime), "s → ",
            fileName_);
    }
    // The encoder's own queue is short. Waiting for it here holds this frame's place at the gate,
    // so the capture thread sees a full gate and frames are refused (and counted) in one place.
    if (writer_->waitUntilReady(MediaKind::Video)) {
        const bool ok = frame.image && writer_->appendVideo(frame.image, frame.presentationTime);
        if (ok) {
            lastTime_ = frame.presentationTime;
            lastImage_ = frame.image;
        }
        ++frameCount_;
        if (frameCount_ <= 3) {
            log("[ScreenStreamWriter] append frame #", frameCount_, " ok=", ok ? 1 : 0,
                " pts=", secondsText(frame.presentationTime), "s → ", fileName_);
        }
    } else if (frameCount_ <= 4) {
        log("[ScreenStreamWriter] ⚠️ input not ready at frame #", frameCount_);
    }
}

std::shared_future<void> ScreenStreamWriter::finish(std::optional<MediaTime> end) {
    if (finished_.valid()) return finished_;
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = done->get_future().share();
    if (!writeQueue_->async([this, done, end] { finishOnQueue(done, end); })) done->set_value();
    finished_ = future;
    return future;
}

void ScreenStreamWriter::finishOnQueue(const std::shared_ptr<std::promise<void>>& done,
                                       const std::optional<MediaTime>& end) {
    if (!writer_) {
        done->set_value();
        return;
    }
    if (!sessionStarted_) {
        log("[ScreenStreamWriter] ⚠️ finish() called but no frames received for ", fileName_,
            ", writer status=", static_cast<int>(writer_->status()));
        writer_->cancelWriting();
        writer_->waitUntilDone();
        done->set_value();
        return;
    }
    holdLastPicture(*writer_, lastImage_, lastTime_, end, MediaTime(1, fps_));
    lastImage_.reset();
    log("[ScreenStreamWriter] finishing ", frameCount_, " frames → ", fileName_);
    writer_->markAsFinished(MediaKind::Video);
    const std::int64_t frames = frameCount_;
    writer_->finishWriting([this, done, frames](MovieWriter::Status status) {
        if (status != MovieWriter::Status::Completed) {
            const auto error = writer_->error();
            std::printf("[ScreenStreamWriter] ❌ error for %s: %s%s\n", fileName_.c_str(),
                        error ? error->description().c_str() : "the movie was not completed",
                        writer_->keptWhatWasWritten() ? " (what was written before is kept)" : "");
        } else {
            std::printf("[ScreenStreamWriter] ✅ finished %lld frames → %s\n", static_cast<long long>(frames),
                        fileName_.c_str());
        }
        std::fflush(stdout);
        done->set_value();
    });
}

std::optional<MediaTime> ScreenStreamWriter::firstTime() const {
    std::optional<MediaTime> first;
    writeQueue_->sync([&] { first = firstTime_; });
    return first;
}

std::int64_t ScreenStreamWriter::frameCount() const {
    std::int64_t count = 0;
    writeQueue_->sync([&] { count = frameCount_; });
    return count;
}

}  // namespace zelvo
