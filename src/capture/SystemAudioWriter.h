#pragma once
// Writes the system's sound, as a screen stream's audio delivers it, into one AAC file (M4A, 48 kHz
// stereo, 128 kbit/s) of the session folder. The file's time line starts at its own first buffer,
// whose stamp it tells.
// Buffers arrive as 48 kHz stereo samples; others are dropped (the stream is opened in that form).
// Thread: created on any thread but the main one (set-up runs synchronously on the writer's queue),
// or from the main thread through open(); append() from the stream's sample queue; finish() from
// anywhere.

#include "capture/WriterFailure.h"
#include "platform/capture/AudioCapture.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

namespace zelvo {

class MovieWriter;
class SerialQueue;

class SystemAudioWriter {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr std::int64_t kBitRate = 128000;

    // Throws the writer's error when writing cannot start. Waits while the encoder opens: the main
    // thread uses open() instead. `onFailure` hears of a file that failed while it was written.
    explicit SystemAudioWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure = {});
    // The same, made on a worker; the awaiting coroutine resumes with the writer or the error.
    static QCoro::Task<std::shared_ptr<SystemAudioWriter>> open(std::filesystem::path outputURL,
                                                                WriterFailureHandler onFailure = {});
    // Waits for a finish under way: the screen service lets its writers go on a worker.
    ~SystemAudioWriter();
    SystemAudioWriter(const SystemAudioWriter&) = delete;
    SystemAudioWriter& operator=(const SystemAudioWriter&) = delete;

    const std::filesystem::path& outputURL() const { return outputURL_; }

    // Never blocks.
    void append(const AudioBuffer& buffer);
    // After every queued append: the file when one was finished or, after a failure, kept what was
    // whole; none when no buffer ever came (the file is cancelled) or nothing could be kept. Called
    // again, it gives the same future.
    std::shared_future<std::optional<std::filesystem::path>> finish();

    // The stamp the file starts at, once a buffer was written; read after finish().
    std::optional<MediaTime> firstTime() const;
    // Buffers handed to the encoder so far. Read on the writer's queue.
    std::int64_t sampleCount() const;

private:
    using Result = std::optional<std::filesystem::path>;
    void appendOnQueue(const AudioBuffer& buffer);
    void finishOnQueue(const std::shared_ptr<std::promise<Result>>& done);

    const std::filesystem::path outputURL_;
    const std::string fileName_;
    std::unique_ptr<MovieWriter> writer_;
    bool sessionStarted_ = false;
    std::optional<MediaTime> firstTime_;
    bool formatWarned_ = false;
    std::int64_t sampleCount_ = 0;
    std::shared_future<Result> finished_;
    // Last, so it drains its work first when the writer goes away.
    std::unique_ptr<SerialQueue> writeQueue_;
};

}  // namespace zelvo
