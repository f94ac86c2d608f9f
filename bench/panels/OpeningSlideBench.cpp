// The opening slide's editor.
// 1. "Capture Playhead" on a 4K H.264 screen recording (10 s at 30 frames a second, a key frame
//    every 2 s) at 3.5 s, between key frames: from the press to the frame stored in the slide, and
//    the longest main-thread stall meanwhile (the lateness of a 1 ms timer; goal under 16 ms), beside
//      ffmpeg -ss 3.5 -i screen.mp4 -frames:v 1 out.jpg
//    the two sides taking turns each round; the ratio of the medians is printed.
// 2. Typing in the slide's text with a 200-clip timeline under the canvas (a one-hour project cut
//    into 200 clips), the slide showing: from each keystroke to the repainted canvas (goal: median
//    under 16.7 ms), beside the same change made through the editor's setter without a panel, in
//    blocks of ten keystrokes that take turns.
// Usage: zelvo_bench_panels_opening_slide [rounds=5] [--movie FILE]   (FILE, at least 4 s long, in
//        place of the 4K recording for Capture Playhead: a second material)
// Run on an X server for real painting: DISPLAY=:N (offscreen without one). The recordings are made
// once by ffmpeg's test sources in the user's cache folder.

#include "support/BenchEditor.h"
#include "support/BenchMovies.h"
#include "support/CanvasWait.h"
#include "support/StallProbe.h"
#include "support/Timing.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/tests/StandardScene.h"
#include "editor/panels/OpeningSlideMedia.h"
#include "editor/panels/OpeningTextControls.h"
#include "editor/panels/ThumbnailSettingsSection.h"
#include "platform/core/XdgFolders.h"
#include "state/EditorState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

constexpr double kCaptureAt = 3.5;
constexpr int kKeystrokes = 100;
constexpr int kClips = 200;
constexpr double kProjectSeconds = 3600;

using bench::now;
using bench::percentile;

struct Capture {
    double seconds = 0;
    double worstStallMs = 0;
    double worstStallAt = 0;  // seconds after the press
    bool stored = false;
};

// One press of "Capture Playhead", waiting on the event loop until the frame is in the slide.
Capture capture(ThumbnailSettingsSection& section, EditorState& editor) {
    ThumbnailSettings slide = editor.thumbnailSettings();
    slide.frameImageData.reset();
    slide.frameTime = -1;
    editor.setThumbnailSettings(slide);
    QCoreApplication::processEvents();

    bench::StallProbe probe;
    probe.start();
    section.captureButton()->click();
    while (!editor.thumbnailSettings().frameImageData && probe.seconds() < 60)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    return {probe.seconds(), probe.worstStallMs(), probe.worstStallAt(),
            editor.thumbnailSettings().frameImageData.has_value()};
}

double ffmpegGrab(const fs::path& movie, const fs::path& out) {
    const double start = now();
    if (!bench::ffmpeg({"-ss", QString::number(kCaptureAt), "-i", QString::fromStdString(movie.string()),
                        "-frames:v", "1", QString::fromStdString(out.string())}))
        std::fprintf(stderr, "ffmpeg failed\n");
    return now() - start;
}


