// The control bar, its panels and the in-recording bar as a person uses them, offscreen, over the
// desktop coordinator with scripted capture seams: menus over device lists, the tabs and the
// record button, the settings, the mode toggle, the microphone chip and meter, the display, device
// and import panels, and pause, drawing and stop while recording.
#include "BarTestSupport.h"

#include "capture/AudioService.h"
#include "capture/CameraService.h"
#include "capture/DeviceService.h"
#include "capture/ScreenCaptureService.h"
#include "platform/capture/CaptureError.h"
#include "platform/media/tests/FixtureMedia.h"
#include "platform/ui/UiSymbols.h"
#include "recording_ui/DeviceSelectionView.h"
#include "recording_ui/DisplaySelectionView.h"
#include "recording_ui/FloatingBarView.h"
#include "recording_ui/ImportVideoSelectionView.h"
#include "recording_ui/RecordingBarView.h"
#include "recording_ui/RecordingModeToggle.h"
#include "recording_ui/SourceWidgets.h"
#include "recording_ui/WindowHelpers.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace zelvo::test {
namespace {

using namespace std::chrono_literals;
using namespace zelvo::fixture;

// A menu's items as text; separators as "---", checked items with a leading "* ".
std::vector<std::string> menuTexts(QMenu& menu) {
    std::vector<std::string> texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            texts.push_back("---");
        else if (action->menu())
            texts.push_back(action->text().toStdString() + " >");
        else
            texts.push_back((action->isChecked() ? "* " : "") + std::string(action->icon().isNull() ? "" : "(icon) ") +
                            action->text().toStdString());
    }
    return texts;
}

// The characters of the menu's titles that its font has no glyph for.
QString missingGlyphs(QMenu& menu) {
    QString missing;
    const QFontMetrics metrics(menu.font());
    for (QAction* action : menu.actions())
        for (char32_t c : action->text().toUcs4())
            if (!metrics.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1);
    return missing;
}

QAction* actionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    for (QAction* action : menu.actions())
        if (action->menu())
            if (QAction* inner = actionNamed(*action->menu(), text)) return inner;
    return nullptr;
}

// A 30 fps H.264 movie of `frames` pictures, turned by `rotation` degrees.
MovieSpec movieSpec(int width, int height, int frames, int rotation = 0) {
    MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameCount = frames;
    spec.rotationDegrees = rotation;
    return spec;
}

AudioSource microphone(std::string id, std::string name) {
    AudioSource s;
    s.name = std::move(id);
    s.description = std::move(name);
    s.nativeFormat = AudioFormat{48000, 2, AudioFormat::Sample::Float32};
    return s;
}

