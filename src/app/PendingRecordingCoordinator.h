#pragma once
// The coordinator the program runs with until the recording subsystem is built in: it keeps the
// chosen mode and source, and a start fails with a plain message, so no take is ever half made.
// Thread: main thread.

#include "recording/RecordingCoordinator.h"

namespace zelvo {

class PendingRecordingCoordinator final : public RecordingCoordinator {
    Q_OBJECT
public:
    static constexpr const char* kUnavailable = "Recording is not available in this build.";

    int countdownSeconds() const override { return 0; }
    RecordingMode recordingMode() const override { return mode_; }
    void setRecordingMode(RecordingMode mode) override;
    ScreenSourceKind sourceMode() const override { return source_; }
    void setSourceMode(ScreenSourceKind mode) override;
    bool highlightRecordedArea() const override { return false; }
    Rect captureRect() const override { return {}; }
    std::shared_ptr<LiveCompositor> liveCompositor() const override { return nullptr; }
    std::optional<double> availableDiskGB() const override { return std::nullopt; }
    QCoro::Task<void> startRecording() override;
    QCoro::Task<RecordingSession> stopRecording() override;
    void discard() override {}

private:
    RecordingMode mode_ = RecordingMode::editLater;
    ScreenSourceKind source_ = ScreenSourceKind::fullDisplay;
};

}  // namespace zelvo