char letter(int i) { return i % 9 == 8 ? ' ' : char('a' + i % 26); }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    int rounds = 5;
    std::optional<fs::path> givenMovie;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--movie" && i + 1 < argc)
            givenMovie = argv[++i];
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    const fs::path media = xdgFolder(XdgFolder::cache) / "zelvo-bench" / "panels";
    const fs::path screen4k = givenMovie.value_or(media / "screen-4k.mp4");
    if (!bench::makeMovie(screen4k, {"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=30", "-t", "10", "-c:v",
                                     "libx264", "-preset", "veryfast", "-g", "60", "-keyint_min", "60", "-sc_threshold",
                                     "0", "-b:v", "40M", "-pix_fmt", "yuv420p"}) ||
        !bench::makeScreenAndCamera(media)) {
        std::fprintf(stderr, "could not make the recordings with ffmpeg\n");
        return 1;
    }
    bench::BenchEditor workspace;
    EditorState& editor = workspace.editor();
    const fs::path& root = workspace.root();

    // 1. Capture Playhead.
    {
        ProjectDocument document;
        VideoLayer layer;
        layer.name = "Display";
        layer.source.type = CapturedSourceType::screen;
        layer.source.fileURL = screen4k;
        document.layers = {layer};
        document.timeline.duration = 10;
        document.thumbnailSettings.isEnabled = true;
        document.thumbnailSettings.mode = ThumbnailSettings::ThumbnailMode::currentFrame;
        editor.setDocument(document);
        editor.setPlayhead(kCaptureAt);
        ThumbnailSettingsSection section(editor, {});
        section.resize(264, 400);
        section.show();
        QCoreApplication::processEvents();
        std::vector<double> ours, stalls, peer;
        bool failed = false;
        for (int round = 0; round < rounds; ++round) {
            const auto mine = [&] {
                const Capture c = capture(section, editor);
                failed |= !c.stored;
                ours.push_back(c.seconds);
                stalls.push_back(c.worstStallMs);
                std::printf("round %d  Capture Playhead: %.3f s (longest stall %.1f ms, %.3f s after the press)%s\n",
                            round + 1, c.seconds, c.worstStallMs, c.worstStallAt, c.stored ? "" : "  FAILED");
            };
            const auto theirs = [&] {
                peer.push_back(ffmpegGrab(screen4k, root / "out.jpg"));
                std::printf("round %d  ffmpeg -ss: %.3f s\n", round + 1, peer.back());
            };
            if (round % 2 == 0) {
                theirs();
                mine();
            } else {
                mine();
                theirs();
            }
            std::fflush(stdout);
        }
        std::printf("\nCapture Playhead on %s at %.1f s, medians of %d rounds%s:\n",
                    givenMovie ? givenMovie->filename().c_str() : "a 3840x2160 H.264 movie (key frames every 2 s)",
                    kCaptureAt, rounds, failed ? " (SOME FAILED)" : "");
        std::printf("  press to stored frame: %.3f s, longest main-thread stall %.1f ms (goal < 16 ms)\n",
                    percentile(ours, 0.5), *std::max_element(stalls.begin(), stalls.end()));
        std::printf("  ffmpeg -ss %.1f -i screen.mp4 -frames:v 1 out.jpg: %.3f s\n", kCaptureAt, percentile(peer, 0.5));
        std::printf("  ratio of medians (ours / ffmpeg): %.2f\n\n", percentile(ours, 0.5) / percentile(peer, 0.5));
    }

    // 2. Typing over a 200-clip timeline.
    ProjectDocument document = editor::testing::standardScene(media / "screen.mp4", media / "camera.mp4", kProjectSeconds);
    // Each layer's track cut into 100 clips over the hour, each showing a part of its 10 s movie.
    for (const VideoLayer& layer : document.layers) {
        Track track;
        track.type = layer.isCameraLayer() ? Track::TrackType::cameraVideo : Track::TrackType::screenVideo;
        track.name = layer.name;
        const double length = kProjectSeconds / (kClips / 2);
        for (int i = 0; i < kClips / 2; ++i) {
            Clip piece;
            piece.layerID = layer.id;
            piece.startTime = i * length;
            piece.duration = length;
            piece.trimIn = std::fmod(i * 0.7, 8.0);
            piece.trimOut = piece.trimIn + length;
            track.clips.push_back(piece);
        }
        document.timeline.tracks.push_back(track);
    }
    std::size_t clips = 0;
    for (const Track& track : document.timeline.tracks) clips += track.clips.size();
    document.thumbnailSettings.isEnabled = true;
    document.thumbnailSettings.mode = ThumbnailSettings::ThumbnailMode::textOverlay;
    document.thumbnailSettings.overlayText.clear();
    editor.setDocument(document);
    editor.setPlayhead(1.0);  // inside the slide's fade
    const std::size_t pictures = editor.layers().size();
    editor::CanvasView view(editor);
    view.resize(1360, 800);
    view.show();
    if (!bench::canvasSettled(view, pictures, 30000)) {
        std::fprintf(stderr, "the canvas showed no first frame\n");
        return 1;
    }
    // Blocks of keystrokes, the text box's and the setter's taking turns so that both see the same
    // load of the machine.
    constexpr int kBlocks = 10;
    std::vector<double> typed, peer;
    std::string direct;
    for (int block = 0; block < kBlocks; ++block) {
        const auto panelBlock = [&] {
            auto* section = new ThumbnailSettingsSection(editor, {});
            section->resize(264, 900);
            section->show();
            QTextEdit* text = section->textControls()->textEditor();
            text->setFocus();
            text->moveCursor(QTextCursor::End);
            const std::vector<double> steps = bench::paintedSteps(view, pictures, kKeystrokes / kBlocks, [&](int i) {
                const QString key(QChar::fromLatin1(letter(i)));
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
                QCoreApplication::sendEvent(text, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
                QCoreApplication::sendEvent(text, &release);
            });
            typed.insert(typed.end(), steps.begin(), steps.end());
            delete section;
        };
        const auto setterBlock = [&] {
            const std::vector<double> steps = bench::paintedSteps(view, pictures, kKeystrokes / kBlocks, [&](int i) {
                direct = editor.thumbnailSettings().overlayText;
                direct.push_back(letter(i));
                ThumbnailSettings slide = editor.thumbnailSettings();
                slide.overlayText = direct;
                editor.setThumbnailSettings(slide);
            });
            peer.insert(peer.end(), steps.begin(), steps.end());
        };
        if (block % 2 == 0) {
            panelBlock();
            setterBlock();
        } else {
            setterBlock();
            panelBlock();
        }
    }
    std::printf("Typing %d characters in the opening slide's text over %zu clips (canvas %.0f x %.0f), keystroke to "
                "repainted canvas:\n",
                kKeystrokes, clips, view.canvasFrame().width(), view.canvasFrame().height());
    std::printf("  through the text box: median %.1f ms (goal < 16.7), 95th percentile %.1f ms\n",
                1000 * percentile(typed, 0.5), 1000 * percentile(typed, 0.95));
    std::printf("  the setter alone:     median %.1f ms, 95th percentile %.1f ms; ratio of medians %.2f\n",
                1000 * percentile(peer, 0.5), 1000 * percentile(peer, 0.95),
                percentile(typed, 0.5) / percentile(peer, 0.5));
    std::printf("  the slide's text at the end: %zu characters (goal %d)\n", editor.thumbnailSettings().overlayText.size(),
                2 * kKeystrokes);
    return 0;
}