// What a screen reader is told of each control of the bar and of its palette menu.
QString accessibleName(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

struct BarFlow : ::testing::Test, BarFixture {
    std::unique_ptr<FloatingBarView> bar;

    void open() {
        make();
        bar = std::make_unique<FloatingBarView>(services());
        bar->show();
        ASSERT_TRUE(spinUntil([&] { return bar->isPrepared(); }));
        h.run(coordinator().screenService().requestPermission());
        bar->rebuildMenus();
    }
};

TEST(BarMenus, FollowTheDeviceLists) {
    struct Case {
        std::vector<VideoDevice> cameras;
        std::vector<AudioSource> inputs;
        std::vector<std::string> cameraMenu;
        std::vector<std::string> microphoneMenu;
    };
    const std::string request = "(icon) Request Microphone Permission\u2026";
    const Case cases[] = {
        {{}, {}, {"No Camera", "---"}, {request, "---", "* No Microphone", "---"}},
        {{videoDevice("cam-1", "Desk Camera"), videoDevice("synthetic:0", "Synthetic Camera")},
         {microphone("usb", "USB Microphone"), microphone("zelvo_null.monitor", "Monitor of Null Output")},
         {"No Camera", "---", "Desk Camera", "Synthetic Camera"},
         {request, "---", "No Microphone", "---", "* USB Microphone", "Monitor of Null Output"}},
    };
    for (const Case& c : cases) {
        BarFixture f;
        f.h.cameras->deviceList = c.cameras;
        f.h.audio->inputs = c.inputs;
        f.h.audio->defaultSource = c.inputs.empty() ? std::nullopt : std::optional<std::string>(c.inputs.front().name);
        f.make();
        FloatingBarView bar(f.services());
        ASSERT_TRUE(f.spinUntil([&] { return bar.isPrepared(); }));
        // The first input is the chosen one; without inputs, none is.
        f.coordinator().audioService().setSelectedInput(
            c.inputs.empty() ? std::nullopt : std::optional<AudioSource>(c.inputs.front()));
        bar.rebuildMenus();
        EXPECT_EQ(menuTexts(*bar.cameraMenu()), c.cameraMenu);
        EXPECT_EQ(menuTexts(*bar.microphoneMenu()), c.microphoneMenu);
        for (QMenu* menu : {bar.cameraMenu(), bar.microphoneMenu(), bar.systemAudioMenu(), bar.settingsMenu()})
            EXPECT_EQ(missingGlyphs(*menu), QString()) << menu->title().toStdString();
        EXPECT_EQ(menuTexts(*bar.systemAudioMenu()),
                  (std::vector<std::string>{"* Don't record system audio", "Record system audio from all apps",
                                            "Record system audio from selected apps"}));
    }
}

TEST_F(BarFlow, ACameraChoiceStartsItsPreviewAndThenTheBubble) {
    h.cameras->deviceList = {videoDevice("cam-1", "Logitech StreamCam X")};
    open();
    actionNamed(*bar->cameraMenu(), "Logitech StreamCam X")->trigger();
    EXPECT_EQ(coordinator().settings().selectedCameraDeviceID, "cam-1");
    EXPECT_EQ(events.back(), (TrackedEvent{"Camera Selected", {{"device", std::string("Logitech StreamCam X")}}}));
    ASSERT_TRUE(spinUntil([&] { return coordinator().cameraService().isRunning(); }));
    EXPECT_TRUE(shell.empty());
    h.timers.advance(250ms);
    EXPECT_EQ(shell, std::vector<std::string>{"bubble on"});
    EXPECT_EQ(bar->cameraChip()->symbol(), "video.fill");
    EXPECT_EQ(bar->cameraChip()->shownLabel(), QString("Logitech S") + QChar(0x2026));

    bar->rebuildMenus();
    actionNamed(*bar->cameraMenu(), "No Camera")->trigger();
    EXPECT_EQ(coordinator().settings().selectedCameraDeviceID, std::nullopt);
    EXPECT_EQ(events.back(), (TrackedEvent{"Camera Selected", {{"device", std::string("none")}}}));
    EXPECT_EQ(shell.back(), "bubble off");
    EXPECT_FALSE(bar->cameraChip()->isActive());
    EXPECT_EQ(bar->cameraChip()->symbol(), "video.slash.fill");
}

TEST_F(BarFlow, ACameraThatCannotBeOpenedIsReportedAndLetGo) {
    h.cameras->deviceList = {videoDevice("cam-1", "Desk Camera")};
    open();
    // The device went away between the listing and the choice.
    h.cameras->startFailure = captureError(CaptureErrorCode::VideoDeviceNotFound, "cam-1");
    actionNamed(*bar->cameraMenu(), "Desk Camera")->trigger();
    ASSERT_TRUE(spinUntil([&] { return app->errorMessage().has_value(); }));
    EXPECT_NE(app->errorMessage()->find("in use"), std::string::npos);
    EXPECT_EQ(coordinator().settings().selectedCameraDeviceID, std::nullopt);
}

TEST_F(BarFlow, TheMicrophoneChoiceDrivesTheMeterAndTheChip) {
    open();
    ASSERT_TRUE(spinUntil([&] { return coordinator().audioService().isLevelMonitoring(); }));
    StatusChip& chip = *bar->microphoneChip();
    EXPECT_EQ(chip.symbol(), "mic.fill");
    EXPECT_TRUE(chip.showsLevel());
    // A loud buffer on the meter's stream fills the chip's icon.
    auto meter = h.audio->streams.back();
    meter->deliver(makeAudioBuffer(4800, MediaTime::fromSeconds(100, 48000), 0.8f));
    ASSERT_TRUE(spinUntil([&] { return coordinator().audioService().audioLevel() > 0.5f; }));
    ASSERT_TRUE(spinUntil([&] { return chip.shownFill() > 0.9; }));

    actionNamed(*bar->microphoneMenu(), "No Microphone")->trigger();
    EXPECT_EQ(events.back(), (TrackedEvent{"Mic Selected", {{"device", std::string("none")}}}));
    EXPECT_FALSE(coordinator().audioService().isLevelMonitoring());
    EXPECT_EQ(chip.symbol(), "mic.slash.fill");
    EXPECT_FALSE(chip.isActive());
    EXPECT_FALSE(chip.showsLevel());
    EXPECT_EQ(chip.shownLabel(), "No mic");

    bar->rebuildMenus();
    actionNamed(*bar->microphoneMenu(), "USB Microphone")->trigger();
    EXPECT_EQ(events.back(), (TrackedEvent{"Mic Selected", {{"device", std::string("USB Microphone")}}}));
    ASSERT_TRUE(spinUntil([&] { return coordinator().audioService().isLevelMonitoring(); }));
    EXPECT_TRUE(chip.isActive());
}

TEST_F(BarFlow, TabsOpenAndCloseTheirPanelsAndSetTheSource) {
    open();
    coordinator().setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Window{CaptureWindow{7, "Editor", {}, Rect(10, 10, 100, 100), true}}});
    EXPECT_TRUE(bar->tabButton(SourceTab::window)->isSelected());
    struct Step {
        SourceTab click;
        std::optional<SourceTab> open;
        std::string type;
    };
    const Step steps[] = {
        {SourceTab::display, SourceTab::display, "display"},
        {SourceTab::display, std::nullopt, "display"},
        {SourceTab::display, SourceTab::display, "display"},
        {SourceTab::device, SourceTab::device, "device"},
        {SourceTab::importVideo, SourceTab::importVideo, "import"},
        {SourceTab::window, SourceTab::importVideo, "window"},
        {SourceTab::area, SourceTab::importVideo, "area"},
    };
    for (const Step& step : steps) {
        QTest::mouseClick(bar->tabButton(step.click), Qt::LeftButton);
        EXPECT_EQ(bar->selectedTab(), step.open) << step.type;
        EXPECT_EQ(events.back(), (TrackedEvent{"Source Selected", {{"type", step.type}}}));
    }
    // Opening the Display panel made the source the full display, which took the Window highlight off.
    EXPECT_EQ(coordinator().sourceMode(), ScreenSourceKind::fullDisplay);
    EXPECT_FALSE(bar->tabButton(SourceTab::window)->isSelected());
    // Each chooser opens once screen access has been asked for.
    ASSERT_TRUE(spinUntil([&] { return shell.size() == 2; }));
    EXPECT_EQ(shell, (std::vector<std::string>{"window picker", "region selector"}));
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_EQ(shell.back(), "hide");
}

TEST_F(BarFlow, ItsMenusHaveNamesForScreenReaders) {
    open();
    const std::pair<QMenu*, QString> menus[] = {{bar->cameraMenu(), "Camera"},
                                                {bar->microphoneMenu(), "Microphone"},
                                                {bar->systemAudioMenu(), "System Audio"},
                                                {bar->settingsMenu(), "Settings"}};
    for (const auto& [menu, name] : menus) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), name);
    }
}

