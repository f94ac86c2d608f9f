// Editor-state figures, each against its peer in the same run:
// - resident memory added by 20 undo steps on a timeline of 500,000 cursor events, against the size
//   of one copy of those events;
// - 20 undo steps with 5,000 touch gestures on a two-hour timeline: time against the 20 steps over
//   500,000 cursor events, and resident memory against one copy of the gestures;
// - one playback tick with 6 audio tracks of 200 clips and 200 view keyframes over 10 layers,
//   against the 1/30 s tick;
// - a ripple delete on a timeline of 300,000 cursor events, against one pass copying the events.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <map>

#include "platform/core/UserDefaults.h"
#include "platform/core/testing/ManualTimerSource.h"
#include "state/EditorState.h"
#include "state/testing/FakeAudioPlayer.h"

namespace zelvo {
namespace {

using namespace std::chrono_literals;

std::vector<CursorEvent> cursorEvents(std::size_t count) {
    std::vector<CursorEvent> events(count);
    for (std::size_t i = 0; i < count; ++i) {
        events[i].id = Uuid::random();
        events[i].timestamp = static_cast<double>(i) / 60.0;
        events[i].position = {0.5, 0.5};
        if (i % 97 == 0) events[i].type.kind = CursorEvent::EventType::Kind::leftClick;
    }
    return events;
}

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct Environment {
    QTemporaryDir dir;
    UserDefaults store{std::filesystem::path(dir.path().toStdString()) / "zelvo.conf"};
    std::filesystem::path folder{dir.path().toStdString()};
    testing::ManualClock clock;
    testing::ManualTimerSource timers{clock};
    testing::FakeAudioPlayerFactory players;

    std::unique_ptr<EditorState> editor() {
        auto e = std::make_unique<EditorState>(EditorPreferences(store, BundleResources(folder)),
                                               EditorServices{&clock, &timers, &players});
        e->setSuppressPreferencePersistence(true);
        return e;
    }
    std::filesystem::path audioFile(const std::string& name) {
        std::ofstream(folder / name) << "x";
        return folder / name;
    }
};

Environment& environment() {
    static Environment env;
    return env;
}

std::map<std::string, double> gMedianSeconds;

// ---- undo ----------------------------------------------------------------------------------------

void BM_pushUndo20(benchmark::State& state) {
    auto editor = environment().editor();
    editor->timeline().setCursorEvents(cursorEvents(500000));
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) editor->pushUndo();
    }
}

void undoMemoryFigure() {
    auto editor = environment().editor();
    editor->timeline().setCursorEvents(cursorEvents(500000));
    const double oneCopy = 500000.0 * sizeof(CursorEvent);
    const long before = residentBytes();
    for (int i = 0; i < 20; ++i) editor->pushUndo();
    const long after = residentBytes();
    std::printf(
        "undo: 20 steps over 500000 cursor events add %.1f KiB resident; one copy of the events is "
        "%.1f MiB; growth %.3f%% of one copy (goal < 10%%)\n",
        (after - before) / 1024.0, oneCopy / (1024.0 * 1024.0), 100.0 * (after - before) / oneCopy);
}

// Five thousand gestures over two hours, five fingers wherever the kind takes them.
std::vector<TouchGesture> touchGestures(std::size_t count, double seconds) {
    std::vector<TouchGesture> gestures;
    gestures.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TouchGesture g = TouchGesture::made(kTouchGestureKinds[i % 8], seconds * double(i) / double(count));
        g.fingerCount = 5;
        g.rebuildFingers();
        gestures.push_back(std::move(g));
    }
    return gestures;
}

std::size_t gestureBytes(const std::vector<TouchGesture>& gestures) {
    std::size_t bytes = gestures.size() * sizeof(TouchGesture);
    for (const TouchGesture& g : gestures) {
        bytes += g.fingers.size() * sizeof(TouchFinger);
        for (const TouchFinger& f : g.fingers) bytes += f.path.size() * sizeof(TouchPathPoint);
    }
    return bytes;
}

std::unique_ptr<EditorState> twoHourTouchEditor() {
    auto editor = environment().editor();
    editor->timeline().setDuration(7200);
    editor->timeline().setCursorEvents(cursorEvents(7200 * 60));
    editor->timeline().setTouchGestures(touchGestures(5000, 7200));
    return editor;
}

void BM_pushUndo20Touch(benchmark::State& state) {
    auto editor = twoHourTouchEditor();
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) editor->pushUndo();
    }
}

void touchUndoMemoryFigure() {
    auto editor = twoHourTouchEditor();
    const double oneCopy = double(gestureBytes(editor->timeline().touchGestures()));
    const long before = residentBytes();
    for (int i = 0; i < 20; ++i) editor->pushUndo();
    const long after = residentBytes();
    std::printf(
        "undo: 20 steps over 5000 touch gestures (two hours, 432000 cursor events) add %.1f KiB resident; one "
        "copy of the gestures is %.1f MiB; growth %.1f%% of one copy\n",
        (after - before) / 1024.0, oneCopy / (1024.0 * 1024.0), 100.0 * (after - before) / oneCopy);
}

