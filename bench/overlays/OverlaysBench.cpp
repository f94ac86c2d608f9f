// The overlays' costs on the main thread, each against a peer in the same run:
//   select  one drag event on the region selector, from the pointer event to the repainted panel
//           sent to the window system, on a 3840 x 2160 screen (goal <= 8 ms): drawing out, moving
//           and resizing a selection with a grid; peer: one plain QPainter fill of the whole screen
//   hover   the window picker's hover moving between windows among 100 top-level windows, from the
//           pointer event to the repainted panel sent to the window system (goal <= 2 ms); peer: the
//           same panel painted whole
//           Both also print the time until the window system answers once it has drawn the change.
//   draw    one refresh of the live drawing (the listener handed its list, kept as the Instant
//           compositor's hand-over keeps it, the layer composed on its worker and the panel repainted
//           with it) with 1,000 visible strokes of 200 points: the main thread's time (goal <= 4 ms),
//           apart from the worker's time per layer and the time to the repaint; the same after
//           10,000 faded strokes; also one pointer move drawing a new stroke over them, and a refresh
//           while the take is paused; peer: a plain QPainter fill of the panel
//           pointer to screen: a pointer move every 8 ms drawing a new stroke while the others fade
//           (the refresh ticks falling among the moves, as they do), from the move to the panel
//           showing the layer that holds it (goal <= 16.7 ms, the median and the slowest), apart from
//           the time until the worker has also painted the rest of a refresh, for 1,000
//           strokes, 1,000 after 10,000 faded ones and 100; peer: a plain QPainter fill of the panel
// The screen is 3840 x 2160 (or --screen's) through the offscreen platform's screen description. For
// the costs on a real window system run it on an X server of that size (QT_QPA_PLATFORM=xcb, e.g.
// Xvfb's "-screen 0 3840x2160x24"): there the toolkit also clears, copies and puts each painted pixel, and
// the drawing panel's worker puts the layers onto the window itself.
// Usage: zelvo_bench_overlays [select|hover|draw|pointer|all] [--runs N] [--screen WIDTHxHEIGHT]

#include "overlays/DrawingOverlay.h"
#include "overlays/LayerSurface.h"
#include "overlays/RegionSelector.h"
#include "overlays/WindowPicker.h"
#include "platform/core/testing/EventCounter.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace zelvo;
using namespace zelvo::overlays;
using Steady = std::chrono::steady_clock;

namespace {

int runs = 60;

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Until the panels are painted and what they draw is sent to the window system.
void flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void send(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The peer: the whole area filled once with the veil's colour.
double plainFill(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(image.rect(), QColor(0, 0, 0, 140));
        p.end();
        times.push_back(ms(Steady::now() - t0));
    }
    return median(times);
}

// Each step's time on the main thread, from the event to the painted panel sent to the window
// system, and to the window system's answer once it has drawn it (the same offscreen).
struct EventTiming {
    double main = 0, drawn = 0;
};

template <typename Step>
EventTiming perEvent(Step step) {
    std::vector<double> main, drawn;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Steady::now();
        step(i);
        flush();
        const auto t1 = Steady::now();
        waitForToolkitDrawing();
        main.push_back(ms(t1 - t0));
        drawn.push_back(ms(Steady::now() - t0));
    }
    return {median(main), median(drawn)};
}

