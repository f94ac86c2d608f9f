// The control bar with its Display panel and camera menu open, and the in-recording bar while
// recording and while the take is finished, on the test display; the pictures are written into the test's working folder for people to look at.
#include "BarTestSupport.h"

#include "IntegrationEnvironment.h"
#include "Screenshots.h"
#include "capture/AudioService.h"
#include "recording_ui/DisplaySelectionView.h"
#include "recording_ui/FloatingBarView.h"
#include "recording_ui/RecordingBarView.h"
#include "recording_ui/SourceWidgets.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace zelvo::test {
namespace {

using namespace std::chrono_literals;

// A desktop-like picture for the display cards: a blue-violet gradient with a light window on it.
PixelBufferRef desktopPicture(int width, int height) {
    auto picture = PixelBuffer::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool window = x > width / 5 && x < width * 3 / 5 && y > height / 4 && y < height * 3 / 4;
            const std::uint32_t r = window ? 235 : static_cast<std::uint32_t>(40 + 80 * x / width);
            const std::uint32_t g = window ? 235 : 50;
            const std::uint32_t b = window ? 240 : static_cast<std::uint32_t>(120 + 100 * y / height);
            picture->setPixel(x, y, 0xff000000u | (r << 16) | (g << 8) | b);
        }
    return picture;
}

void frameless(QWidget& widget) {
    widget.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget.setAttribute(Qt::WA_TranslucentBackground);
}

TEST(BarScreenshot, TheControlBarWithItsDisplayPanelAndCameraMenu) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    BarFixture f;
    f.h.cameras->deviceList = {videoDevice("cam-1", "Desk Camera"), videoDevice("synthetic:0", "Synthetic Camera")};
    f.make();
    RecordingUiServices services = f.services();
    services.snapshots = f.h.screen;
    FloatingBarView bar(services);
    frameless(bar);
    ASSERT_TRUE(f.spinUntil([&] { return bar.isPrepared(); }));
    f.coordinator().setRecordingMode(RecordingMode::editLater);
    f.coordinator().setSelectedCameraDeviceID("cam-1");
    bar.clickTab(SourceTab::display);
    bar.move(20, 20);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* panel = qobject_cast<DisplaySelectionView*>(bar.panel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(f.spinUntil([&] { return panel->runningSnapshotStreams() == 2; }));
    for (auto& stream : f.h.screen->streams)
        if (!stream->isStopped())
            stream->deliver(ScreenFrame{desktopPicture(stream->request().configuration.width,
                                                       stream->request().configuration.height),
                                        MediaTime::fromSeconds(100, 600), FrameStatus::Complete});
    ASSERT_TRUE(f.spinUntil([&] { return panel->cards()[0]->hasSnapshot() && panel->cards()[1]->hasSnapshot(); }));
    // A voice on the microphone lights the chip.
    f.h.audio->streams.back()->deliver(makeAudioBuffer(4800, MediaTime::fromSeconds(100, 48000), 0.3f));
    ASSERT_TRUE(f.spinUntil([&] { return bar.microphoneChip()->shownFill() > 0.5; }));
    bar.rebuildMenus();
    bar.cameraMenu()->popup(bar.cameraChip()->mapToGlobal(QPoint(0, bar.cameraChip()->height() + 2)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.cameraMenu()));
    f.settle();
    QTest::qWait(200);
    const QRect area = bar.frameGeometry().united(bar.cameraMenu()->frameGeometry()).adjusted(-4, -4, 4, 4);
    const QImage picture = grabScreenArea(area);
    ASSERT_TRUE(saveScreenshot(picture, "recording-control-bar.png"));
    // The record button's red dot is drawn inside the panel.
    const QPoint button = bar.recordButton()->mapTo(&bar, bar.recordButton()->rect().center()) + bar.pos() - area.topLeft();
    EXPECT_NE(picture.pixelColor(button), picture.pixelColor(QPoint(2, 2)));
    bar.cameraMenu()->close();
    // The microphone menu's permission item, its key drawn as a symbol rather than an emoji.
    bar.microphoneMenu()->popup(bar.microphoneChip()->mapToGlobal(QPoint(0, bar.microphoneChip()->height() + 2)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.microphoneMenu()));
    f.settle();
    QTest::qWait(200);
    ASSERT_TRUE(saveScreenshot(grabScreenArea(bar.microphoneMenu()->frameGeometry().adjusted(-4, -4, 4, 4)),
                               "recording-microphone-menu.png"));
    bar.microphoneMenu()->close();
}

TEST(BarScreenshot, TheInRecordingBar) {
    ZELVO_REQUIRE_ENV("DISPLAY");
    BarFixture f;
    f.make();
    f.h.run(f.coordinator().initializeServices());
    f.h.run(f.coordinator().screenService().requestPermission());
    f.coordinator().setRecordingMode(RecordingMode::editLater);
    f.coordinator().setCountdownSeconds(0);
    bool started = false;
    QObject::connect(&f.coordinator(), &DesktopRecordingCoordinator::activitySettled, [&] { started = true; });
    f.app->startRecording();
    ASSERT_TRUE(f.spinUntil([&] { return started; }));
    ASSERT_EQ(f.app->phase().kind, AppPhase::Kind::recording);
    f.h.timers.advance(83s);
    RecordingBarView view(f.services());
    frameless(view);
    view.move(20, 20);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    f.h.audio->streams.back()->deliver(makeAudioBuffer(4800, MediaTime::fromSeconds(183, 48000), 0.35f));
    ASSERT_TRUE(f.spinUntil([&] { return view.meter()->litBars() > 8; }));
    f.settle();
    QTest::qWait(200);
    ASSERT_TRUE(saveScreenshot(grabScreenArea(view.frameGeometry()), "recording-bar.png"));
    EXPECT_EQ(view.timeLabel()->text(), "01:23");

    // Once stopped, the take being finished, caught half way.
    QImage finishing;
    bool cutOff = false;
    QObject::connect(&f.coordinator(), &RecordingCoordinator::changed, &view, [&] {
        const auto done = f.coordinator().stopProgress();
        if (!done || *done < 0.5 || !finishing.isNull()) return;
        finishing = view.grab().toImage();  // drawn now, at this step
        cutOff = !labelsCutOff(view).empty();
    });
    view.stop();
    f.h.deliverScreenFrames(184);
    ASSERT_TRUE(f.spinUntil([&] { return f.app->phase().kind != AppPhase::Kind::recording; }));
    ASSERT_FALSE(finishing.isNull());
    EXPECT_FALSE(cutOff);
    ASSERT_TRUE(saveScreenshot(finishing, "recording-bar-finishing.png"));
}

}  // namespace
}  // namespace zelvo::test
