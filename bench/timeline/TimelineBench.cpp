// The timeline editor's costs, each against a peer in the same run:
//   paint  a project at 400 points per second in a 1920-wide view, 6 tracks of 500 clips an hour,
//          216,000 cursor events an hour with 2,000 clicks (each a click-zoom region) and 500 view
//          keyframes an hour: a full repaint (goal <= 4 ms) and a playhead tick (goal <= 0.5 ms), at
//          10 minutes, 1 hour and 10 hours; flat means the 10-hour figure over the 10-minute one near 1
//   drag   one step of a clip's edge drag, from the pointer event through the edit and the published
//          change to the repainted timeline (goal <= 16 ms), in the 1-hour project; then the same in the
//          editor window with the real canvas over a 1080p screen recording: the step on the main
//          thread (the edit, the timeline and the canvas's rebuild) and until the canvas has painted
//          the frame composed after it (goal <= 16 ms), with the playhead inside the trimmed clip
//          and with the edge crossing it, so that what the canvas shows changes
//   wave   the waveform of a 1-hour 48 kHz stereo AAC track against `ffmpeg -i mic.m4a -f null -`
//          (goal <= 1.3); the track is made once by ffmpeg and kept in the cache folder (or --media)
//          then the 1-hour project at 2, 10, 50 and 400 points per second (or --zoom N alone)
// Usage: zelvo_bench_timeline [paint|drag|canvas|wave|all] [--runs N] [--zoom N] [--media DIR]

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "capture/WaveformExtractor.h"
#include "editor/canvas/CanvasView.h"
#include "editor/shell/EditorView.h"
#include "editor/timeline/TimelineCanvas.h"
#include "editor/timeline/TimelineView.h"
#include "platform/core/PrivateFolders.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/XdgFolders.h"
#include "state/AppState.h"
#include "state/EditorPreferences.h"
#include "state/EditorState.h"
#include "state/testing/FakeRecordingCoordinator.h"

namespace fs = std::filesystem;
using namespace zelvo;
using Steady = std::chrono::steady_clock;

namespace {

int runs = 40;
std::vector<double> zooms = {2, 10, 50, 400};

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Project {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> store;
    std::unique_ptr<EditorState> editor;
};

std::unique_ptr<Project> makeProject(double hours) {
    auto project = std::make_unique<Project>();
    const fs::path root = project->dir.path().toStdString();
    fs::create_directories(root / "resources" / "Backgrounds");
    project->store = std::make_unique<UserDefaults>(root / "zelvo.conf");
    project->editor =
        std::make_unique<EditorState>(EditorPreferences(*project->store, BundleResources(root / "resources")));
    EditorState& editor = *project->editor;
    editor.setSuppressPreferencePersistence(true);
    const double duration = hours * 3600;
    const int clips = std::max(1, static_cast<int>(500 * hours));
    std::vector<Track> tracks;
    const Track::TrackType types[] = {Track::TrackType::screenVideo, Track::TrackType::cameraVideo,
                                      Track::TrackType::voiceAudio,  Track::TrackType::systemAudio,
                                      Track::TrackType::transcription, Track::TrackType::drawing};
    for (auto type : types) {
        Track track;
        track.type = type;
        track.name = std::string(enumTable(type).rawValue(type));
        const double length = duration / clips;
        for (int i = 0; i < clips; ++i) {
            Clip clip;
            clip.startTime = i * length;
            clip.duration = length;
            clip.trimIn = i * length;
            track.clips.push_back(clip);
        }
        tracks.push_back(std::move(track));
    }
    std::mt19937 random(7);
    std::vector<CursorEvent> events(static_cast<std::size_t>(216000 * hours));
    const std::size_t clickEvery = events.size() / std::max<std::size_t>(1, static_cast<std::size_t>(2000 * hours));
    for (std::size_t i = 0; i < events.size(); ++i) {
        events[i].id = Uuid::random();
        events[i].timestamp = duration * static_cast<double>(i) / static_cast<double>(events.size());
        events[i].position = {std::uniform_real_distribution<double>(0, 1)(random), 0.5};
        events[i].type.kind = i % clickEvery == 0 ? CursorEvent::EventType::Kind::leftClick
                                                  : CursorEvent::EventType::Kind::move;
    }
    std::vector<ViewKeyframe> keyframes(static_cast<std::size_t>(500 * hours));
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        keyframes[i].time = duration * static_cast<double>(i) / static_cast<double>(keyframes.size());
        keyframes[i].name = "View";
    }
    Timeline& timeline = editor.timeline();
    timeline.setTracks(std::move(tracks));
    timeline.setDuration(duration);
    timeline.setOutPoint(duration);
    timeline.setCursorEvents(std::move(events));
    editor.setViewKeyframes(std::move(keyframes));
    editor.setPlayhead(duration / 2);
    return project;
}