void select() {
    RegionSharedState shared;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    RegionSelectorCanvas canvas(Size{double(screen.width()), double(screen.height())}, {}, std::nullopt, 3, 0, shared);
    canvas.show();
    flush();
    const double peer = plainFill(screen);
    // Drawing out a selection.
    send(&canvas, QEvent::MouseButtonPress, {800, 500}, Qt::LeftButton);
    const EventTiming create = perEvent([&](int i) { send(&canvas, QEvent::MouseMove, {1400.0 + 7 * i, 900.0 + 5 * i}, Qt::LeftButton); });
    send(&canvas, QEvent::MouseButtonRelease, {1400.0 + 7 * runs, 900.0 + 5 * runs}, Qt::NoButton);
    flush();
    canvas.chooseGrid(GridPreset::rule3x3);
    flush();
    const Rect r = *canvas.confirmedRect();
    // Moving it.
    send(&canvas, QEvent::MouseButtonPress, {r.midX(), r.midY()}, Qt::LeftButton);
    const EventTiming move = perEvent([&](int i) { send(&canvas, QEvent::MouseMove, {r.midX() + 9 * i, r.midY() + 4 * i}, Qt::LeftButton); });
    send(&canvas, QEvent::MouseButtonRelease, {r.midX() + 9 * runs, r.midY() + 4 * runs}, Qt::NoButton);
    flush();
    const Rect m = *canvas.confirmedRect();
    // Resizing it by its bottom-right corner.
    send(&canvas, QEvent::MouseButtonPress, {m.maxX(), m.maxY()}, Qt::LeftButton);
    const EventTiming resize = perEvent([&](int i) { send(&canvas, QEvent::MouseMove, {m.maxX() + 6 * i, m.maxY() + 3 * i}, Qt::LeftButton); });
    send(&canvas, QEvent::MouseButtonRelease, {m.maxX() + 6 * runs, m.maxY() + 3 * runs}, Qt::NoButton);
    std::printf("select %dx%d: per drag event on the main thread draw %.3f ms, move %.3f ms, resize %.3f ms (goal <= 8); "
                "peer full-screen fill %.3f ms; ratios %.2f / %.2f / %.2f; drawn by the window system after %.3f / %.3f / "
                "%.3f ms\n",
                screen.width(), screen.height(), create.main, move.main, resize.main, peer, create.main / peer,
                move.main / peer, resize.main / peer, create.drawn, move.drawn, resize.drawn);
}

class ListedStack final : public WindowStack {
public:
    std::vector<StackedWindow> windows;
    const std::vector<StackedWindow>& frontToBack() const override { return windows; }
};

void hover() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto stack = std::make_unique<ListedStack>();
    std::vector<WindowInfo> infos;
    std::mt19937 random(7);
    for (std::uint32_t id = 1; id <= 100; ++id) {
        const double w = 400 + random() % 1200, h = 300 + random() % 900;
        const Rect frame(random() % std::uint32_t(screen.width() - int(w)), random() % std::uint32_t(screen.height() - int(h)), w, h);
        stack->windows.push_back({id, frame});
        WindowInfo info;
        info.windowID = id;
        info.appName = "Application " + std::to_string(id);
        info.title = "Document " + std::to_string(id);
        info.bounds = frame;
        info.scWindow.windowID = id;
        infos.push_back(info);
    }
    // Points over different windows, so that every event changes the hover.
    std::vector<QPointF> points;
    const std::unordered_set<std::uint32_t> known = [&] {
        std::unordered_set<std::uint32_t> k;
        for (const auto& w : stack->windows) k.insert(w.windowID);
        return k;
    }();
    std::optional<std::uint32_t> last;
    while (points.size() < 64) {
        const Point p{double(random() % std::uint32_t(screen.width())), double(random() % std::uint32_t(screen.height()))};
        const auto hit = windowAtPoint(stack->windows, known, p);
        if (hit && hit != last) {
            points.push_back({p.x, p.y});
            last = hit;
        }
    }
    auto* picker = new WindowPickerOverlay(std::move(stack));
    picker->show(infos, {});
    QWidget* panel = picker->panels().at(0);
    flush();
    const EventTiming hoverMs = perEvent([&](int i) { send(panel, QEvent::MouseMove, points[std::size_t(i) % points.size()], Qt::NoButton); });
    const EventTiming whole = perEvent([&](int) { panel->repaint(); });
    std::printf("hover  %d windows on %dx%d: per hover change on the main thread %.3f ms (goal <= 2); peer whole-panel "
                "repaint %.3f ms; ratio %.2f; drawn by the window system after %.3f ms (the peer %.3f ms)\n",
                100, screen.width(), screen.height(), hoverMs.main, whole.main, hoverMs.main / whole.main, hoverMs.drawn,
                whole.drawn);
}

// A live-drawing figure: the main thread's time per step (the request, then taking the finished layer
// and repainting the panel with it, without the wait between), the worker's time per composed layer,
// the time from the step to the repainted panel, and how many steps ended in a repaint.
struct DrawTiming {
    double main = 0, request = 0, layer = 0, shown = 0;  // request: the main thread's part before the wait
    double slowestShown = 0, slowestLayer = 0, slowestMain = 0;
    double idle = 0, slowestIdle = 0;  // to the worker at rest, where the step counted as shown before
    int repainted = 0, steps = 0;
};

struct DrawingBench {
    testing::ManualClock clock{0};
    testing::ManualTimerSource timers{clock};
    DrawingOverlay overlay{DrawingOverlayOptions{&clock, &timers, {}}};
    StrokeList handedOver;
    testing::EventCounter paints{QEvent::Paint};

