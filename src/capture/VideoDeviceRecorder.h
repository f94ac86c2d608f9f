#pragma once
// What the camera and the device services share: one video stream at a time, previewed, and
// recorded by a writer of the service's kind with paused time cut out and the take's opening
// picture; a running stream can be taken over by a recording without restarting it. The services
// add how they list devices, open them and fail, and publish what it tells them as their signals.
// Thread: main thread; frames arrive on the kind's session queue, where only this class's own
// state is touched.

#include "capture/VideoDeviceWriter.h"
#include "platform/capture/VideoCapture.h"
#include "platform/core/Error.h"

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zelvo {

class AtomicPauseFlag;
template <typename Frame>
class OpeningPicture;
class SerialQueue;
class VideoSession;

class VideoDeviceRecorder {
public:
    virtual ~VideoDeviceRecorder();
    VideoDeviceRecorder(const VideoDeviceRecorder&) = delete;
    VideoDeviceRecorder& operator=(const VideoDeviceRecorder&) = delete;

    bool isRunning() const { return isRunning_; }
    const PixelBufferRef& previewImage() const { return previewImage_; }
    // Why the running stream stopped delivering before it was stopped, if it did.
    const std::optional<Error>& streamError() const { return streamError_; }

    QCoro::Task<std::optional<std::filesystem::path>> stopRecording();
    // Where the last recording's movie starts, on the take's time line; set by stopRecording().
    const std::optional<MediaTime>& recordedStartTime() const { return recordedStartTime_; }

    void setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag);

protected:
    enum class Delegate { Preview, Recording };

    VideoDeviceRecorder(VideoDeviceKind kind, std::shared_ptr<VideoCapture> capture);

    VideoCapture& capture() { return *capture_; }
    // Throws the capture layer's error when the device cannot be opened.
    void buildSession(const VideoDevice& device, std::optional<VideoMode> mode, Delegate delegate);
    // Returns at once; the stream stops on the session queue.
    void stopSession();
    // Resumes once every stop queued before has run.
    QCoro::Task<> sessionStopped();
    // The running, unfailed stream of `device` goes on into the recording; false when there is none.
    bool takeOverSession(const VideoDevice& device);
    // The new recording's writer, with a fresh opening picture and frame count.
    void installWriter(std::shared_ptr<VideoDeviceWriter> writer);
    // Receives every unpaused frame with its captured times, on the session queue.
    void setLiveSink(std::function<void(const CameraFrame&)> sink);
    // Told on the main thread.
    virtual void runningChanged() = 0;
    virtual void previewImageArrived() = 0;
    // The stream ended by itself; streamError() says why.
    virtual void streamLost() = 0;
    // A recording with this writer is about to stop.
    virtual void recordingStopping(const VideoDeviceWriter&) {}

private:
    std::function<void(const CameraFrame&)> handlerFor(Delegate delegate);
    void handlePreviewBuffer(const CameraFrame& frame);
    void handleRecordingBuffer(const CameraFrame& frame);
    void setRunning(bool running);

    VideoDeviceKind kind_;
    std::shared_ptr<VideoCapture> capture_;
    bool isRunning_ = false;
    PixelBufferRef previewImage_;
    std::shared_ptr<VideoSession> captureSession_;
    std::optional<Error> streamError_;
    std::optional<MediaTime> recordedStartTime_;

    mutable std::mutex writerLock_;  // the writer holder
    std::shared_ptr<VideoDeviceWriter> writer_;
    // The take's opening picture, made afresh with each recording's writer (under writerLock_).
    std::shared_ptr<OpeningPicture<CameraFrame>> opening_;
    mutable std::mutex counterLock_;  // the frame counter
    int recordingFrameCounter_ = 0;
    mutable std::mutex hooksLock_;
    std::shared_ptr<AtomicPauseFlag> pauseFlag_;
    std::function<void(const CameraFrame&)> liveSink_;

    std::shared_ptr<SerialQueue> sessionQueue_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    const std::weak_ptr<int> aliveToken_ = alive_;  // read on any thread; alive_ goes first
};

}  // namespace zelvo
