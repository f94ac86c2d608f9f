// The bars' rules over plain values: tabs, chip labels, meters, menu contents, times, placement,
// display selection and the import panel's line.
#include "platform/capture/AudioCapture.h"
#include "recording_ui/ControlBarLogic.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <limits>

namespace zelvo {
namespace {

VideoDevice camera(std::string id, std::string name) {
    VideoDevice d;
    d.uniqueID = std::move(id);
    d.name = std::move(name);
    return d;
}

AudioSource input(std::string id, std::string name) {
    AudioSource s;
    s.name = std::move(id);
    s.description = std::move(name);
    return s;
}

MenuItem item(std::string title, MenuCommand command, std::string id = {}, bool checked = false) {
    return MenuItem{MenuItemKind::action, std::move(title), command, std::move(id), checked};
}
const MenuItem kDivider{MenuItemKind::divider, {}, MenuCommand::none, {}, false};

TEST(SourceTabs, RawValuesReadBackExactly) {
    for (SourceTab tab : kSourceTabs) EXPECT_EQ(sourceTabFromRaw(rawValue(tab)), tab);
    EXPECT_EQ(sourceTabFromRaw("Import"), SourceTab::importVideo);
    for (const char* other : {"import", "Video", "", "Display "}) EXPECT_FALSE(sourceTabFromRaw(other)) << other;
}

TEST(StatusChipLabel, TruncatesPastTheLimit) {
    struct Case {
        QString label;
        int limit;
        QString shown;
    };
    const Case cases[] = {
        {"Logitech StreamCam X", 11, QString("Logitech S") + QChar(0x2026)},
        {"Exactly 11c", 11, "Exactly 11c"},
        {"Webcam", 1, QString("W") + QChar(0x2026)},
        {"Webcam", 0, QString("W") + QChar(0x2026)},
        {"No system audio", 22, "No system audio"},
        // A character outside the basic plane counts once.
        {QString::fromUtf8("\xF0\x9F\x8E\xA5 Camera 2000"), 4, QString::fromUtf8("\xF0\x9F\x8E\xA5 C") + QChar(0x2026)},
    };
    for (const Case& c : cases) EXPECT_EQ(truncatedChipLabel(c.label, c.limit), c.shown) << c.label.toStdString();
}

TEST(AudioLevelMeter, LightsBarsByTheFourthRootOfTheLevel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float level;
        int bars;
        int lit;
    };
    const Case cases[] = {
        {0, 16, 1},  {-1, 16, 1},  {nan, 16, 1},  {1, 16, 16}, {2, 16, 16}, {0.1525f, 16, 10},
        {0.1530f, 16, 11}, {0.436f, 16, 14}, {0.772f, 16, 15}, {0.773f, 16, 16}, {0.5f, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(litBarCount(c.level, c.bars), c.lit) << c.level << " of " << c.bars;
    EXPECT_EQ(meterBarColor(9), MeterColor::green);
    EXPECT_EQ(meterBarColor(10), MeterColor::yellow);
    EXPECT_EQ(meterBarColor(12), MeterColor::yellow);
    EXPECT_EQ(meterBarColor(13), MeterColor::red);
}

TEST(LevelIcon, FillsAndColoursByTheSmoothedLevel) {
    EXPECT_DOUBLE_EQ(levelFillFraction(0), 0);
    EXPECT_DOUBLE_EQ(levelFillFraction(0.71), 1);
    EXPECT_EQ(levelFillColor(levelFillFraction(0.15)), MeterColor::green);
    EXPECT_EQ(levelFillColor(levelFillFraction(0.17)), MeterColor::yellow);
    EXPECT_EQ(levelFillColor(levelFillFraction(0.46)), MeterColor::yellow);
    EXPECT_EQ(levelFillColor(levelFillFraction(0.48)), MeterColor::red);
    EXPECT_DOUBLE_EQ(clampedLevel(2.0f), 1);
    EXPECT_DOUBLE_EQ(clampedLevel(-1.0f), 0);
    EXPECT_DOUBLE_EQ(clampedLevel(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(ControlRowMenus, CameraMenuListsNoCameraThenTheCameras) {
    EXPECT_EQ(cameraMenuItems({}), (std::vector<MenuItem>{item("No Camera", MenuCommand::noCamera), kDivider}));
    EXPECT_EQ(cameraMenuItems({camera("c1", "Desk Camera"), camera("c2", "Synthetic Camera")}),
              (std::vector<MenuItem>{item("No Camera", MenuCommand::noCamera), kDivider,
                                     item("Desk Camera", MenuCommand::camera, "c1"),
                                     item("Synthetic Camera", MenuCommand::camera, "c2")}));
}

TEST(ControlRowMenus, MicrophoneMenuStartsWithThePermissionRequest) {
    MenuItem request = item("Request Microphone Permission\u2026", MenuCommand::requestMicrophone);
    request.symbol = "lock.shield.fill";
    const MenuItem none = item("No Microphone", MenuCommand::noMicrophone);
    const MenuItem noneChosen = item("No Microphone", MenuCommand::noMicrophone, {}, true);
    EXPECT_EQ(microphoneMenuItems({}, std::nullopt), (std::vector<MenuItem>{request, kDivider, noneChosen, kDivider}));
    const std::vector<AudioSource> inputs{input("alsa_input.usb", "USB Microphone"), input("null.monitor", "")};
    struct Case {
        std::optional<std::string> selected;
        bool noneChecked, usbChecked, monitorChecked;
    };
    for (const Case& c : {Case{std::nullopt, true, false, false}, Case{"alsa_input.usb", false, true, false},
                          Case{"null.monitor", false, false, true}, Case{"gone", false, false, false}}) {
        SCOPED_TRACE(c.selected.value_or("none"));
        EXPECT_EQ(microphoneMenuItems(inputs, c.selected),
                  (std::vector<MenuItem>{request, kDivider, c.noneChecked ? noneChosen : none, kDivider,
                                         item("USB Microphone", MenuCommand::microphone, "alsa_input.usb", c.usbChecked),
                                         item("null.monitor", MenuCommand::microphone, "null.monitor", c.monitorChecked)}));
    }
}

TEST(ControlRowMenus, SystemAudioMenuChecksTheCurrentMode) {
    const std::string none = "Don't record system audio";
    const std::string all = "Record system audio from all apps";
    const std::string selected = "Record system audio from selected apps";
    EXPECT_EQ(systemAudioMenuItems(SystemAudioMode::selectedApps),
              (std::vector<MenuItem>{item(none, MenuCommand::systemAudio, none),
                                     item(all, MenuCommand::systemAudio, all),
                                     item(selected, MenuCommand::systemAudio, selected, true)}));
}

TEST(ControlRowLabels, CameraAndMicrophoneChipTexts) {
    const std::vector<VideoDevice> cameras{camera("c1", "Desk Camera")};
    EXPECT_EQ(cameraLabel(std::nullopt, cameras), "Camera");
    EXPECT_EQ(cameraLabel(std::string("c1"), cameras), "Desk Camera");
    EXPECT_EQ(cameraLabel(std::string("gone"), cameras), "Camera");
    EXPECT_EQ(microphoneLabel(std::nullopt), "No mic");
    EXPECT_EQ(microphoneLabel(input("m", "Headset")), "Headset");
}

TEST(SettingsVersion, JoinsWhatIsKnown) {
    EXPECT_EQ(settingsVersionLine("0.1.0", "7", "2026-12-16 10:00:00"), "v0.1.0 (7) \u2014 2026-12-16 10:00:00");
    EXPECT_EQ(settingsVersionLine("0.1.0", "", "?"), "v0.1.0 () \u2014 ?");
    EXPECT_EQ(settingsVersionLine("", "", "?"), "v () \u2014 ?");
}

TEST(SettingsVersion, BuildTimeIsTheFilesDateOrAQuestionMark) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zelvo");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(buildTimestamp(path.toStdString()), "2026-03-04 05:06:07");
    EXPECT_EQ(buildTimestamp(dir.filePath("missing").toStdString()), "?");
    EXPECT_EQ(buildTimestamp({}), "?");
}

TEST(Times, RecordingAndMovieDurations) {
    struct Case {
        double seconds;
        const char* recording;
        const char* movie;
    };
    const Case cases[] = {
        {0, "00:00", "0:00"},          {5, "00:05", "0:05"},           {59.99, "00:59", "0:59"},
        {75.9, "01:15", "1:15"},       {3599.9, "59:59", "59:59"},     {3600, "1:00:00", "1:00:00"},
        {3725, "1:02:05", "1:02:05"},  {36000, "10:00:00", "10:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatRecordingTime(c.seconds), c.recording) << c.seconds;
        EXPECT_EQ(formatMovieDuration(c.seconds), c.movie) << c.seconds;
    }
}

TEST(BarPlacement, GoesAboveTheRectangleInsideItsScreen) {
    // Two 1000 x 800 screens side by side; a panel takes the top 30 points of each.
    const std::vector<ScreenArea> screens{{Rect(0, 0, 1000, 800), Rect(0, 30, 1000, 770)},
                                          {Rect(1000, 0, 1000, 800), Rect(1000, 30, 1000, 770)}};
    const Size bar{400, 100};
    struct Case {
        Rect target;
        Point origin;
    };
    const Case cases[] = {
        {Rect(300, 400, 400, 300), {300, 280}},    // room above: 20 points clear of the rectangle
        {Rect(300, 80, 400, 300), {300, 30}},      // no room: the top of the visible area
        {Rect(1800, 400, 300, 100), {1600, 280}},  // near the right edge of the second screen
        {Rect(-200, 400, 100, 100), {0, 280}},     // on no screen: the first screen, clamped
    };
    for (const Case& c : cases) EXPECT_EQ(barOriginAboveRect(c.target, bar, screens), c.origin) << c.target.x();
    EXPECT_FALSE(barOriginAboveRect(Rect(0, 0, 10, 10), bar, {}));
}

TEST(KeepOnScreen, MovesIntoTheScreenItOverlapsMost) {
    const std::vector<ScreenArea> screens{{Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 770)},
                                          {Rect(1000, 0, 1000, 800), Rect(1000, 0, 1000, 770)}};
    struct Case {
        Rect window;
        Point pointer;
        std::optional<Point> moved;
    };
    const Case cases[] = {
        {Rect(100, 100, 400, 100), {0, 0}, std::nullopt},               // inside already
        {Rect(-150, 100, 400, 100), {0, 0}, Point{0, 100}},             // half off the left edge
        {Rect(800, 740, 400, 100), {0, 0}, Point{600, 670}},            // equal overlap: the earlier screen
        {Rect(5000, 5000, 400, 100), {1500, 10}, Point{1600, 670}},     // on no screen: under the pointer
        {Rect(5000, 5000, 400, 100), {-50, -50}, Point{600, 670}},      // nor the pointer: the first screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(clampIntoVisibleScreen(c.window, screens, c.pointer), c.moved) << c.window.x() << "," << c.window.y();
    EXPECT_FALSE(clampIntoVisibleScreen(Rect(0, 0, 10, 10), {}, {0, 0}));
}

TEST(WindowOnScreen, AFrameIsFittedWholeOntoItsScreenShrunkOnlyWhereLarger) {
    // The free areas of a 1920 x 1080 screen and a 1366 x 768 one, each under a 27-point panel.
    const Rect full(0, 27, 1920, 1053);
    const Rect laptop(0, 27, 1366, 741);
    struct Case {
        const char* what;
        Rect available;
        Rect frame;
        Rect fitted;
    };
    const Case cases[] = {
        {"inside stays", full, Rect(120, 90, 1180, 760), Rect(120, 90, 1180, 760)},
        {"the bottom off", laptop, Rect(133, 200, 1100, 722), Rect(133, 46, 1100, 722)},
        {"above the panel", full, Rect(400, -50, 1100, 730), Rect(400, 27, 1100, 730)},
        {"off to the left", laptop, Rect(-700, 100, 600, 500), Rect(0, 100, 600, 500)},
        {"off to the right", full, Rect(2500, 100, 1100, 730), Rect(820, 100, 1100, 730)},
        {"taller than the screen", laptop, Rect(100, 0, 1100, 900), Rect(100, 27, 1100, 741)},
        {"larger both ways", laptop, Rect(-20, -20, 1920, 1080), Rect(0, 27, 1366, 741)},
        {"on a second screen", Rect(1920, 0, 1366, 768), Rect(2900, 400, 580, 706), Rect(2706, 62, 580, 706)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect fitted = fitFrameOnScreen(c.frame, c.available);
        EXPECT_EQ(fitted.origin, c.fitted.origin);
        EXPECT_EQ(fitted.size, c.fitted.size);
    }
}

TEST(WindowOnScreen, AWindowBelongsToTheScreenItOverlapsMostElseTheOneUnderThePointer) {
    const std::vector<ScreenArea> screens{{Rect(0, 0, 1920, 1080), Rect(0, 27, 1920, 1053)},
                                          {Rect(1920, 0, 1366, 768), Rect(1920, 0, 1366, 768)}};
    EXPECT_EQ(screenForWindow(Rect(1700, 100, 1100, 700), screens, {0, 0}), &screens[1]);
    EXPECT_EQ(screenForWindow(Rect(1000, 100, 1100, 700), screens, {3000, 10}), &screens[0]);
    // Nowhere on a screen: a frame kept while a screen was connected that is gone now.
    EXPECT_EQ(screenForWindow(Rect(5000, 100, 1100, 700), screens, {2000, 10}), &screens[1]);
    EXPECT_EQ(screenForWindow(Rect(5000, 100, 1100, 700), screens, {-5, -5}), &screens[0]);
    EXPECT_EQ(screenForWindow(Rect(0, 0, 10, 10), {}, {0, 0}), nullptr);
}

TEST(RegionDisplay, TheDisplayHoldingTheCentreElseTheFirst) {
    CaptureDisplay left;
    left.displayID = 1;
    left.frame = Rect(0, 0, 1000, 800);
    CaptureDisplay right = left;
    right.displayID = 2;
    right.frame = Rect(1000, 0, 1000, 800);
    EXPECT_EQ(displayForRegion(Rect(1200, 100, 300, 300), {left, right})->displayID, 2u);
    EXPECT_EQ(displayForRegion(Rect(900, 100, 300, 300), {left, right})->displayID, 2u);
    EXPECT_EQ(displayForRegion(Rect(5000, 100, 30, 30), {left, right})->displayID, 1u);
    EXPECT_FALSE(displayForRegion(Rect(0, 0, 30, 30), {}));
}

TEST(LaunchRequests, CountOnlyWithinASecond) {
    const auto now = std::chrono::system_clock::now();
    EXPECT_TRUE(isFreshLaunchRequest(now - std::chrono::milliseconds(500), now));
    EXPECT_FALSE(isFreshLaunchRequest(now - std::chrono::seconds(1), now));
    EXPECT_FALSE(isFreshLaunchRequest(std::nullopt, now));
}

TEST(DisplaySelection, TheLastSelectedDisplayStays) {
    using Set = std::set<std::uint32_t>;
    EXPECT_EQ(toggledDisplaySelection({1}, 1), Set{1});
    EXPECT_EQ(toggledDisplaySelection({1}, 2), (Set{1, 2}));
    EXPECT_EQ(toggledDisplaySelection({1, 2}, 1), Set{2});
    EXPECT_EQ(toggledDisplaySelection({}, 3), Set{3});
    EXPECT_EQ(displayCountLine({}, 1), std::nullopt);
    EXPECT_EQ(displayCountLine({}, 2), "Recording 1 of 2 screens");
    EXPECT_EQ(displayCountLine({1, 2}, 2), "Recording 2 of 2 screens");
}

TEST(DeviceCards, SymbolByName) {
    EXPECT_EQ(deviceSymbol("iPad Pro"), "ipad");
    EXPECT_EQ(deviceSymbol("iPod touch"), "iphone");
    EXPECT_EQ(deviceSymbol("Tom's IPHONE"), "iphone");
    EXPECT_EQ(deviceSymbol("Elgato Cam Link"), "video");
}

TEST(ImportedMovie, InfoLineLeavesOutWhatIsUnknown) {
    EXPECT_EQ(movieInfoLine(Size{1920, 1080}, 75.9), "1920 x 1080 \u2014 1:15");
    EXPECT_EQ(movieInfoLine(std::nullopt, 3600), "1:00:00");
    EXPECT_EQ(movieInfoLine(Size{1920.7, 1080.2}, std::nullopt), "1920 x 1080");
    EXPECT_EQ(movieInfoLine(Size{std::nan(""), 10}, std::numeric_limits<double>::infinity()), "");
}

}  // namespace
}  // namespace zelvo
