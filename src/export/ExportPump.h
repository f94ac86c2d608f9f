#pragma once
// Moves the composed frames and the mixed sound from the readers into the writer, each side on a
// thread of its own ("export.video", "export.audio"), pulling only while the writer's input takes
// more, so nothing piles up between them. Ends on the first of: both sides done, a cancel, a reader
// failure or a writer failure (a failed writer's inputs never take more, so no side waits forever).
// The seams are small interfaces so the pump can be driven by fakes.

#include "export/ExportCancellation.h"
#include "platform/core/Error.h"
#include "platform/media/AudioMixReader.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoCompositionReader.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelvo {

// The source of composed frames. next() blocks; cancel() may come from any thread.
class ExportVideoSource {
public:
    virtual ~ExportVideoSource() = default;
    virtual std::optional<VideoFrame> next() = 0;
    virtual void cancel() = 0;
    virtual ReaderStatus status() const = 0;
    virtual std::optional<Error> error() const = 0;
};

class ExportAudioSource {
public:
    virtual ~ExportAudioSource() = default;
    virtual std::optional<AudioChunk> next() = 0;
    virtual void cancel() = 0;
    virtual ReaderStatus status() const = 0;
    virtual std::optional<Error> error() const = 0;
};

// The movie being written; every call may come from any thread.
class ExportSink {
public:
    using Status = MovieWriter::Status;
    virtual ~ExportSink() = default;
    // Blocks until the input takes more (true) or never will again (false).
    virtual bool waitUntilReady(MediaKind kind) = 0;
    virtual bool appendVideo(const VideoFrame& frame) = 0;
    virtual bool appendAudio(const AudioChunk& chunk) = 0;
    virtual void markAsFinished(MediaKind kind) = 0;
    // Finishes the file and blocks until the writer has settled; the final status.
    virtual Status finish() = 0;
    virtual void cancel() = 0;
    virtual Status status() const = 0;
    virtual std::optional<Error> error() const = 0;
};

// Adapters over the media layer's readers and writer.
class VideoReaderSource final : public ExportVideoSource {
public:
    explicit VideoReaderSource(VideoCompositionReader& reader) : reader_(reader) {}
    std::optional<VideoFrame> next() override { return reader_.copyNextFrame(); }
    void cancel() override { reader_.cancelReading(); }
    ReaderStatus status() const override { return reader_.status(); }
    std::optional<Error> error() const override { return reader_.error(); }

private:
    VideoCompositionReader& reader_;
};

class AudioReaderSource final : public ExportAudioSource {
public:
    explicit AudioReaderSource(AudioMixReader& reader) : reader_(reader) {}
    std::optional<AudioChunk> next() override { return reader_.copyNextChunk(); }
    void cancel() override { reader_.cancelReading(); }
    ReaderStatus status() const override { return reader_.status(); }
    std::optional<Error> error() const override { return reader_.error(); }

private:
    AudioMixReader& reader_;
};

class MovieWriterSink final : public ExportSink {
public:
    explicit MovieWriterSink(MovieWriter& writer) : writer_(writer) {}
    bool waitUntilReady(MediaKind kind) override { return writer_.waitUntilReady(kind); }
    bool appendVideo(const VideoFrame& frame) override {
        return writer_.appendVideo(frame.pixels, frame.presentationTime);
    }
    bool appendAudio(const AudioChunk& chunk) override {
        return writer_.appendAudio(chunk.samples.data(), static_cast<int>(chunk.frameCount),
                                   chunk.presentationTime);
    }
    void markAsFinished(MediaKind kind) override { writer_.markAsFinished(kind); }
    Status finish() override {
        writer_.finishWriting();
        return writer_.waitUntilDone();
    }
    void cancel() override { writer_.cancelWriting(); }
    Status status() const override { return writer_.status(); }
    std::optional<Error> error() const override { return writer_.error(); }

private:
    MovieWriter& writer_;
};

// Frames the progress counts against: the frame rate times the length, truncated, at least 1.
std::int64_t expectedFrameCount(double frameRate, const MediaTime& totalDuration);

// Pumps until the movie is finished and returns the number of frames written. `progress` is called
// on the video thread every 30 frames with at most 0.95. Throws the export's cancellation error
// after a cancel (the readers stopped, the writer cancelled and never finished), the reader's error
// after a reader failure (the writer cancelled), or the writer's error; a missing error is
// cannotCreateSession. `audio` may be null for a movie without sound.
std::int64_t runExportLoop(ExportVideoSource& video, ExportAudioSource* audio, ExportSink& sink,
                           const MediaTime& totalDuration, double frameRate, ExportCancellation& cancellation,
                           const std::function<void(double)>& progress);

}  // namespace zelvo
