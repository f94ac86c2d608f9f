#include "capture/CameraStreamWriter.h"

#include "capture/DeviceMovie.h"
#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace zelvo {
namespace {

void print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

struct CameraStreamWriter::State {
    std::filesystem::path url;
    WriterFailureHandler onFailure;
    std::unique_ptr<MovieWriter> writer;
    bool failed = false;  // the movie could not start; every frame is ignored
    bool sessionStarted = false;
    std::optional<MediaTime> firstTime;
    HeldPicture last;
    std::int64_t frameCount = 0;
};

CameraStreamWriter::CameraStreamWriter(std::filesystem::path outputURL, WriterFailureHandler onFailure)
    : outputURL_(std::move(outputURL)),
      backpressure_(std::make_shared<FrameBackpressure>(3, outputURL_.filename().string())),
      state_(std::make_shared<State>()),
      writeQueue_(std::make_shared<SerialQueue>("com.tarnwick.camera.writer")) {
    state_->url = outputURL_;
    state_->onFailure = std::move(onFailure);
    checkMovieLocation(outputURL_);
    print("[CameraStreamWriter] ready → " + outputURL_.filename().string());
}

CameraStreamWriter::~CameraStreamWriter() {
    // A writer dropped unfinished leaves no partial movie. The queue ends on the reaper's thread,
    // so dropping a writer never waits for its encoder.
    writeQueue_->async([state = state_] {
        if (state->writer) state->writer->cancelWriting();
    });
    releaseOffThread(std::move(writeQueue_));
}

void CameraStreamWriter::append(const CameraFrame& frame) {
    if (!backpressure_->acquire()) return;
    const bool queued = writeQueue_->async([state = state_, gate = backpressure_, frame] {
        if (!state->writer && !state->failed && frame.image && frame.image->width() > 0 &&
            frame.image->height() > 0) {
            auto writer = makeDeviceMovie(state->url, frame.image->width(), frame.image->height());
            writer->setFailureHandler(state->onFailure);
            if (writer->startWriting()) {
                state->writer = std::move(writer);
            } else {
                state->failed = true;
                print("[CameraStreamWriter] ❌ error: " +
                      writer->error()
                          .value_or(Error("CameraStreamWriter", -1, "startWriting() failed"))
                          .description());
            }
        }
        MovieWriter* writer = state->writer.get();
        if (writer && writer->status() == MovieWriter::Status::Writing && frame.image) {
            if (!state->sessionStarted) {
                state->sessionStarted = true;
                writer->startSession(frame.presentationTime);
                state->firstTime = frame.presentationTime;
                print(logText("[CameraStreamWriter] session started at ", frame.presentationTime.seconds(),
                              "s"));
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

QCoro::Task<std::optional<std::filesystem::path>> CameraStreamWriter::finish(std::optional<MediaTime> end) {
    auto finishing = runOnWorker([state = state_, queue = writeQueue_, end] {
        std::optional<std::filesystem::path> result;
        std::optional<MediaTime> first;
        queue->sync([&] {
            first = state->firstTime;
            MovieWriter* writer = state->writer.get();
            if (!state->sessionStarted || !writer) {
                print("[CameraStreamWriter] ⚠️ no frames received, cancelling");
                if (writer) {
                    writer->cancelWriting();
                    writer->waitUntilDone();
                }
                return;
            }
            state->last.holdUntil(*writer, end);
            print(logText("[CameraStreamWriter] finishing ", state->frameCount, " frames → ",
                          state->url.filename().string()));
            writer->markAsFinished(MediaKind::Video);
            writer->finishWriting();
            if (writer->waitUntilDone() != MovieWriter::Status::Completed) {
                print("[CameraStreamWriter] ❌ error: " +
                      writer->error().value_or(Error("CameraStreamWriter", -1, "unknown")).description());
                if (writer->keptWhatWasWritten()) result = state->url;
                return;
            }
            print("[CameraStreamWriter] ✅ finished → " + state->url.filename().string());
            result = state->url;
        });
        return std::pair(result, first);
    });
    const auto [result, first] = co_await finishing;
    firstTime_ = first;
    co_return result;
}

}  // namespace zelvo