// A 1920-wide timeline over the project at `zoom` points per second, scrolled to `time`.
std::unique_ptr<editor::TimelineView> showView(EditorState& editor, double time, double zoom = 400) {
    auto view = std::make_unique<editor::TimelineView>(editor);
    view->resize(1920, 400);
    view->show();
    QCoreApplication::processEvents();
    view->setPixelsPerSecond(zoom);
    view->setScrollX(std::max(0.0, time * zoom - 800));
    return view;
}

struct PaintFigures {
    double full = 0, tick = 0;
};

PaintFigures measurePaint(double hours, double zoom = 400) {
    auto project = makeProject(hours);
    EditorState& editor = *project->editor;
    const auto view = showView(editor, editor.playhead(), zoom);
    editor::TimelineCanvas& canvas = *view->canvas();
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter warm(&image);
        canvas.paintArea(warm, canvas.rect());
    }
    std::vector<double> full, tick;
    for (int i = 0; i < runs; ++i) {
        QPainter p(&image);
        const auto start = Steady::now();
        canvas.paintArea(p, canvas.rect());
        full.push_back(ms(Steady::now() - start));
    }
    for (int i = 0; i < runs; ++i) {
        const double before = editor.playhead();
        const double after = before + 1.0 / 30;
        editor.setPlayhead(after);
        QPainter p(&image);
        const auto start = Steady::now();
        canvas.paintArea(p, canvas.playheadStrip(before));
        canvas.paintArea(p, canvas.playheadStrip(after));
        tick.push_back(ms(Steady::now() - start));
        QCoreApplication::processEvents();
    }
    return {median(full), median(tick)};
}

void paint() {
    const double lengths[] = {1.0 / 6, 1, 10};
    PaintFigures figures[3];
    for (int i = 0; i < 3; ++i) {
        figures[i] = measurePaint(lengths[i]);
        std::printf("paint  %5.2f h: full repaint %.3f ms (goal <= 4), playhead tick %.3f ms (goal <= 0.5)\n",
                    lengths[i], figures[i].full, figures[i].tick);
    }
    std::printf("paint  flat: 10 h / 10 min full %.2f, tick %.2f\n", figures[2].full / figures[0].full,
                figures[2].tick / figures[0].tick);
    // The 1-hour project at other zooms, down to about what zoom-to-fit gives it in a 1920-wide view.
    for (const double zoom : zooms) {
        const PaintFigures at = measurePaint(1, zoom);
        std::printf("paint  1 h at %g points a second: full repaint %.3f ms (goal <= 4), playhead tick %.3f ms\n",
                    zoom, at.full, at.tick);
    }
}

