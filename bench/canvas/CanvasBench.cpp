// The editor canvas's preview players against the ffmpeg command, each side in turn in one run:
//   scrub  30 seeks a second for 10 s, swept over a 10-minute 1920x1080 60 fps recording with a key
//          frame every 2 s, as paused scrubbing asks them (within 0.15 s), pictures at 1280x720:
//          median and 95th percentile from the seek to the first picture shown for it (its nearest
//          key frame or nearer; goals 50 ms and 100 ms) and to the picture within its tolerance,
//          beside `ffmpeg -ss T -i screen.mp4 -frames:v 1 -f null -` for 60 of the same times (an
//          ffmpeg process per time; --peer-seeks N for more or fewer), the player's seeks one at
//          a time at those times, and scrubs that come to rest on them (ten seeks at the sweep's pace,
//          then none: from the last seek to its exact picture; goals: median 100 ms, 95th
//          percentile half of ffmpeg's)
//   play   processor time of the players alone playing 10 s of the screen recording at 1280x720 and
//          a 1280x720 30 fps camera movie at 360x360, against
//          `ffmpeg -i screen.mp4 -i camera.mp4 -map 0:v -map 1:v -f null -` (goal <= 2.0)
//   canvas the whole canvas playing the standard scene (the screen recording, the camera, the
//          compositor benchmark's look, the cursor, a two-line caption and the key row) in a 1280x720
//          canvas on the X server of $DISPLAY (Xvfb) for 10 s: pictures of the screen recording shown
//          of the 600 due and how many came late (more than one 60 Hz frame after their time), the
//          frames composed, and processor time per played second against the same ffmpeg decode
//          (goal <= 2.0)
//   change paused, from a change of the content padding to the repainted canvas: median and 95th
//          percentile of 100 changes (goal: median under 16.7 ms)
// The recordings are made once by ffmpeg's test sources and kept in the user's cache folder (or the
// folder given with --media) for the next run.
// Usage: zelvo_bench_canvas [scrub|play|canvas|change|all] [--runs N] [--peer-seeks N] [--media DIR]
//        zelvo_bench_canvas play-once <screen.mp4> <camera.mp4> <seconds>   (one playback, used by the above)
//        zelvo_bench_canvas canvas-once <screen.mp4> <camera.mp4> <seconds> (one canvas playback)

#include "support/CanvasWait.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/tests/StandardScene.h"
#include "editor/player/PreviewPlayer.h"
#include "platform/media/Asset.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/XdgFolders.h"
#include "state/BundleResources.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;
using editor::PreviewPlayer;

namespace {

constexpr int kScrubSeeksPerSecond = 30;
constexpr int kScrubSeconds = 10;
constexpr double kScrubTolerance = 0.15;  // what paused scrubbing asks for
constexpr int kRecordingSeconds = 600;
constexpr double kKeyInterval = 2.0;  // of the long recording
constexpr int kPlaySeconds = 10;
const QSize kScreenDrawn{1280, 720};
const QSize kCameraDrawn{360, 360};

struct ChildRun {
    bool ok = false;  // ran and exited with 0
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of all its threads
};

// User and system seconds of this process so far.
double ownCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User and system seconds of the children waited for so far.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a program without a shell and waits for it; its output goes nowhere unless `quiet` is off.
ChildRun runChild(const std::vector<std::string>& args, bool quiet = true, std::string* output = nullptr) {
    QProcess process;
    if (output) {
        process.setStandardErrorFile(QProcess::nullDevice());
    } else if (quiet) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    QStringList arguments;
    for (std::size_t i = 1; i < args.size(); ++i) arguments << QString::fromStdString(args[i]);
    const double cpuBefore = childrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    process.start(QString::fromStdString(args[0]), arguments);
    ChildRun run;
    if (!process.waitForFinished(-1)) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = childrenCpuSeconds() - cpuBefore;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output) {
        *output = process.readAllStandardOutput().toStdString();
        std::fputs(output->c_str(), stdout);
    }
    return run;
}

bool ok(const ChildRun& run) { return run.ok; }

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double median(const std::vector<double>& values) { return percentile(values, 0.5); }

