#include "export/ExportCancellation.h"

#include "export/ExportError.h"

#include <utility>

namespace zelvo {

ExportCancellation::Registration::Registration(Registration&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_) {}

ExportCancellation::Registration& ExportCancellation::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

ExportCancellation::Registration::~Registration() { release(); }

void ExportCancellation::Registration::release() {
    if (!owner_) return;
    // Waits for a cancel() that is running the stop, so the stopped object can go right after.
    std::lock_guard lock(owner_->mutex_);
    owner_->stops_.erase(id_);
    owner_ = nullptr;
}

void ExportCancellation::cancel() {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    for (auto& [id, stop] : stops_) stop();
}

bool ExportCancellation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ExportCancellation::throwIfCancelled() const {
    if (isCancelled()) throw exportCancelledError();
}

ExportCancellation::Registration ExportCancellation::onCancel(std::function<void()> stop) {
    std::lock_guard lock(mutex_);
    if (cancelled_) {
        stop();
        return {};
    }
    const std::uint64_t id = nextID_++;
    stops_.emplace(id, std::move(stop));
    return {this, id};
}

}  // namespace zelvo
