#include "app/PendingRecordingCoordinator.h"

#include "platform/core/Error.h"

namespace zelvo {

void PendingRecordingCoordinator::setRecordingMode(RecordingMode mode) {
    emit changed();
    mode_ = mode;
}

void PendingRecordingCoordinator::setSourceMode(ScreenSourceKind mode) {
    emit changed();
    source_ = mode;
}

QCoro::Task<void> PendingRecordingCoordinator::startRecording() {
    throw Error("Zelvo.RecordingError", 1, kUnavailable);
    co_return;
}

QCoro::Task<RecordingSession> PendingRecordingCoordinator::stopRecording() {
    throw Error("Zelvo.RecordingError", 1, kUnavailable);
    co_return RecordingSession{};
}

}  // namespace zelvo
