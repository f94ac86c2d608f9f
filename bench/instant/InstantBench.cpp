// An Instant take of an animated 1920x1080 display at 60 fps for 20 s with the synthetic 1280x720
// camera: the display's frames are composited live (background, padded screen, the camera in a
// circle) and written as H.264 at the real-time preset, against ffmpeg making the same composite
// in the same run:
//   ffmpeg -f x11grab -framerate 60 -video_size 1920x1080 -i :N  -stream_loop -1 -re -i camera.mov
//          -loop 1 -i mask.png -filter_complex "scale screen into the content area, pad on the
//          background colour; camera scaled to the bubble, alpha-merged with the circle, overlaid"
//          -c:v libx264 -preset ultrafast -b:v 25M -pix_fmt yuv420p
// in turns, on an Xvfb of its own, and ffmpeg again passing its frames through as they come
// (-fps_mode passthrough). Prints each run's CPU seconds per recorded second and per frame, frames
// in the movie (decoded by ffprobe), delivered, written and dropped, the raw ratio of the medians
// per recorded second, and the fair one per composited frame. A movie that holds another count of
// frames than the take says it wrote prints a MISMATCH line, and the benchmark exits with 4.
// Usage: zelvo_bench_instant [rounds=2] [seconds=20] [cores=0]
// cores > 0 pins both to the first that many processors (taskset), as on a small machine.
// (internal modes: --animate DISPLAY, --record DISPLAY SECONDS FOLDER)

#include "instant/InstantLiveCompositor.h"
#include "platform/capture/ScreenCaptureX11.h"
#include "platform/capture/VideoCaptureSynthetic.h"
#include "platform/core/SerialQueue.h"
#include "recording/InstantCompositionBuilder.h"

#include "support/BenchProcesses.h"

#include <algorithm>
#include <atomic>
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

namespace {

using namespace zelvo::bench;

constexpr double kPadding = 0.055;
constexpr double kCameraSize = 0.3;  // of the height
constexpr double kCameraX = 0.8;     // centre, fractions of the frame
constexpr double kCameraY = 0.72;

zelvo::InstantComposition composition() {
    zelvo::InstantPreferences prefs;
    prefs.background.type = zelvo::BackgroundSettings::BackgroundType::color;
    prefs.background.color = {0.1, 0.15, 0.35, 1};
    prefs.background.contentPadding = kPadding;
    prefs.background.contentCornerRadius = 0;
    prefs.containerShadow = false;
    prefs.cameraShadow = false;
    prefs.cameraMask = zelvo::MaskShape(zelvo::MaskShape::Kind::circle);
    prefs.cameraLayout = std::pair{zelvo::Point{kCameraX, kCameraY}, zelvo::Size{kCameraSize, kCameraSize}};
    return zelvo::buildInstantComposition(prefs, {kWidth, kHeight}, true);
}

// ---- one live composite by the Instant compositor
int record(const std::string& display, double seconds, const fs::path& folder) {
    auto screen = zelvo::makeScreenCaptureX11(display);
    const auto content = screen->shareableContent();
    if (content.displays.empty()) return 2;
    auto compositor = std::make_shared<zelvo::InstantLiveCompositor>(composition());
    compositor->start(folder / "instant.mov", {});

    auto cameras = zelvo::makeVideoCaptureSynthetic();
    auto cameraQueue = std::make_shared<zelvo::SerialQueue>("bench-camera");
    std::atomic<long> cameraFrames{0};
    auto camera = cameras->startStream(zelvo::kSyntheticCameraID, zelvo::VideoMode{1280, 720, 30}, cameraQueue,
                                       {[&](const zelvo::CameraFrame& frame) {
                                            ++cameraFrames;
                                            compositor->cameraSlot().store(frame.image);
                                        },
                                        {}});
    std::atomic<long> delivered{0};
    auto queue = std::make_shared<zelvo::SerialQueue>("bench-screen");
    zelvo::ScreenStreamConfiguration configuration;
    configuration.minimumFrameInterval = zelvo::MediaTime{1, kFps};
    configuration.showsCursor = true;
    auto stream = screen->startStream(zelvo::ScreenContentFilter::display(content.displays.front().displayID),
                                      configuration, queue,
                                      {[&](const zelvo::ScreenFrame& frame) {
                                           ++delivered;
                                           compositor->ingestScreenFrame(frame);
                                       },
                                       {}});
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stream->stop();
    camera->stop();
    const long grabDropped = static_cast<long>(stream->droppedFrames());
    const long late = static_cast<long>(stream->lateSlots());
    const auto finished = compositor->finishNow();
    std::fprintf(stderr,
                 "zelvo-frames delivered=%ld grab=%ld late=%ld gate=%ld drawn=%ld written=%ld camera=%ld finished=%d\n",
                 delivered.load(), grabDropped, late, static_cast<long>(compositor->droppedFrames()),
                 static_cast<long>(compositor->drawnFrames()), static_cast<long>(compositor->writtenFrames()),
                 cameraFrames.load(), finished ? 1 : 0);
    return finished ? 0 : 3;
}

// ---- the orchestration
bool run(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = fs::canonical("/proc/self/exe");
    if (argc >= 3 && std::strcmp(argv[1], "--animate") == 0) return animate(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "--record") == 0) return record(argv[2], std::atof(argv[3]), argv[4]);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
    const int cores = argc > 3 ? std::atoi(argv[3]) : 0;
    auto pinned = [cores](std::vector<std::string> args) {
        if (cores > 0) args.insert(args.begin(), {"taskset", "-c", "0-" + std::to_string(cores - 1)});
        return args;
    };

