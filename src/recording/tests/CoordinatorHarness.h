#pragma once
// A desktop recording coordinator over scripted capture seams, a manual clock and manual timers, with
// fakes of the live compositor, the transcriber, the camera bubble and the drawing panel that record
// what they are asked. Thread: the test's thread (which runs the Qt event loop).

#include "capture/AtomicPauseFlag.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "recording/DesktopRecordingCoordinator.h"

#include "MainThreadStallWatchdog.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::test {

void ensureCoordinatorApplication();

class FakeLiveCompositor final : public LiveCompositor {
public:
    void start(const std::filesystem::path& outputURL, const std::vector<MetadataItem>& items) override {
        if (startFailure) throw *startFailure;
        startedAt = outputURL;
        metadata = items;
    }
    void ingestScreenFrame(const ScreenFrame&) override { ++frames; }
    QCoro::Task<std::optional<std::filesystem::path>> finish() override {
        ++finishCalls;
        co_return std::nullopt;
    }
    std::shared_ptr<const PixelBuffer> latestPreview() const override { return nullptr; }

    std::optional<Error> startFailure;
    std::optional<std::filesystem::path> startedAt;
    std::vector<MetadataItem> metadata;
    std::atomic<int> frames{0};
    int finishCalls = 0;
};

class FakeTranscriber final : public LiveTranscriber {
public:
    void start() override { started = true; }
    void append(const AudioBuffer&) override { ++appended; }
    QCoro::Task<std::vector<TranscriptionSegment>> finish(double timeoutSeconds) override {
        finishTimeouts.push_back(timeoutSeconds);
        co_return segments;
    }
    int rotations() const override { return 2; }

    bool started = false;
    std::atomic<int> appended{0};
    std::vector<double> finishTimeouts;
    std::vector<TranscriptionSegment> segments;
};

class FakeCameraBubble final : public CameraFloatingWindow {
public:
    void show(CameraService&) override { ++shows; }
    void hide() override {}
    int shows = 0;
};

class FakeDrawingPanel final : public DrawingOverlayWindow {
public:
    std::vector<DrawingStroke> takeStrokes() override { return {}; }
    void hide() override {}
    void setOnStrokesChanged(StrokesObserver o) override { observer = std::move(o); }
    StrokesObserver observer;
};

class FakeImportedPlayer final : public ImportedVideoPlayer {
public:
    explicit FakeImportedPlayer(std::vector<std::string>& calls) : calls_(calls) {}
    void play() override { calls_.push_back("play"); }
    void pause() override { calls_.push_back("pause"); }
    void close() override { calls_.push_back("close"); }

private:
    std::vector<std::string>& calls_;
};

class FakePointer final : public PointerSampler {
public:
    std::optional<PointerSample> sample() override {
        PointerSample s;
        s.location = location;
        return s;
    }
    Point location{100, 100};
};

// A display of `width` x `height` points at `x`.
CaptureDisplay display(std::uint32_t id, double x, double width = 320, double height = 180);
VideoDevice videoDevice(std::string uniqueID, std::string name);

struct CoordinatorHarness {
    CoordinatorHarness();
    ~CoordinatorHarness();

    // Builds the coordinator from the seams as configured so far.
    DesktopRecordingCoordinator& make(bool diagnostics = false);
    DesktopRecordingCoordinator& coordinator() { return *coordinator_; }
    // Lists the devices and reads the saved settings; with `screenAuthorized` the screen has been
    // read once too, as the application's permission probe does at launch.
    void prepare(bool screenAuthorized = true);

    // Runs the task to its end on the event loop, moving the manual timers on when nothing else
    // happens (the permission retries wait on them). Rethrows what it throws. Fails the test when
    // the main thread stalls meanwhile.
    template <typename T>
    T run(QCoro::Task<T> task);
    void run(QCoro::Task<void> task);
    // Turns the event loop until `done` holds, bounded.
    bool spinUntil(const std::function<bool()>& done);
    // Deliver a frame on every running screen stream / a buffer on the running microphone.
    void deliverScreenFrames(double seconds);

    std::filesystem::path root;
    std::filesystem::path sessionRoot;
    std::unique_ptr<UserDefaults> defaults;
    testing::ManualClock clock{100};
    testing::ManualTimerSource timers{clock};
    std::shared_ptr<FakeScreenCapture> screen = std::make_shared<FakeScreenCapture>();
    std::shared_ptr<FakeAudioCapture> audio = std::make_shared<FakeAudioCapture>();
    std::shared_ptr<FakeAudioCapture> systemAudio;  // none: no system sound
    std::shared_ptr<FakeVideoCapture> cameras = std::make_shared<FakeVideoCapture>();
    std::shared_ptr<FakeVideoCapture> devices = std::make_shared<FakeVideoCapture>();
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    FakeCameraBubble bubble;
    FakeDrawingPanel drawing;
    std::vector<std::shared_ptr<FakeLiveCompositor>> compositors;
    std::vector<std::shared_ptr<FakeTranscriber>> transcribers;
    LiveTranscriberFactory liveTranscriber;  // when set, makes the takes' transcribers instead of the fakes
    LiveCompositorFactory liveCompositor;  // when set, makes the takes' compositors instead of the fakes
    bool compositorAvailable = true;
    std::optional<Error> compositorStartFailure;
    bool speechAuthorized = true;
    std::optional<QFuture<bool>> speechAnswer;  // when set, the authorisation waits for it
    bool moveTimers = false;                    // spinning also moves the manual timers on
    std::vector<std::string> tracked;
    std::vector<ImportedVideoWindowRequest> playerRequests;
    std::vector<std::string> playerCalls;

private:
    std::unique_ptr<DesktopRecordingCoordinator> coordinator_;
};

template <typename T>
T CoordinatorHarness::run(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    const ScopedStallCheck stallCheck;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = wrapper();
    if (!spinUntil([&] { return done; })) throw std::runtime_error("task did not finish");
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

}  // namespace zelvo::test
