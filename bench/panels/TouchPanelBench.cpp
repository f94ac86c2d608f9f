// The Touch panel over the standard scene lengthened to two hours (432,000 cursor events) with
// 5,000 touch gestures, paused inside the selected one, the panel open.
// 1. A drag of the selected gesture's move handle on a 1280 x 720 canvas, 100 pointer moves: from
//    each move to the repainted canvas (goal: median under 16.7 ms), beside the same moves of the
//    gesture made through the timeline's setter without the handle (the peer), in blocks of ten
//    that take turns.
// 2. Opening the panel: from making it to its list painted, and the longest main-thread stall
//    meanwhile (the lateness of a 1 ms timer), beside opening it over 10 gestures, taking turns.
// Usage: zelvo_bench_panels_touch [rounds=5]
// Run on an X server for real painting: DISPLAY=:N (offscreen without one). The recordings are made
// once by ffmpeg's test sources in the user's cache folder.

#include "support/BenchEditor.h"
#include "support/BenchMovies.h"
#include "support/CanvasWait.h"
#include "support/StallProbe.h"
#include "support/Timing.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/tests/StandardScene.h"
#include "editor/touch/TouchGestureList.h"
#include "editor/touch/TouchPanel.h"
#include "platform/core/XdgFolders.h"
#include "state/EditorState.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using namespace zelvo;

namespace {

constexpr double kProjectSeconds = 7200;
constexpr int kGestures = 5000;
constexpr int kFewGestures = 10;
constexpr int kMoves = 100;
constexpr int kBlock = 10;
constexpr double kPlayhead = 2.0;

using bench::percentile;

// `count` gestures of every kind spread evenly over the project, the first around the playhead.
std::vector<TouchGesture> gestures(int count) {
    std::vector<TouchGesture> out;
    out.reserve(std::size_t(count));
    const double spacing = kProjectSeconds / count;
    for (int i = 0; i < count; ++i) {
        TouchGesture g =
            TouchGesture::made(kTouchGestureKinds[std::size_t(i) % std::size(kTouchGestureKinds)],
                               kPlayhead - 0.2 + i * spacing);
        g.move({0.2 + 0.6 * (i % 7) / 6.0, 0.25 + 0.5 * (i % 5) / 4.0});
        out.push_back(std::move(g));
    }
    return out;
}

void sendMouse(QWidget& widget, QEvent::Type type, QPointF at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, {});
    QApplication::sendEvent(&widget, &event);
}

// Where the i-th move takes the gesture's centre: back and forth around where it began.
QPointF moveTarget(QPointF origin, int i) {
    return origin + QPointF(40 * std::sin(i * 0.7), 25 * std::cos(i * 0.45) - 25);
}

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

struct Opening {
    double seconds = 0;
    double worstStallMs = 0;
    bool complete = false;
};

