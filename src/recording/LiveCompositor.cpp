#include "recording/LiveCompositor.h"

#include "capture/WorkerTask.h"

namespace zelvo {

QCoro::Task<void> LiveCompositor::open(std::filesystem::path outputURL, std::vector<MetadataItem> metadata) {
    // The caller holds the compositor until the reply; the worker only borrows it.
    auto starting = runOnWorker([this, outputURL = std::move(outputURL), metadata = std::move(metadata)] {
        start(outputURL, metadata);
        return true;
    });
    co_await std::move(starting);
}

}  // namespace zelvo