// The bar inside a host window, as the main window holds it: the window hugs the bar, and as the
// panel opens and closes it stays centred where it was.
TEST(BarWindow, TheHostWindowFitsTheBarAndStaysCentredAsThePanelOpensAndCloses) {
    BarFixture f;
    f.make();
    QWidget host;
    host.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    host.resize(660, 300);
    host.move(400, 200);
    auto* bar = new FloatingBarView(f.services(), false, &host);
    layout->addWidget(bar);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_TRUE(f.spinUntil([&] { return bar->isPrepared(); }));
    f.settle();
    // A row narrower than the panel, as with a compact font: the panel then widens the bar.
    for (QWidget* chip : std::initializer_list<QWidget*>{bar->cameraChip(), bar->systemAudioChip(), bar->modeToggle()})
        chip->hide();
    f.settle();
    ASSERT_LT(bar->width(), FloatingBarView::kPanelWidth);
    EXPECT_EQ(host.size(), bar->size());
    const int centre = host.x() + host.width() / 2;
    const QPoint closed = host.pos();
    const QSize closedSize = host.size();
    for (SourceTab tab : {SourceTab::display, SourceTab::importVideo}) {
        bar->setSelectedTab(tab);
        f.settle();
        EXPECT_EQ(host.size(), bar->size());
        EXPECT_GE(host.width(), FloatingBarView::kPanelWidth + 2 * FloatingBarView::kMargin);
        EXPECT_NEAR(host.x() + host.width() / 2, centre, 1);
        EXPECT_EQ(host.y(), closed.y());
        bar->setSelectedTab(std::nullopt);
        f.settle();
        EXPECT_EQ(host.size(), closedSize);
        EXPECT_EQ(host.pos(), closed);
    }
}

TEST(BarWindow, TheBarOpensCentredWhereTheCardBeforeItWas) {
    BarFixture f;
    f.make();
    QWidget host;
    host.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new QWidget(&host);
    card->setFixedSize(480, 560);
    layout->addWidget(card);
    host.move(300, 120);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    f.settle();
    const QPoint centre = host.frameGeometry().center();
    // Signed in: the window's screen changes to the bar, as the root view swaps them.
    delete card;
    auto* bar = new FloatingBarView(f.services(), false, &host);
    layout->addWidget(bar);
    bar->show();
    ASSERT_TRUE(f.spinUntil([&] { return bar->isPrepared(); }));
    f.settle();
    EXPECT_EQ(host.size(), bar->size());
    EXPECT_NEAR(host.frameGeometry().center().y(), centre.y(), 1);
    // Across too, where the screen is wide enough for the bar there.
    if (host.screen()->geometry().contains(QRect(QPoint(centre.x() - host.width() / 2, 0), host.size()))) {
        EXPECT_NEAR(host.frameGeometry().center().x(), centre.x(), 1);
    }
}

TEST(BarWindow, AWidthChangeMovesTheWindowByHalfAndBackExactly) {
    const std::pair<int, int> cases[] = {{518, 948}, {948, 518}, {517, 948}, {948, 517}, {600, 600}};
    for (const auto& [before, after] : cases) {
        const int shift = centreKeepingShift(before, after);
        EXPECT_NEAR(shift, (before - after) / 2.0, 0.5);
        EXPECT_EQ(shift + centreKeepingShift(after, before), 0) << before << " " << after;
    }
}

TEST_F(BarFlow, TabsAndMenusAreReachableByKeyboard) {
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    bar->tabButton(SourceTab::display)->setFocus();
    QTest::keyClick(bar->tabButton(SourceTab::display), Qt::Key_Space);
    EXPECT_EQ(bar->selectedTab(), SourceTab::display);
    // Tab moves on to the next control of the row.
    QWidget* next = bar->tabButton(SourceTab::display)->nextInFocusChain();
    EXPECT_EQ(next, bar->tabButton(SourceTab::window));
    EXPECT_EQ(bar->cameraChip()->focusPolicy(), Qt::StrongFocus);
    ASSERT_NE(bar->recordButton(), nullptr);
    bar->recordButton()->setFocus();
    coordinator().setRecordingMode(RecordingMode::editLater);
    QTest::keyClick(bar->recordButton(), Qt::Key_Space);
    EXPECT_EQ(eventNames().back(), "Recording Started");
}

TEST(BarRecordButton, StartsOrOpensInstantSetupFirst) {
    struct Case {
        RecordingMode mode;
        bool instantDefaultSaved;
        AppPhase::Kind phase;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {RecordingMode::instant, false, AppPhase::Kind::instantSetup, {"Recording Started", "Instant Setup Opened"}},
        {RecordingMode::instant, true, AppPhase::Kind::countdown, {"Recording Started"}},
        {RecordingMode::editLater, false, AppPhase::Kind::countdown, {"Recording Started"}},
    };
    for (const Case& c : cases) {
        BarFixture f;
        f.make();
        f.store->setBool(FloatingBarView::kInstantDefaultKey, c.instantDefaultSaved);
        FloatingBarView bar(f.services());
        bar.show();
        ASSERT_TRUE(f.spinUntil([&] { return bar.isPrepared(); }));
        f.coordinator().setRecordingMode(c.mode);
        f.events.clear();
        bar.clickTab(SourceTab::display);
        f.events.clear();
        QTest::mouseClick(bar.recordButton(), Qt::LeftButton);
        ASSERT_TRUE(f.spinUntil([&] { return f.app->phase().kind == c.phase; })) << f.app->phase().toString();
        EXPECT_EQ(f.eventNames(), c.events);
        EXPECT_EQ(f.coordinator().sourceMode(), ScreenSourceKind::fullDisplay);
    }
}

TEST_F(BarFlow, WithoutScreenAccessADisplayRecordingDoesNotStart) {
    open();
    coordinator().setRecordingMode(RecordingMode::editLater);
    h.screen->failingContentRequests = 3;
    h.moveTimers = true;
    bar->record();
    ASSERT_TRUE(spinUntil([&] { return h.screen->failingContentRequests == 0; }));
    settle();
    EXPECT_EQ(app->phase().kind, AppPhase::Kind::setup);
    EXPECT_FALSE(app->errorMessage());
}

TEST_F(BarFlow, ARegionBecomesTheSourceOnTheDisplayHoldingItsCentre) {
    open();
    bar->clickTab(SourceTab::display);
    bar->applyRegion(Rect(400, 20, 100, 60));  // the harness's displays: 0..320 and 320..640
    ASSERT_EQ(coordinator().sourceMode(), ScreenSourceKind::customRegion);
    const auto& region = std::get<ScreenSourceMode::CustomRegion>(coordinator().screenSourceMode().value);
    EXPECT_EQ(region.display.displayID, 2u);
    EXPECT_EQ(bar->selectedTab(), std::nullopt);
    EXPECT_TRUE(bar->tabButton(SourceTab::area)->isSelected());
}

