#pragma once
// What the benchmarks over the editor canvas share: waiting until the canvas has painted a frame of
// its current model with every movie's picture. Bench-only.

#include "editor/canvas/CanvasView.h"

#include <QEventLoop>
#include <QTimer>

#include <cstddef>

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

}  // namespace zelvo::bench
