#include "instant/PreviewWorkers.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThread>

#include <algorithm>

namespace zelvo {

PreviewWorkers::PreviewWorkers() {
    // Thumbnails decode side by side; the rest of the machine (a take may start next) keeps room.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

PreviewWorkers::~PreviewWorkers() { stop(); }

QFuture<QImage> PreviewWorkers::run(std::function<QImage(const Stopping&)> work) {
    return QtConcurrent::run(&pool_, [stopping = stopping_, work = std::move(work)]() -> QImage {
        const Stopping asked = [stopping] { return stopping->load(); };
        if (asked()) return {};
        QImage picture = work(asked);
        return asked() ? QImage() : picture;
    });
}

void PreviewWorkers::stop() {
    stopping_->store(true);
    pool_.clear();
    pool_.waitForDone();
}

}  // namespace zelvo