    DrawingBench(int faded, int visible) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        overlay.setRecordingRegion(Rect(screen.x(), screen.y(), screen.width(), screen.height()));
        overlay.show();
        std::mt19937 random(11);
        const auto scribble = [&](int points, double stepSeconds) {
            Point p{double(random() % std::uint32_t(screen.width())), double(random() % std::uint32_t(screen.height()))};
            overlay.setSelectedPalette(DrawingPalette(random() % 4));
            overlay.beginStroke(p);
            for (int i = 1; i < points; ++i) {
                p.x += double(int(random() % 9) - 4);
                p.y += double(int(random() % 9) - 4);
                clock.advance(std::chrono::nanoseconds(std::int64_t(stepSeconds * 1e9)));
                overlay.continueStroke(p);
            }
            overlay.finishCurrentStroke();
        };
        for (int i = 0; i < faded; ++i) scribble(50, 0.0002);
        clock.advance(std::chrono::seconds(100));
        for (int i = 0; i < visible; ++i) scribble(200, 0.000005);
        // As the Instant compositor's hand-over does: the shared list kept in its store.
        overlay.setOnStrokesChanged([this](const StrokeList& strokes) { handedOver = strokes; });
        timers.advance(std::chrono::milliseconds(100));
        overlay.waitForLayers();
        flush();
        overlay.panels().at(0)->installEventFilter(&paints);
    }

    // How a step counts as shown: every layer composed, or the stroke in progress shown (the rest of
    // a refresh may still be painted behind it).
    enum class Until { idle, strokeShown };

    template <typename Step>
    DrawTiming measured(int steps, Step step, Until until = Until::idle) {
        std::vector<double> main, request, layer, shown, idle;
        DrawTiming out;
        for (int i = 0; i < steps; ++i) {
            const int paintsBefore = paints.count;
            const auto t0 = Steady::now();
            step(i);
            flush();
            const auto t1 = Steady::now();
            if (until == Until::idle) {
                overlay.waitForLayers();
            } else {
                overlay.waitForStrokeInProgress();
            }
            const auto t2 = Steady::now();
            flush();  // the layer handed over and the panel repainted
            const auto t3 = Steady::now();
            if (until == Until::strokeShown) {
                // The rest of a refresh, apart: the next move starts on a worker at rest, as the
                // figures of the whole refresh do.
                overlay.waitForLayers();
                idle.push_back(ms(Steady::now() - t0));
                flush();
            }
            main.push_back(ms(t1 - t0) + ms(t3 - t2));
            request.push_back(ms(t1 - t0));
            shown.push_back(ms(t3 - t0));
            layer.push_back(overlay.lastLayerSeconds() * 1000);
            if (paints.count > paintsBefore) ++out.repainted;
        }
        out.main = median(main);
        out.request = median(request);
        out.layer = median(layer);
        out.shown = median(shown);
        out.slowestShown = *std::max_element(shown.begin(), shown.end());
        out.slowestLayer = *std::max_element(layer.begin(), layer.end());
        out.slowestMain = *std::max_element(main.begin(), main.end());
        if (!idle.empty()) {
            out.idle = median(idle);
            out.slowestIdle = *std::max_element(idle.begin(), idle.end());
        }
        out.steps = steps;
        return out;
    }

    // One tick of the panel's refresh timer each; 20 ticks stay within the strokes' fade.
    DrawTiming refresh() {
        return measured(std::min(runs, 20), [&](int) { timers.advance(DrawingOverlay::kRefreshInterval); });
    }

    // One pointer move of a new stroke over the others, from the event to the repainted panel.
    DrawTiming move() { return strokeMoves(std::chrono::milliseconds(0)); }

    // A pointer move every 8 ms of a new stroke while the others fade: the clock runs on between the
    // moves, and the refresh ticks due on the way fire before the move, as they do on screen.
    DrawTiming fadingMoves() { return strokeMoves(std::chrono::milliseconds(8), Until::strokeShown); }

    // Moves of a new stroke, the clock moved on by `between` before each.
    DrawTiming strokeMoves(std::chrono::milliseconds between, Until until = Until::idle) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        Point p{screen.center().x() + 0.0, screen.center().y() + 0.0};
        overlay.beginStroke(p);
        overlay.waitForLayers();
        flush();
        const DrawTiming t = measured(runs, [&](int i) {
            if (between.count() > 0) timers.advance(between);
            p.x += (i % 2) ? 3 : -2;
            p.y += 1;
            overlay.continueStroke(p);
        }, until);
        overlay.finishCurrentStroke();
        overlay.waitForLayers();
        flush();
        return t;
    }

    // One refresh while the take is paused: nothing fades, nothing is drawn.
    DrawTiming paused() {
        overlay.setPaused(true);
        timers.advance(DrawingOverlay::kRefreshInterval);
        overlay.waitForLayers();
        flush();
        const DrawTiming t = measured(runs, [&](int) { timers.advance(DrawingOverlay::kRefreshInterval); });
        overlay.setPaused(false);
        return t;
    }
};

