// Export of a project package through ExportService, with no window, against ffmpeg in one run:
//   time    a 10 s 1920x1080 60 fps screen recording with a 1280x720 camera (the compositor
//           benchmark's standard look), H.264 at the "very high" class (50 Mbit/s), against
//           `ffmpeg -i screen.mp4 -c:v libx264 -preset veryfast -b:v 50M out.mp4`; the two take
//           turns and the medians are compared (goal <= 1.3)
//   memory  peak resident memory of a 60 s export against a 10 s one (goal <= 1.2)
//   processor  user and system time of both, the fairer figure on a machine shared with other work
//   window  the same 10 s package exported from the export dialog over the editor window with its
//           real canvas and timeline (the background export of the program), from the click to
//           the end, against the headless export above from its start to its end (goal <= 1.05;
//           each run takes turns with it), and the longest main-thread stall from the click to the
//           end (goal < 16 ms) beside the headless one's, with each turn over one frame and when
//           it came; the whole processes' times are given too
// Each export runs in a child process of this program, so its peak memory is its own. A folder
// given with --keep keeps the recordings for the next run. --without-camera exports the screen
// alone (the camera's sound stays the voice), a second material for the same comparisons.
// Usage: zelvo_bench_export [--runs N] [--keep DIR] [--without-camera]
//        zelvo_bench_export export <package> <output.mp4>   (one export, used by the above)
//        zelvo_bench_export window <package> <output.mp4>   (one export from the editor's dialog)

#include "documents/ProjectPackage.h"
#include "editor/canvas/CanvasView.h"
#include "editor/shell/BackgroundExport.h"
#include "editor/shell/EditorView.h"
#include "editor/shell/ExportView.h"
#include "editor/shell/TopBar.h"
#include "editor/timeline/TimelineView.h"
#include "editor/shell/ExportControls.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/UserDefaults.h"
#include "state/AppState.h"
#include "state/ProjectService.h"
#include "state/testing/FakeRecordingCoordinator.h"
#include "export/ExportService.h"
#include "model/Coding.h"
#include "platform/core/ProcessMemory.h"

#include "MainThreadStallWatchdog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

constexpr std::int64_t kVeryHighBitRate = 50'000'000;

struct ChildRun {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of all its threads
    long peakKilobytes = 0;
};