double runFfmpeg(const QStringList& arguments) {
    QProcess process;
    const auto start = Steady::now();
    process.start("ffmpeg", arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return -1;
    return ms(Steady::now() - start) / 1000;
}

void drag() {
    auto project = makeProject(1);
    EditorState& editor = *project->editor;
    const Clip& clip = editor.timeline().tracks()[0].clips[250];
    const auto view = showView(editor, clip.startTime);
    editor::TimelineCanvas& canvas = *view->canvas();
    const auto row = canvas.row(editor::TimelineCanvas::Row::Kind::track, 0);
    const QPointF handle(canvas.xForTime(clip.endTime()) - 3, row->top + row->height / 2);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, handle, Qt::LeftButton);
    std::vector<double> steps;
    for (int i = 1; i <= runs; ++i) {
        const auto start = Steady::now();
        send(QEvent::MouseMove, handle + QPointF(i * 3, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
        canvas.repaint();
        steps.push_back(ms(Steady::now() - start));
    }
    send(QEvent::MouseButtonRelease, handle + QPointF(runs * 3, 0), Qt::NoButton);
    std::printf("drag   edge-drag step, event to repainted timeline: %.3f ms median, %.3f ms worst (goal <= 16; "
                "the timeline alone)\n",
                median(steps), *std::max_element(steps.begin(), steps.end()));
}


// Sends a left-button drag step to `widget` at `at`.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void canvasDrag(const fs::path& media) {
    // A 30-second 1080p30 screen recording with moving detail and a key frame every 2 s, as a
    // recording has; made once.
    constexpr double kMovieSeconds = 30;
    fs::create_directories(media);
    const fs::path movie = media / "screen-30s-1080p30.mp4";
    if (!fs::exists(movie)) {
        std::printf("canvas making a 30-second 1080p screen recording (once)...\n");
        std::fflush(stdout);
        if (runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "30",
                       "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p",
                       QString::fromStdString(movie.string())}) < 0) {
            std::printf("canvas ffmpeg could not make the recording\n");
            return;
        }
    }
    auto project = makeProject(1);
    const fs::path root = project->dir.path().toStdString();
    AppStateServices services;
    services.recordingCoordinator = std::make_unique<testing::FakeRecordingCoordinator>();
    const PrivateFolders folders(PrivateFolderRoots{root / "tmp", root / "support", root / "logs", {}});
    services.folders = &folders;
    AppState app(EditorPreferences(*project->store, BundleResources(root / "resources")), std::move(services));
    EditorState* editorPtr = project->editor.get();
    app.setEditorState(std::move(project->editor));
    EditorState& editor = *editorPtr;
    // The screen track plays the recording as the layer's clips, each from a place inside it.
    VideoLayer layer;
    layer.name = "Display 1";
    layer.source.type = CapturedSourceType::screen;
    layer.source.fileURL = movie;
    editor.setLayers({layer});
    std::vector<Track> tracks = editor.timeline().tracks();
    for (Clip& clip : tracks[0].clips) {
        clip.layerID = layer.id;
        clip.trimIn = std::fmod(clip.trimIn, kMovieSeconds - 2 * clip.duration);
        clip.trimOut = clip.trimIn + clip.duration;
    }
    tracks[0].sourceURL = movie;
    editor.timeline().setTracks(std::move(tracks));
    app.setPhase(AppPhase::editing());

    EditorShellServices shell;
    shell.parts.canvas = [](EditorState& e, QWidget* parent) -> QWidget* { return new editor::CanvasView(e, parent); };
    shell.parts.timeline = [](EditorState& e, QWidget* parent) -> QWidget* {
        return new editor::TimelineView(e, parent);
    };
    EditorView window(app, shell);
    window.resize(1920, 1080);
    window.show();
    auto* canvasView = qobject_cast<editor::CanvasView*>(window.canvas());
    auto* timeline = qobject_cast<editor::TimelineView*>(window.timeline());
    const auto waitForCanvas = [&] {
        const auto until = Steady::now() + std::chrono::seconds(10);
        while (Steady::now() < until &&
               !(canvasView->isIdle() && canvasView->paintedFrame().generation == canvasView->generation() &&
                 canvasView->paintedFrame().serial == canvasView->composedFrame().serial))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    timeline->setPixelsPerSecond(400);
    const Clip clip = editor.timeline().tracks()[0].clips[250];

    struct Figures {
        std::vector<double> step, painted;
    };
    // Drags the clip's left edge to the right with the playhead at `playhead`: `runs` steps of 3
    // points in one drag, or (`oneStep`) `runs` drags of one step each, each undone after it.
    const auto measure = [&](double playhead, bool oneStep) {
        editor.playback().seek(playhead);
        timeline->setScrollX(clip.startTime * 400 - 800);
        waitForCanvas();
        editor::TimelineCanvas& canvas = *timeline->canvas();
        const auto row = canvas.row(editor::TimelineCanvas::Row::Kind::track, 0);
        const QPointF handle(canvas.xForTime(clip.startTime) + 3, row->top + row->height / 2);
        Figures figures;
        const auto step = [&](QPointF to) {
            const auto start = Steady::now();
            sendMouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
            QCoreApplication::processEvents();
            canvas.repaint();
            canvasView->repaint();
            figures.step.push_back(ms(Steady::now() - start));
            waitForCanvas();
            figures.painted.push_back(ms(Steady::now() - start));
        };
        const auto release = [&](QPointF at) {
            sendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton);
            editor.undo();
            waitForCanvas();
        };
        if (oneStep) {
            for (int i = 0; i < runs; ++i) {
                sendMouse(canvas, QEvent::MouseButtonPress, handle, Qt::LeftButton);
                step(handle + QPointF(3, 0));
                release(handle + QPointF(3, 0));
            }
        } else {
            sendMouse(canvas, QEvent::MouseButtonPress, handle, Qt::LeftButton);
            for (int i = 1; i <= runs; ++i) step(handle + QPointF(i * 3, 0));
            release(handle + QPointF(runs * 3, 0));
        }
        return figures;
    };
    const auto report = [](const char* what, const Figures& f) {
        std::printf("canvas %s: main thread %.3f ms median, %.3f ms worst; until the canvas painted %.3f ms median, "
                    "%.3f ms worst (goal <= 16)\n",
                    what, median(f.step), *std::max_element(f.step.begin(), f.step.end()), median(f.painted),
                    *std::max_element(f.painted.begin(), f.painted.end()));
    };
    report("edge drag, playhead inside the clip", measure(clip.startTime + clip.duration / 2, false));
    // 3 points at 400 points per second is 7.5 ms: the step trims away the frame under the playhead,
    // which then shows the end of the clip before.
    report("edge drag step passing the playhead", measure(clip.startTime + 0.004, true));
}

