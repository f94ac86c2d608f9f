#pragma once
// Encodes BGRA frames and PCM audio into an MP4, MOV, M4V or M4A file: H.264 (libx264) or ProRes
// (prores_ks, MOV only) video, AAC audio, mdta metadata items. Appends go into bounded queues and are
// encoded on the writer's own thread; every call may come from any thread. The file is written under
// a temporary name beside the destination and renamed into place when finished.

#include "platform/core/Error.h"
#include "platform/core/MediaTime.h"
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo {

enum class MovieContainer { Mp4, Mov, M4v, M4a };

enum class VideoCodec { H264, ProRes422LT, ProRes422HQ, ProRes4444 };

enum class H264Preset { Ultrafast, Superfast, Veryfast, Faster, Fast, Medium, Slow };

enum class H264Profile { Baseline, Main, High };

// An exact frame rate, numerator / denominator frames per second.
struct FrameRate {
    int numerator = 30;
    int denominator = 1;

    // Whole rates stay whole; the NTSC family (23.976, 29.97, 59.94, ...) becomes n*1000/1001;
    // anything else is kept to a thousandth of a frame.
    static FrameRate fromFramesPerSecond(double fps);
    double framesPerSecond() const { return static_cast<double>(numerator) / denominator; }
    bool operator==(const FrameRate&) const = default;
};

struct VideoSettings {
    VideoCodec codec = VideoCodec::H264;
    // The movie's size. The encoder gets the nearest even size at or below it; frames of another
    // size are scaled to it (a frame one pixel larger than an odd size is cropped instead).
    int width = 0;
    int height = 0;
    FrameRate frameRate;
    std::int64_t averageBitRate = 0;  // bit/s; 0 leaves H.264 at constant quality
    // Unset: Veryfast, or Ultrafast when the media comes in real time.
    std::optional<H264Preset> preset;
    H264Profile profile = H264Profile::High;
    int level = 0;                // H.264 level times ten (41 for 4.1); 0 chooses it automatically
    int maxKeyFrameInterval = 0;  // frames; 0 leaves it to the encoder
    bool allowFrameReordering = true;
    bool expectsMediaDataInRealTime = false;
};

enum class AudioSampleFormat { Float32, Int16 };  // interleaved samples

struct AudioSettings {
    int sampleRate = 48000;  // of the appended samples and of the AAC stream
    int channelCount = 2;
    AudioSampleFormat sampleFormat = AudioSampleFormat::Float32;
    std::int64_t bitRate = 128000;
};

// A metadata item written under the "mdta" key space, e.g. {"com.zelvo.content-type", "tutorial"}.
struct MetadataItem {
    std::string key;
    std::string value;
};

struct MovieWriterSettings {
    MovieContainer container = MovieContainer::Mp4;
    std::optional<VideoSettings> video;
    std::optional<AudioSettings> audio;
    std::vector<MetadataItem> metadata;
    // Written as fragments of at most a second while recording (video gets a keyframe at least each
    // second of media and each fragment starts on one; the fragment in hand is also written once no
    // media came for half a second), so a killed process leaves a file that plays up to its last
    // fragment. Finishing rewrites it into the ordinary layout, which opens and seeks as fast as any
    // other movie; where that copy cannot be made (a disk too full for it), the fragments are kept.
    // A writer that fails while writing (a full disk) keeps its whole fragments as the movie too.
    bool fragmented = false;
    // Appends waiting for the encoder before an input reports that it is not ready.
    int videoQueueLimit = 4;
    int audioQueueLimit = 32;
};

enum class MediaKind { Video, Audio };

class MovieWriter {
public:
    enum class Status { Unknown = 0, Writing = 1, Completed = 2, Failed = 3, Cancelled = 4 };
    using Completion = std::function<void(Status)>;
    using FailureHandler = std::function<void(const Error&)>;

    // Checks the settings and throws zelvo::Error (Zelvo.WriterError InvalidSettings) for what cannot
    // be written, such as ProRes outside MOV. Touches no file.
    MovieWriter(std::filesystem::path destination, MovieWriterSettings settings);
    ~MovieWriter();  // cancels a file that was not finished
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    const std::filesystem::path& destination() const;
    const MovieWriterSettings& settings() const;
    // The size the encoder writes (even).
    int encodedWidth() const;
    int encodedHeight() const;

    // Creates the partial file and opens the encoders. False on failure: status Failed, error() set.
    bool startWriting();
    // Media stamps are written relative to this time; media before it is dropped. Must come before
    // the first append.
    void startSession(const MediaTime& sourceTime);

    bool isReadyForMoreMediaData(MediaKind kind) const;
    // Blocks until the input is ready (true) or can never be again (false: finished input, or the
    // writer completed, failed or was cancelled).
    bool waitUntilReady(MediaKind kind) const;

    // Queue media for encoding. False when the writer is not writing, no session was started, the
    // input is not ready, finished or absent; the media is then not written.
    bool appendVideo(PixelBufferRef frame, const MediaTime& presentationTime);
    bool appendAudio(const float* interleaved, int frameCount, const MediaTime& presentationTime);
    bool appendAudio(const std::int16_t* interleaved, int frameCount, const MediaTime& presentationTime);
    void markAsFinished(MediaKind kind);

    // Encodes what is queued, finishes the file and renames it into place; `completion` runs on the
    // writer's thread with the final status. Does nothing unless writing.
    void finishWriting(Completion completion = {});
    // Stops at once: queued media is dropped and the partial file removed (on the writer's thread).
    void cancelWriting();
    // Blocks until the writer has completed, failed or been cancelled, its files are settled and the
    // completion has run.
    Status waitUntilDone() const;

    Status status() const;
    std::optional<Error> error() const;

    // Runs once, on the writer's thread, when writing fails after it started (not for a cancel nor
    // for a start that failed), once the files are settled and before the completion. Set it
    // before startWriting().
    void setFailureHandler(FailureHandler handler);
    // A crash-safe writer that failed: what it had written in whole fragments is at the
    // destination and plays.
    bool keptWhatWasWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo
