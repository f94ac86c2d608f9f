#pragma once
// What the benchmarks over the editor canvas share: waiting until the canvas has painted a frame of
// its current model with every movie's picture, and timing changes until they are painted. Bench-only.

#include "Timing.h"
#include "editor/canvas/CanvasView.h"

#include <QEventLoop>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zelvo::bench {

inline bool canvasSettled(editor::CanvasView& view, std::size_t pictures, int timeoutMs) {
    QEventLoop loop;
    bool done = false;
    const auto check = [&] {
        const auto& frame = view.paintedFrame();
        if (view.isIdle() && frame.generation == view.generation() && frame.pictureTimes.size() == pictures) {
            done = true;
            loop.quit();
        }
    };
    QObject::connect(&view, &editor::CanvasView::framePainted, &loop, check);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        check();
        view.update();
    });
    poll.start(50);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check();
    if (!done) loop.exec();
    return done;
}

// Seconds from each of `count` calls of `step` to the canvas painting its change, the canvas left to
// settle between steps.
inline std::vector<double> paintedSteps(editor::CanvasView& view, std::size_t pictures, int count,
                                        const std::function<void(int)>& step) {
    std::vector<double> seconds;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t before = view.generation();
        QEventLoop loop;
        const auto painted = QObject::connect(&view, &editor::CanvasView::framePainted, &loop, [&] {
            if (view.paintedFrame().generation > before) loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        const double start = now();
        step(i);
        loop.exec();
        seconds.push_back(now() - start);
        QObject::disconnect(painted);
        canvasSettled(view, pictures, 5000);
    }
    return seconds;
}

}  // namespace zelvo::bench
