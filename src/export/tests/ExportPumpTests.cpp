#include "export/ExportError.h"
#include "export/ExportPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace zelvo {
namespace {

using namespace std::chrono_literals;
using Status = ExportSink::Status;

class FakeVideo final : public ExportVideoSource {
public:
    explicit FakeVideo(std::int64_t frames, std::int64_t failAfter = -1)
        : frames_(frames), failAfter_(failAfter) {}

    std::optional<VideoFrame> next() override {
        std::lock_guard lock(mutex_);
        if (status_ != ReaderStatus::Reading) return std::nullopt;
        if (index_ == failAfter_) {
            status_ = ReaderStatus::Failed;
            return std::nullopt;
        }
        if (index_ == frames_) {
            status_ = ReaderStatus::Completed;
            return std::nullopt;
        }
        const std::int64_t k = index_++;
        return VideoFrame{MediaTime(k, 30), MediaTime(1, 30), nullptr};
    }
    void cancel() override {
        std::lock_guard lock(mutex_);
        if (status_ == ReaderStatus::Reading) status_ = ReaderStatus::Cancelled;
    }
    ReaderStatus status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::optional<Error> error() const override {
        if (status() != ReaderStatus::Failed) return std::nullopt;
        return Error("Zelvo.MediaError", 6, "The file is damaged.");
    }

private:
    mutable std::mutex mutex_;
    std::int64_t frames_;
    std::int64_t failAfter_;
    std::int64_t index_ = 0;
    ReaderStatus status_ = ReaderStatus::Reading;
};

class FakeAudio final : public ExportAudioSource {
public:
    explicit FakeAudio(int chunks) : chunks_(chunks) {}
    std::optional<AudioChunk> next() override {
        std::lock_guard lock(mutex_);
        if (status_ != ReaderStatus::Reading) return std::nullopt;
        if (index_ == chunks_) {
            status_ = ReaderStatus::Completed;
            return std::nullopt;
        }
        return AudioChunk{MediaTime(4800LL * index_++, 48000), 4800, std::vector<float>(9600)};
    }
    void cancel() override {
        std::lock_guard lock(mutex_);
        if (status_ == ReaderStatus::Reading) status_ = ReaderStatus::Cancelled;
    }
    ReaderStatus status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::optional<Error> error() const override { return std::nullopt; }

private:
    mutable std::mutex mutex_;
    int chunks_;
    int index_ = 0;
    ReaderStatus status_ = ReaderStatus::Reading;
};

// A writer that takes media until it is told to fail after `failAfterFrames` video frames; like the
// real one, a failed or cancelled writer never takes media again.
class FakeSink final : public ExportSink {
public:
    explicit FakeSink(std::int64_t failAfterFrames = -1) : failAfter_(failAfterFrames) {}

    bool waitUntilReady(MediaKind kind) override {
        std::unique_lock lock(mutex_);
        const bool finished = kind == MediaKind::Video ? videoFinished_ : audioFinished_;
        return status_ == Status::Writing && !finished;
    }
    bool appendVideo(const VideoFrame&) override {
        std::lock_guard lock(mutex_);
        if (status_ != Status::Writing) return false;
        if (++videoFrames == failAfter_) status_ = Status::Failed;
        return true;
    }
    bool appendAudio(const AudioChunk&) override {
        std::lock_guard lock(mutex_);
        if (status_ != Status::Writing) return false;
        ++audioChunks;
        return true;
    }
    void markAsFinished(MediaKind kind) override {
        std::lock_guard lock(mutex_);
        (kind == MediaKind::Video ? videoFinished_ : audioFinished_) = true;
    }
    Status finish() override {
        std::lock_guard lock(mutex_);
        ++finishCalls;
        if (status_ == Status::Writing) status_ = Status::Completed;
        return status_;
    }
    void cancel() override {
        std::lock_guard lock(mutex_);
        if (status_ == Status::Writing) status_ = Status::Cancelled;
    }
    Status status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::optional<Error> error() const override {
        if (status() != Status::Failed) return std::nullopt;
        return Error("Zelvo.WriterError", 5,
                     "The movie \"out.mp4\" could not be written: No space left on device");
    }