// The recordings, by ffmpeg's own test sources: detail moving everywhere, so no frame is cheap. The
// long one is a minute encoded once and copied end to end, its groups of pictures as encoded.
bool makeRecordings(const fs::path& folder) {
    const fs::path screen = folder / "screen.mp4", camera = folder / "camera.mp4";
    if (!fs::exists(screen)) {
        std::printf("making a %d s 1080p60 recording in %s (once) ...\n", kRecordingSeconds, folder.c_str());
        std::fflush(stdout);
        const fs::path minute = folder / "minute.mp4", list = folder / "minutes.txt";
        const ChildRun made =
            runChild({"ffmpeg",       "-y",       "-v",       "error",
                      "-f",           "lavfi",    "-i",       "testsrc2=size=1920x1080:rate=60",
                      "-t",           "60",       "-c:v",     "libx264",
                      "-preset",      "veryfast", "-b:v",     "20M",
                      "-g",           "120",      "-pix_fmt", "yuv420p",
                      minute.string()});
        if (!ok(made)) return false;
        {
            std::FILE* out = std::fopen(list.c_str(), "w");
            if (out == nullptr) return false;
            for (int i = 0; i < kRecordingSeconds / 60; ++i) std::fprintf(out, "file '%s'\n", minute.c_str());
            std::fclose(out);
        }
        const fs::path partial = folder / "screen.partial.mp4";
        const ChildRun joined = runChild({"ffmpeg", "-y", "-v", "error", "-f", "concat", "-safe", "0", "-i",
                                          list.string(), "-c", "copy", partial.string()});
        if (!ok(joined)) return false;
        fs::rename(partial, screen);
        fs::remove(minute);
        fs::remove(list);
    }
    if (!fs::exists(camera)) {
        const fs::path partial = folder / "camera.partial.mp4";
        const ChildRun made =
            runChild({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=30",
                      "-t", std::to_string(kPlaySeconds), "-c:v", "libx264", "-preset", "veryfast", "-b:v",
                      "5M", "-pix_fmt", "yuv420p", partial.string()});
        if (!ok(made)) return false;
        fs::rename(partial, camera);
    }
    return true;
}

// Where the scrub sends the player: a sweep over the whole recording, each target somewhere in its
// group of pictures (the same times every run).
// The sweep's step: the recording's length (a movie given with --media may be shorter) over the seeks.
double scrubStep(double recordingSeconds) { return (recordingSeconds - 2) / (kScrubSeeksPerSecond * kScrubSeconds); }

std::vector<double> scrubTimes(double recordingSeconds) {
    const int count = kScrubSeeksPerSecond * kScrubSeconds;
    const double step = scrubStep(recordingSeconds);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> within(0, step);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back(i * step + within(random));
    return times;
}

struct ScrubResult {
    std::vector<double> latencies;  // seconds from each seek to the first picture for it or a later one
    std::vector<double> firstPictures;  // the same to the first picture near it: its nearest key frame or nearer
    int superseded = 0;             // seeks that a newer one overtook before their picture came
    int unanswered = 0;             // seeks no picture answered by the end of the wait
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seeks on a 30 Hz timer as the canvas does while paused scrubbing; each picture answers the
// newest seek whose target it lies within the tolerance of, and every seek before it.
ScrubResult scrubOurs(const fs::path& screen, const std::vector<double>& times) {
    PreviewPlayer player(screen);
    player.setDrawnSize(kScreenDrawn);
    // The movie open and its first picture are not part of a scrub.
    player.seek(0, kScrubTolerance);
    {
        QEventLoop first;
        QObject::connect(&player, &PreviewPlayer::pictureChanged, &first, &QEventLoop::quit);
        QTimer::singleShot(10000, &first, &QEventLoop::quit);
        first.exec();
    }
    QEventLoop loop;

    ScrubResult result;
    std::vector<double> issued(times.size(), 0);
    std::size_t next = 0, answered = 0, near = 0;
    double onShow = player.pictureTime();
    // A picture within half the key interval of a target is its nearest key frame or nearer.
    const auto isNear = [](double shown, double target) {
        return std::abs(shown - target) <= kKeyInterval / 2 + 1.0 / 60;
    };
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000 / kScrubSeeksPerSecond);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next == times.size()) return;
        issued[next] = now();
        player.seek(times[next], kScrubTolerance);
        // The picture on show is near this target already: the seek shows it at once.
        if (isNear(onShow, times[next])) {
            for (std::size_t k = near; k <= next; ++k) result.firstPictures.push_back(issued[next] - issued[k]);
            near = next + 1;
        }
        ++next;
    });
    QObject::connect(&player, &PreviewPlayer::pictureChanged, [&] {
        const double at = now(), shown = player.pictureTime();
        onShow = shown;
        for (std::size_t j = next; j-- > near;) {
            if (!isNear(shown, times[j])) continue;
            for (std::size_t k = near; k <= j; ++k) result.firstPictures.push_back(at - issued[k]);
            near = j + 1;
            break;
        }
        for (std::size_t j = next; j-- > answered;) {
            if (std::abs(shown - times[j]) > kScrubTolerance + 1.0 / 60) continue;
            for (std::size_t k = answered; k <= j; ++k) {
                result.latencies.push_back(at - issued[k]);
                if (k < j) ++result.superseded;
            }
            answered = j + 1;
            break;
        }
        if (answered == times.size()) loop.quit();
    });
    timer.start();
    QTimer::singleShot((kScrubSeconds + 20) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    // Seeks no picture answered by the end count from their issue to the end, at least.
    const double end = now();
    for (std::size_t k = answered; k < next; ++k) result.latencies.push_back(end - issued[k]);
    for (std::size_t k = near; k < next; ++k) result.firstPictures.push_back(end - issued[k]);
    result.unanswered = int(next - answered);
    return result;
}