TEST_F(BarFlow, AChosenWindowOrAreaBecomesTheSourceAndStartsWhenAsked) {
    open();
    coordinator().setRecordingMode(RecordingMode::editLater);
    coordinator().setCountdownSeconds(3);
    coordinator().setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::FullDisplay{}});
    const CaptureWindow editor{7, "Editor", {}, Rect(40, 60, 200, 100), true};
    struct Case {
        SourceTab tab;
        bool cancel;
        bool start;
        ScreenSourceKind source;
        AppPhase::Kind phase;
    };
    const Case cases[] = {
        {SourceTab::window, true, false, ScreenSourceKind::fullDisplay, AppPhase::Kind::setup},
        {SourceTab::window, false, false, ScreenSourceKind::window, AppPhase::Kind::setup},
        {SourceTab::area, true, false, ScreenSourceKind::window, AppPhase::Kind::setup},
        {SourceTab::area, false, false, ScreenSourceKind::customRegion, AppPhase::Kind::setup},
        {SourceTab::window, false, true, ScreenSourceKind::window, AppPhase::Kind::countdown},
    };
    for (const Case& c : cases) {
        shell.clear();
        bar->clickTab(c.tab);
        ASSERT_TRUE(spinUntil([&] { return !shell.empty(); }));
        if (c.tab == SourceTab::window) {
            EXPECT_EQ(offeredWindows.size(), coordinator().screenService().windowInfos().size());
            windowChoice(c.cancel ? std::nullopt : std::optional<CaptureWindow>(editor), c.start);
        } else {
            regionChoice(c.cancel ? std::nullopt : std::optional<Rect>(Rect(400, 20, 100, 60)), c.start);
        }
        EXPECT_EQ(coordinator().sourceMode(), c.source);
        ASSERT_TRUE(spinUntil([&] { return app->phase().kind == c.phase; })) << rawValue(c.tab);
    }
    const auto& window = std::get<ScreenSourceMode::Window>(coordinator().screenSourceMode().value);
    EXPECT_EQ(window.window.windowID, 7u);
    EXPECT_EQ(bar->selectedTab(), std::nullopt);
    app->discardAndReset();
}

TEST_F(BarFlow, LaunchRequestsFromTheTrayCountOnlyWhenFreshAndInSetup) {
    open();
    bar->handleLaunchRequest(SourceTab::window, now - 500ms);
    bar->handleLaunchRequest(SourceTab::area, now - 1s);
    bar->handleLaunchRequest(SourceTab::area, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !shell.empty(); }));
    settle();
    EXPECT_EQ(shell, std::vector<std::string>{"window picker"});
    app->setPhase(AppPhase::editing());
    bar->handleLaunchRequest(SourceTab::area, now);
    settle();
    EXPECT_EQ(shell, std::vector<std::string>{"window picker"});
}

TEST_F(BarFlow, TheGearMenuListsTheProgramsMenusFirstWhileTheBarHasNoMenuBar) {
    make();
    QMenu file(QStringLiteral("File"));
    QMenu edit(QStringLiteral("Edit"));
    QAction* openProject = file.addAction(QStringLiteral("Open Project\u2026"));
    RecordingUiServices withMenus = services();
    withMenus.programMenus = [&] { return std::vector<QMenu*>{&file, &edit}; };
    FloatingBarView view(std::move(withMenus));
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.isPrepared(); }));
    view.rebuildMenus();
    const std::vector<std::string> texts = menuTexts(*view.settingsMenu());
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
              (std::vector<std::string>{"File >", "Edit >", "---", "Countdown >"}));
    EXPECT_EQ(actionNamed(*view.settingsMenu(), QStringLiteral("Open Project\u2026")), openProject);
}

TEST_F(BarFlow, TheSettingsMenuShowsAndWritesTheRecordingChoices) {
    open();
    EXPECT_EQ(menuTexts(*bar->settingsMenu()),
              (std::vector<std::string>{"Countdown >", "* Capture Cursor", "Highlight Recorded Area", "---",
                                        "Hide Desktop Icons in Recording", "* Hide Tray Icon While Recording", "---",
                                        "* Open Quick Share After Recording", "---", "Edit Instant Default Layout\u2026",
                                        "---", "* Show Tray Icon", "---",
                                        "Show Recording UI to Other Recorders (Demo)", "---",
                                        "v0.1.0 (7) \u2014 ?"}));
    EXPECT_EQ(menuTexts(*actionNamed(*bar->settingsMenu(), "Countdown")->menu()),
              (std::vector<std::string>{"No countdown", "* 3 seconds", "5 seconds", "10 seconds"}));
    actionNamed(*bar->settingsMenu(), "10 seconds")->trigger();
    actionNamed(*bar->settingsMenu(), "Highlight Recorded Area")->trigger();
    actionNamed(*bar->settingsMenu(), "Capture Cursor")->trigger();
    EXPECT_EQ(coordinator().settings().countdownSeconds, 10);
    EXPECT_TRUE(coordinator().settings().highlightRecordedArea);
    EXPECT_FALSE(coordinator().settings().isCapturingCursor);
    EXPECT_TRUE(events.empty());

    actionNamed(*bar->settingsMenu(), "Show Tray Icon")->trigger();
    actionNamed(*bar->settingsMenu(), "Show Recording UI to Other Recorders (Demo)")->trigger();
    EXPECT_FALSE(store->boolValue(FloatingBarView::kShowTrayIconKey, true));
    EXPECT_TRUE(store->boolValue(FloatingBarView::kDemoKey, false));
    EXPECT_EQ(shell, std::vector<std::string>{"demo on"});
    EXPECT_EQ(events, (std::vector<TrackedEvent>{{"Menu Bar Icon Toggled", {{"enabled", false}}},
                                                 {"Demo Show Recording UI Toggled", {{"enabled", true}}}}));

    // A stored countdown the picker does not offer stays, with no choice checked.
    coordinator().setCountdownSeconds(7);
    bar->rebuildMenus();
    EXPECT_EQ(menuTexts(*actionNamed(*bar->settingsMenu(), "Countdown")->menu()),
              (std::vector<std::string>{"No countdown", "3 seconds", "5 seconds", "10 seconds"}));

    coordinator().setRecordingMode(RecordingMode::editLater);
    events.clear();
    actionNamed(*bar->settingsMenu(), "Edit Instant Default Layout\u2026")->trigger();
    EXPECT_EQ(coordinator().recordingMode(), RecordingMode::instant);
    EXPECT_TRUE(app->instantSetupEditingDefault());
    EXPECT_EQ(app->phase().kind, AppPhase::Kind::instantSetup);
    // Sent by the application state, which opens the editor for every caller.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(analyticsClient.named("Instant Setup Opened").size(), 1u);
    // Leaving it, as its Cancel does, gives the bar back its own mode.
    app->setInstantSetupEditingDefault(false);
    app->setPhase(AppPhase::setup());
    EXPECT_EQ(coordinator().recordingMode(), RecordingMode::editLater);
}