// The panel made and shown, until its list has painted its rows.
Opening openPanel(EditorState& editor, std::size_t rows) {
    QCoreApplication::processEvents();
    bench::StallProbe probe;
    probe.start();
    PaintWatch watch;
    auto panel = std::make_unique<TouchPanel>(editor);
    panel->gestureList()->viewport()->installEventFilter(&watch);
    panel->resize(296, 1400);
    panel->show();
    while (!(watch.painted && panel->gestureList()->gestures()->rowCount() == int(rows)) &&
           probe.seconds() < 30)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    return {probe.seconds(), probe.worstStallMs(), watch.painted};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path media = xdgFolder(XdgFolder::cache) / "zelvo-bench" / "panels";
    if (!bench::makeScreenAndCamera(media)) {
        std::fprintf(stderr, "could not make the recordings with ffmpeg\n");
        return 1;
    }
    bench::BenchEditor workspace;
    EditorState& editor = workspace.editor();
    ProjectDocument document =
        editor::testing::standardScene(media / "screen.mp4", media / "camera.mp4", kProjectSeconds);
    const std::vector<TouchGesture> many = gestures(kGestures), few = gestures(kFewGestures);
    document.timeline.touchGestures = many;
    editor.setDocument(document);
    editor.setPlayhead(kPlayhead);
    editor.setRightPanelMode(RightPanelMode::touch);
    const Uuid selected = many.front().id;
    editor.setSelectedTouchGestureID(selected);
    const std::size_t pictures = editor.layers().size();

    editor::CanvasView view(editor);
    view.resize(1360, 800);  // a 1280 x 720 canvas
    view.show();
    auto panel = std::make_unique<TouchPanel>(editor);
    panel->resize(296, 1400);
    panel->show();
    if (!bench::canvasSettled(view, pictures, 30000) || view.touchGestureHandles().empty()) {
        std::fprintf(stderr, "the canvas showed no first frame with the gesture's handles\n");
        return 1;
    }

    // 1. The move handle dragged, and the same moves through the setter.
    const auto handles = view.touchGestureHandles();
    const auto move = std::find_if(handles.begin(), handles.end(), [](const editor::GestureHandle& h) {
        return h.kind == editor::GestureHandleKind::move;
    });
    const QPointF origin(move->center.x, move->center.y);
    const Rect content =
        editor::screenLayerFrame(editor.layers(), view.canvasFrame().size, editor.background().contentPadding)
            .offsetBy(view.canvasFrame().x(), view.canvasFrame().y());
    std::vector<double> handle, setter;
    int next = 0;
    for (int block = 0; block < kMoves / kBlock; ++block) {
        const int first = next;
        sendMouse(view, QEvent::MouseButtonPress, origin);
        const auto dragged = bench::paintedSteps(view, pictures, kBlock, [&](int i) {
            sendMouse(view, QEvent::MouseMove, moveTarget(origin, first + i));
        });
        sendMouse(view, QEvent::MouseButtonRelease, moveTarget(origin, first + kBlock - 1));
        handle.insert(handle.end(), dragged.begin(), dragged.end());
        // Back where the drag began, so every block starts from the same place.
        const auto set = [&](QPointF at) {
            std::vector<TouchGesture> list = editor.timeline().touchGestures();
            const auto it = std::find_if(list.begin(), list.end(),
                                         [&](const TouchGesture& g) { return g.id == selected; });
            *it = editor::gestureMovedTo(*it, editor::touchPointInContent({at.x(), at.y()}, content));
            editor.timeline().setTouchGestures(std::move(list));
        };
        set(origin);
        bench::canvasSettled(view, pictures, 5000);
        editor.pushUndo();  // as the drag takes one step
        const auto direct =
            bench::paintedSteps(view, pictures, kBlock, [&](int i) { set(moveTarget(origin, first + i)); });
        setter.insert(setter.end(), direct.begin(), direct.end());
        set(origin);
        bench::canvasSettled(view, pictures, 5000);
        next += kBlock;
    }
    std::printf("move handle of one of %d gestures dragged over a %.0f x %.0f canvas, %d moves:\n", kGestures,
                view.canvasFrame().width(), view.canvasFrame().height(), kMoves);
    std::printf("  pointer move to repainted canvas: median %.1f ms (goal < 16.7), 95th percentile %.1f ms\n",
                1000 * percentile(handle, 0.5), 1000 * percentile(handle, 0.95));
    std::printf(
        "  the setter alone:                 median %.1f ms, 95th percentile %.1f ms; ratio of medians "
        "%.2f\n",
        1000 * percentile(setter, 0.5), 1000 * percentile(setter, 0.95),
        percentile(handle, 0.5) / percentile(setter, 0.5));
    std::fflush(stdout);

    // 2. Opening the panel over many gestures and over few, taking turns.
    panel.reset();
    std::vector<double> manyOpen, fewOpen, manyStall, fewStall;
    bool complete = true;
    const auto openWith = [&](const std::vector<TouchGesture>& list, std::vector<double>& seconds,
                              std::vector<double>& stalls) {
        editor.timeline().setTouchGestures(list);
        editor.setSelectedTouchGestureID(list.front().id);
        bench::canvasSettled(view, pictures, 5000);
        const Opening o = openPanel(editor, list.size());
        complete &= o.complete;
        seconds.push_back(o.seconds);
        stalls.push_back(o.worstStallMs);
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            openWith(few, fewOpen, fewStall);
            openWith(many, manyOpen, manyStall);
        } else {
            openWith(many, manyOpen, manyStall);
            openWith(few, fewOpen, fewStall);
        }
    }
    std::printf("\nopening the Touch panel, medians of %d rounds%s:\n", rounds,
                complete ? "" : " (SOME NEVER PAINTED)");
    std::printf(
        "  %d gestures: %.1f ms to the painted list, longest main-thread stall %.1f ms (worst %.1f)\n",
        kGestures, 1000 * percentile(manyOpen, 0.5), percentile(manyStall, 0.5),
        *std::max_element(manyStall.begin(), manyStall.end()));
    std::printf(
        "  %d gestures:   %.1f ms to the painted list, longest main-thread stall %.1f ms (worst %.1f)\n",
        kFewGestures, 1000 * percentile(fewOpen, 0.5), percentile(fewStall, 0.5),
        *std::max_element(fewStall.begin(), fewStall.end()));
    std::printf("  ratio of medians (%d / %d): %.2f\n", kGestures, kFewGestures,
                percentile(manyOpen, 0.5) / percentile(fewOpen, 0.5));
    return 0;
}