// The same seeks one at a time, each after the last one's picture: the seek alone.
std::vector<double> seeksAlone(const fs::path& screen, const std::vector<double>& times) {
    PreviewPlayer player(screen);
    player.setDrawnSize(kScreenDrawn);
    std::vector<double> seconds;
    QEventLoop loop;
    double issued = 0;
    std::size_t next = 0;
    const auto seekNext = [&] {
        if (next == times.size()) return loop.quit();
        issued = now();
        player.seek(times[next], kScrubTolerance);
    };
    QObject::connect(&player, &PreviewPlayer::pictureChanged, [&] {
        if (std::abs(player.pictureTime() - times[next]) > kScrubTolerance + 1.0 / 60) return;
        seconds.push_back(now() - issued);
        ++next;
        seekNext();
    });
    seekNext();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return seconds;
}

// Scrubs that come to rest: for each time, ten seeks at the sweep's pace on the 30 Hz timer that
// end on it, then none; from that last seek to its picture within the tolerance.
std::vector<double> scrubsToRest(const fs::path& screen, const std::vector<double>& times, double step) {
    constexpr int kApproach = 10;
    PreviewPlayer player(screen);
    player.setDrawnSize(kScreenDrawn);
    std::vector<double> seconds;
    QEventLoop loop;
    std::size_t next = 0;
    int approach = 0;
    double issued = 0;
    bool resting = false;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000 / kScrubSeeksPerSecond);
    const auto target = [&] { return times[next]; };
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next == times.size()) return loop.quit();
        const int left = kApproach - 1 - approach;
        player.seek(std::max(0.0, target() - left * step), kScrubTolerance);
        if (left > 0) {
            ++approach;
            return;
        }
        issued = now();
        resting = true;
        timer.stop();
    });
    QObject::connect(&player, &PreviewPlayer::pictureChanged, [&] {
        if (!resting || std::abs(player.pictureTime() - target()) > kScrubTolerance + 1.0 / 60) return;
        seconds.push_back(now() - issued);
        resting = false;
        approach = 0;
        ++next;
        timer.start();
    });
    timer.start();
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    loop.exec();
    return seconds;
}

// ffmpeg starts afresh for every time, so an evenly spread `count` of them stand for all (and the
// player's seeks one at a time are timed at the same ones).
std::vector<double> spread(const std::vector<double>& times, int count) {
    std::vector<double> some;
    const std::size_t every = std::max<std::size_t>(1, times.size() / std::max(1, count));
    for (std::size_t i = 0; i < times.size(); i += every) some.push_back(times[i]);
    return some;
}

std::vector<double> scrubFfmpeg(const fs::path& screen, const std::vector<double>& times) {
    std::vector<double> seconds;
    for (const double t : times) {
        char at[32];
        std::snprintf(at, sizeof at, "%.3f", t);
        const ChildRun run = runChild(
            {"ffmpeg", "-v", "error", "-ss", at, "-i", screen.string(), "-frames:v", "1", "-f", "null", "-"});
        if (!ok(run)) return {};
        seconds.push_back(run.seconds);
    }
    return seconds;
}