TEST_F(BarFlow, TheModeToggleSwitchesOnlyToTheOtherMode) {
    open();
    coordinator().setRecordingMode(RecordingMode::editLater);
    RecordingModeToggle& toggle = *bar->modeToggle();
    QTest::mouseClick(toggle.segment(RecordingMode::editLater), Qt::LeftButton);
    EXPECT_TRUE(events.empty());
    QTest::mouseClick(toggle.segment(RecordingMode::instant), Qt::LeftButton);
    EXPECT_EQ(coordinator().recordingMode(), RecordingMode::instant);
    QTest::mouseClick(toggle.segment(RecordingMode::editLater), Qt::LeftButton);
    EXPECT_EQ(coordinator().recordingMode(), RecordingMode::editLater);
    EXPECT_EQ(events, (std::vector<TrackedEvent>{{"Recording Mode Changed", {{"mode", std::string("Instant")}}},
                                                 {"Recording Mode Changed", {{"mode", std::string("Edit later")}}}}));
    const auto known = [](std::set<QString> names) { return [names](const QString& n) { return names.contains(n); }; };
    EXPECT_EQ(RecordingModeToggle::clapSymbol(known({"movieclapper.fill", "clapperboard.fill"})), "movieclapper.fill");
    EXPECT_EQ(RecordingModeToggle::clapSymbol(known({"clapperboard.fill"})), "clapperboard.fill");
    EXPECT_EQ(RecordingModeToggle::clapSymbol(known({})), "film.fill");
}

TEST_F(BarFlow, ThePermissionChipShowsOnlyWhileScreenAccessIsMissing) {
    open();
    EXPECT_TRUE(bar->permissionChip()->isHidden());
    app->setHasScreenRecordingPermission(false);
    app->setScreenPermissionStale(true);
    EXPECT_FALSE(bar->permissionChip()->isHidden());
    EXPECT_FALSE(bar->banner()->isHidden());
    QTest::mouseClick(bar->permissionChip(), Qt::LeftButton);
    EXPECT_EQ(events.back(), (TrackedEvent{"Permission Warning Opened", {{"stale", true}}}));
}

TEST_F(BarFlow, TheImportPanelShowsTheChosenMovie) {
    open();
    bar->clickTab(SourceTab::importVideo);
    EXPECT_EQ(FloatingBarView::panelHeight(SourceTab::importVideo), 370);
    auto* panel = qobject_cast<ImportVideoSelectionView*>(bar->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(bar->recordButton()->parentWidget()->isHidden());
    EXPECT_EQ(panel->fileName(), "Import a Video File");

    // Cancelling the open panel changes nothing.
    panel->chooseVideo();
    EXPECT_FALSE(coordinator().importedVideoURL());

    const std::filesystem::path movie = folder() / "Holiday.mov";
    writeMovie(movie, movieSpec(160, 90, 60, 90));
    movieAnswer = movie;
    panel->chooseVideo();
    EXPECT_EQ(coordinator().importedVideoURL(), movie);
    EXPECT_EQ(coordinator().sourceMode(), ScreenSourceKind::importedVideo);
    EXPECT_EQ(panel->fileName(), "Holiday.mov");
    EXPECT_FALSE(bar->recordButton()->parentWidget()->isHidden());
    EXPECT_EQ(bar->recordButton()->text(), "Use This Video");
    ASSERT_TRUE(spinUntil([&] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->infoText(), "160 x 90 \u2014 0:02");
    EXPECT_TRUE(panel->hasThumbnail());

    // A choice made while the first is still read wins.
    const std::filesystem::path second = folder() / "Talk.mp4";
    MovieSpec talk = movieSpec(64, 36, 30);
    talk.container = "mp4";
    writeMovie(second, talk);
    panel->useVideo(movie);
    panel->useVideo(second);
    ASSERT_TRUE(spinUntil([&] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->fileName(), "Talk.mp4");
    EXPECT_EQ(panel->infoText(), "64 x 36 \u2014 0:01");
}

// Writes a file that stands for a movie but is not a readable one.
using BrokenMovieWriter = std::function<void(const std::filesystem::path&)>;

void cutShort(const std::filesystem::path& file, double keep) {
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(std::filesystem::file_size(file) * keep));
}

TEST_F(BarFlow, TheImportPanelRefusesAMovieItCannotReadAndSaysWhy) {
    struct Case {
        const char* name;
        const char* file;
        BrokenMovieWriter write;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"not a movie", "Notes.mp4",
         [](const std::filesystem::path& file) {
             QFile out(QString::fromStdString(file.string()));
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write("shopping list: eggs, milk\n");
         },
         "The file \"Notes.mp4\" is not a movie, sound or image Zelvo can open."},
        {"cut short before its index", "Cut.mov",
         [](const std::filesystem::path& file) {
             writeMovie(file, movieSpec(160, 90, 30));
             cutShort(file, 0.5);
         },
         "The movie \u201cCut.mov\u201d is damaged and can\u2019t be read. Choose another file."},
        {"sound only", "Voice.mp4",
         [](const std::filesystem::path& file) {
             MovieSpec voice;
             voice.video = fixture::VideoCodec::None;
             voice.audio = {ToneTrack{}};
             voice.container = "mp4";
             writeMovie(file, voice);
         },
         "The file \u201cVoice.mp4\u201d has no video to record over. Choose a movie file."},
        {"gone before it was read", "Gone.mov", [](const std::filesystem::path&) {},
         "The file \"Gone.mov\" does not exist."},
    };
    const std::filesystem::path good = folder() / "Holiday.mov";
    writeMovie(good, movieSpec(160, 90, 30));
    open();
    for (const bool earlierChoice : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (earlierChoice ? ", after a good movie" : ""));
            bar->clickTab(SourceTab::display);
            coordinator().setImportedVideoURL(std::nullopt);
            coordinator().setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::FullDisplay{}});
            bar->clickTab(SourceTab::importVideo);
            auto* panel = qobject_cast<ImportVideoSelectionView*>(bar->panel());
            ASSERT_NE(panel, nullptr);
            if (earlierChoice) {
                panel->useVideo(good);
                ASSERT_TRUE(spinUntil([&] { return !panel->isLoading(); }));
            }
            const std::filesystem::path broken = folder() / c.file;
            std::filesystem::remove(broken);
            c.write(broken);
            movieAnswer = broken;
            panel->chooseVideo();
            ASSERT_TRUE(spinUntil([&] { return !panel->isLoading(); }));

            EXPECT_EQ(panel->problemText().toStdString(), c.problem);
            EXPECT_EQ(panel->problemText().contains("exception"), false);
            if (earlierChoice) {
                EXPECT_EQ(coordinator().importedVideoURL(), good);
                EXPECT_EQ(coordinator().sourceMode(), ScreenSourceKind::importedVideo);
                EXPECT_EQ(panel->fileName(), "Holiday.mov");
                EXPECT_TRUE(panel->hasThumbnail());
                EXPECT_FALSE(bar->recordButton()->parentWidget()->isHidden());
            } else {
                EXPECT_FALSE(coordinator().importedVideoURL());
                EXPECT_EQ(coordinator().sourceMode(), ScreenSourceKind::fullDisplay);
                EXPECT_EQ(panel->fileName(), "Import a Video File");
                EXPECT_TRUE(bar->recordButton()->parentWidget()->isHidden());
            }

            // A readable movie chosen next clears the message.
            panel->useVideo(good);
            EXPECT_TRUE(panel->problemText().isEmpty());
            ASSERT_TRUE(spinUntil([&] { return !panel->isLoading(); }));
            EXPECT_TRUE(panel->problemText().isEmpty());
            EXPECT_EQ(coordinator().importedVideoURL(), good);
        }
    }
}

