// Records an animated 1920x1080 display at 60 fps for 20 s with the screen service and with
//   ffmpeg -f x11grab -framerate 60 -video_size 1920x1080 -draw_mouse 0 -i :N -c:v libx264
//          -preset ultrafast -b:v 25M -pix_fmt yuv420p
// (the service's bit rate, pixel format and cursor setting), in turns, on an Xvfb of its own, and
// prints each run's CPU seconds per recorded second, frames in the movie (decoded by ffprobe), delivered,
// written and dropped, and the ratio of the medians. A movie that holds another count of frames than
// the take says it wrote prints a MISMATCH line, and the benchmark exits with 4. Usage: zelvo_bench_capture [rounds=2] [seconds=20] [cores=0] [fps=60]
// cores > 0 runs everything (the X server, the animation and both recorders) on the first that many
// processors, as on a small machine; fps sets the rate both recorders capture at.
// zelvo_bench_capture --wayland [rounds=2] [seconds=20] compares instead the same recording through
// the desktop portal of a headless Wayland session (bench/capture/wayland.sh starts it) showing the
// same animation, with the X11 path, in turns: frames dropped and the ratio of CPU per recorded
// second (this process only; the compositor's copy into PipeWire is not counted).
// (internal modes: --animate DISPLAY, --record DISPLAY SECONDS FOLDER FPS, --record-wayland ...)

#include "capture/AtomicPauseFlag.h"
#include "capture/ScreenCaptureService.h"
#include "capture/ScreenStreamWriter.h"
#include "platform/capture/ScreenCaptureWayland.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/core/Clock.h"

#include "support/BenchProcesses.h"

#include <qcoro/qcorotask.h>
#include <xcb/xcb.h>
#include <QtCore/QCoreApplication>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using namespace zelvo::bench;

// ---- one recording by the screen service, of the X display or through the Wayland portal
int record(const std::string& display, double seconds, const fs::path& folder, int fps, bool wayland = false) {
    setenv("DISPLAY", display.c_str(), 1);
    int argc = 1;
    char name[] = "zelvo_bench_capture";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::unique_ptr<zelvo::ScreenCapture> screen = zelvo::makeScreenCaptureX11(display);
    if (wayland) {
        const char* runtime = std::getenv("ZELVO_TEST_WAYLAND_RUNTIME");
        const char* bus = std::getenv("ZELVO_TEST_WAYLAND_DBUS");
        if (!runtime || !bus) return 3;
        setenv("PIPEWIRE_RUNTIME_DIR", runtime, 1);
        zelvo::WaylandCaptureOptions options;
        options.portalBus = bus;
        options.cursor = std::make_shared<zelvo::ScreenCursorFeed>();
        options.displays = std::move(screen);  // the bench's display: 1920 x 1080 at (0, 0), as the output
        options.answerTimeout = std::chrono::seconds(20);
        screen = zelvo::makeScreenCaptureWayland(std::move(options));
    }
    zelvo::ScreenCaptureService service(zelvo::ScreenCaptureService::Dependencies{
        std::move(screen), nullptr, nullptr, zelvo::OwnApplication::current()});
    QCoro::waitFor(service.requestPermission());
    if (!service.isAuthorized() || service.availableDisplays().empty()) return 2;
    service.setFramesPerSecond(fps);
    std::atomic<long> delivered{0};
    // The live sink sees every frame that passes the pause flag, as in a recording. The take starts
    // once the sink is in place, so it sees every frame the movie is given.
    const auto flag = std::make_shared<zelvo::AtomicPauseFlag>();
    flag->awaitStart();
    service.setPauseFlag(flag);
    const auto started = QCoro::waitFor(service.startCapturing({service.availableDisplays().front()}, folder));
    const zelvo::Uuid id = started.front().stream.sourceID;
    service.setLiveScreenSink(id, [&](const zelvo::ScreenFrame&) { ++delivered; });
    flag->markStarted(zelvo::hostTime());
    const std::shared_ptr<zelvo::ScreenStreamWriter> movie = service.writer(id);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The stream's figures until the stop: it goes with it.
    const long byStream = static_cast<long>(service.droppedFrames(id) - movie->backpressure().dropped());
    const long late = static_cast<long>(service.lateSlots(id));
    QCoro::waitFor(service.stopCapturing());
    std::fprintf(stderr, "zelvo-frames delivered=%ld stream=%ld late=%ld gate=%ld written=%ld\n", delivered.load(),
                 byStream, late, static_cast<long>(movie->backpressure().dropped()),
                 static_cast<long>(movie->frameCount()));
    return 0;
}

