#pragma once
// Records the screen: checks that the display can be read, publishes the displays and windows that
// can be recorded, starts one stream per recorded display, window or region with its movie writer
// (and its system-audio writer when the system's sound is recorded), routes every frame through
// the recording's pause flag to its writer and the Instant live sink, and at the stop finishes every
// writer and keeps the system-audio files that came out non-empty.
// Thread: main thread (published properties change there); samples are routed on each stream's
// own serial sample queue.

#include "capture/WindowInfo.h"
#include "capture/WriterRegistry.h"
#include "platform/capture/AudioCapture.h"
#include "platform/capture/ScreenCapture.h"
#include "platform/core/Error.h"
#include "platform/core/Uuid.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QObject>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

class AtomicPauseFlag;
class TimerSource;
class ScreenOutputHandler;
class StreamErrorDelegate;
class SerialQueue;
class ScreenStreamWriter;

using LiveScreenSink = std::function<void(const ScreenFrame&)>;

struct StartedScreenStream {
    Uuid sourceID;
    std::filesystem::path movieURL;
    int width = 0;  // pixels of the recorded frames
    int height = 0;
};

struct StartedDisplayStream {
    StartedScreenStream stream;
    CaptureDisplay display;
};

class ScreenCaptureService : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<ScreenCapture> screen;
        // The system's sound comes from the monitor of the default output; none records no sound.
        std::shared_ptr<AudioCapture> audio;
        TimerSource* timers = nullptr;  // the retry waits; the Qt timers when null
        OwnApplication ownApplication = OwnApplication::current();
    };

    explicit ScreenCaptureService(Dependencies dependencies, QObject* parent = nullptr);
    ~ScreenCaptureService() override;

    // --- published
    const std::vector<CaptureDisplay>& availableDisplays() const { return availableDisplays_; }
    const std::vector<CaptureWindow>& availableWindows() const { return availableWindows_; }
    const std::vector<WindowInfo>& windowInfos() const { return windowInfos_; }
    bool isAuthorized() const { return isAuthorized_; }
    bool hasRequestedPermission() const { return hasRequestedPermission_; }

    // --- set by the recording coordinator
    bool captureSystemAudio() const { return captureSystemAudio_; }
    void setCaptureSystemAudio(bool on) { captureSystemAudio_ = on; }
    bool showCursorInCapture() const { return showCursorInCapture_; }
    void setShowCursorInCapture(bool on) { showCursorInCapture_ = on; }
    // The rate streams started from now on capture and write at: 60 frames a second unless changed
    // (the capture benchmark measures other rates).
    int framesPerSecond() const { return framesPerSecond_; }
    void setFramesPerSecond(int fps) { framesPerSecond_ = std::clamp(fps, 1, 240); }
    std::shared_ptr<AtomicPauseFlag> pauseFlag() const;
    void setPauseFlag(std::shared_ptr<AtomicPauseFlag> flag);
    // The sink and its source id change together, so no frame of another source reaches a sink.
    void setLiveScreenSink(std::optional<Uuid> sourceID, LiveScreenSink sink);
    void setLiveScreenSink(LiveScreenSink sink);
    void setLiveScreenSourceID(std::optional<Uuid> sourceID);

    // Reads the shareable content, up to three attempts 1 s apart; the outcome is in isAuthorized().
    QCoro::Task<> requestPermission();

    // One stream per display, in the given order. Throws the first error; the streams this call
    // had already started are stopped again. Each stream starts once its writer's encoder has
    // opened on a worker.
    QCoro::Task<std::vector<StartedDisplayStream>> startCapturing(std::vector<CaptureDisplay> displays,
                                                                  std::filesystem::path tmpDir);
    QCoro::Task<StartedScreenStream> startCapturingWindow(CaptureWindow window, std::filesystem::path tmpDir);
    // `region` in points, in global coordinates (origin at the top-left of the screen).
    QCoro::Task<StartedScreenStream> startCapturingRegion(CaptureDisplay display, Rect region,
                                                          std::filesystem::path tmpDir);

    // Stops every stream and finishes every writer, also when a stream had stopped by itself; both
    // happen on a worker.
    QCoro::Task<> stopCapturing();
    // The system-audio file of a source: its writer's while it runs, else the one kept by the last stop.
    std::optional<std::filesystem::path> systemAudioURL(const Uuid& sourceID) const;
    // Where each file of the last stop starts, on the take's time line (host-clock time moved back
    // by the pauses before it), by file; set once stopCapturing() has returned.
    const std::map<std::filesystem::path, MediaTime>& recordedStartTimes() const { return recordedStartTimes_; }

    // Why a stream of the current recording stopped by itself; none while it runs or ran to the stop.
    std::optional<Error> streamError(const Uuid& sourceID) const;
    std::size_t runningStreamCount() const { return streams_.size(); }
    // The movie writer of a source until the stop takes it out.
    std::shared_ptr<ScreenStreamWriter> writer(const Uuid& sourceID) const;
    // Frames of a running stream lost so far: skipped by the stream while its sample queue was
    // behind, and refused at its writer's gate.
    std::int64_t droppedFrames(const Uuid& sourceID) const;
    // Slots of the frame rate a running stream let pass unread, its grab having woken too late.
    std::int64_t lateSlots(const Uuid& sourceID) const;

signals:
    void availableDisplaysChanged();
    void availableWindowsChanged();
    void windowInfosChanged();
    void isAuthorizedChanged();
    void hasRequestedPermissionChanged();
    // A stream ended by itself (window closed, display gone, sound server lost); its files are
    // still finished at the stop.
    void streamStopped(const zelvo::Uuid& sourceID, const zelvo::Error& error);
    // A movie or system-audio file failed while it was written (a full disk); what was whole of it
    // is kept and finished at the stop.
    void writerFailed(const zelvo::Error& error);
    void changed();

private:
    struct Routing;
    struct RunningStream;
    struct StopJob;

    // Stops streams of a start that failed, away from the main thread.
    static void stopOnWorker(std::vector<std::shared_ptr<RunningStream>> streams);

    QCoro::Task<StartedScreenStream> startStream(ScreenContentFilter filter,
                                                 ScreenStreamConfiguration configuration, Uuid sourceID,
                                                 std::filesystem::path outputURL);
    ScreenContentFilter displayFilter(const CaptureDisplay& display) const;
    void buildWindowInfos();
    QCoro::Task<> waitBeforeRetry();
    void setAuthorized(bool authorized);
    void reportStreamStop(const Uuid& sourceID, const Error& error);

    Dependencies deps_;
    std::vector<CaptureDisplay> availableDisplays_;
    std::vector<CaptureWindow> availableWindows_;
    std::vector<CaptureWindow> allWindows_;  // of the latest content, before any filter
    std::vector<WindowInfo> windowInfos_;
    bool isAuthorized_ = false;
    bool hasRequestedPermission_ = false;
    bool captureSystemAudio_ = false;
    bool showCursorInCapture_ = false;
    int framesPerSecond_ = 60;
    std::vector<std::shared_ptr<RunningStream>> streams_;
    std::shared_ptr<Routing> routing_;
    std::map<Uuid, std::filesystem::path> finishedSystemAudioURLs_;
    std::map<std::filesystem::path, MediaTime> recordedStartTimes_;
    std::map<Uuid, Error> streamErrors_;
};

}  // namespace zelvo