// Runs a child and waits for it; its standard output goes to `output` when given, else nowhere
// when `quiet`; standard error is shown unless `quiet`.
ChildRun runChild(const std::vector<std::string>& args, bool quiet = true, const fs::path& output = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    rusage usage{};
    wait4(pid, &run.status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

// What a child printed: the number after the first `key`, or -1.
double readValue(const fs::path& file, const std::string& key) {
    FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr) return -1;
    double value = -1;
    char word[16] = {};
    while (std::fscanf(in, "%15s", word) == 1)
        if (std::string(word) == key && std::fscanf(in, "%lf", &value) == 1) break;
    std::fclose(in);
    return value;
}

// The child's gaps over one frame, as "at <s>: <ms> ms" items.
std::string lateTurns(const fs::path& file) {
    FILE* in = std::fopen(file.c_str(), "r");
    if (in == nullptr) return {};
    std::string text;
    char word[16] = {};
    double at = 0, ms = 0;
    while (std::fscanf(in, "%15s", word) == 1)
        if (std::string(word) == "late" && std::fscanf(in, "%lf %lf", &at, &ms) == 2) {
            char item[48];
            std::snprintf(item, sizeof item, " at %.2f s: %.0f ms", at, ms);
            text += item;
        }
    std::fclose(in);
    return text;
}

std::string load() {
    FILE* in = std::fopen("/proc/loadavg", "r");
    char text[64] = {};
    if (in != nullptr) {
        if (std::fgets(text, sizeof text, in) == nullptr) text[0] = 0;
        std::fclose(in);
    }
    std::string line(text);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

bool ok(const ChildRun& run) { return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The recordings, made by ffmpeg's own test sources: moving detail everywhere, so no frame is cheap.
bool makeRecordings(const fs::path& folder, int seconds) {
    // A kept folder from an earlier run already has them.
    if (fs::exists(folder / "screen.mp4") && fs::exists(folder / "camera.mp4") &&
        fs::exists(folder / "wallpaper.jpg"))
        return true;
    const std::string t = std::to_string(seconds);
    const ChildRun screen =
        runChild({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=60", "-t",
                  t, "-c:v", "libx264", "-preset", "veryfast", "-b:v", "20M", "-pix_fmt", "yuv420p",
                  (folder / "screen.mp4").string()});
    const ChildRun camera = runChild({"ffmpeg",    "-y",
                                      "-v",        "error",
                                      "-f",        "lavfi",
                                      "-i",        "testsrc=size=1280x720:rate=30",
                                      "-f",        "lavfi",
                                      "-i",        "sine=frequency=300:sample_rate=48000",
                                      "-t",        t,
                                      "-c:v",      "libx264",
                                      "-preset",   "veryfast",
                                      "-b:v",      "5M",
                                      "-pix_fmt",  "yuv420p",
                                      "-c:a",      "aac",
                                      "-shortest", (folder / "camera.mp4").string()});
    const ChildRun wallpaper =
        runChild({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=2560x1440", "-frames:v",
                  "1", (folder / "wallpaper.jpg").string()});
    return ok(screen) && ok(camera) && ok(wallpaper);
}

// The standard look of the compositor benchmark: a padded, rounded, shadowed screen on a wallpaper
// and a circular camera with a border in the corner, with the camera's sound as the voice.
std::string writePackage(const fs::path& folder, int seconds, bool withCamera) {
    const std::string package =
        (folder / ("bench-" + std::to_string(seconds) + (withCamera ? "s" : "s-screen") + ".orvana")).string();
    ProjectFile file;
    VideoLayer screen;
    screen.name = "Screen";
    screen.source.type = CapturedSourceType::screen;
    screen.source.fileURL = folder / "screen.mp4";
    screen.shadow.isEnabled = true;
    screen.shadow.radius = 30;
    VideoLayer camera;
    camera.name = "Camera";
    camera.source.type = CapturedSourceType::camera;
    camera.source.fileURL = folder / "camera.mp4";
    camera.position = {0.88, 0.8};
    camera.size = {0.18, 0.32};
    camera.mask = MaskShape(MaskShape::Kind::circle);
    camera.border.isEnabled = true;
    camera.border.width = 6;
    file.layers = {screen};
    if (withCamera) file.layers.push_back(camera);
    file.background.type = BackgroundSettings::BackgroundType::wallpaper;
    file.background.imageURL = folder / "wallpaper.jpg";
    file.background.contentPadding = 0.055;
    file.background.contentCornerRadius = 12;
    file.timeline.duration = seconds;
    Track voice;
    voice.name = "Voice";
    voice.type = Track::TrackType::voiceAudio;
    voice.sourceURL = camera.source.fileURL;
    file.timeline.tracks = {voice};
    file.exportResolution = VideoResolution{1920, 1080};

    ProjectPackageWriter writer(package);
    writer.copyMediaUrl(screen.source.fileURL);
    writer.copyMediaUrl(camera.source.fileURL);  // the voice's file either way
    writer.copyMediaUrl(file.background.imageURL);
    file.mediaFiles = writer.mediaFiles();
    writer.commit(file);
    return package;
}

// Opens the package as the editor would and fills the export's snapshot from it.
ExportSnapshot snapshotOfPackage(const std::string& package) {
    const ProjectFile file = readProjectPackage(package);
    const auto folder = PackageFolder::open(package);
    if (!folder) throw std::runtime_error("the package cannot be opened");
    const MediaLinks links(*folder, file.mediaFiles);
    ExportSnapshot snapshot;
    static_cast<ProjectDocument&>(snapshot) = documentOf(file);
    for (VideoLayer& layer : snapshot.layers) layer.source.fileURL = links.resolve(layer.source.fileURL);
    for (Track& track : snapshot.timeline.tracks) track.sourceURL = links.resolve(track.sourceURL);
    snapshot.background.imageURL = links.resolve(file.background.imageURL);
    return snapshot;
}

// The main thread's longest gap between two turns of a 1 ms timer from start() on, and when each
// gap over one frame happened (seconds since start()), to tell a step at the start or the end apart
// from one during the export.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 gap = clock_.restart();
            longest_ = std::max(longest_, gap);
            if (gap >= 16) late_.push_back({since_.elapsed() / 1000.0, gap});
        });
    }
    void start() {
        clock_.start();
        since_.start();
        timer_.start(1);
    }
    double seconds() const { return since_.elapsed() / 1000.0; }
    // "stall <ms>", "seconds <export>" and a line per gap over one frame.
    void print() const {
        std::printf("stall %lld\nseconds %.3f\n", static_cast<long long>(longest_), seconds());
        for (const auto& [at, ms] : late_) std::printf("late %.2f %lld\n", at, static_cast<long long>(ms));
    }