int scrub(const fs::path& folder, int runs, int peerSeeks) {
    const fs::path screen = folder / "screen.mp4";
    const double recordingSeconds = Asset::open(screen)->duration().seconds();
    const auto times = scrubTimes(recordingSeconds);
    std::vector<double> ours, peer, first;
    int superseded = 0;
    const std::vector<double> peerTimes = spread(times, peerSeeks);
    std::vector<double> allAlone, allRested, scrubCpu;
    for (int r = 0; r < runs; ++r) {
        const std::vector<double> alone = seeksAlone(screen, peerTimes);
        allAlone.insert(allAlone.end(), alone.begin(), alone.end());
        std::printf("run %d: one seek at a time: median %.1f ms, 95%% %.1f ms (%zu seeks)\n", r + 1,
                    1000 * median(alone), 1000 * percentile(alone, 0.95), alone.size());
        std::fflush(stdout);
        const std::vector<double> rested = scrubsToRest(screen, peerTimes, scrubStep(recordingSeconds));
        allRested.insert(allRested.end(), rested.begin(), rested.end());
        std::printf("run %d: a scrub come to rest: median %.1f ms, 95%% %.1f ms (%zu scrubs)\n", r + 1,
                    1000 * median(rested), 1000 * percentile(rested, 0.95), rested.size());
        std::fflush(stdout);
        const double cpuBefore = ownCpuSeconds();
        const ScrubResult result = scrubOurs(screen, times);
        scrubCpu.push_back(ownCpuSeconds() - cpuBefore);
        if (result.unanswered > 0)
            std::printf("run %d: %d of %zu seeks had no picture 20 s after the scrub (counted to then)\n", r + 1,
                        result.unanswered, times.size());
        const std::vector<double> ff = scrubFfmpeg(screen, peerTimes);
        if (ff.empty()) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
        std::printf(
            "run %d: player first picture median %.1f ms, 95%% %.1f ms; within tolerance median %.1f ms, 95%% %.1f "
            "ms (%d of %zu overtaken); ffmpeg median %.1f ms, 95%% %.1f ms\n",
            r + 1, 1000 * median(result.firstPictures), 1000 * percentile(result.firstPictures, 0.95),
            1000 * median(result.latencies), 1000 * percentile(result.latencies, 0.95), result.superseded,
            times.size(), 1000 * median(ff), 1000 * percentile(ff, 0.95));
        std::fflush(stdout);
        ours.insert(ours.end(), result.latencies.begin(), result.latencies.end());
        first.insert(first.end(), result.firstPictures.begin(), result.firstPictures.end());
        peer.insert(peer.end(), ff.begin(), ff.end());
        superseded += result.superseded;
    }
    std::printf(
        "scrub, %d seeks/s for %d s over %d min of 1080p60 (key frame every 2 s), pictures at %dx%d:\n",
        kScrubSeeksPerSecond, kScrubSeconds, int(std::lround(recordingSeconds / 60)), kScreenDrawn.width(),
        kScreenDrawn.height());
    std::printf(
        "  seek to the first picture shown for it (its nearest key frame or nearer): median %.1f ms (goal 50), "
        "95th percentile %.1f ms (goal 100)\n",
        1000 * median(first), 1000 * percentile(first, 0.95));
    std::printf(
        "  seek to the picture within its tolerance: median %.1f ms, 95th percentile %.1f ms; "
        "%d of %zu seeks overtaken by a newer one\n",
        1000 * median(ours), 1000 * percentile(ours, 0.95), superseded, ours.size());
    std::printf(
        "  ffmpeg -ss T -i screen.mp4 -frames:v 1 -f null - (%zu times): median %.1f ms, 95th percentile "
        "%.1f ms\n",
        peer.size(), 1000 * median(peer), 1000 * percentile(peer, 0.95));
    std::printf("  the player's seeks one at a time at the same times (the exact picture once a scrub rests): "
                "median %.1f ms, 95th percentile %.1f ms\n",
                1000 * median(allAlone), 1000 * percentile(allAlone, 0.95));
    std::printf("  a scrub in motion come to rest (ten seeks at its pace, then none), from the last seek to its "
                "picture within the tolerance: median %.1f ms (goal 100), 95th percentile %.1f ms (goal: half of "
                "ffmpeg's, %.1f ms)\n",
                1000 * median(allRested), 1000 * percentile(allRested, 0.95), 500 * percentile(peer, 0.95));
    std::printf("  processor time of the player through the %d s sweep: %.1f s (median of %d)\n", kScrubSeconds,
                median(scrubCpu), runs);
    std::printf("  ratios to ffmpeg's median: first picture median %.2f, 95th percentile %.2f; within tolerance "
                "median %.2f, 95th percentile %.2f; one seek %.2f\n",
                median(first) / median(peer), percentile(first, 0.95) / median(peer), median(ours) / median(peer),
                percentile(ours, 0.95) / median(peer), median(allAlone) / median(peer));
    return 0;
}

