#pragma once
// The threads the setup screen draws its preview pictures on (the canvas's background, the
// wallpaper thumbnails). They belong to the screen: when it goes, at a change of phase or at the
// program's quit, what waits is dropped and what runs is told to stop; the threads end on the
// reaper's thread, which the program's quit waits for, so no drawing outlives the program's objects
// it draws with. The work holds only what it was given.
// Thread: run() and stop() on the main thread; the work on the workers.

#include <QtCore/QFuture>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>

#include <atomic>
#include <functional>
#include <memory>

namespace zelvo {

class PreviewWorkers {
public:
    // Asked between the steps of a drawing: true once the workers are stopping.
    using Stopping = std::function<bool()>;

    PreviewWorkers();
    ~PreviewWorkers();  // stop()
    PreviewWorkers(const PreviewWorkers&) = delete;
    PreviewWorkers& operator=(const PreviewWorkers&) = delete;

    // A null picture when stopped before or during the work.
    QFuture<QImage> run(std::function<QImage(const Stopping&)> work);
    // Drops the work not yet started and asks the running work to stop, without waiting for it;
    // later runs do nothing.
    void stop();
    bool isIdle() const { return !pool_ || pool_->activeThreadCount() == 0; }

private:
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QThreadPool> pool_;  // none once stopped
};

}  // namespace zelvo