void wave(const fs::path& media) {
    fs::create_directories(media);
    const fs::path mic = media / "mic.m4a";
    if (!fs::exists(mic)) {
        std::printf("wave   making a 1-hour 48 kHz stereo AAC track (once)...\n");
        const QString path = QString::fromStdString(mic.string());
        if (runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=3600",
                       "-f", "lavfi", "-i", "anoisesrc=color=pink:sample_rate=48000:amplitude=0.2:duration=3600",
                       "-filter_complex", "[0][1]amerge=inputs=2", "-ac", "2", "-c:a", "aac", "-b:a", "128k", path}) < 0) {
            std::printf("wave   ffmpeg could not make the track\n");
            return;
        }
    }
    std::vector<double> ours, peer;
    const int times = std::max(1, std::min(runs, 3));
    for (int i = 0; i < times; ++i) {
        peer.push_back(runFfmpeg({"-v", "error", "-i", QString::fromStdString(mic.string()), "-f", "null", "-"}));
        const auto start = Steady::now();
        const WaveformData data = WaveformExtractor::extractSync(mic, 3840, 0, std::nullopt);
        ours.push_back(ms(Steady::now() - start) / 1000);
        if (data.samples.empty()) std::printf("wave   the extractor read nothing\n");
    }
    std::printf("wave   1-hour track: extraction %.2f s, ffmpeg decode %.2f s, ratio %.2f (goal <= 1.3)\n", median(ours),
                median(peer), median(ours) / median(peer));
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string what = "all";
    fs::path media = xdgFolder(XdgFolder::cache) / "zelvo-bench" / "timeline";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--zoom" && i + 1 < argc)
            zooms = {std::max(0.01, std::atof(argv[++i]))};
        else if (arg == "--media" && i + 1 < argc)
            media = argv[++i];
        else
            what = arg;
    }
    if (what == "paint" || what == "all") paint();
    if (what == "drag" || what == "all") drag();
    if (what == "canvas" || what == "all") canvasDrag(media);
    if (what == "wave" || what == "all") wave(media);
    return 0;
}
