#pragma once
// A recording coordinator that records what it is asked and answers with the session, the error
// or the free space a test sets; its start and stop can be held at a latch. Thread: the test's.

#include <optional>
#include <string>
#include <vector>

#include "recording/RecordingCoordinator.h"
#include "state/testing/Latch.h"

namespace zelvo::testing {

class FakeLiveCompositor final : public LiveCompositor {
public:
    void start(const std::filesystem::path& outputURL, const std::vector<MetadataItem>&) override {
        startedAt = outputURL;
    }
    void ingestScreenFrame(const ScreenFrame&) override { ++ingestedFrames; }
    QCoro::Task<std::optional<std::filesystem::path>> finish() override { co_return finished; }
    std::shared_ptr<const PixelBuffer> latestPreview() const override { return preview; }

    std::shared_ptr<const PixelBuffer> preview;
    std::optional<std::filesystem::path> startedAt;
    std::optional<std::filesystem::path> finished;  // what finish() returns
    int ingestedFrames = 0;
};

class FakeRecordingCoordinator final : public RecordingCoordinator {
    Q_OBJECT

public:
    int countdownSeconds() const override { return countdown; }
    RecordingMode recordingMode() const override { return mode; }
    void setRecordingMode(RecordingMode value) override;
    ScreenSourceKind sourceMode() const override { return source; }
    void setSourceMode(ScreenSourceKind value) override;
    bool highlightRecordedArea() const override { return highlight; }
    Rect captureRect() const override { return area; }
    std::shared_ptr<LiveCompositor> liveCompositor() const override { return compositor; }
    std::optional<double> availableDiskGB() const override { return freeGB; }
    QCoro::Task<void> startRecording() override;
    QCoro::Task<RecordingSession> stopRecording() override;
    void discard() override { calls.push_back("discard"); }

    int countdown = 0;
    RecordingMode mode = RecordingMode::editLater;
    ScreenSourceKind source = ScreenSourceKind::fullDisplay;
    bool highlight = false;
    Rect area{{0, 0}, {1920, 1080}};
    std::shared_ptr<LiveCompositor> compositor;
    std::optional<double> freeGB = 100;
    std::optional<std::string> startError;  // thrown as zelvo::Error
    std::optional<std::string> stopError;
    RecordingSession session;
    Latch startLatch;
    Latch stopLatch;
    std::vector<std::string> calls;  // "start", "stop", "discard", in order
};

}  // namespace zelvo::testing