// ---- the orchestration
struct Run {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long framesInFile = 0;
    long dropped = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string self = fs::canonical("/proc/self/exe");
    if (argc >= 3 && std::strcmp(argv[1], "--animate") == 0) return animate(argv[2]);
    if (argc >= 6 && std::strcmp(argv[1], "--record") == 0)
        return record(argv[2], std::atof(argv[3]), argv[4], std::atoi(argv[5]));
    if (argc >= 6 && std::strcmp(argv[1], "--record-wayland") == 0)
        return record(argv[2], std::atof(argv[3]), argv[4], std::atoi(argv[5]), true);
    const bool wayland = argc > 1 && std::strcmp(argv[1], "--wayland") == 0;
    if (wayland) {
        --argc;
        ++argv;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
    const int cores = argc > 3 ? std::atoi(argv[3]) : 0;
    const int fps = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, 240) : kFps;
    if (cores > 0) {
        // Before anything starts: the X server, the animation and the recorders inherit it.
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0; cpu < cores; ++cpu) CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            std::perror("sched_setaffinity");
            return 1;
        }
    }

    const AnimatedDisplay screen(self);
    if (!screen.isRunning()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const std::string& display = screen.name();
    pid_t waylandAnimator = -1;
    if (wayland) {
        const char* runtime = std::getenv("ZELVO_TEST_WAYLAND_RUNTIME");
        const char* socket = std::getenv("ZELVO_TEST_WAYLAND_DISPLAY");
        if (!runtime || !socket || !std::getenv("ZELVO_TEST_WAYLAND_DBUS")) {
            std::fprintf(stderr, "no headless Wayland session: run bench/capture/wayland.sh\n");
            return 1;
        }
        waylandAnimator = spawn({"env", std::string("WAYLAND_DISPLAY=") + socket,
                                 std::string("XDG_RUNTIME_DIR=") + runtime, ZELVO_WAYLAND_SQUARE, "boxes"});
        std::this_thread::sleep_for(1s);
    }

    const fs::path work = fs::temp_directory_path() / ("zelvo-capture-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::permissions(work, fs::perms::owner_all);
    std::vector<double> ours, theirs, portal;
    int mismatches = 0;
    const long expected = std::lround(seconds * fps);
    std::printf("capture benchmark: %d x %d at %d fps, %.0f s per run, %d rounds, display %s, %u cores%s\n",
                kWidth, kHeight, fps, seconds, rounds, display.c_str(), std::thread::hardware_concurrency(),
                cores > 0 ? (", everything on processors 0-" + std::to_string(cores - 1)).c_str() : "");
    for (int round = 0; round < rounds; ++round) {
        for (const bool throughPortal : {false, true}) {
            if (throughPortal && !wayland) break;
            const fs::path folder =
                work / ((throughPortal ? "portal-" : "zelvo-") + std::to_string(round));
            fs::create_directories(folder);
            const auto start = std::chrono::steady_clock::now();
            const fs::path log = work / "zelvo.log";
            const pid_t pid =
                spawn({self, throughPortal ? "--record-wayland" : "--record", display, std::to_string(seconds),
                       folder.string(), std::to_string(fps)},
                      log);
            Run run;
            run.cpuSeconds = reap(pid);
            run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::string text = readAll(log);
            const bool reported = text.rfind("zelvo-frames delivered=") != std::string::npos;
            const long delivered = reported ? lastNumberAfter(text, "zelvo-frames delivered=") : -1;
            const long byStream = reported ? lastNumberAfter(text, " stream=") : -1;
            const long late = reported ? lastNumberAfter(text, " late=") : -1;
            const long atGate = reported ? lastNumberAfter(text, " gate=") : -1;
            const long written = reported ? lastNumberAfter(text, " written=") : -1;
            run.dropped = reported ? byStream + atGate : -1;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".mov") run.framesInFile = framesIn(entry.path());
            const double perSecond = run.cpuSeconds / seconds;
            (throughPortal ? portal : ours).push_back(perSecond);
            // Through the portal, frames the compositor never sent are not ours to drop.
            std::printf(
                "%s round %d: %.3f CPU s per recorded s, %ld frames in the movie of %ld expected "
                "(the take delivered %ld: %ld written, %ld refused at the encoder's gate; the stream "
                "dropped %ld%s)\n",
                throughPortal ? "portal" : "zelvo ", round + 1, perSecond, run.framesInFile, expected, delivered,
                written, atGate, byStream,
                throughPortal ? ""
                              : (" and woke too late for " + std::to_string(late) + " slots").c_str());
            mismatches += checkFrames(throughPortal ? "portal" : "zelvo", round + 1, run.framesInFile,
                                      {{"the take delivered less the gate's refusals", delivered - atGate},
                                       {"the writer wrote", written}});
        }
        if (!wayland) {
            const fs::path movie = work / ("ffmpeg-" + std::to_string(round) + ".mov");
            const fs::path log = work / "ffmpeg.log";
            const pid_t pid =
                spawn({"ffmpeg",     "-y",       "-nostdin",         "-f",          "x11grab",
                       "-framerate", std::to_string(fps), "-video_size", "1920x1080", "-draw_mouse",
                       "0",          "-i",       display,            "-t",          std::to_string(seconds),
                       "-c:v",       "libx264",  "-preset",          "ultrafast",   "-b:v",
                       "25M",        "-pix_fmt", "yuv420p",          movie.string()},
                      log);
            Run run;
            run.cpuSeconds = reap(pid);
            const std::string text = readAll(log);
            run.dropped = lastNumberAfter(text, "drop=");
            run.framesInFile = framesIn(movie);
            const double perSecond = run.cpuSeconds / seconds;
            theirs.push_back(perSecond);
            std::printf(
                "ffmpeg round %d: %.3f CPU s per recorded s, %ld frames in the movie of %ld expected "
                "(%ld dropped, dup=%ld)\n",
                round + 1, perSecond, run.framesInFile, expected, run.dropped, lastNumberAfter(text, "dup="));
        }
        std::fflush(stdout);
    }
    if (wayland) {
        std::printf("ratio of medians (portal / X11 CPU per recorded second): %.3f%s\n",
                    median(portal) / median(ours), loadText().c_str());
    } else {
        std::printf("ratio of medians (zelvo / ffmpeg CPU per recorded second): %.3f%s\n",
                    median(ours) / median(theirs), loadText().c_str());
    }
    if (waylandAnimator > 0) {
        kill(waylandAnimator, SIGTERM);
        reap(waylandAnimator);
    }
    fs::remove_all(work);
    return mismatches == 0 ? 0 : 4;
}