    std::atomic<std::int64_t> videoFrames{0};
    std::atomic<int> audioChunks{0};
    std::atomic<int> finishCalls{0};

private:
    mutable std::mutex mutex_;
    std::int64_t failAfter_;
    Status status_ = Status::Writing;
    bool videoFinished_ = false;
    bool audioFinished_ = false;
};

struct Outcome {
    std::int64_t frames = -1;
    std::optional<Error> error;
};

// Runs the pump on a thread of its own with a bound, so a pump that hangs fails the test instead of
// hanging it.
Outcome pumpWithin(ExportVideoSource& video, ExportAudioSource* audio, ExportSink& sink,
                   ExportCancellation& cancellation, const std::function<void(double)>& progress = {},
                   MediaTime length = MediaTime(10, 1), double fps = 30) {
    auto result = std::async(std::launch::async, [&] {
        Outcome outcome;
        try {
            outcome.frames = runExportLoop(video, audio, sink, length, fps, cancellation, progress);
        } catch (const Error& e) {
            outcome.error = e;
        }
        return outcome;
    });
    if (result.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "the pump did not end";
        cancellation.cancel();
        sink.cancel();
    }
    return result.get();
}

TEST(ExportPumpTest, ProgressEveryThirtyFramesUpToNinetyFivePercent) {
    for (const std::int64_t frames : {300, 330}) {
        FakeVideo video(frames);
        FakeAudio audio(100);
        FakeSink sink;
        ExportCancellation cancellation;
        std::vector<double> posts;
        const Outcome outcome =
            pumpWithin(video, &audio, sink, cancellation, [&](double p) { posts.push_back(p); });
        ASSERT_FALSE(outcome.error) << outcome.error->description();
        EXPECT_EQ(outcome.frames, frames);
        EXPECT_EQ(sink.audioChunks.load(), 100);
        EXPECT_EQ(sink.finishCalls.load(), 1);
        ASSERT_EQ(posts.size(), static_cast<std::size_t>(frames / 30));
        for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(posts[i], 0.1 * double(i + 1), 1e-9);
        for (std::size_t i = 9; i < posts.size(); ++i) EXPECT_DOUBLE_EQ(posts[i], 0.95);  // never more
    }
    EXPECT_EQ(expectedFrameCount(30, MediaTime::fromSeconds(0.02)), 1);
    EXPECT_EQ(expectedFrameCount(29.97, MediaTime(10, 1)), 299);
}

TEST(ExportPumpTest, CancelMidRunStopsEverythingWithoutFinishing) {
    FakeVideo video(1'000'000);
    FakeAudio audio(1'000'000);
    FakeSink sink;
    ExportCancellation cancellation;
    const Outcome outcome =
        pumpWithin(video, &audio, sink, cancellation, [&](double) { cancellation.cancel(); });
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(isExportCancellation(*outcome.error));
    EXPECT_EQ(video.status(), ReaderStatus::Cancelled);
    EXPECT_EQ(audio.status(), ReaderStatus::Cancelled);
    EXPECT_EQ(sink.status(), Status::Cancelled);
    EXPECT_EQ(sink.finishCalls.load(), 0);
}

TEST(ExportPumpTest, CancelBeforeThePumpStartsWritesNothing) {
    FakeVideo video(100);
    FakeSink sink;
    ExportCancellation cancellation;
    cancellation.cancel();
    const Outcome outcome = pumpWithin(video, nullptr, sink, cancellation);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(isExportCancellation(*outcome.error));
    EXPECT_EQ(sink.videoFrames.load(), 0);
    EXPECT_EQ(sink.finishCalls.load(), 0);
}

TEST(ExportPumpTest, WriterFailingMidRunEndsTheRunWithItsError) {
    // Audio that would go on for ever: the failed writer must stop it too.
    FakeVideo video(1'000'000);
    FakeAudio audio(1'000'000);
    FakeSink sink(45);
    ExportCancellation cancellation;
    const Outcome outcome = pumpWithin(video, &audio, sink, cancellation);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), "Zelvo.WriterError");
    EXPECT_EQ(outcome.error->code(), 5);
    EXPECT_EQ(sink.videoFrames.load(), 45);
    EXPECT_EQ(sink.finishCalls.load(), 0);
    EXPECT_NE(video.status(), ReaderStatus::Reading);
    EXPECT_NE(audio.status(), ReaderStatus::Reading);
}

TEST(ExportPumpTest, ReaderFailureCancelsTheWriter) {
    FakeVideo video(300, 40);
    FakeAudio audio(1'000'000);
    FakeSink sink;
    ExportCancellation cancellation;
    const Outcome outcome = pumpWithin(video, &audio, sink, cancellation);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), "Zelvo.MediaError");
    EXPECT_EQ(outcome.error->code(), 6);
    EXPECT_EQ(sink.status(), Status::Cancelled);
    EXPECT_EQ(sink.finishCalls.load(), 0);
}

}  // namespace
}  // namespace zelvo