// ---- playback tick -------------------------------------------------------------------------------

void BM_playbackTick(benchmark::State& state) {
    Environment& env = environment();
    auto editor = env.editor();
    editor->timeline().setDuration(36000);
    std::vector<VideoLayer> layers(10);
    for (std::size_t i = 0; i < layers.size(); ++i) layers[i].name = "Layer " + std::to_string(i);
    editor->setLayers(layers);
    std::vector<Track> tracks;
    for (int t = 0; t < 6; ++t) {
        Track track;
        track.name = "Audio " + std::to_string(t);
        track.type = t == 0 ? Track::TrackType::voiceAudio : Track::TrackType::systemAudio;
        track.sourceURL = env.audioFile("audio" + std::to_string(t) + ".m4a");
        for (int c = 0; c < 200; ++c) {
            Clip clip;
            clip.startTime = c * 180.0;
            clip.duration = 170;
            clip.trimIn = c * 10.0;
            track.clips.push_back(clip);
        }
        tracks.push_back(track);
    }
    editor->timeline().setTracks(tracks);
    std::vector<ViewKeyframe> keyframes;
    for (int k = 0; k < 200; ++k) {
        ViewKeyframe keyframe;
        keyframe.time = k * 150.0;
        for (auto& layer : layers) {
            layer.position = {0.3 + 0.001 * k, 0.5};
            keyframe.layerStates[layer.id] =
                ViewKeyframe::LayerState{layer.position, layer.size, 0, true, 1, {}};
        }
        keyframes.push_back(keyframe);
    }
    editor->setViewKeyframes(keyframes);
    editor->playback().buildAudioPlayers();
    editor->playback().play();
    for (auto _ : state) {
        env.timers.advance(33'333'333ns);
        if (editor->playhead() > 35000) {
            state.PauseTiming();
            editor->playback().seek(0);
            state.ResumeTiming();
        }
    }
    editor->playback().pause();
}

// ---- ripple delete -------------------------------------------------------------------------------

struct RippleTimeline {
    std::unique_ptr<EditorState> editor = environment().editor();
    Uuid deleted;
    RippleTimeline() {
        VideoLayer layer;
        editor->setLayers({layer});
        Track track;
        for (int c = 0; c < 500; ++c) {
            Clip clip;
            clip.layerID = layer.id;
            clip.startTime = c * 10.0;
            clip.duration = 10;
            track.clips.push_back(clip);
        }
        deleted = track.clips[250].id;
        editor->timeline().setDuration(5000);
        editor->timeline().setTracks({track});
        editor->timeline().setCursorEvents(cursorEvents(300000));
    }
};

void BM_rippleDelete(benchmark::State& state) {
    RippleTimeline t;
    for (auto _ : state) {
        t.editor->selectClip(t.deleted);
        t.editor->deleteSelectedItem();
        state.PauseTiming();
        t.editor->undo();
        state.ResumeTiming();
    }
}

void BM_copyEvents(benchmark::State& state) {
    RippleTimeline t;
    for (auto _ : state) {
        std::vector<CursorEvent> copy = t.editor->timeline().cursorEvents();
        benchmark::DoNotOptimize(copy.data());
        state.PauseTiming();
        copy = {};
        state.ResumeTiming();
    }
}

BENCHMARK(BM_pushUndo20)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_pushUndo20Touch)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_playbackTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_copyEvents)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_rippleDelete)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the medians for the ratios printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.aggregate_name == "median")
                gMedianSeconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace zelvo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zelvo::undoMemoryFigure();
    zelvo::touchUndoMemoryFigure();
    benchmark::Initialize(&argc, argv);
    zelvo::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& m = zelvo::gMedianSeconds;
    if (m.count("BM_playbackTick"))
        std::printf("playback tick: %.1f us, %.3f%% of the 1/30 s tick (goal < 1%%)\n",
                    m["BM_playbackTick"] * 1e6, 100.0 * m["BM_playbackTick"] * 30);
    if (m.count("BM_pushUndo20Touch") && m.count("BM_pushUndo20"))
        std::printf("20 undo steps with 5000 touch gestures: %.1f us against %.1f us over 500000 cursor events: "
                    "ratio %.2f\n",
                    m["BM_pushUndo20Touch"] * 1e6, m["BM_pushUndo20"] * 1e6,
                    m["BM_pushUndo20Touch"] / m["BM_pushUndo20"]);
    if (m.count("BM_rippleDelete") && m.count("BM_copyEvents"))
        std::printf(
            "ripple delete: %.2f ms against %.2f ms for one copy of the events: ratio %.2f (goal <= 3)\n",
            m["BM_rippleDelete"] * 1e3, m["BM_copyEvents"] * 1e3, m["BM_rippleDelete"] / m["BM_copyEvents"]);
    benchmark::Shutdown();
    return 0;
}
