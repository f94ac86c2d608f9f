#include "capture/VideoDeviceWriter.h"

#include "capture/DeviceMovie.h"
#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace zelvo {
namespace {

// What a kind's writer says and where. A line a kind has no head for is not said: the device's
// writer is silent but for its configuration, a failed start and its finishing line.
struct Voice {
    const char* prefix;
    const char* queueLabel;
    bool printed;  // to standard output; else to the log
    const char* ready;
    const char* configured;
    const char* cannotStart;
    const char* cannotStartUnknown;
    const char* sessionStarted;
    const char* noFrames;
    const char* failed;
    const char* finished;
};
constexpr Voice kVoices[] = {
    {"[CameraStreamWriter] ", "com.tarnwick.camera.writer", true, "ready → ", nullptr, "❌ error: ",
     "startWriting() failed", "session started at ", "⚠️ no frames received, cancelling", "❌ error: ",
     "✅ finished → "},
    {"[DeviceStreamWriter] ", "com.tarnwick.device.writer", false, nullptr, "Configured: ",
     "startWriting failed: ", "unknown", nullptr, nullptr, nullptr, nullptr},
};

const Voice& voiceOf(VideoDeviceKind kind) { return kVoices[static_cast<int>(kind)]; }

template <typename... Parts>
void say(const Voice& voice, const char* head, const Parts&... parts) {
    if (!head) return;
    const std::string line = logText(voice.prefix, head, parts...);
    if (!voice.printed) return log(std::string_view(line));
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

struct VideoDeviceWriter::State {
    const Voice* voice = nullptr;
    std::filesystem::path url;
    WriterFailureHandler onFailure;
    std::unique_ptr<MovieWriter> writer;
    bool failed = false;  // the movie could not start; every later frame is ignored
    bool sessionStarted = false;
    std::optional<MediaTime> firstTime;
    HeldPicture last;
    std::int64_t frameCount = 0;
    mutable std::mutex sizeLock;
    Size detectedSize;
};

VideoDeviceWriter::VideoDeviceWriter(VideoDeviceKind kind, std::filesystem::path outputURL,
                                     WriterFailureHandler onFailure)
    : outputURL_(std::move(outputURL)),
      backpressure_(std::make_shared<FrameBackpressure>(3, outputURL_.filename().string())),
      state_(std::make_shared<State>()),
      writeQueue_(std::make_shared<SerialQueue>(voiceOf(kind).queueLabel)) {
    state_->voice = &voiceOf(kind);
    state_->url = outputURL_;
    state_->onFailure = std::move(onFailure);
    checkMovieLocation(outputURL_);
    say(*state_->voice, state_->voice->ready, outputURL_.filename().string());
}

VideoDeviceWriter::~VideoDeviceWriter() {
    // A writer dropped unfinished leaves no partial movie. The queue ends on the reaper's thread,
    // so dropping a writer never waits for its encoder.
    writeQueue_->async([state = state_] {
        if (state->writer) state->writer->cancelWriting();
    });
    releaseOffThread(std::move(writeQueue_));
}

Size VideoDeviceWriter::detectedSize() const {
    std::lock_guard lock(state_->sizeLock);
    return state_->detectedSize;
}

void VideoDeviceWriter::append(const CameraFrame& frame) {
    if (!backpressure_->acquire()) return;
    const bool queued = writeQueue_->async([state = state_, gate = backpressure_, frame] {
        const Voice& voice = *state->voice;
        const bool usable = frame.image && frame.image->width() >= 1 && frame.image->height() >= 1;
        if (!state->writer && !state->failed && usable) {
            const int width = frame.image->width();
            const int height = frame.image->height();
            {
                std::lock_guard lock(state->sizeLock);
                state->detectedSize = Size{double(width), double(height)};
            }
            auto writer = makeDeviceMovie(state->url, width, height);
            writer->setFailureHandler(state->onFailure);
            if (writer->startWriting()) {
                state->writer = std::move(writer);
                say(voice, voice.configured, width, "x", height, " → ", state->url.filename().string());
            } else {
                state->failed = true;
                const auto error = writer->error();
                say(voice, voice.cannotStart, error ? error->description() : std::string(voice.cannotStartUnknown));
            }
        }
        MovieWriter* writer = state->writer.get();
        if (writer && writer->status() == MovieWriter::Status::Writing && frame.image) {
            if (!state->sessionStarted) {
                state->sessionStarted = true;
                writer->startSession(frame.presentationTime);
                state->firstTime = frame.presentationTime;
                say(voice, voice.sessionStarted, frame.presentationTime.seconds(), "s");
            }
            state->last.saw(frame.presentationTime);
            if (writer->isReadyForMoreMediaData(MediaKind::Video) &&
                writer->appendVideo(frame.image, frame.presentationTime)) {
                ++state->frameCount;
                state->last.wrote(frame.image, frame.presentationTime);
            }
        }
        gate->release();
    });
    if (!queued) backpressure_->release();
}

QCoro::Task<std::optional<std::filesystem::path>> VideoDeviceWriter::finish(std::optional<MediaTime> end) {
    auto finishing = runOnWorker([state = state_, queue = writeQueue_, end] {
        std::optional<std::filesystem::path> result;
        std::optional<MediaTime> first;
        queue->sync([&] {
            const Voice& voice = *state->voice;
            first = state->firstTime;
            MovieWriter* writer = state->writer.get();
            const std::string name = state->url.filename().string();
            if (!state->sessionStarted || !writer) {
                say(voice, voice.noFrames);
                if (writer) {
                    writer->cancelWriting();
                    writer->waitUntilDone();
                }
                return;
            }
            state->last.holdUntil(*writer, end);
            say(voice, "finishing ", state->frameCount, " frames → ", name);
            writer->markAsFinished(MediaKind::Video);
            writer->finishWriting();
            if (writer->waitUntilDone() == MovieWriter::Status::Completed) {
                say(voice, voice.finished, name);
                result = state->url;
                return;
            }
            const auto error = writer->error();
            say(voice, voice.failed, error ? error->description() : std::string("unknown"));
            if (writer->keptWhatWasWritten()) result = state->url;
        });
        return std::pair(result, first);
    });
    const auto [result, first] = co_await finishing;
    firstTime_ = first;
    co_return result;
}

}  // namespace zelvo
