#include "capture/DeviceStreamWriter.h"

#include "capture/DeviceMovie.h"
#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"

namespace zelvo {

struct DeviceStreamWriter::State {
    std::filesystem::path url;
    WriterFailureHandler onFailure;
    std::unique_ptr<MovieWriter> writer;
    bool configured = false;
    bool failed = false;  // configuration failed; every later frame is ignored
    bool sessionStarted = false;
    std::optional<MediaTime> firstTime;
    HeldPicture last;
    std::int64_t frameCount = 0;
    mutable std::mutex sizeLock;
    Size detectedSize;
};

DeviceStreamWriter::DeviceStreamWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure)
    : outputURL_(std::move(outputURL)),
      backpressure_(std::make_shared<FrameBackpressure>(3, outputURL_.filename().string())),
      state_(std::make_shared<State>()),
      writeQueue_(std::make_shared<SerialQueue>("com.tarnwick.device.writer")) {
    state_->url = outputURL_;
    state_->onFailure = std::move(onFailure);
    checkMovieLocation(outputURL_);
}

DeviceStreamWriter::~DeviceStreamWriter() {
    // A writer dropped unfinished leaves no partial movie. The queue ends on the reaper's thread,
    // so dropping a writer never waits for its encoder.
    writeQueue_->async([state = state_] {
        if (state->writer) state->writer->cancelWriting();
    });
    releaseOffThread(std::move(writeQueue_));
}

Size DeviceStreamWriter::detectedSize() const {
    std::lock_guard lock(state_->sizeLock);
    return state_->detectedSize;
}

void DeviceStreamWriter::append(const CameraFrame& frame) {
    if (!backpressure_->acquire()) return;
    const bool queued = writeQueue_->async([state = state_, gate = backpressure_, frame] {
        if (!state->failed && !state->configured && frame.image && frame.image->width() >= 1 &&
            frame.image->height() >= 1) {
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
                state->configured = true;
                log("[DeviceStreamWriter] Configured: ", width, "x", height, " → ",
                    state->url.filename().string());
            } else {
                state->failed = true;
                const auto error = writer->error();
                log("[DeviceStreamWriter] startWriting failed: ",
                    error ? error->description() : std::string("unknown"));
            }
        }
        MovieWriter* writer = state->writer.get();
        if (state->configured && writer && writer->status() == MovieWriter::Status::Writing) {
            if (!state->sessionStarted) {
                state->sessionStarted = true;
                writer->startSession(frame.presentationTime);
                state->firstTime = frame.presentationTime;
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

QCoro::Task<std::optional<std::filesystem::path>> DeviceStreamWriter::finish(std::optional<MediaTime> end) {
    auto finishing = runOnWorker([state = state_, queue = writeQueue_, end] {
        std::optional<std::filesystem::path> result;
        std::optional<MediaTime> first;
        queue->sync([&] {
            first = state->firstTime;
            MovieWriter* writer = state->writer.get();
            if (!state->sessionStarted || !writer) {
                if (writer) {
                    writer->cancelWriting();
                    writer->waitUntilDone();
                }
                return;
            }
            state->last.holdUntil(*writer, end);
            log("[DeviceStreamWriter] finishing ", state->frameCount, " frames → ",
                state->url.filename().string());
            writer->markAsFinished(MediaKind::Video);
            writer->finishWriting();
            const MovieWriter::Status status = writer->waitUntilDone();
            if (status == MovieWriter::Status::Completed || writer->keptWhatWasWritten()) result = state->url;
        });
        return std::pair(result, first);
    });
    const auto [result, first] = co_await finishing;
    firstTime_ = first;
    co_return result;
}

}  // namespace zelvo