TEST(BarImport, AMovieSummaryIsUprightAndLeavesOutWhatIsMissing) {
    QTemporaryDir dir;
    const std::filesystem::path rotated = dir.filePath("portrait.mov").toStdString();
    writeMovie(rotated, movieSpec(160, 90, 10, 90));
    const MovieSummary portrait = readMovieSummary(rotated);
    EXPECT_EQ(portrait.thumbnail.size(), QSize(90, 160));
    const std::filesystem::path sound = dir.filePath("voice.m4a").toStdString();
    MovieSpec voiceSpec;
    voiceSpec.video = fixture::VideoCodec::None;
    voiceSpec.audio = {ToneTrack{}};
    voiceSpec.audioSeconds = 3;
    voiceSpec.container = "ipod";
    writeMovie(sound, voiceSpec);
    const MovieSummary voice = readMovieSummary(sound);
    EXPECT_EQ(movieInfoLine(voice.naturalSize, voice.duration), "0:03");
    EXPECT_TRUE(voice.thumbnail.isNull());
    const MovieSummary missing = readMovieSummary(dir.filePath("missing.mov").toStdString());
    EXPECT_EQ(movieInfoLine(missing.naturalSize, missing.duration), "");

    // A faststart movie whose data stops at 40 % is refused when chosen, in its own name, not offered
    // at its full length.
    const std::filesystem::path cut = dir.filePath("html.mp4").toStdString();
    MovieSpec tenSeconds = movieSpec(160, 90, 100, 0);
    tenSeconds.fps = 10;
    tenSeconds.indexFirst = true;
    writeMovie(cut, tenSeconds);
    cutMediaData(cut, 0.4);
    const MovieSummary shortened = readMovieSummary(cut);
    EXPECT_FALSE(shortened.duration);
    EXPECT_NE(shortened.problem.find("\"html.mp4\" is cut off"), std::string::npos) << shortened.problem;
}

TEST_F(BarFlow, TheDevicePanelPreviewsTheChosenDevice) {
    VideoDevice phone = videoDevice("iphone-1", "Tom's iPhone");
    phone.offersMuxedMedia = true;
    VideoDevice tablet = videoDevice("ipad-1", "iPad Pro");
    tablet.offersMuxedMedia = true;
    h.devices->deviceList = {phone, tablet};
    open();
    bar->clickTab(SourceTab::device);
    auto* panel = qobject_cast<DeviceSelectionView*>(bar->panel());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->cards().size(), 2u);
    EXPECT_TRUE(panel->cards()[0]->isSelected());
    EXPECT_EQ(coordinator().sourceMode(), ScreenSourceKind::device);
    ASSERT_TRUE(spinUntil([&] { return h.devices->streams.size() == 1; }));
    EXPECT_EQ(h.devices->streams[0]->request().uniqueID, "iphone-1");

    // A frame reaches the preview; Refresh with the device still there does not restart it.
    h.devices->streams[0]->deliver(CameraFrame{PixelBuffer::create(64, 36), MediaTime::fromSeconds(100, 600), MediaTime(1, 30)});
    ASSERT_TRUE(spinUntil([&] { return panel->preview()->hasFrame(); }));
    panel->refreshDevices();
    settle();
    EXPECT_EQ(h.devices->streams.size(), 1u);

    QTest::mouseClick(panel->cards()[1], Qt::LeftButton, {}, QPoint(75, 45));
    ASSERT_TRUE(spinUntil([&] { return h.devices->streams.size() == 2; }));
    EXPECT_EQ(h.devices->streams[1]->request().uniqueID, "ipad-1");
    EXPECT_EQ(coordinator().deviceService().selectedDevice()->uniqueID, "ipad-1");
    // Choosing the chosen one again restarts its preview.
    panel->select(*coordinator().deviceService().selectedDevice());
    ASSERT_TRUE(spinUntil([&] { return h.devices->streams.size() == 3; }));
}

