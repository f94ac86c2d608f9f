#include "capture/VideoDeviceRecorder.h"

#include "capture/AtomicPauseFlag.h"
#include "capture/VideoSession.h"
#include "capture/WorkerTask.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/SerialQueue.h"
#include "platform/core/ThreadReaper.h"

namespace zelvo {
namespace {

// What tells the kinds' services apart in their queue and their lines.
struct ServiceVoice {
    const char* prefix;
    const char* sessionQueue;
    const char* lost;
    bool countsFrames;  // "recording frame #N" every 30 frames
};
constexpr ServiceVoice kServiceVoices[] = {
    {"[CameraService] ", "camera.session", "❌ Camera stopped: ", true},
    {"[DeviceService] ", "device.session", "❌ Device stopped: ", false},
};

const ServiceVoice& voiceOf(VideoDeviceKind kind) { return kServiceVoices[static_cast<int>(kind)]; }

}  // namespace

VideoDeviceRecorder::VideoDeviceRecorder(VideoDeviceKind kind, std::shared_ptr<VideoCapture> capture)
    : kind_(kind),
      capture_(std::move(capture)),
      sessionQueue_(std::make_shared<SerialQueue>(voiceOf(kind).sessionQueue)) {}

VideoDeviceRecorder::~VideoDeviceRecorder() {
    alive_.reset();
    if (captureSession_) captureSession_->stop();
    sessionQueue_.reset();
}

void VideoDeviceRecorder::setRunning(bool running) {
    isRunning_ = running;
    runningChanged();
}

void VideoDeviceRecorder::setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag) {
    std::lock_guard lock(hooksLock_);
    pauseFlag_ = std::move(flag);
}

void VideoDeviceRecorder::setLiveSink(std::function<void(const CameraFrame&)> sink) {
    std::lock_guard lock(hooksLock_);
    liveSink_ = std::move(sink);
}

std::function<void(const CameraFrame&)> VideoDeviceRecorder::handlerFor(Delegate delegate) {
    std::weak_ptr<int> alive = aliveToken_;
    if (delegate == Delegate::Preview) {
        return [this, alive](const CameraFrame& frame) {
            if (auto token = alive.lock()) handlePreviewBuffer(frame);
        };
    }
    return [this, alive](const CameraFrame& frame) {
        if (auto token = alive.lock()) handleRecordingBuffer(frame);
    };
}

void VideoDeviceRecorder::buildSession(const VideoDevice& device, std::optional<VideoMode> mode,
                                       Delegate delegate) {
    std::weak_ptr<int> alive = aliveToken_;
    const auto onStop = [this, alive](const Error& error) {
        postToMainThread(alive, [this, error] {
            const ServiceVoice& voice = voiceOf(kind_);
            log(voice.prefix, voice.lost, error.description());
            streamError_ = error;
            streamLost();
        });
    };
    captureSession_ =
        VideoSession::start(*capture_, device.uniqueID, mode, sessionQueue_, handlerFor(delegate), onStop);
    streamError_.reset();
    setRunning(true);
}

void VideoDeviceRecorder::stopSession() {
    std::shared_ptr<VideoSession> session = std::move(captureSession_);
    captureSession_.reset();
    setRunning(false);
    // Stopping joins the device's reading thread: the session queue does it, nobody waits here.
    if (session) {
        sessionQueue_->async([session]() mutable {
            session->stop();
            releaseOffThread(std::move(session));
        });
    }
}

QCoro::Task<> VideoDeviceRecorder::sessionStopped() {
    QCoro::Task<> stopped = runOnQueue(*sessionQueue_, [] {});
    co_await std::move(stopped);
}

bool VideoDeviceRecorder::takeOverSession(const VideoDevice& device) {
    if (!captureSession_ || streamError_ || captureSession_->deviceID() != device.uniqueID) return false;
    // Only the frames' destination changes.
    sessionQueue_->async([session = captureSession_, handler = handlerFor(Delegate::Recording)]() mutable {
        session->setHandler(handler);
        releaseOffThread(std::move(session));
    });
    return true;
}

void VideoDeviceRecorder::installWriter(std::shared_ptr<VideoDeviceWriter> writer) {
    {
        std::lock_guard lock(writerLock_);
        writer_ = std::move(writer);
        opening_ = std::make_shared<OpeningPicture<CameraFrame>>();
    }
    std::lock_guard lock(counterLock_);
    recordingFrameCounter_ = 0;
}

QCoro::Task<std::optional<std::filesystem::path>> VideoDeviceRecorder::stopRecording() {
    std::shared_ptr<VideoDeviceWriter> writer;
    {
        std::lock_guard lock(writerLock_);
        writer = writer_;
    }
    if (writer) recordingStopping(*writer);
    stopSession();
    // No frame reaches the writer once the stream has stopped.
    co_await sessionStopped();
    {
        std::lock_guard lock(writerLock_);
        writer = std::move(writer_);
        writer_.reset();
    }
    recordedStartTime_.reset();
    if (!writer) co_return std::nullopt;
    std::shared_ptr<AtomicPauseFlag> flag;
    {
        std::lock_guard lock(hooksLock_);
        flag = pauseFlag_;
    }
    auto finishing = writer->finish(flag ? flag->adjustedStopTime() : std::nullopt);
    std::optional<std::filesystem::path> result = co_await finishing;
    if (result) recordedStartTime_ = writer->firstTime();
    co_return result;
}

void VideoDeviceRecorder::handleRecordingBuffer(const CameraFrame& frame) {
    std::shared_ptr<AtomicPauseFlag> flag;
    std::function<void(const CameraFrame&)> sink;
    {
        std::lock_guard lock(hooksLock_);
        flag = pauseFlag_;
        sink = liveSink_;
    }
    // Judged by its stamp: a frame delivered late may lie inside a pause or after the stop.
    std::shared_ptr<VideoDeviceWriter> writer;
    std::shared_ptr<OpeningPicture<CameraFrame>> opening;
    {
        std::lock_guard lock(writerLock_);
        writer = writer_;
        opening = opening_;
    }
    const std::vector<CameraFrame> retimed =
        flag && opening ? opening->admit(frame, *flag) : std::vector<CameraFrame>{frame};
    if (retimed.empty()) return;
    if (sink) sink(frame);
    if (writer)
        for (const CameraFrame& kept : retimed) writer->append(kept);
    int count = 0;
    {
        std::lock_guard lock(counterLock_);
        count = ++recordingFrameCounter_;
    }
    const ServiceVoice& voice = voiceOf(kind_);
    if (voice.countsFrames && count % 30 == 0) log(voice.prefix, "recording frame #", count);
    handlePreviewBuffer(frame);
}

void VideoDeviceRecorder::handlePreviewBuffer(const CameraFrame& frame) {
    if (!frame.image) return;
    postToMainThread(aliveToken_, [this, image = frame.image] {
        // A frame that was under way when the stream was stopped.
        if (!captureSession_) return;
        previewImage_ = image;
        previewImageArrived();
    });
}

}  // namespace zelvo