private:
    QTimer timer_;
    QElapsedTimer clock_, since_;
    qint64 longest_ = 0;
    std::vector<std::pair<double, qint64>> late_;
};

// With ZELVO_STALL_TRACE=<ms> set, the stall watchdog's account (on standard error) of each stall of
// the main thread over that long, less the time it waited for a processor, with the stack that held
// it: a stall it does not list was the machine's load, not the program's work.
class StallTrace {
public:
    StallTrace() {
        if (const int ms = qEnvironmentVariableIntValue("ZELVO_STALL_TRACE"); ms > 0)
            watchdog_.emplace(std::chrono::milliseconds(ms));
    }
    void arm() {
        if (watchdog_) watchdog_->arm();
    }
    void print() {
        if (!watchdog_) return;
        watchdog_->disarm();
        const auto stalls = watchdog_->stalls();
        std::fprintf(stderr, "stall watchdog: %zu stalls\n%s\n", stalls.size(),
                     test::MainThreadStallWatchdog::describe(stalls).c_str());
    }

private:
    std::optional<test::MainThreadStallWatchdog> watchdog_;
};

int exportOne(int argc, char** argv, const std::string& package, const std::string& output) {
    QGuiApplication app(argc, argv);
    ExportSnapshot snapshot;
    try {
        snapshot = snapshotOfPackage(package);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    ExportSettings settings;
    settings.format = VideoFormat::mp4;
    settings.resolution = {1920, 1080};
    settings.frameRate = 60;
    settings.videoBitrate = VideoBitrate::veryHigh;
    settings.outputURL = fs::path(output);
    ExportService::Environment environment;
    environment.temporaryFolder = fs::path(output).parent_path() / "tmp";
    environment.logFolder = fs::path(output).parent_path() / "logs";
    ExportService service(environment);
    int code = 1;
    QObject::connect(&service, &ExportService::exportEnded, [&](ExportService::Outcome outcome) {
        if (outcome != ExportService::Outcome::finished)
            std::fprintf(stderr, "export failed: %s\n", service.error().value_or("cancelled").c_str());
        code = outcome == ExportService::Outcome::finished ? 0 : 1;
        QCoreApplication::quit();
    });
    StallMeter meter;
    StallTrace trace;
    meter.start();
    trace.arm();
    service.exportProject(std::move(snapshot), settings);
    QCoreApplication::exec();
    meter.print();
    trace.print();
    return code;
}

// One export from the export dialog over the editor window, as the program runs it; prints the
// longest stall of the main thread while it runs ("stall <ms>").
int exportFromWindow(int argc, char** argv, const std::string& package, const std::string& output) {
    QApplication app(argc, argv);
    const fs::path work = fs::path(output).parent_path();
    UserDefaults defaults((work / "window.conf").string());
    EditorPreferences preferences(defaults, BundleResources(fs::path()));
    AppStateServices services;
    services.recordingCoordinator = std::make_unique<testing::FakeRecordingCoordinator>();
    const PrivateFolders folders(PrivateFolderRoots{work / "tmp", work / "support", work / "logs", {}});
    services.folders = &folders;
    AppState state(preferences, std::move(services));
    LoadedProject loaded;
    try {
        loaded = ProjectService::load(package, state.editorPreferences(), state.editorServices());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    state.setEditorState(std::move(loaded.editorState));
    ExportSettings settings = state.exportSettings();
    settings.resolution = {1920, 1080};
    state.setExportSettings(settings);
    state.setPhase(AppPhase::editing());
    ExportEffects effects;
    effects.chooseLocation = [&](const ExportSaveRequest&, QWidget*) { return std::optional<fs::path>(output); };
    effects.makeService = [&] {
        ExportService::Environment environment;
        environment.temporaryFolder = work / "tmp";
        environment.logFolder = work / "logs";
        return std::make_shared<ExportService>(environment);
    };
    BackgroundExport exports(state, effects, QtTimerSource::shared());
    EditorShellServices shell;
    shell.exports = &exports;
    // The canvas and the timeline the program mounts.
    shell.parts.canvas = [](EditorState& editor, QWidget* parent) -> QWidget* {
        return new editor::CanvasView(editor, parent);
    };
    shell.parts.timeline = [](EditorState& editor, QWidget* parent) -> QWidget* {
        return new editor::TimelineView(editor, parent);
    };
    EditorView editor(state, shell);
    editor.resize(1280, 800);
    editor.show();
    state.setPhase(AppPhase::exporting());
    auto* dialog = new ExportView(state, exports, &editor);
    dialog->show();
    int code = 1;
    QObject::connect(&exports, &BackgroundExport::finished, [&](ExportService::Outcome outcome) {
        code = outcome == ExportService::Outcome::finished ? 0 : 1;
        if (code != 0) std::fprintf(stderr, "export failed: %s\n", state.errorMessage().value_or("cancelled").c_str());
        QCoreApplication::quit();
    });
    // The editor's first frame is on the screen before the click, as a person waits for it.
    auto* canvas = qobject_cast<editor::CanvasView*>(editor.canvas());
    QElapsedTimer ready;
    ready.start();
    while (canvas != nullptr && !canvas->isIdle() && ready.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    StallMeter meter;
    StallTrace trace;
    qint64 start = 0;
    QTimer::singleShot(0, [&] {
        trace.arm();
        // The click's own turn (snapshot, closing the dialog) is timed apart from the running export.
        QElapsedTimer click;
        click.start();
        meter.start();
        dialog->primaryButton()->click();
        delete dialog;
        start = click.elapsed();
    });
    QCoreApplication::exec();
    meter.print();
    trace.print();
    std::printf("start %lld\n", static_cast<long long>(start));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // As the application does.
    zelvo::tuneProcessMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "export") return exportOne(argc, argv, argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "window") return exportFromWindow(argc, argv, argv[2], argv[3]);

    int runs = 3;
    fs::path keep;
    bool withCamera = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--without-camera") withCamera = false;
        if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        if (arg == "--keep" && i + 1 < argc) keep = argv[++i];
    }
    const fs::path root =
        keep.empty() ? fs::temp_directory_path() / ("zelvo-bench-export-" + std::to_string(getpid())) : keep;
    const fs::path short10 = root / "10s", long60 = root / "60s";
    fs::create_directories(short10);
    fs::create_directories(long60);
    fs::permissions(root, fs::perms::owner_all);
    std::printf("making recordings in %s ...\n", root.c_str());
    std::fflush(stdout);
    if (!makeRecordings(short10, 10) || !makeRecordings(long60, 60)) {
        std::fprintf(stderr, "ffmpeg could not make the recordings\n");
        return 1;
    }
    const std::string package10 = writePackage(short10, 10, withCamera);
    const std::string package60 = writePackage(long60, 60, withCamera);
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::vector<double> ours, peer, oursCpu, peerCpu, window, windowCpu, oursExport, windowExport;
    double longestStall = 0, headlessStall = 0, startTurn = 0;
    std::vector<long> peak10;
    const std::string loadBefore = load();
    const fs::path headlessFile = short10 / "headless.txt", windowFile = short10 / "window.txt";
    for (int r = 0; r < runs; ++r) {
        const ChildRun run = runChild({self, "export", package10, (short10 / "out.mp4").string()}, false, headlessFile);
        if (!ok(run)) {
            std::fprintf(stderr, "the export failed\n");
            return 1;
        }
        ours.push_back(run.seconds);
        oursCpu.push_back(run.cpuSeconds);
        peak10.push_back(run.peakKilobytes);
        oursExport.push_back(readValue(headlessFile, "seconds"));
        headlessStall = std::max(headlessStall, readValue(headlessFile, "stall"));
        const ChildRun ff = runChild({"ffmpeg", "-y", "-v", "error", "-i", (short10 / "screen.mp4").string(),
                                      "-c:v", "libx264", "-preset", "veryfast", "-b:v",
                                      std::to_string(kVeryHighBitRate), (short10 / "ffmpeg.mp4").string()});
        if (!ok(ff)) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        peer.push_back(ff.seconds);
        peerCpu.push_back(ff.cpuSeconds);
        const ChildRun win =
            runChild({self, "window", package10, (short10 / "window.mp4").string()}, false, windowFile);
        if (!ok(win)) {
            std::fprintf(stderr, "the export from the window failed\n");
            return 1;
        }
        window.push_back(win.seconds);
        windowCpu.push_back(win.cpuSeconds);
        windowExport.push_back(readValue(windowFile, "seconds"));
        longestStall = std::max(longestStall, readValue(windowFile, "stall"));
        startTurn = std::max(startTurn, readValue(windowFile, "start"));
        std::printf("run %d: export %.2f s (processor %.1f s), ffmpeg %.2f s (processor %.1f s), "
                    "window %.2f s (processor %.1f s); "
                    "export alone %.2f s, from the window %.2f s; window turns over one frame:%s\n",
                    r + 1, run.seconds, run.cpuSeconds, ff.seconds, ff.cpuSeconds, win.seconds, win.cpuSeconds,
                    oursExport.back(),
                    windowExport.back(), lateTurns(windowFile).c_str());
        std::fflush(stdout);
    }
    const ChildRun run60 =
        runChild({self, "export", package60, (long60 / "out.mp4").string()}, false, long60 / "headless.txt");
    if (!ok(run60)) {
        std::fprintf(stderr, "the 60 s export failed\n");
        return 1;
    }
    const double ratio = median(ours) / median(peer);
    std::printf("load average before %s, after %s\n", loadBefore.c_str(), load().c_str());
    std::printf("export from the editor window's dialog, click to end: %.2f s against %.2f s headless; ratio %.3f "
                "(goal <= 1.05)\n",
                median(windowExport), median(oursExport), median(windowExport) / median(oursExport));
    std::printf("whole process, window (with its start-up) / headless: %.2f s / %.2f s = %.3f\n", median(window),
                median(ours), median(window) / median(ours));
    std::printf("processor time, window (with its start-up) / headless: %.1f s / %.1f s = %.3f\n",
                median(windowCpu), median(oursCpu), median(windowCpu) / median(oursCpu));
    std::printf("longest main-thread stall while the window's exports ran: %.0f ms (goal < 16); headless: %.0f ms\n",
                longestStall, headlessStall);
    std::printf("the export button's own turn (snapshot, start, closing the dialog): %.0f ms\n", startTurn);
    std::printf("export 10 s 1080p60%s, H.264 50 Mbit/s: %.2f s (median of %d)\n",
                withCamera ? " + camera" : ", screen alone", median(ours), runs);
    std::printf("ffmpeg -c:v libx264 -preset veryfast -b:v 50M:   %.2f s\n", median(peer));
    std::printf("time ratio export / ffmpeg: %.2f (goal <= 1.3)\n", ratio);
    // On a shared machine the processor time says more than the wall clock.
    std::printf("processor time ratio export / ffmpeg: %.2f\n", median(oursCpu) / median(peerCpu));
    const long peak = *std::max_element(peak10.begin(), peak10.end());
    std::printf("peak memory: 10 s export %.1f MB, 60 s export %.1f MB (%.2f s); ratio %.2f (goal <= 1.2)\n",
                peak / 1024.0, run60.peakKilobytes / 1024.0, run60.seconds,
                double(run60.peakKilobytes) / peak);
    if (keep.empty()) fs::remove_all(root);
    return 0;
}