// The first seconds of the long recording, cut once, so that ffmpeg decodes the same pictures.
bool cutShortRecording(const fs::path& folder) {
    const fs::path screen10 = folder / "screen10.mp4";
    if (fs::exists(screen10)) return true;
    return ok(runChild({"ffmpeg", "-y", "-v", "error", "-i", (folder / "screen.mp4").string(), "-t",
                        std::to_string(kPlaySeconds), "-c", "copy", screen10.string()}));
}

// One playback in this process, as the editor plays: both players opened and showing their first
// picture, then playing from the start until the clock passes the end. Counts the distinct pictures
// of the screen recording put up while they were due.
int playOnce(int argc, char** argv, const fs::path& screen, const fs::path& camera, double seconds) {
    QGuiApplication app(argc, argv);
    PreviewPlayer screenPlayer(screen), cameraPlayer(camera);
    screenPlayer.setDrawnSize(kScreenDrawn);
    cameraPlayer.setDrawnSize(kCameraDrawn);
    std::set<long> screenPictures, cameraPictures;
    bool playing = false;
    const auto count = [&](const PreviewPlayer& player, std::set<long>& pictures, double rate) {
        if (playing) pictures.insert(std::lround(player.pictureTime() * rate));
    };
    QObject::connect(&screenPlayer, &PreviewPlayer::pictureChanged, [&] { count(screenPlayer, screenPictures, 60); });
    QObject::connect(&cameraPlayer, &PreviewPlayer::pictureChanged, [&] { count(cameraPlayer, cameraPictures, 30); });
    for (PreviewPlayer* player : {&screenPlayer, &cameraPlayer}) player->seek(0, 0);
    const auto opened = [&] { return screenPlayer.latestPicture() && cameraPlayer.latestPicture(); };
    for (const double until = now() + 10; !opened() && now() < until;)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (!opened()) {
        std::fprintf(stderr, "the players showed no first picture\n");
        return 1;
    }
    playing = true;
    screenPictures.insert(0);  // on show as play begins
    cameraPictures.insert(0);
    for (PreviewPlayer* player : {&screenPlayer, &cameraPlayer}) player->play();
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 100, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    const auto due = [&](const std::set<long>& pictures, double rate) {
        return std::count_if(pictures.begin(), pictures.end(),
                             [&](long i) { return i >= 0 && i < std::lround(seconds * rate); });
    };
    std::printf("pictures shown: screen %ld, camera %ld\n", static_cast<long>(due(screenPictures, 60)),
                static_cast<long>(due(cameraPictures, 30)));
    return screenPlayer.isDamaged() || cameraPlayer.isDamaged() ? 1 : 0;
}

// Each run: one playback of `mode` in a child process beside ffmpeg decoding the same sources; the
// processor seconds of both, or none when either failed.
struct PlayRuns {
    std::vector<double> ours, peer;
    std::vector<double> oursPlaying;  // the child's own count while it played, when it gives one
};
std::optional<PlayRuns> playRuns(const fs::path& folder, int runs, const char* mode, const char* what) {
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path camera = folder / "camera.mp4", screen10 = folder / "screen10.mp4";
    if (!cutShortRecording(folder)) return std::nullopt;
    PlayRuns result;
    for (int r = 0; r < runs; ++r) {
        std::string said;
        const ChildRun run =
            runChild({self, mode, screen10.string(), camera.string(), std::to_string(kPlaySeconds)}, false, &said);
        if (const auto at = said.find("processor while playing: "); at != std::string::npos)
            result.oursPlaying.push_back(std::atof(said.c_str() + at + 25));
        const ChildRun ff = runChild({"ffmpeg", "-v", "error", "-i", screen10.string(), "-i", camera.string(),
                                      "-map", "0:v", "-map", "1:v", "-f", "null", "-"});
        if (!ok(run) || !ok(ff)) {
            std::fprintf(stderr, "%s failed\n", ok(run) ? "ffmpeg" : what);
            return std::nullopt;
        }
        result.ours.push_back(run.cpuSeconds);
        result.peer.push_back(ff.cpuSeconds);
        std::printf("run %d: %s %.2f s of processor in %.1f s, ffmpeg %.2f s of processor in %.1f s\n", r + 1, what,
                    run.cpuSeconds, run.seconds, ff.cpuSeconds, ff.seconds);
        std::fflush(stdout);
    }
    return result;
}