TEST_F(BarFlow, TheDevicePanelWithoutDevicesExplainsAndLeavesTheSource) {
    open();
    bar->clickTab(SourceTab::device);
    auto* panel = qobject_cast<DeviceSelectionView*>(bar->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->showsEmptyState());
    EXPECT_EQ(panel->previewingDeviceID(), std::nullopt);
    EXPECT_EQ(coordinator().sourceMode(), ScreenSourceKind::fullDisplay);
}

TEST_F(BarFlow, TheDisplayPanelSelectsAndSnapshotsTheDisplays) {
    open();
    RecordingUiServices withSnapshots = services();
    withSnapshots.snapshots = h.screen;
    DisplaySelectionView panel(withSnapshots);
    panel.resize(900, 360);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return panel.isLoaded(); }));
    ASSERT_EQ(panel.cards().size(), 2u);
    // Each card is named after its monitor, not its number in the X server.
    EXPECT_EQ(panel.cards()[0]->name(), "DP-1");
    EXPECT_EQ(panel.cards()[1]->name(), "DP-2");
    EXPECT_EQ(coordinator().selectedDisplayIDs(), std::set<std::uint32_t>{1});
    EXPECT_TRUE(panel.cards()[0]->isSelected());
    EXPECT_EQ(panel.countLine()->text(), "Recording 1 of 2 screens");
    QTest::mouseClick(panel.cards()[0], Qt::LeftButton, {}, QPoint(120, 75));
    EXPECT_EQ(coordinator().selectedDisplayIDs(), std::set<std::uint32_t>{1});
    QTest::mouseClick(panel.cards()[1], Qt::LeftButton, {}, QPoint(120, 75));
    EXPECT_EQ(coordinator().selectedDisplayIDs(), (std::set<std::uint32_t>{1, 2}));
    EXPECT_EQ(panel.countLine()->text(), "Recording 2 of 2 screens");
    QTest::mouseClick(panel.cards()[0], Qt::LeftButton, {}, QPoint(120, 75));
    EXPECT_EQ(coordinator().selectedDisplayIDs(), std::set<std::uint32_t>{2});

    // One slow stream per display, sized to cover a card and no larger.
    const std::size_t before = h.screen->streams.size();
    ASSERT_EQ(panel.runningSnapshotStreams(), 2);
    const auto& stream = h.screen->streams.at(before - 2);
    EXPECT_EQ(stream->request().configuration.minimumFrameInterval, MediaTime(1, 1));
    EXPECT_LE(stream->request().configuration.width, 268 * panel.devicePixelRatioF());
    EXPECT_FALSE(panel.cards()[0]->hasSnapshot());
    stream->deliver(ScreenFrame{PixelBuffer::create(266, 150), MediaTime::fromSeconds(100, 600), FrameStatus::Complete});
    ASSERT_TRUE(spinUntil([&] { return panel.cards()[0]->hasSnapshot(); }));
    panel.hide();
    EXPECT_EQ(panel.runningSnapshotStreams(), 0);
    ASSERT_TRUE(spinUntil([&] { return stream->isStopped(); }));
}

TEST_F(BarFlow, ADisplayWithoutANameIsCalledByItsPlaceInTheList) {
    h.screen->content.displays[0].name = "DELL U2720Q";
    h.screen->content.displays[1].displayID = 60;
    h.screen->content.displays[1].name.clear();
    open();
    DisplaySelectionView panel(services());
    panel.resize(900, 360);
    panel.show();
    ASSERT_TRUE(spinUntil([&] { return panel.isLoaded(); }));
    ASSERT_EQ(panel.cards().size(), 2u);
    EXPECT_EQ(panel.cards()[0]->name(), "DELL U2720Q");
    EXPECT_EQ(panel.cards()[1]->name(), "Display 2");
    EXPECT_EQ(accessibleName(panel.cards()[1]), "Display 2");
}

struct RecordingBarFlow : BarFlow {
    std::unique_ptr<RecordingBarView> recordingBar;

    void startTake(RecordingMode mode = RecordingMode::editLater) {
        open();
        coordinator().setRecordingMode(mode);
        coordinator().setCountdownSeconds(0);
        bool started = false;
        const QMetaObject::Connection settled = QObject::connect(
            &coordinator(), &DesktopRecordingCoordinator::activitySettled, [&] { started = true; });
        app->startRecording();
        ASSERT_TRUE(spinUntil([&] { return started; }));
        QObject::disconnect(settled);
        ASSERT_EQ(app->phase().kind, AppPhase::Kind::recording);
        bar.reset();
        recordingBar = std::make_unique<RecordingBarView>(services());
        recordingBar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(recordingBar.get()));
        events.clear();
    }
};

TEST_F(RecordingBarFlow, PauseAndResumeFollowTheCoordinator) {
    startTake();
    RecordingBarView& view = *recordingBar;
    EXPECT_EQ(view.timeLabel()->text(), "00:00");
    EXPECT_EQ(view.pauseButton()->text(), "Pause");
    EXPECT_EQ(view.pauseButton()->toolTip(), "Pause recording");
    h.timers.advance(75900ms);
    EXPECT_EQ(view.timeLabel()->text(), "01:15");
    QTest::mouseClick(view.pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(coordinator().isPaused());
    EXPECT_EQ(view.pauseButton()->text(), "Resume");
    EXPECT_EQ(view.pauseButton()->symbol(), "play.fill");
    EXPECT_EQ(view.pauseButton()->toolTip(), "Resume recording");
    EXPECT_TRUE(view.dot()->isPaused());
    EXPECT_DOUBLE_EQ(view.dot()->scale(), 0.85);
    h.timers.advance(30s);
    EXPECT_EQ(view.timeLabel()->text(), "01:15");
    QTest::mouseClick(view.pauseButton(), Qt::LeftButton);
    EXPECT_FALSE(coordinator().isPaused());
    EXPECT_EQ(view.pauseButton()->text(), "Pause");
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"Recording Paused", "Recording Resumed"}));
}

