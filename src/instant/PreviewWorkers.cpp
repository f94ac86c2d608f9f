#include "instant/PreviewWorkers.h"

#include "platform/core/ThreadReaper.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QThread>

#include <algorithm>

namespace zelvo {

PreviewWorkers::PreviewWorkers() : pool_(std::make_unique<QThreadPool>()) {
    // Thumbnails decode side by side; the rest of the machine (a take may start next) keeps room.
    pool_->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

PreviewWorkers::~PreviewWorkers() { stop(); }

QFuture<QImage> PreviewWorkers::run(std::function<QImage(const Stopping&)> work) {
    if (!pool_) return QtFuture::makeReadyFuture(QImage());
    return QtConcurrent::run(pool_.get(), [stopping = stopping_, work = std::move(work)]() -> QImage {
        const Stopping asked = [stopping] { return stopping->load(); };
        if (asked()) return {};
        QImage picture = work(asked);
        return asked() ? QImage() : picture;
    });
}

void PreviewWorkers::stop() {
    stopping_->store(true);
    if (!pool_) return;
    pool_->clear();
    // The pool's end waits for the drawings under way: on the reaper's thread, not here.
    endOffThread([pool = std::shared_ptr<QThreadPool>(std::move(pool_))]() mutable { pool.reset(); });
}

}  // namespace zelvo
