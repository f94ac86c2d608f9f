// The recording control bar idle in setup, on the X server of $DISPLAY and the default sound server,
// against its peer in the same run, the two taking turns:
//   peer   the capture services alone: the synthetic camera's preview and the default microphone's
//          level meter running, nothing shown
//   views  the same with the floating bar shown (its microphone chip following the level)
// Figures: processor seconds per second of each (median of the runs) and the views' extra (goal at
// most 0.05); the main thread's processor time per level update, views minus peer (goal at most
// 0.5 ms). The microphone is an input of the bench's own over a private output, into which noise is
// played while measuring, so the level moves.
// Usage: zelvo_bench_recording_ui [--runs N] [--seconds S] [--display-panel]

#include "capture/AudioService.h"
#include "capture/CameraService.h"
#include "platform/capture/AudioCapturePulse.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/capture/tests/PulseTestAudio.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/UserDefaults.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/ControlBarLogic.h"
#include "recording_ui/FloatingBarView.h"
#include "state/AppState.h"
#include "state/BundleResources.h"
#include "state/EditorPreferences.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zelvo;

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop for that long, sleeping while nothing is due (a loop of processEvents would
// keep the main thread busy and measure itself).
void spinFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename T>
void runToEnd(QCoro::Task<T> task) {
    bool done = false;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
        }
        done = true;
    };
    auto running = body();
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Sample {
    double cpuPerSecond = 0;
    double mainCpu = 0;
    int levelUpdates = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double seconds = 5;
    bool displayPanel = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--display-panel")) displayPanel = true;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X server ($DISPLAY)\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("zelvo.conf").toStdString());
    defaults.setString("rc.selectedCameraDeviceID", kSyntheticCameraID);

    DesktopRecordingCoordinatorOptions options;
    options.screen = makeScreenCaptureX11();
    options.microphones = makeAudioCapturePulse();
    options.cameras = makeVideoCaptureSynthetic();
    options.devices = makeVideoCaptureSynthetic();
    options.defaults = &defaults;
    options.sessionRoot = dir.filePath("sessions").toStdString();
    auto owned = std::make_unique<DesktopRecordingCoordinator>(std::move(options));
    DesktopRecordingCoordinator& coordinator = *owned;
    AppStateServices services;
    services.recordingCoordinator = std::move(owned);
    const std::filesystem::path root = dir.path().toStdString();
    const PrivateFolders folders(PrivateFolderRoots{root / "tmp", root / "support", root / "logs", {}});
    services.folders = &folders;
    AppState state(EditorPreferences(defaults, BundleResources(dir.filePath("resources").toStdString())),
                   std::move(services));
    state.setHasScreenRecordingPermission(true);
    // A monitor is never offered as a microphone: the bench's voice is an input remapped from the
    // monitor of an output of its own.
    const test::LoadedModule room("module-null-sink sink_name=zelvo_bench_room rate=48000 channels=2");
    const test::LoadedModule voice(
        "module-remap-source source_name=zelvo_bench_voice master=zelvo_bench_room.monitor "
        "source_properties=device.description=Bench-Voice");
    if (!room.isLoaded() || !voice.isLoaded()) {
        std::fprintf(stderr, "could not load the bench's sound modules (pactl)\n");
        return 1;
    }
    runToEnd(coordinator.initializeServices());
    for (const AudioSource& input : coordinator.audioService().availableInputs())
        if (input.name == "zelvo_bench_voice") coordinator.audioService().setSelectedInput(input);
    if (!coordinator.audioService().selectedInput()) {
        std::fprintf(stderr, "the bench's microphone is not on the sound server\n");
        return 1;
    }
    const auto& cameras = coordinator.cameraService().availableCameras();
    if (cameras.empty()) {
        std::fprintf(stderr, "no synthetic camera\n");
        return 1;
    }
    coordinator.setSelectedCameraDeviceID(cameras.front().uniqueID);

    int levelUpdates = 0;
    QObject::connect(&coordinator.audioService(), &AudioService::audioLevelChanged, [&] { ++levelUpdates; });
    QProcess noise;
    noise.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--format=s16le"),
                                          QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"),
                                          QStringLiteral("--device=zelvo_bench_room"), QStringLiteral("/dev/urandom")});
    noise.waitForStarted(3000);

    const std::shared_ptr<ScreenCapture> snapshots = makeScreenCaptureX11();
    const auto measure = [&](bool views) {
        std::unique_ptr<FloatingBarView> bar;
        runToEnd(coordinator.cameraService().startPreview(cameras.front()));
        coordinator.audioService().startLevelMonitoring();
        if (views) {
            RecordingUiServices ui;
            ui.state = &state;
            ui.coordinator = &coordinator;
            ui.defaults = &defaults;
            ui.snapshots = snapshots;  // the display cards' own connection, as the program gives them
            bar = std::make_unique<FloatingBarView>(ui);
            bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            bar->setAttribute(Qt::WA_TranslucentBackground);
            bar->show();
            QElapsedTimer prepared;
            prepared.start();
            while (!bar->isPrepared() && prepared.elapsed() < 20000) QCoreApplication::processEvents();
            if (displayPanel) bar->clickTab(SourceTab::display);
        }
        spinFor(1.0);  // settle: the preview and the meter run, the window is drawn
        Sample sample;
        const int updatesBefore = levelUpdates;
        const double cpuBefore = processCpuSeconds();
        const double mainBefore = threadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spinFor(seconds);
        sample.cpuPerSecond = (processCpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
        sample.mainCpu = threadCpuSeconds() - mainBefore;
        sample.levelUpdates = levelUpdates - updatesBefore;
        bar.reset();
        coordinator.cameraService().stopPreview();
        coordinator.audioService().stopLevelMonitoring();
        spinFor(0.5);
        return sample;
    };

    std::vector<double> peerCpu, viewCpu, extra, perUpdate;
    for (int run = 0; run < runs; ++run) {
        const Sample peer = measure(false);
        const Sample views = measure(true);
        peerCpu.push_back(peer.cpuPerSecond);
        viewCpu.push_back(views.cpuPerSecond);
        extra.push_back(views.cpuPerSecond - peer.cpuPerSecond);
        if (views.levelUpdates > 0) perUpdate.push_back((views.mainCpu - peer.mainCpu) / views.levelUpdates * 1000.0);
        std::printf("run %d: peer %.4f cpu-s/s, views %.4f cpu-s/s, level updates %d / %d, main %.3f / %.3f s\n", run + 1,
                    peer.cpuPerSecond, views.cpuPerSecond, peer.levelUpdates, views.levelUpdates, peer.mainCpu,
                    views.mainCpu);
    }
    noise.kill();
    noise.waitForFinished(2000);
    const double peer = median(peerCpu), view = median(viewCpu);
    std::printf("idle in setup%s: services alone %.4f cpu-s/s, with the bar %.4f cpu-s/s, ratio %.3f, views add "
                "%.4f cpu-s/s (goal <= 0.05)\n",
                displayPanel ? " (Display panel open)" : "", peer, view, peer > 0 ? view / peer : 0, median(extra));
    std::printf("main-thread time per level update, bar minus services: %.4f ms (goal <= 0.5)\n", median(perUpdate));
    return 0;
}
