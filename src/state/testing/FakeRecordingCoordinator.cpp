#include "state/testing/FakeRecordingCoordinator.h"

#include "platform/core/Error.h"

namespace zelvo::testing {

void FakeRecordingCoordinator::setRecordingMode(RecordingMode value) {
    emit changed();
    mode = value;
}

void FakeRecordingCoordinator::setSourceMode(ScreenSourceKind value) {
    emit changed();
    source = value;
}

QCoro::Task<void> FakeRecordingCoordinator::startRecording() {
    calls.push_back("start");
    co_await startLatch.wait();
    if (startError) throw Error("Zelvo.RecordingError", 1, *startError);
}

QCoro::Task<RecordingSession> FakeRecordingCoordinator::stopRecording() {
    calls.push_back("stop");
    co_await stopLatch.wait();
    if (stopError) throw Error("Zelvo.RecordingError", 2, *stopError);
    RecordingSession copy = session;  // QCoro moves from what it is given
    co_return copy;
}

}  // namespace zelvo::testing
