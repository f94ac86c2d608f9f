#include "CoordinatorHarness.h"

#include "platform/core/Uuid.h"

#include <qcoro/qcorofuture.h>

#include <QElapsedTimer>

namespace zelvo::test {

using namespace std::chrono_literals;

void ensureCoordinatorApplication() {
    static int argc = 1;
    static char name[] = "zelvo_recording_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

CaptureDisplay display(std::uint32_t id, double x, double width, double height) {
    CaptureDisplay d;
    d.displayID = id;
    d.name = "DP-" + std::to_string(id);
    d.frame = {{x, 0}, {width, height}};
    d.pixelWidth = static_cast<int>(width);
    d.pixelHeight = static_cast<int>(height);
    d.isPrimary = x == 0;
    return d;
}

VideoDevice videoDevice(std::string uniqueID, std::string name) {
    VideoDevice d;
    d.uniqueID = std::move(uniqueID);
    d.name = std::move(name);
    d.path = "/dev/video9";
    d.modes = {VideoMode{1280, 720, 30}};
    return d;
}

CoordinatorHarness::CoordinatorHarness() {
    ensureCoordinatorApplication();
    root = std::filesystem::temp_directory_path() / ("zelvo-rc-" + Uuid::random().toString());
    sessionRoot = root / "sessions";
    // Made here: the settings store writes behind, on its own thread, so its first write may not
    // have made the folder before a test puts its own files in it.
    std::filesystem::create_directories(root);
    defaults = std::make_unique<UserDefaults>(root / "zelvo.conf");
    screen->content.displays = {display(1, 0), display(2, 320)};
    AudioSource mic;
    mic.name = "usb-mic";
    mic.description = "USB Microphone";
    mic.nativeFormat = AudioFormat{48000, 2, AudioFormat::Sample::Float32};
    audio->inputs = {mic};
    audio->defaultSource = "usb-mic";
    cameras->deviceList = {videoDevice("cam-1", "Desk Camera")};
}

CoordinatorHarness::~CoordinatorHarness() {
    // A take a failed test left running is thrown away, and its capture stopped, first.
    if (coordinator_ && coordinator_->isBusy()) {
        coordinator_->discard();
        spinUntil([this] { return !coordinator_->isBusy(); });
    }
    coordinator_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

DesktopRecordingCoordinator& CoordinatorHarness::make(bool diagnostics) {
    DesktopRecordingCoordinatorOptions o;
    o.screen = screen;
    o.microphones = audio;
    o.systemAudio = systemAudio;
    o.cameras = cameras;
    o.devices = devices;
    o.audioServiceOptions.delay = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    o.audioServiceOptions.clock = &clock;
    o.audioServiceOptions.diagnosticsFolder = root;
    o.pointer = pointer;
    o.keyTap = [](std::shared_ptr<SerialQueue>, InputTapCallbacks) -> std::unique_ptr<InputTap> {
        return nullptr;
    };
    o.clock = &clock;
    o.timers = &timers;
    o.defaults = defaults.get();
    o.sessionRoot = sessionRoot;
    o.diagnostics = diagnostics;
    if (liveCompositor)
        o.makeLiveCompositor = liveCompositor;
    else if (compositorAvailable)
        o.makeLiveCompositor = [this](const InstantComposition&) {
            auto c = std::make_shared<FakeLiveCompositor>();
            c->startFailure = compositorStartFailure;
            compositors.push_back(c);
            return c;
        };
    o.makeLiveTranscriber = liveTranscriber ? liveTranscriber : [this](const std::string&) -> std::shared_ptr<LiveTranscriber> {
        auto t = std::make_shared<FakeTranscriber>();
        transcribers.push_back(t);
        return t;
    };
    o.speechAuthorization = [this]() -> QCoro::Task<bool> {
        if (speechAnswer) {
            QFuture<bool> answer = *speechAnswer;
            co_return co_await answer;
        }
        co_return speechAuthorized;
    };
    o.locale = [] { return std::string("en_US"); };
    o.cameraBubble = &bubble;
    o.drawingOverlay = &drawing;
    o.importedVideoPlayer = [this](const ImportedVideoWindowRequest& request) {
        playerRequests.push_back(request);
        return std::make_unique<FakeImportedPlayer>(playerCalls);
    };
    o.track = [this](std::string_view event, const nlohmann::json&) { tracked.emplace_back(event); };
    coordinator_ = std::make_unique<DesktopRecordingCoordinator>(std::move(o));
    return *coordinator_;
}

void CoordinatorHarness::prepare(bool screenAuthorized) {
    run(coordinator_->initializeServices());
    if (screenAuthorized) run(coordinator_->screenService().requestPermission());
}

bool CoordinatorHarness::spinUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    int idleTurns = 0;
    while (!done()) {
        if (waited.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The permission retries wait on manual timers: move them on once the loop has settled.
        if (moveTimers && ++idleTurns % 20 == 0) timers.advance(500ms);
    }
    return true;
}

void CoordinatorHarness::run(QCoro::Task<void> task) {
    auto asValue = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    run(asValue(std::move(task)));
}

void CoordinatorHarness::deliverScreenFrames(double seconds) {
    for (auto& stream : screen->streams)
        if (!stream->isStopped())
            stream->deliver(ScreenFrame{PixelBuffer::create(64, 36), MediaTime::fromSeconds(seconds, 90000),
                                        FrameStatus::Complete});
}

}  // namespace zelvo::test