int play(const fs::path& folder, int runs) {
    const auto result = playRuns(folder, runs, "play-once", "the players");
    if (!result) return 1;
    const std::vector<double>& ours = result->ours;
    const std::vector<double>& peer = result->peer;
    std::printf(
        "play %d s of 1080p60 at %dx%d and 720p30 at %dx%d: players %.2f s of processor (median of %d)\n",
        kPlaySeconds, kScreenDrawn.width(), kScreenDrawn.height(), kCameraDrawn.width(),
        kCameraDrawn.height(), median(ours), runs);
    std::printf("ffmpeg -i screen.mp4 -i camera.mp4 -map 0:v -map 1:v -f null -: %.2f s\n", median(peer));
    std::printf("processor time ratio players / ffmpeg: %.2f (goal <= 2.0)\n", median(ours) / median(peer));
    return 0;
}


// An editor over a store of its own in a temporary folder, with the standard scene open.
struct SceneEditor {
    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> store;
    std::unique_ptr<EditorState> editor;

    SceneEditor(const fs::path& screen, const fs::path& camera, double seconds) {
        const fs::path root = folder.path().toStdString();
        fs::create_directories(root / "resources" / "Backgrounds");
        store = std::make_unique<UserDefaults>(root / "zelvo.conf");
        editor = std::make_unique<EditorState>(EditorPreferences(*store, BundleResources(root / "resources")));
        editor->setDocument(editor::testing::standardScene(screen, camera, seconds));
    }
};

const QSize kCanvasArea{1360, 800};  // a 1280 x 720 canvas

// Until the canvas has painted a frame of its current model with both movies' pictures.
bool settled(editor::CanvasView& view, int timeoutMs) { return bench::canvasSettled(view, 2, timeoutMs); }

// A canvas over `editor` on the screen, once it shows its first frame; none when it does not.
std::unique_ptr<editor::CanvasView> shownCanvas(EditorState& editor) {
    auto view = std::make_unique<editor::CanvasView>(editor);
    view->resize(kCanvasArea);
    view->show();
    if (settled(*view, 20000)) return view;
    std::fprintf(stderr, "the canvas showed no first frame\n");
    return nullptr;
}

// One canvas playback in this process: the screen recording's pictures shown and late.
int canvasOnce(int argc, char** argv, const fs::path& screen, const fs::path& camera, double seconds) {
    QApplication app(argc, argv);
    SceneEditor scene(screen, camera, seconds);
    EditorState& editor = *scene.editor;
    const auto shown = shownCanvas(editor);
    if (!shown) return 1;
    editor::CanvasView& view = *shown;
    const Uuid screenID = editor.layers().front().id;
    std::set<long> pictures;
    int late = 0, painted = 0;
    double start = 0;
    QObject::connect(&view, &editor::CanvasView::framePainted, [&] {
        ++painted;
        const auto& times = view.paintedFrame().pictureTimes;
        const auto it = times.find(screenID);
        if (it == times.end() || start == 0) return;
        const long index = std::lround(it->second * 60);
        if (!pictures.insert(index).second) return;
        if (now() - (start + it->second) > 1.0 / 60) ++late;
    });
    const double cpuBefore = ownCpuSeconds();
    const std::uint64_t composedBefore = view.composedFrame().serial;
    start = now();
    editor.playback().play();
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 300, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("processor while playing: %.3f s\n", ownCpuSeconds() - cpuBefore);
    const long due = std::lround(seconds * 60);
    long within = 0;
    for (const long index : pictures) within += index >= 0 && index < due;
    std::printf("canvas: %ld of %ld screen pictures shown, %d late, %d paints, %llu frames composed\n",
                within, due, late, painted,
                static_cast<unsigned long long>(view.composedFrame().serial - composedBefore));
    return 0;
}