TEST_F(RecordingBarFlow, ItsControlsAndMenuHaveNamesForScreenReaders) {
    startTake();
    RecordingBarView& view = *recordingBar;
    const std::pair<QObject*, QString> named[] = {
        {view.pauseButton(), "Pause"},          {view.restartButton(), "Restart"},
        {view.discardButton(), "Delete"},       {view.drawButton(), "Draw"},
        {view.paletteButton(), "Drawing colours"}, {view.stopButton(), "Stop"},
        {view.paletteMenu(), "Drawing colours"},
    };
    for (const auto& [object, name] : named) EXPECT_EQ(accessibleName(object), name);
    QTest::mouseClick(view.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(accessibleName(view.pauseButton()), "Resume");
    view.toggleDrawing();
    EXPECT_EQ(accessibleName(view.drawButton()), "Drawing");
}

TEST_F(RecordingBarFlow, DrawingModeHandsTheOverlayItsClockAndPalette) {
    startTake();
    RecordingBarView& view = *recordingBar;
    h.timers.advance(12s);
    view.choosePalette(DrawingPalette::warm);
    EXPECT_EQ(drawingMode.palette, DrawingPalette::warm);
    EXPECT_FALSE(view.isDrawingActive());
    QTest::mouseClick(view.drawButton(), Qt::LeftButton);
    ASSERT_TRUE(drawingMode.shown);
    EXPECT_EQ(drawingMode.shown->palette, DrawingPalette::warm);
    EXPECT_EQ(drawingMode.shown->region, std::nullopt);  // a full-display take
    const double elapsed = coordinator().elapsedTime();
    EXPECT_NEAR(std::chrono::duration<double>(now - drawingMode.shown->recordingStartTime).count(), elapsed, 1e-6);
    EXPECT_EQ(view.drawButton()->text(), "Drawing");
    // Escape in the overlay turns drawing off without an event.
    drawingMode.shown->onDismiss();
    EXPECT_FALSE(view.isDrawingActive());
    EXPECT_EQ(view.drawButton()->text(), "Draw");
    QTest::mouseClick(view.drawButton(), Qt::LeftButton);
    QTest::mouseClick(view.drawButton(), Qt::LeftButton);
    EXPECT_EQ(drawingMode.calls, (std::vector<std::string>{"show", "hide", "show", "hide"}));
    EXPECT_EQ(events, (std::vector<TrackedEvent>{{"Drawing Color Changed", {{"palette", std::string("Warm")}}},
                                                 {"Drawing Mode Toggled", {{"enabled", true}}},
                                                 {"Drawing Mode Toggled", {{"enabled", true}}},
                                                 {"Drawing Mode Toggled", {{"enabled", false}}}}));
}

TEST_F(RecordingBarFlow, StopByButtonOrKeyEndsTheTakeOnce) {
    startTake();
    RecordingBarView& view = *recordingBar;
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_Period, Qt::ControlModifier);
    QTest::mouseClick(view.stopButton(), Qt::LeftButton);
    EXPECT_EQ(eventNames(), std::vector<std::string>{"Recording Stopped"});
    h.deliverScreenFrames(100.5);
    ASSERT_TRUE(spinUntil([&] { return app->phase().kind != AppPhase::Kind::recording; }));
}

TEST_F(RecordingBarFlow, AStoppedInstantTakeShowsItsMovieBeingFinishedInPlaceOfTheControls) {
    startTake(RecordingMode::instant);
    RecordingBarView& view = *recordingBar;
    EXPECT_FALSE(view.isFinishing());
    EXPECT_FALSE(view.finishingLabel()->isVisible());
    const int width = view.width();
    // What the bar shows at each step of the stop, as the coordinator publishes it.
    struct Seen {
        bool finishing;
        bool stopShown;
        QString line;
        int progress;
    };
    std::vector<Seen> seen;
    const QMetaObject::Connection following = QObject::connect(&coordinator(), &RecordingCoordinator::changed, [&] {
        if (coordinator().stopProgress())
            seen.push_back({view.isFinishing(), view.stopButton()->isVisible(), view.finishingLabel()->text(),
                            view.finishingProgress()->value()});
    });
    {
        // The take is finished away from the main thread: the bar keeps answering.
        const ScopedStallCheck stallCheck;
        QTest::mouseClick(view.stopButton(), Qt::LeftButton);
        h.deliverScreenFrames(100.5);
        ASSERT_TRUE(spinUntil([&] { return app->phase().kind != AppPhase::Kind::recording; }));
    }
    QObject::disconnect(following);
    ASSERT_GE(seen.size(), 3u);
    for (const Seen& step : seen) {
        EXPECT_TRUE(step.finishing);
        EXPECT_FALSE(step.stopShown);
        EXPECT_EQ(step.line, "Finishing your movie\u2026");
    }
    EXPECT_EQ(seen.front().progress, 0);
    EXPECT_EQ(seen.back().progress, 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(),
                               [](const Seen& a, const Seen& b) { return a.progress < b.progress; }));
    // The line takes the controls' place: the bar keeps its size and place.
    EXPECT_EQ(view.width(), width);
    EXPECT_TRUE(view.finishingLabel()->isVisible());
}

TEST_F(RecordingBarFlow, DiscardReturnsToSetupAndRemovesTheTake) {
    startTake();
    const std::filesystem::path folder = *coordinator().temporaryDirectory();
    ASSERT_TRUE(std::filesystem::exists(folder));
    QTest::mouseClick(recordingBar->discardButton(), Qt::LeftButton);
    EXPECT_EQ(app->phase().kind, AppPhase::Kind::setup);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(spinUntil([&] { return !coordinator().isBusy(); }));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(BarSymbols, EveryNameTheBarsDrawIsInTheTable) {
    for (const char* name :
         {"display", "macwindow", "rectangle.dashed", "iphone", "square.and.arrow.down.on.square", "video.fill",
          "video.slash.fill", "mic.fill", "mic.slash.fill", "speaker.wave.2.fill", "speaker.slash.fill", "chevron.down",
          "gearshape.fill", "bolt.fill", "film.fill", "film", "xmark", "exclamationmark.triangle.fill", "pause.fill",
          "play.fill", "arrow.counterclockwise", "trash.fill", "pencil.tip", "pencil.circle.fill", "stop.fill",
          "iphone.and.arrow.forward", "ipad", "video", "folder", "arrow.triangle.2.circlepath"})
        EXPECT_TRUE(hasUiSymbol(QString::fromLatin1(name))) << name;
}

}  // namespace
}  // namespace zelvo::test
