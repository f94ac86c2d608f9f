#pragma once
// The application state over a desktop coordinator whose capture seams are scripted fakes, manual
// timers and a manual clock, with the usage events and the shell's parts recorded, for the bars'
// flows. Thread: the test's thread (which runs the Qt event loop).

#include "CoordinatorHarness.h"
#include "recording_ui/RecordingUiServices.h"
#include "state/AppState.h"
#include "state/testing/AppFixture.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvo::test {

// Hands the application state the harness's coordinator, which the harness keeps.
class BorrowedCoordinator final : public RecordingCoordinator {
public:
    explicit BorrowedCoordinator(DesktopRecordingCoordinator& c) : c_(c) {
        connect(&c_, &RecordingCoordinator::changed, this, &RecordingCoordinator::changed);
    }
    int countdownSeconds() const override { return c_.countdownSeconds(); }
    RecordingMode recordingMode() const override { return c_.recordingMode(); }
    void setRecordingMode(RecordingMode mode) override { c_.setRecordingMode(mode); }
    ScreenSourceKind sourceMode() const override { return c_.sourceMode(); }
    void setSourceMode(ScreenSourceKind mode) override { c_.setSourceMode(mode); }
    bool highlightRecordedArea() const override { return c_.highlightRecordedArea(); }
    Rect captureRect() const override { return c_.captureRect(); }
    std::shared_ptr<LiveCompositor> liveCompositor() const override { return c_.liveCompositor(); }
    std::optional<double> availableDiskGB() const override { return 100; }
    QCoro::Task<void> startRecording() override { return c_.startRecording(); }
    QCoro::Task<RecordingSession> stopRecording() override { return c_.stopRecording(); }
    void discard() override { c_.discard(); }

private:
    DesktopRecordingCoordinator& c_;
};

class RecordedDrawing final : public DrawingModeControl {
public:
    void show(Request request) override {
        shown = std::move(request);
        calls.push_back("show");
    }
    void hide() override { calls.push_back("hide"); }
    void setPalette(DrawingPalette palette) override { this->palette = palette; }
    std::optional<Request> shown;
    DrawingPalette palette = DrawingPalette::brand;
    std::vector<std::string> calls;
};

struct TrackedEvent {
    std::string name;
    AnalyticsProperties properties;
    bool operator==(const TrackedEvent&) const = default;
};

// The harness comes first, so that the application state's fixture can run on its clock and timers.
struct BarHarness {
    CoordinatorHarness h;
};

struct BarFixture : BarHarness, testing::AppFixture {
    RecordedDrawing drawingMode;
    std::vector<TrackedEvent> events;
    std::vector<std::string> shell;  // what the shell was asked: "hide", "bubble on", ...
    std::optional<std::filesystem::path> movieAnswer;
    // The last chooser's answer, to give as the user would.
    std::vector<WindowInfo> offeredWindows;
    WindowChoice windowChoice;
    RegionChoice regionChoice;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(std::chrono::hours(500000));

    BarFixture() : testing::AppFixture({.clock = &h.clock, .timers = &h.timers, .makeApp = false}) {}

    DesktopRecordingCoordinator& coordinator() { return h.coordinator(); }
    std::filesystem::path folder() const { return std::filesystem::path(dir.path().toStdString()); }

    // Builds the coordinator from the harness's seams as configured, then the application state.
    void make() {
        h.make();
        makeApp(appServices(std::make_unique<BorrowedCoordinator>(h.coordinator())));
        app->setHasScreenRecordingPermission(true);
    }

    RecordingUiServices services() {
        RecordingUiServices s;
        s.state = app.get();
        s.coordinator = &h.coordinator();
        s.defaults = store.get();
        s.timers = &h.timers;
        s.track = [this](AnalyticsEvent event, const AnalyticsProperties& properties) {
            events.push_back({std::string(rawValue(event)), properties});
        };
        s.hideMainWindow = [this] { shell.push_back("hide"); };
        s.cameraBubble = [this](bool on) { shell.push_back(on ? "bubble on" : "bubble off"); };
        s.launchWindowPicker = [this](std::vector<WindowInfo> windows, WindowChoice done) {
            shell.push_back("window picker");
            offeredWindows = std::move(windows);
            windowChoice = std::move(done);
        };
        s.launchRegionSelector = [this](RegionChoice done) {
            shell.push_back("region selector");
            regionChoice = std::move(done);
        };
        s.drawing = &drawingMode;
        s.applyDemoSharing = [this](bool on) { shell.push_back(on ? "demo on" : "demo off"); };
        s.chooseVideo = [this](QWidget*) { return movieAnswer; };
        s.shortVersion = "0.1.0";
        s.build = "7";
        s.now = [this] { return now; };
        return s;
    }

    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const TrackedEvent& e : events) names.push_back(e.name);
        return names;
    }
    bool spinUntil(const std::function<bool()>& done) { return h.spinUntil(done); }
    void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
};

}  // namespace zelvo::test