void print(const char* what, const DrawTiming& t) {
    std::printf("       %-30s main thread %.3f ms (request %.3f), worker %.3f ms a layer, to the repaint %.3f ms, "
                "repainted %d / %d\n",
                what, t.main, t.request, t.layer, t.shown, t.repainted, t.steps);
}

void draw() {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const double peer = plainFill(screen);
    DrawTiming fresh, afterFaded, move, paused;
    std::size_t reported = 0;
    bool presented = false;
    {
        DrawingBench bench(0, 1000);
        presented = bench.overlay.presentsOnWorkers();
        fresh = bench.refresh();
        reported = bench.handedOver ? bench.handedOver->size() : 0;
    }
    {
        DrawingBench bench(0, 1000);
        move = bench.move();
        paused = bench.paused();
    }
    std::size_t reportedAfter = 0;
    {
        DrawingBench bench(10000, 1000);
        afterFaded = bench.refresh();
        reportedAfter = bench.handedOver ? bench.handedOver->size() : 0;
    }
    std::printf("draw   1,000 strokes of 200 points on %dx%d: refresh on the main thread %.3f ms (goal <= 4), after "
                "10,000 faded strokes %.3f ms (flat: %.2f); strokes handed over %zu / %zu; peer panel fill %.3f ms; "
                "ratio %.2f; layers put on the window by %s\n",
                screen.width(), screen.height(), fresh.main, afterFaded.main, afterFaded.main / fresh.main, reported,
                reportedAfter, peer, fresh.main / peer, presented ? "the worker" : "the main thread's repaint");
    print("refresh:", fresh);
    print("refresh after 10,000 faded:", afterFaded);
    print("pointer move over them:", move);
    print("refresh while paused:", paused);
}

void pointerToScreen() {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const double peer = plainFill(screen);
    struct Material {
        const char* what;
        int faded, visible;
    };
    const Material materials[] = {{"1,000 strokes", 0, 1000}, {"1,000 after 10,000 faded", 10000, 1000}, {"100 strokes", 0, 100}};
    std::printf("pointer to screen, a move every 8 ms while the strokes fade, on %dx%d (goal <= 16.7 ms); peer panel "
                "fill %.3f ms\n",
                screen.width(), screen.height(), peer);
    for (const Material& m : materials) {
        DrawingBench bench(m.faded, m.visible);
        const DrawTiming t = bench.fadingMoves();
        std::printf("       %-26s median %.3f ms, slowest %.3f ms (ratio to the peer %.2f / %.2f); worker median %.3f "
                    "ms, slowest %.3f ms a layer; main thread median %.3f ms, slowest %.3f ms; repainted %d / %d; "
                    "the worker at rest after median %.3f ms, slowest %.3f ms\n",
                    m.what, t.shown, t.slowestShown, t.shown / peer, t.slowestShown / peer, t.layer, t.slowestLayer,
                    t.main, t.slowestMain, t.repainted, t.steps, t.idle, t.slowestIdle);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string what = "all";
    int width = 3840, height = 2160;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(5, std::atoi(argv[++i]));
        } else if (a == "--screen" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {
        } else {
            what = a;
        }
    }
    // A 3840 x 2160 screen (or the one asked for) for the offscreen platform, unless the caller chose a
    // platform.
    QTemporaryFile screens;
    if (!std::getenv("QT_QPA_PLATFORM") && screens.open()) {
        screens.write(QByteArray(R"({"screens":[{"name":"bench","x":0,"y":0,"width":)") + QByteArray::number(width) +
                      R"(,"height":)" + QByteArray::number(height) + R"(,"logicalDpi":96,"logicalBpp":32,"dpr":1}]})");
        screens.flush();
        const std::string platform = "offscreen:configfile=" + screens.fileName().toStdString();
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    }
    QApplication app(argc, argv);
    std::printf("overlays bench, %d runs a figure\n", runs);
    if (what == "select" || what == "all") select();
    if (what == "hover" || what == "all") hover();
    if (what == "draw" || what == "all") draw();
    if (what == "pointer" || what == "all") pointerToScreen();
    return 0;
}