int canvasPlay(const fs::path& folder, int runs) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "canvas: no X server in DISPLAY (run under Xvfb)\n");
        return 1;
    }
    const auto result = playRuns(folder, runs, "canvas-once", "the canvas");
    if (!result) return 1;
    const double ours = median(result->ours) / kPlaySeconds, peer = median(result->peer) / kPlaySeconds;
    std::printf("canvas playback, %d s in a 1280x720 canvas: %.2f s of processor per played second (median of %d)\n",
                kPlaySeconds, ours, runs);
    std::printf("ffmpeg -i screen.mp4 -i camera.mp4 -map 0:v -map 1:v -f null -: %.2f s per played second\n", peer);
    std::printf("processor time ratio canvas / ffmpeg: %.2f (goal <= 2.0), start-up included\n", ours / peer);
    if (!result->oursPlaying.empty()) {
        const double playing = median(result->oursPlaying) / kPlaySeconds;
        std::printf("while playing only: %.2f s per played second, ratio %.2f\n", playing, playing / peer);
    }
    return 0;
}

// Paused: a content-padding change each time the last one has been painted; seconds of each.
std::vector<double> paddingChanges(EditorState& editor, editor::CanvasView& view, int count) {
    std::vector<double> seconds;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t before = view.generation();
        BackgroundSettings background = editor.background();
        background.contentPadding = i % 2 ? 0.055 : 0.07;
        QEventLoop loop;
        const auto connection = QObject::connect(&view, &editor::CanvasView::framePainted, &loop, [&] {
            if (view.paintedFrame().generation > before) loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        const double start = now();
        editor.setBackground(background);
        loop.exec();
        seconds.push_back(now() - start);
        QObject::disconnect(connection);
        settled(view, 5000);  // the pictures at the new size, before the next change
    }
    return seconds;
}

int change(const fs::path& folder) {
    constexpr int kChanges = 100;
    SceneEditor scene(folder / "screen10.mp4", folder / "camera.mp4", kPlaySeconds);
    EditorState& editor = *scene.editor;
    editor.setPlayhead(2.0);
    const auto shown = shownCanvas(editor);
    if (!shown) return 1;
    editor::CanvasView& view = *shown;
    // As the panel changes it (the setter also writes the stored preference), and the canvas's part
    // alone (the preference not written).
    const std::vector<double> stored = paddingChanges(editor, view, kChanges);
    editor.setSuppressPreferencePersistence(true);
    const std::vector<double> alone = paddingChanges(editor, view, kChanges);
    editor.setSuppressPreferencePersistence(false);
    std::printf("change to pixels, paused, %d content-padding changes in a 1280x720 canvas:\n", kChanges);
    std::printf("  with the preference written: median %.1f ms (goal < 16.7), 95th percentile %.1f ms\n",
                1000 * median(stored), 1000 * percentile(stored, 0.95));
    std::printf("  the canvas alone (preference not written): median %.1f ms, 95th percentile %.1f ms\n",
                1000 * median(alone), 1000 * percentile(alone, 0.95));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The canvas cases draw on the X server (Xvfb); the players alone need none.
    const bool onX = !qEnvironmentVariableIsEmpty("DISPLAY");
    qputenv("QT_QPA_PLATFORM", onX ? "xcb" : "offscreen");
    if (argc == 5 && std::string(argv[1]) == "play-once")
        return playOnce(argc, argv, argv[2], argv[3], std::atof(argv[4]));
    if (argc == 5 && std::string(argv[1]) == "canvas-once")
        return canvasOnce(argc, argv, argv[2], argv[3], std::atof(argv[4]));

    std::string which = "all";
    int runs = 3;
    int peerSeeks = 60;
    fs::path media;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--peer-seeks" && i + 1 < argc) {
            peerSeeks = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--media" && i + 1 < argc) {
            media = argv[++i];
        } else if (arg == "scrub" || arg == "play" || arg == "canvas" || arg == "change" || arg == "all") {
            which = arg;
        }
    }
    QApplication app(argc, argv);
    if (media.empty()) media = xdgFolder(XdgFolder::cache) / "zelvo-bench" / "canvas";
    fs::create_directories(media);
    fs::permissions(media, fs::perms::owner_all);
    if (!makeRecordings(media)) {
        std::fprintf(stderr, "ffmpeg could not make the recordings\n");
        return 1;
    }
    int rc = 0;
    if (which == "scrub" || which == "all") rc |= scrub(media, runs, peerSeeks);
    if (which == "play" || which == "all") rc |= play(media, runs);
    if (which == "canvas" || which == "all") rc |= canvasPlay(media, runs);
    if (which == "change" || which == "all") rc |= cutShortRecording(media) ? change(media) : 1;
    return rc;
}