    const fs::path work = fs::temp_directory_path() / ("zelvo-instant-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::permissions(work, fs::perms::owner_all);

    // ffmpeg's inputs, made before any timing: the same pattern camera as a movie, and the circle.
    const fs::path cameraMovie = work / "camera.mov";
    const fs::path mask = work / "mask.png";
    const int bubble = static_cast<int>(std::lround(kCameraSize * kHeight));
    if (!run({"ffmpeg", "-y", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30",
              "-t", "4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", cameraMovie.string()}) ||
        !run({"ffmpeg", "-y", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
              "color=black:size=" + std::to_string(bubble) + "x" + std::to_string(bubble) + ",format=gray,geq=lum='if(lte(hypot(X-W/2,Y-H/2),W/2),255,0)'",
              "-frames:v", "1", mask.string()})) {
        std::fprintf(stderr, "ffmpeg could not make its inputs\n");
        return 1;
    }

    const AnimatedDisplay screen(self);
    if (!screen.isRunning()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const std::string& display = screen.name();

    const int inner = static_cast<int>(std::lround(kWidth * (1 - 2 * kPadding))) & ~1;
    const int innerHeight = static_cast<int>(std::lround(kHeight * (1 - 2 * kPadding))) & ~1;
    const int bubbleX = static_cast<int>(std::lround(kCameraX * kWidth - bubble / 2.0));
    const int bubbleY = static_cast<int>(std::lround(kCameraY * kHeight - bubble / 2.0));
    const std::string filter =
        "[0:v]scale=" + std::to_string(inner) + ":" + std::to_string(innerHeight) + ",pad=" + std::to_string(kWidth) +
        ":" + std::to_string(kHeight) + ":(ow-iw)/2:(oh-ih)/2:color=0x1A2659[screen];"
        "[1:v]scale=-2:" + std::to_string(bubble) + ",crop=" + std::to_string(bubble) + ":" + std::to_string(bubble) +
        ",format=yuva420p[cam];[2:v]format=gray[mask];[cam][mask]alphamerge[bubble];"
        "[screen][bubble]overlay=" + std::to_string(bubbleX) + ":" + std::to_string(bubbleY) + ":shortest=0[out]";

    // Two ratios. The raw one is CPU per recorded second against ffmpeg writing a constant 60 fps.
    // That peer is unfair: its one-thread filter graph holds only part of the rate, so x11grab's
    // frames come late and the output repeats the last picture to fill the gaps (most of its movie is
    // duplicates, encoded for almost nothing, and the frames lost are never composited). The fair
    // one is CPU per composited frame, against a second ffmpeg run that passes its frames through
    // as they come (no duplicates, no fill): what each composited, encoded and wrote for its time.
    std::vector<double> ours, theirs, oursPerFrame, theirsPerFrame;
    int mismatches = 0;
    const long expected = std::lround(seconds * kFps);
    std::printf("instant benchmark: %d x %d at %d fps with a 1280 x 720 camera, %.0f s per run, %d rounds, display %s, "
                "%u cores%s\n",
                kWidth, kHeight, kFps, seconds, rounds, display.c_str(), std::thread::hardware_concurrency(),
                cores > 0 ? (", both pinned to " + std::to_string(cores)).c_str() : "");
    // One ffmpeg take; its CPU seconds and the frames in its movie.
    const auto ffmpeg = [&](const fs::path& movie, bool passthrough, long& frames, long& drop, long& dup) {
        const fs::path log = work / "ffmpeg.log";
        std::vector<std::string> args{"ffmpeg", "-y", "-nostdin"};
        args.insert(args.end(),
                    {"-f", "x11grab", "-framerate", "60", "-video_size", "1920x1080", "-i", display});
        args.insert(args.end(), {"-stream_loop", "-1", "-re", "-i", cameraMovie.string()});
        args.insert(args.end(), {"-loop", "1", "-i", mask.string()});
        args.insert(args.end(), {"-filter_complex", filter, "-map", "[out]", "-t", std::to_string(seconds)});
        if (passthrough) args.insert(args.end(), {"-fps_mode", "passthrough"});
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-b:v", "25M", "-pix_fmt",
                                 "yuv420p", movie.string()});
        const double cpu = reap(spawn(pinned(args), log));
        const std::string text = readAll(log);
        frames = framesIn(movie);
        drop = lastNumberAfter(text, "drop=");
        dup = lastNumberAfter(text, "dup=");
        return cpu;
    };
    for (int round = 0; round < rounds; ++round) {
        {
            const fs::path folder = work / ("zelvo-" + std::to_string(round));
            fs::create_directories(folder);
            const fs::path log = work / "zelvo.log";
            const pid_t pid = spawn(pinned({self, "--record", display, std::to_string(seconds), folder.string()}), log);
            const double cpu = reap(pid);
            const std::string text = readAll(log);
            const bool reported = text.rfind("zelvo-frames delivered=") != std::string::npos;
            const long delivered = reported ? lastNumberAfter(text, "zelvo-frames delivered=") : -1;
            const long grab = reported ? lastNumberAfter(text, " grab=") : -1;
            const long late = reported ? lastNumberAfter(text, " late=") : -1;
            const long gate = reported ? lastNumberAfter(text, " gate=") : -1;
            const long written = reported ? lastNumberAfter(text, " written=") : -1;
            const long inMovie = framesIn(folder / "instant.mov");
            ours.push_back(cpu / seconds);
            oursPerFrame.push_back(inMovie > 0 ? cpu * 1000 / inMovie : 0);
            std::printf(
                "zelvo  round %d: %.3f CPU s per recorded s, %.2f CPU ms per frame, %ld frames in the movie "
                "of %ld expected (%ld delivered by the grab: %ld written, %ld dropped at the gates; the grab "
                "skipped %ld while its queue was behind and woke too late for %ld slots)\n",
                round + 1, cpu / seconds, oursPerFrame.back(), inMovie, expected, delivered, written, gate, grab,
                late);
            mismatches += checkFrames("zelvo", round + 1, inMovie,
                                      {{"the grab delivered less the gates' refusals", delivered - gate},
                                       {"the writer wrote", written}});
        }
        {
            long frames = 0, drop = 0, dup = 0;
            const double cpu =
                ffmpeg(work / ("ffmpeg-" + std::to_string(round) + ".mov"), false, frames, drop, dup);
            theirs.push_back(cpu / seconds);
            std::printf(
                "ffmpeg round %d: %.3f CPU s per recorded s, %ld frames in the movie of %ld expected "
                "(drop=%ld, dup=%ld: %ld composited)\n",
                round + 1, cpu / seconds, frames, expected, drop, dup,
                frames - std::max(dup, 0L) + std::max(drop, 0L));
        }
        {
            long frames = 0, drop = 0, dup = 0;
            const double cpu =
                ffmpeg(work / ("ffmpeg-vfr-" + std::to_string(round) + ".mov"), true, frames, drop, dup);
            theirsPerFrame.push_back(frames > 0 ? cpu * 1000 / frames : 0);
            std::printf(
                "ffmpeg round %d, frames as they come: %.3f CPU s per recorded s, %.2f CPU ms per frame, "
                "%ld frames in the movie of %ld expected\n",
                round + 1, cpu / seconds, theirsPerFrame.back(), frames, expected);
        }
        std::fflush(stdout);
    }
    std::printf("raw ratio of medians (zelvo / ffmpeg CPU per recorded second): %.3f\n",
                median(ours) / median(theirs));
    std::printf("fair ratio of medians (zelvo / ffmpeg CPU per composited frame): %.3f%s\n",
                median(oursPerFrame) / median(theirsPerFrame), loadText().c_str());
    fs::remove_all(work);
    return mismatches == 0 ? 0 : 4;
}
