#include "AppTestSupport.h"
#include "app/AppCommands.h"
#include "app/FoundTakeNotice.h"
#include "app/MainWindow.h"
#include "app/PermissionProbes.h"
#include "app/RootRouting.h"
#include "app/RootView.h"
#include "app/SelfRecordWindow.h"
#include "app/ZelvoApplication.h"
#include "capture/CameraService.h"
#include "documents/ProjectPackage.h"
#include "editor/kit/testing/FakeMediaChooser.h"
#include "instant/InstantSetupView.h"
#include "instant/tests/HeldPreview.h"
#include "platform/capture/CaptureError.h"
#include "platform/capture/testing/FakeCapture.h"
#include "platform/core/testing/LogCapture.h"
#include "platform/media/tests/FixtureMedia.h"
#include "recording/RecordingSettings.h"
#include "recording/TakeRecord.h"
#include "state/AppState.h"
#include "state/ProjectService.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include <filesystem>
#include <fstream>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QWindow>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtTest/QTest>

namespace zelvo {
namespace {

using Kind = AppPhase::Kind;

// A coordinator whose takes start and stop at once.
class InstantCoordinator final : public RecordingCoordinator {
public:
    int countdownSeconds() const override { return countdown; }
    RecordingMode recordingMode() const override { return RecordingMode::editLater; }
    void setRecordingMode(RecordingMode) override {}
    ScreenSourceKind sourceMode() const override { return source; }
    void setSourceMode(ScreenSourceKind mode) override { source = mode; }
    bool highlightRecordedArea() const override { return false; }
    Rect captureRect() const override { return rect; }
    std::shared_ptr<LiveCompositor> liveCompositor() const override { return nullptr; }
    std::optional<double> availableDiskGB() const override { return 100; }
    QCoro::Task<void> startRecording() override {
        calls->push_back("start");
        co_return;
    }
    QCoro::Task<RecordingSession> stopRecording() override {
        calls->push_back("stop");
        // Stopping takes a turn of the event loop, as a real stop does.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return RecordingSession{};
    }
    void discard() override { calls->push_back("discard"); }

    int countdown = 0;
    ScreenSourceKind source = ScreenSourceKind::fullDisplay;
    Rect rect;
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
};

const std::vector<AppPhase> kPhases{AppPhase::countdown(3),   AppPhase::setup(),     AppPhase::recording(),
                                    AppPhase::editing(),      AppPhase::exporting(), AppPhase::instantSetup(),
                                    AppPhase::instantResult()};

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// For what only the system can deliver (a file-change notice): waits for it, up to a bound.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

TEST(RootRoutingTable, GatesThenPhaseChooseTheScreenAndTheWindowStyle) {
    using S = RootScreen;
    using L = WindowLevel;
    struct Case {
        RootInputs in;
        S screen;
        WindowStyle style;
    };
    const auto signedIn = [](AppPhase phase) { return RootInputs{false, true, true, true, phase}; };
    const std::vector<Case> cases{
        {{true, false, false, false, AppPhase::recording()},
         S::forceUpdate,
         {L::floating, true, false, true}},
        {{true, true, true, true, AppPhase::editing()}, S::forceUpdate, {L::floating, true, false, false}},
        {{false, false, true, true, AppPhase::editing()}, S::black, {L::normal, false, false, false}},
        {{false, false, false, true, AppPhase::editing()}, S::black, {L::floating, true, false, true}},
        {{false, true, false, true, AppPhase::editing()}, S::signIn, {L::floating, true, false, true}},
        {{false, true, true, false, AppPhase::editing()}, S::onboarding, {L::floating, true, false, true}},
        {signedIn(AppPhase::setup()), S::floatingBar, {L::floating, true, false, false}},
        {signedIn(AppPhase::countdown(2)), S::countdownBar, {L::floating, true, false, false}},
        {signedIn(AppPhase::recording()), S::recordingBar, {L::floating, true, false, false}},
        {signedIn(AppPhase::editing()), S::editor, {L::normal, false, false, false}},
        {signedIn(AppPhase::exporting()), S::editorWithExport, {L::normal, false, false, false}},
        {signedIn(AppPhase::instantSetup()), S::instantSetup, {L::normal, false, true, false}},
        {signedIn(AppPhase::instantResult()), S::instantResult, {L::floating, false, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseScreen(c.in), c.screen) << c.in.phase.toString() << " " << screenName(c.screen);
        EXPECT_EQ(windowStyle(c.in), c.style) << c.in.phase.toString() << " " << screenName(c.screen);
    }
    std::vector<int> kinds;
    for (const AppPhase& phase : kPhases) kinds.push_back(phaseKind(phase));
    EXPECT_EQ(kinds, (std::vector<int>{1, 0, 2, 3, 4, 6, 5}));
    EXPECT_EQ(phaseKind(AppPhase::countdown(1)), phaseKind(AppPhase::countdown(3)));
}

TEST(WindowPlacement, TheInstantSetupOpensWholeAndCentredOnLargeAndSmallScreens) {
    struct Case {
        Rect available;
        Rect frame;
    };
    const Case cases[] = {
        {Rect(0, 27, 1920, 1053), Rect(670, 69, 580, 968)},
        {Rect(0, 27, 1366, 741), Rect(393, 57, 580, 681)},  // 92 % of the height, whole with its buttons
        {Rect(0, 0, 2560, 1440), Rect(990, 200, 580, 1040)},
        {Rect(0, 0, 600, 800), Rect(30, 32, 540, 736)},  // narrower than the panel
    };
    for (const Case& c : cases) {
        const Rect frame = instantSetupFrame(c.available);
        EXPECT_EQ(frame.origin, c.frame.origin) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(frame.size, c.frame.size) << c.available.width() << "x" << c.available.height();
        EXPECT_LE(frame.maxY(), c.available.maxY());
    }
}

TEST(WindowPlacement, ADocumentWindowIsCentredAndShrunkToTheAvailableArea) {
    struct Case {
        Rect available;
        Size size;
        Rect frame;
    };
    const Case cases[] = {
        {Rect(0, 0, 1920, 1050), Size{1100, 730}, Rect(410, 160, 1100, 730)},
        {Rect(1920, 30, 1280, 994), Size{1100, 730}, Rect(2010, 162, 1100, 730)},  // the second screen
        {Rect(0, 27, 1024, 741), Size{1100, 730}, Rect(0, 32, 1024, 730)},          // too wide
        {Rect(0, 0, 800, 600), Size{1100, 730}, Rect(0, 0, 800, 600)},              // too big
    };
    for (const Case& c : cases) {
        const Rect frame = documentWindowFrame(c.available, c.size);
        EXPECT_EQ(frame.origin, c.frame.origin) << c.available.x() << "," << c.available.y();
        EXPECT_EQ(frame.size, c.frame.size) << c.available.x() << "," << c.available.y();
    }
}

TEST(CommandTable, EnablingFollowsThePhase) {
    using C = AppCommand;
    const std::map<C, std::optional<Kind>> onlyIn{
        {C::saveProject, Kind::editing},
        {C::saveProjectAs, Kind::editing},
        {C::exportStylePreset, Kind::editing},
        {C::exportMovie, Kind::editing},
        {C::startRecording, Kind::setup},
        {C::recordFullDisplay, Kind::setup},
        {C::recordZelvoWindow, Kind::setup},
        {C::stopRecording, Kind::recording},
        {C::openProject, std::nullopt},
        {C::importStylePreset, std::nullopt},
        {C::quit, std::nullopt},
        {C::undo, std::nullopt},
    };
    for (const AppPhase& phase : kPhases) {
        for (const auto& [command, kind] : onlyIn) {
            EXPECT_EQ(isCommandEnabled(command, phase), !kind || *kind == phase.kind)
                << commandSpec(command).title << " in " << phase.toString();
        }
    }
    // Key equivalents: Command becomes Ctrl; an upper-case key is Shift.
    EXPECT_EQ(QKeySequence(commandSpec(C::startRecording).key), QKeySequence("Ctrl+Shift+R"));
    EXPECT_EQ(QKeySequence(commandSpec(C::stopRecording).key), QKeySequence("Ctrl+."));
    EXPECT_EQ(QKeySequence(commandSpec(C::recordZelvoWindow).key), QKeySequence("Ctrl+Shift+2"));
    EXPECT_EQ(QKeySequence(commandSpec(C::exportMovie).key), QKeySequence("Ctrl+Shift+E"));
    EXPECT_EQ(QKeySequence(commandSpec(C::saveProjectAs).key), QKeySequence("Ctrl+Shift+S"));
    EXPECT_EQ(commandSpec(C::exportStylePreset).key, QKeyCombination());
}

class ShellTest : public ::testing::Test, protected testing::ShellParts {
protected:
    ShellTest() : testing::ShellParts(testing::TakesFolder::ofTheirOwn) {}

    InstantCoordinator* coordinator = nullptr;
    std::shared_ptr<std::vector<std::string>> calls;
    std::vector<QuitQuestion> asked;
    QuitAnswer answer = QuitAnswer::keepRunning;
    int terminated = 0;
    // Runs while the question is open, as a signal arriving then would.
    std::function<void()> duringQuestion;
    std::vector<CaptureWindow> recordedWindows;
    int audioEngines = 0;
    ControlBarSources controlBar;
    kit::FakeMediaChooser chooser;
    std::unique_ptr<ZelvoApplication> shell;

    static constexpr std::int64_t kOwnProcess = 4242;

    void SetUp() override { shell = makeShell(false); }

    std::unique_ptr<ZelvoApplication> makeShell(bool trayAvailable) {
        auto owned = std::make_unique<InstantCoordinator>();
        coordinator = owned.get();
        calls = owned->calls;
        return std::make_unique<ZelvoApplication>(ApplicationSetup{
            .defaults = app.defaults,
            .accounts = app.services,
            .probes = probes,
            .privacy = PrivacySettings("GNOME", [](const SettingsCommand&) { return true; }),
            .timers = app.timers,
            .recordingCoordinator = std::move(owned),
            .askBeforeQuit =
                [this](QuitQuestion question) {
                    asked.push_back(question);
                    if (duringQuestion) duringQuestion();
                    return answer;
                },
            .terminate = [this] { ++terminated; },
            .trayAvailable = trayAvailable,
            .recordWindow = [this](const CaptureWindow& window) { recordedWindows.push_back(window); },
            .controlBarSources = controlBar,
            .makeAudioEngine = [this]() -> std::unique_ptr<AudioPlayerFactory> {
                ++audioEngines;
                return nullptr;
            },
            .ownApplication = OwnApplication{"zelvo", kOwnProcess},
            .clock = &app.clock,
            .folders = &folders,
            .mediaChooser = &chooser,
        });
    }
    AppState& state() { return shell->appState(); }
    void signInAndOnboard() {
        state().setIsSessionRestored(true);
        state().setIsAuthenticated(true);
        state().setHasCompletedOnboarding(true);
    }
    std::vector<QString> trayItems() {
        std::vector<QString> items;
        for (QAction* action : shell->trayMenu().actions())
            items.push_back(action->isSeparator() ? "-" : action->text());
        return items;
    }
};

TEST_F(ShellTest, StartUpRestoresTheSessionProbesAndRoutesToSignIn) {
    screen->content.displays = {CaptureDisplay{}};
    shell->start();
    settle();
    EXPECT_EQ(app.takeEvents().front(), "track App Launched {}");
    EXPECT_TRUE(state().isSessionRestored());
    EXPECT_FALSE(state().isAuthenticated());
    EXPECT_TRUE(state().hasScreenRecordingPermission());
    EXPECT_EQ(shell->rootView().currentScreen(), RootScreen::signIn);
    EXPECT_EQ(shell->mainWindow().appliedStyle().level, WindowLevel::floating);

    // The re-probe runs every 2 s until a tick finds the phase other than setup.
    EXPECT_TRUE(shell->isPermissionTimerRunning());
    screen->content.displays.clear();
    screen->access = CapturePermission::Authorized;
    app.timers.advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(state().screenPermissionStale());
    state().setPhase(AppPhase::editing());
    app.timers.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(shell->isPermissionTimerRunning());
}

TEST_F(ShellTest, TheWindowTitleNamesTheOpenProjectAndMarksUnsavedEdits) {
    signInAndOnboard();
    struct Step {
        std::function<void()> act;
        QString title;
        bool modified;
    };
    const Step steps[] = {
        {[] {}, "Zelvo", false},
        {[&] {
             state().setCurrentProjectURL(std::filesystem::path("/projects/Launch Demo.zelvo"));
             state().setPhase(AppPhase::editing());
         },
         "Launch Demo[*]", false},
        {[&] { state().editorState().setShowCaptions(!state().editorState().showCaptions()); }, "Launch Demo[*]",
         true},
        {[&] { state().setCurrentProjectURL(std::nullopt); }, "Untitled[*]", true},
        {[&] { state().setPhase(AppPhase::setup()); }, "Zelvo", false},
    };
    for (const Step& step : steps) {
        step.act();
        SCOPED_TRACE(step.title.toStdString());
        EXPECT_EQ(shell->mainWindow().windowTitle(), step.title);
        EXPECT_EQ(shell->mainWindow().isWindowModified(), step.modified);
    }
}

TEST_F(ShellTest, EachDocumentWindowKeepsItsOwnFrameAndMaximizedStateAcrossLaunches) {
    const WindowStyle bar{WindowLevel::floating, true, false, false};
    const WindowStyle instantSetup{WindowLevel::normal, false, true, false};
    const WindowStyle editor{WindowLevel::normal, false, false, false};
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect editorFrame(area.x() + 40, area.y() + 30, area.width() - 120, area.height() - 90);
    const QRect setupFrame(area.x() + 200, area.y() + 10, 500, area.height() - 40);
    struct Case {
        bool maximized;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.maximized);
        {
            MainWindow window;
            window.setFrameStore(&app.defaults);
            window.applyStyle(bar);
            window.show();
            window.applyStyle(editor);
            window.setGeometry(editorFrame);
            if (c.maximized) window.showMaximized();
            QCoreApplication::processEvents();
            // The Instant setup placed and moved afterwards does not overwrite the editor's frame.
            window.applyStyle(bar);
            window.applyStyle(instantSetup);
            window.setGeometry(setupFrame);
            QCoreApplication::processEvents();
        }
        MainWindow next;
        next.setFrameStore(&app.defaults);
        next.applyStyle(bar);
        next.show();
        next.applyStyle(instantSetup);
        QCoreApplication::processEvents();
        EXPECT_EQ(next.geometry(), setupFrame);
        next.applyStyle(bar);
        next.applyStyle(editor);
        QCoreApplication::processEvents();
        EXPECT_EQ(next.isMaximized(), c.maximized);
        if (!c.maximized) {
            EXPECT_EQ(next.geometry(), editorFrame);
        }
        EXPECT_EQ(next.normalGeometry().size(), editorFrame.size());
    }
}

TEST_F(ShellTest, ADocumentWindowsKeptFrameThatNoLongerFitsComesBackWholeOnItsScreen) {
    const WindowStyle bar{WindowLevel::floating, true, false, false};
    const WindowStyle editor{WindowLevel::normal, false, false, false};
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect kept;
    };
    const Case cases[] = {
        {"its bottom off the screen", QRect(area.x() + 20, area.bottom() - 200, 600, 400)},
        {"on a screen that is gone", QRect(area.right() + 3000, area.y() + 50, 600, 400)},
        {"larger than the screen", QRect(area.x(), area.y(), area.width() + 400, area.height() + 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.defaults.setRecord(MainWindow::kFrameKey, {{"x", c.kept.x()},
                                                       {"y", c.kept.y()},
                                                       {"width", c.kept.width()},
                                                       {"height", c.kept.height()},
                                                       {"maximized", false}});
        MainWindow window;
        window.setFrameStore(&app.defaults);
        window.applyStyle(bar);
        window.show();
        window.applyStyle(editor);
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().x() << ","
                                                            << window.frameGeometry().y() << " "
                                                            << window.frameGeometry().width() << "x"
                                                            << window.frameGeometry().height();
        const QSize decoration = window.frameGeometry().size() - window.size();
        EXPECT_EQ(window.frameGeometry().size(), (c.kept.size() + decoration).boundedTo(area.size()));
    }
}

TEST_F(ShellTest, TheBarComesBackCentredOnItsScreenAfterTheDocumentWindow) {
    const WindowStyle bar{WindowLevel::floating, true, false, false};
    const WindowStyle editor{WindowLevel::normal, false, false, false};
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindow window;
    auto* content = new QWidget;
    content->setFixedSize(300, 80);
    window.setCentralWidget(content);
    window.applyStyle(bar);
    window.show();
    window.move(area.topLeft());  // where the sign-in card or the user left it
    window.applyStyle(editor);
    window.setGeometry(area.adjusted(10, 10, -10, -10));
    QCoreApplication::processEvents();
    window.applyStyle(bar);  // Close Project
    QCoreApplication::processEvents();
    EXPECT_LE((window.geometry().center() - area.center()).manhattanLength(), 2);
}

TEST_F(ShellTest, AFloatingWindowShownAgainTakesTheSizeOfWhatItShowsNow) {
    const WindowStyle floating{WindowLevel::floating, true, false, true};
    MainWindow window;
    auto* onboarding = new QWidget;
    onboarding->setFixedSize(560, 660);
    window.setCentralWidget(onboarding);
    window.applyStyle(floating);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.size(), QSize(560, 660));
    window.hide();  // closed half-way through onboarding
    // What it shows grew while it was hidden (a permission's row and its words came in).
    onboarding->setFixedSize(620, 700);
    window.show();  // the tray's left click
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(620, 700));
}

TEST_F(ShellTest, ACentredWindowStaysCentredAsItsContentSizesItUntilTheUserMovesIt) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint middle = screen->availableGeometry().center();
    MainWindow window;
    window.applyStyle(WindowStyle{WindowLevel::floating, true, false, false});
    window.resize(2, 2);  // before its content has arrived
    window.show();
    window.centreOn(*screen);
    window.resize(560, 660);
    QCoreApplication::processEvents();
    EXPECT_LE((window.geometry().center() - middle).manhattanLength(), 2);

    window.move(window.pos() + QPoint(-200, 40));  // the user drags it
    const QPoint placed = window.pos();
    window.resize(600, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pos(), placed);
}

// Under load the window manager reports the frames a window passed through seconds late, after the
// program has moved on: the control bar taking the sign-in card's place is told it sits at the card's
// top-left again. Those reports are not the user moving it, however late they come.
TEST_F(ShellTest, LateReportsOfFramesTheWindowPassedThroughPutItBackInTheMiddle) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint middle = screen->availableGeometry().center();
    const auto settle = [] {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    };
    MainWindow window;
    window.setClock(app.clock);
    auto* content = new QWidget;
    content->setFixedSize(280, 330);  // the test screen is small
    window.setCentralWidget(content);
    window.applyStyle(WindowStyle{WindowLevel::floating, true, false, true});  // the sign-in card
    window.show();
    window.centreOn(*screen);
    settle();
    const QPoint cardPlace = window.pos();
    content->setFixedSize(514, 55);
    window.applyStyle(WindowStyle{WindowLevel::floating, true, false, false});  // the bar
    settle();
    ASSERT_LE((window.geometry().center() - middle).manhattanLength(), 2);

    app.clock.advance(std::chrono::seconds(5));
    window.windowHandle()->setPosition(cardPlace);  // the window manager's report, late
    settle();
    EXPECT_LE((window.geometry().center() - middle).manhattanLength(), 2)
        << "left at " << window.pos().x() << "," << window.pos().y();

    // A place it never passed through, once it has settled, is the user's.
    const QPoint dragged = screen->availableGeometry().topLeft() + QPoint(40, 40);
    app.clock.advance(std::chrono::seconds(5));
    window.windowHandle()->setPosition(dragged);
    settle();
    EXPECT_EQ(window.pos(), dragged);
}

// Late reports of sizes the window passed through are not a window manager insisting on a size: however
// many come in, the bar keeps the size of what it shows, and a panel opened later still brings the
// window along.
TEST_F(ShellTest, LateReportsOfSizesTheWindowPassedThroughDoNotStopItTakingItsContentsSize) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const auto settle = [] {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    };
    MainWindow window;
    auto* content = new QWidget;
    content->setFixedSize(280, 330);  // the test screen is small
    window.setCentralWidget(content);
    window.applyStyle(WindowStyle{WindowLevel::floating, true, false, true});  // the onboarding card
    window.show();
    window.centreOn(*screen);
    settle();
    content->setFixedSize(514, 55);
    window.applyStyle(WindowStyle{WindowLevel::floating, true, false, false});  // the bar
    settle();
    ASSERT_EQ(window.size(), QSize(514, 55));
    // Each resize and move of the change reported late, with the card's size.
    for (int report = 0; report < 5; ++report) {
        window.windowHandle()->resize(280, 330);
        settle();
    }
    EXPECT_EQ(window.size(), QSize(514, 55));

    content->setFixedSize(514, 235);  // the display panel opens
    settle();
    window.windowHandle()->resize(514, 55);  // the bar's size before, reported late
    settle();
    EXPECT_EQ(window.size(), QSize(514, 235));
}

TEST_F(ShellTest, TheTrayMenuListsTheMainMenusWhichTheBarsWindowDoesNotShow) {
    std::vector<QString> listed;
    for (QAction* action : shell->trayMenu().actions())
        if (action->menu() != nullptr) listed.push_back(action->menu()->title());
    std::vector<QString> expected;
    for (const AppMenuSpec& spec : appMenus()) expected.push_back(QString::fromUtf8(spec.title));
    EXPECT_EQ(listed, expected);
    // The same items as the menu bar's, so their shortcuts and enabled states are those.
    bool found = false;
    for (QAction* action : shell->trayMenu().actions())
        if (action->menu() != nullptr && action->menu()->actions().contains(shell->mainWindow().action(AppCommand::openProject)))
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(ShellTest, StartUpRemovesWhatKilledExportsLeftInThePrivateTemporaryFolder) {
    const std::filesystem::path tmp = folders.temporary();
    const std::string killed = "gif_intermediate_0F8FAD5B-D9CB-469F-A165-70867728950E.mp4";
    { std::ofstream(tmp / killed) << "killed export"; }
    std::filesystem::create_directory(tmp / "session");
    shell->start();
    EXPECT_FALSE(std::filesystem::exists(tmp / killed));
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "session"));
}

// A take killed before its stop is told once at the next launch and opens in the editor; this one
// an older version left in the temporary folder, before takes moved to their own.
TEST_F(ShellTest, StartUpTellsOfATakeThatNeverFinishedAndOpensItInTheEditor) {
    const std::filesystem::path take = folders.temporary() / "Zelvo_killed";
    std::filesystem::create_directory(take);
    fixture::writeMovie(take / ".screen_a.mov.AbCdEf.part", fixture::MovieSpec{});
    RecordingSession started;
    started.temporaryDirectory = take;
    CapturedSource screenSource;
    screenSource.fileURL = take / "screen_a.mov";
    screenSource.nativeSize = {64, 36};
    started.capturedSources = {screenSource};
    writeTakeRecord(started);

    signInAndOnboard();
    shell->start();
    FoundTakeNotice* notice = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<FoundTakeNotice*>(widget); found && found->isVisible())
                notice = found;
        return notice != nullptr;
    }));
    EXPECT_TRUE(notice->informativeText().contains(QString::fromStdString(take.string())));
    notice->openButton()->click();
    settle();
    EXPECT_EQ(state().phase().kind, AppPhase::Kind::editing);
    EXPECT_TRUE(std::filesystem::exists(take / "screen_a.mov"));
    EXPECT_TRUE(takeInUnfinishedTakes(folders.temporary()).empty());  // told once

    // Leaving the editor for a new take leaves the folder as it is.
    state().discardAndReset();
    settle();
    EXPECT_EQ(state().phase().kind, AppPhase::Kind::setup);
    EXPECT_TRUE(std::filesystem::exists(take / "screen_a.mov"));
    EXPECT_TRUE(std::filesystem::exists(take / "take-found.json"));
}

TEST_F(ShellTest, MenuItemsFollowThePhaseAndActOnlyInTheirs) {
    signInAndOnboard();
    for (const AppPhase& phase : kPhases) {
        state().setPhase(phase);
        for (const AppCommandSpec& spec : appCommands()) {
            EXPECT_EQ(shell->mainWindow().action(spec.command)->isEnabled(),
                      isCommandEnabled(spec.command, phase))
                << spec.title << " " << phase.toString();
        }
    }
    state().setPhase(AppPhase::editing());
    app.takeEvents();
    shell->runCommand(AppCommand::startRecording);  // a stray shortcut in the wrong phase
    shell->runCommand(AppCommand::stopRecording);
    EXPECT_TRUE(app.takeEvents().empty());
    EXPECT_TRUE(calls->empty());

    shell->runCommand(AppCommand::exportMovie);
    EXPECT_EQ(state().phase(), AppPhase::exporting());
    EXPECT_EQ(shell->rootView().currentScreen(), RootScreen::editorWithExport);
    ASSERT_NE(shell->rootView().exportSheet(), nullptr);

    state().setPhase(AppPhase::setup());
    coordinator->source = ScreenSourceKind::window;
    shell->runCommand(AppCommand::recordFullDisplay);
    settle();
    EXPECT_EQ(coordinator->source, ScreenSourceKind::fullDisplay);
    EXPECT_EQ(app.takeEvents(), std::vector<std::string>{"track Shortcut Record Full Display {}"});
    EXPECT_EQ(state().phase(), AppPhase::recording());
    EXPECT_EQ(*calls, std::vector<std::string>{"start"});
}

TEST_F(ShellTest, RootViewKeepsTheCountdownBarAndRebuildsOnPhaseChange) {
    signInAndOnboard();
    RootView& root = shell->rootView();
    EXPECT_EQ(root.currentScreen(), RootScreen::floatingBar);
    QWidget* setupBar = root.currentWidget();
    state().setPhase(AppPhase::countdown(3));
    QWidget* countdownBar = root.currentWidget();
    EXPECT_NE(countdownBar, setupBar);
    state().setPhase(AppPhase::countdown(2));
    EXPECT_EQ(root.currentWidget(), countdownBar);
    state().setPhase(AppPhase::editing());
    EXPECT_GE(root.currentWidget()->minimumWidth(), 1100);
    // The cross-fade runs on Qt's animation clock; once in, the editor paints without its effect.
    QPointer<QWidget> editor = root.currentWidget();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor && editor->graphicsEffect() == nullptr; }, 5000));
    EXPECT_EQ(shell->mainWindow().appliedStyle().level, WindowLevel::normal);
    state().setIsUpdateRequired(true);
    EXPECT_EQ(root.currentScreen(), RootScreen::forceUpdate);
    EXPECT_EQ(shell->mainWindow().appliedStyle().level, WindowLevel::floating);
}

TEST_F(ShellTest, ToastsLastThreeSecondsFromTheirAppearanceAndErrorsAlert) {
    signInAndOnboard();
    RootView& root = shell->rootView();
    state().setToastMessage("Project saved");
    EXPECT_FALSE(root.toast()->isHidden());
    app.timers.advance(std::chrono::milliseconds(1000));
    state().setToastMessage("Second");
    EXPECT_EQ(root.toast()->text(), "Second");
    app.timers.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(state().toastMessage(), std::nullopt);
    EXPECT_TRUE(root.toast()->isHidden());
    state().setToastMessage("Later");
    app.timers.advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(state().toastMessage(), std::optional<std::string>("Later"));
    app.timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(state().toastMessage(), std::nullopt);

    state().setErrorMessage(std::string());
    ASSERT_NE(root.errorAlert(), nullptr);
    EXPECT_EQ(root.errorAlert()->windowTitle(), "Error");
    EXPECT_EQ(root.errorAlert()->text(), "");
    root.errorAlert()->button(QMessageBox::Ok)->click();
    EXPECT_EQ(state().errorMessage(), std::nullopt);
}

TEST_F(ShellTest, CheckForUpdatesAlwaysAnswersHereWhyItCannotCheckWithoutAFeed) {
    signInAndOnboard();
    const auto shownBoxes = [&] {
        std::vector<QMessageBox*> shown;
        for (QMessageBox* box : shell->mainWindow().findChildren<QMessageBox*>())
            if (box->isVisible()) shown.push_back(box);
        return shown;
    };
    // The test services name no update feed, as a local run does.
    shell->runCommand(AppCommand::checkForUpdates);
    QCoreApplication::processEvents();
    const std::vector<QMessageBox*> shown = shownBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->windowTitle(), "Update Error!");
    EXPECT_EQ(shown[0]->text(),
              "Zelvo cannot check for updates: no secure (https) update feed is set up for this copy.");
    shown[0]->buttons().front()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownBoxes().empty());
}

TEST_F(ShellTest, TrayMenuOffersRecordingOutsideTheEditor) {
    // The main menu's commands come after "Open Zelvo", as only the editor's window shows them as a bar.
    const std::vector<QString> full{"Open Zelvo", "-", "Zelvo", "File", "Edit", "Recording", "Export", "Window", "-",
                                    "Record Display", "Record Window", "Record Area", "-", "Quit Zelvo"};
    const std::vector<QString> editing{"Open Zelvo", "-",      "Zelvo", "File", "Edit",
                                       "Recording",  "Export", "Window", "-",   "Quit Zelvo"};
    for (const AppPhase& phase : kPhases) {
        state().setPhase(phase);
        const bool inEditor = phase.kind == Kind::editing || phase.kind == Kind::exporting;
        EXPECT_EQ(trayItems(), inEditor ? editing : full) << phase.toString();
    }
    state().setPhase(AppPhase::setup());
    std::vector<QDateTime> pickers;
    QObject::connect(shell.get(), &ZelvoApplication::trayLaunchWindowPicker,
                     [&](const QDateTime& at) { pickers.push_back(at); });
    app.takeEvents();
    for (QAction* action : shell->trayMenu().actions())
        if (action->text() == "Record Window") action->trigger();
    EXPECT_TRUE(pickers.empty());
    app.timers.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(pickers.size(), 1u);
    EXPECT_EQ(app.takeEvents(),
              (std::vector<std::string>{R"(track Menu Bar Record Clicked {"type":"window"})",
                                        "track Menu Bar Window Shown {}"}));
}

TEST_F(ShellTest, QuittingAsksDuringARecordingAndStopsTheTakeFirst) {
    signInAndOnboard();
    shell->requestQuit();  // nothing running: at once
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(terminated, 1);

    state().setPhase(AppPhase::recording());
    answer = QuitAnswer::keepRunning;
    shell->requestQuit();
    EXPECT_EQ(asked, std::vector<QuitQuestion>{QuitQuestion::recordingInProgress});
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(calls->empty());

    answer = QuitAnswer::quit;
    shell->requestQuit();
    EXPECT_EQ(terminated, 1);  // not before the take has stopped
    EXPECT_EQ(*calls, std::vector<std::string>{"stop"});
    settle();
    EXPECT_EQ(*calls, std::vector<std::string>{"stop"});
    EXPECT_NE(state().phase(), AppPhase::recording());
    EXPECT_EQ(terminated, 2);

    state().setIsBackgroundExporting(true);
    answer = QuitAnswer::keepRunning;
    shell->requestQuit();
    // The take just kept is in no project yet: that is asked first, then the running export.
    EXPECT_EQ(asked.back(), QuitQuestion::unsavedChanges);
    answer = QuitAnswer::quit;
    shell->requestQuit();
    EXPECT_EQ(asked.back(), QuitQuestion::exportInProgress);
    EXPECT_EQ(terminated, 3);
}

TEST_F(ShellTest, QuittingWhileTheInstantSetupDrawsAPreviewStopsAndWaitsForIt) {
    testing::HeldPreview held;
    signInAndOnboard();
    state().setPhase(AppPhase::instantSetup());
    auto* setup = qobject_cast<InstantSetupView*>(shell->rootView().currentWidget());
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(held.holdOn(setup->previewWorkers()));
    shell->requestQuit();
    EXPECT_EQ(terminated, 1);
    shell.reset();  // as main() ends once the event loop has quit
    EXPECT_TRUE(held.ended);
    EXPECT_TRUE(held.toldToStop);
}

TEST_F(ShellTest, DocumentsOpenByKindAndWaitForARunningTake) {
    signInAndOnboard();
    QTemporaryDir dir;
    const QString broken = dir.filePath("Broken.orvana");
    ASSERT_TRUE(QDir().mkpath(broken));
    state().setPhase(AppPhase::recording());
    shell->openUrls({QUrl::fromLocalFile(broken), QUrl::fromLocalFile(dir.filePath("x.ORVANA"))});
    settle();
    EXPECT_EQ(state().errorMessage(), std::nullopt);
    EXPECT_EQ(state().phase(), AppPhase::recording());

    state().setPhase(AppPhase::setup());
    // Read on a worker.
    waitUntil([&] { return state().errorMessage().has_value(); });
    ASSERT_TRUE(state().errorMessage());
    EXPECT_EQ(state().errorMessage()->rfind("Failed to open project: ", 0), 0u) << *state().errorMessage();
    EXPECT_EQ(state().phase(), AppPhase::setup());
    EXPECT_EQ(state().currentProjectURL(), std::nullopt);
}

// What saves and exports killed in an earlier run left, wherever they wrote, goes at the launch, as
// their journal names it; the saves of this run are recorded for the next one.
TEST_F(ShellTest, TheLaunchRemovesWhatKilledSavesAndExportsLeft) {
    namespace fs = std::filesystem;
    const auto readFile = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path saves = root / "Videos";
    const fs::path staging = saves / ".orvana_staging_0F8FAD5B-D9CB-469F-A165-70867728950E.orvana";
    fs::create_directories(staging / "media");
    std::ofstream(staging / "media" / "take.mov") << "a partial copy";
    const fs::path part = saves / ".Demo.mp4.Ab3dE9.part";
    std::ofstream(part) << "a partial movie";
    std::ofstream(saves / "notes.txt") << "the user's";
    // The sound file of a run killed while it played the export's chime.
    const fs::path sound = root / "tmp" / "sound_0F8FAD5BD9CB.wav";
    fs::create_directories(sound.parent_path());
    std::ofstream(sound) << "RIFF";
    const fs::path journal = root / "writes";
    fs::create_directories(journal);
    fs::permissions(journal, fs::perms::owner_all);
    std::ofstream(journal / "7C9E6679-7425-40DE-944B-E07FC1F90AE7.write") << staging.string();
    std::ofstream(journal / "16FD2706-8BAF-433B-82EB-8C7FADA847DA.write") << part.string();
    std::ofstream(journal / "886313E1-3B8A-5372-9B90-0C9AEE199E5D.write") << (saves / "notes.txt").string();
    std::ofstream(journal / "9A1F43C1-4D1E-4E31-8B2B-3B7C2A0D5E61.write") << sound.string();

    shell->start();
    {
        StagedPackage running((root / "Elsewhere" / "Next.orvana").string(), kProjectPackage);
        shell.reset();  // waits for the clean-up to end
        std::vector<std::string> recorded;
        for (const auto& record : fs::directory_iterator(journal))
            recorded.push_back(readFile(record.path()));
        EXPECT_EQ(recorded, std::vector<std::string>{running.folder().path()});
    }
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(fs::exists(part));
    EXPECT_FALSE(fs::exists(sound));
    EXPECT_EQ(readFile(saves / "notes.txt"), "the user's");
    EXPECT_TRUE(fs::is_empty(journal));
}

TEST_F(ShellTest, AnOpenedProjectNamesItsMissingMediaAndLocatesThem) {
    signInAndOnboard();
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::string package = (folder / "Trip.orvana").string();
    ProjectFile file;
    file.timeline.duration = 4;
    VideoLayer screen;
    screen.name = "Display 1";
    screen.source.fileURL = folder / "gone.mov";
    file.layers = {screen};
    ProjectPackageWriter(package).commit(file);
    const std::filesystem::path notes = folder / "notes.txt";
    std::ofstream(notes) << "not a movie";
    const std::filesystem::path found = folder / "found.mov";
    fixture::writeMovie(found, fixture::MovieSpec{});

    shell->openUrls({QUrl::fromLocalFile(QString::fromStdString(package))});
    waitUntil([&] { return shell->rootView().errorAlert() != nullptr; });
    settle();
    ASSERT_EQ(state().currentProjectURL(), std::filesystem::path(package));
    QMessageBox* notice = shell->rootView().errorAlert();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), "Missing Media");
    EXPECT_EQ(notice->text().toStdString(), "These media of the project are missing: \u201cgone.mov\u201d in " +
                                                folder.string() +
                                                " (Display 1). They show as empty until you locate them.");
    // Over the editor that shows the project, in its window as it is now (opening the project
    // made that window anew).
    EXPECT_EQ(shell->rootView().currentScreen(), RootScreen::editor);
    EXPECT_TRUE(notice->isVisible());
    ASSERT_NE(notice->windowHandle(), nullptr);
    EXPECT_EQ(notice->windowHandle()->transientParent(), shell->mainWindow().windowHandle());
    const auto locateButton = [&](QMessageBox* box) -> QAbstractButton* {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Locate \u201cgone.mov\u201d\u2026") return button;
        return nullptr;
    };
    ASSERT_NE(locateButton(notice), nullptr);

    // A file that is not a movie is refused; the notice comes back once the refusal is read.
    chooser.queueAnswer(notes);
    locateButton(notice)->click();
    settle();
    ASSERT_TRUE(state().errorMessage());
    EXPECT_EQ(*state().errorMessage(),
              "\u201cnotes.txt\u201d is not a movie Zelvo can play. Choose the movie of \u201cDisplay 1\u201d.");
    shell->rootView().errorAlert()->button(QMessageBox::Ok)->click();
    settle();
    notice = shell->rootView().errorAlert();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), "Missing Media");

    chooser.queueAnswer(found);
    locateButton(notice)->click();
    settle();
    ASSERT_EQ(chooser.questions().size(), 2u);
    EXPECT_EQ(chooser.questions()[1].kind, kit::MediaKind::movie);
    EXPECT_TRUE(state().mediaNotices().empty());
    EXPECT_EQ(state().editorState().layers()[0].source.fileURL, found);
    EXPECT_EQ(shell->rootView().errorAlert(), nullptr);
}

// Every kind of reference can be located from the notice, each file once, with the chooser of its
// kind: the music (dropped when missing), the background image, the logo.
TEST_F(ShellTest, TheNoticeLocatesEveryKindOfMediaWithTheChooserOfItsKind) {
    signInAndOnboard();
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::string package = (folder / "Brand.orvana").string();
    ProjectFile file;
    file.timeline.duration = 4;
    file.backgroundMusicURL = folder / "gone.m4a";
    file.background.type = BackgroundSettings::BackgroundType::image;
    file.background.imageURL = folder / "gone.png";
    file.logoOverlay.emplace();
    file.logoOverlay->imageURL = folder / "gone-logo.png";
    ProjectPackageWriter(package).commit(file);
    const std::filesystem::path tune = folder / "tune.wav";
    fixture::writeWav(tune, 48000, 1, 0.2);
    const std::filesystem::path picture = folder / "picture.png";
    QImage(4, 4, QImage::Format_ARGB32).save(QString::fromStdString(picture.string()));

    shell->openUrls({QUrl::fromLocalFile(QString::fromStdString(package))});
    waitUntil([&] { return shell->rootView().errorAlert() != nullptr; });
    settle();
    struct Step {
        const char* file;
        kit::MediaKind kind;
        std::filesystem::path answer;
    };
    const Step steps[] = {{"gone.m4a", kit::MediaKind::sound, tune},
                          {"gone.png", kit::MediaKind::image, picture},
                          {"gone-logo.png", kit::MediaKind::logo, picture}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].file);
        QMessageBox* notice = shell->rootView().errorAlert();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->windowTitle(), "Missing Media");
        QAbstractButton* locate = nullptr;
        for (QAbstractButton* button : notice->buttons())
            if (button->text() == QStringLiteral("Locate \u201c%1\u201d\u2026").arg(steps[i].file)) locate = button;
        ASSERT_NE(locate, nullptr);
        chooser.queueAnswer(steps[i].answer);
        locate->click();
        settle();
        ASSERT_EQ(chooser.questions().size(), i + 1);
        EXPECT_EQ(chooser.questions()[i].kind, steps[i].kind);
        ASSERT_FALSE(state().errorMessage()) << *state().errorMessage();
    }
    EXPECT_TRUE(state().mediaNotices().empty());
    EXPECT_EQ(state().editorState().backgroundMusicURL(), tune);
    EXPECT_EQ(state().editorState().background().imageURL, picture);
    EXPECT_EQ(state().editorState().logoOverlay()->imageURL, picture);
}

// Media an opened package reads from outside itself are told, and go into the package at the next
// save only when the user chooses to copy them.
TEST_F(ShellTest, MediaOutsideAnOpenedPackageIsCopiedInOnlyWhenTheUserAgrees) {
    signInAndOnboard();
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::filesystem::path movie = folder / "private.mov";
    fixture::writeMovie(movie, fixture::MovieSpec{});
    const std::string package = (folder / "Trip.orvana").string();
    ProjectFile file;
    file.timeline.duration = 4;
    VideoLayer screen;
    screen.name = "Display 1";
    screen.source.fileURL = movie;
    file.layers = {screen};
    ProjectPackageWriter(package).commit(file);  // names the movie without a copy of it

    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "copy" : "not now");
        shell->openUrls({QUrl::fromLocalFile(QString::fromStdString(package))});
        waitUntil([&] { return shell->rootView().errorAlert() != nullptr; });
        settle();
        QMessageBox* notice = shell->rootView().errorAlert();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->windowTitle(), "Media Outside the Project");
        EXPECT_EQ(notice->text().toStdString(),
                  "These media are not in the project package: \u201cprivate.mov\u201d in " + folder.string() +
                      " (Display 1). They are used, and copied into the package when the project is saved, only "
                      "if you agree.");
        // Nothing of it is used before the answer.
        EXPECT_FALSE(state().editorState().layers().at(0).source.fileURL);
        QAbstractButton* copy = nullptr;
        for (QAbstractButton* button : notice->buttons())
            if (button->text() == "Copy into Project") copy = button;
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(notice->button(QMessageBox::Ok)->text(), "Not Now");
        (agree ? copy : notice->button(QMessageBox::Ok))->click();
        settle();
        EXPECT_TRUE(state().mediaNotices().empty());
        EXPECT_EQ(shell->rootView().errorAlert(), nullptr);

        ProjectService::save(state().editorState(), package, std::nullopt);
        EXPECT_EQ(std::filesystem::exists(package + "/media/private.mov"), agree);
    }
}

TEST_F(ShellTest, OpeningAnotherProjectAsksToSaveTheChangesAndCancelKeepsTheOpenOne) {
    signInAndOnboard();
    QTemporaryDir dir;
    const auto emptyPackage = [&](const QString& name) {
        const std::string path = dir.filePath(name).toStdString();
        ProjectFile file;
        file.timeline.duration = 4;
        ProjectPackageWriter(path).commit(file);
        return path;
    };
    const std::string other = emptyPackage("Other.orvana");
    const std::string current = emptyPackage("Current.orvana");
    // The open project: saved at `current`, then edited.
    const auto openEdited = [&] {
        LoadedProject loaded = ProjectService::load(current, state().editorPreferences(), state().editorServices());
        state().setEditorState(std::move(loaded.editorState));
        state().setCurrentProjectURL(current);
        state().setPhase(AppPhase::editing());
        state().editorState().setLayers({VideoLayer{}});
        asked.clear();
        return &state().editorState();
    };
    enum class Way { handedOver, menu };
    struct Case {
        Way way;
        QuitAnswer answer;
        bool goesOn;  // the other project is opened, or the open panel shown
    };
    const Case cases[] = {
        {Way::handedOver, QuitAnswer::keepRunning, false}, {Way::handedOver, QuitAnswer::quit, true},
        {Way::handedOver, QuitAnswer::saveAndQuit, true},  {Way::menu, QuitAnswer::keepRunning, false},
        {Way::menu, QuitAnswer::quit, true},               {Way::menu, QuitAnswer::saveAndQuit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.way == Way::menu ? "menu " : "handed over ") << int(c.answer));
        const EditorState* before = openEdited();
        answer = c.answer;
        if (c.way == Way::handedOver)
            shell->openUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
        else
            shell->runCommand(AppCommand::openProject);
        ASSERT_TRUE(waitUntil([&] {
            if (asked.empty() || state().saveProgress()) return false;
            if (!c.goesOn) return true;
            return c.way == Way::menu ? shell->filePanels().openDialog() != nullptr
                                      : state().currentProjectURL() == other;
        }));
        settle();
        EXPECT_EQ(asked, std::vector<QuitQuestion>{QuitQuestion::unsavedChanges});
        // Saving first writes the edit into the open project's package.
        EXPECT_EQ(readProjectPackage(current).layers.size(), c.answer == QuitAnswer::saveAndQuit ? 1u : 0u);
        if (c.way == Way::menu) {
            EXPECT_EQ(shell->filePanels().openDialog() != nullptr, c.goesOn);
            if (QFileDialog* panel = shell->filePanels().openDialog()) panel->reject();
            settle();
        }
        const bool replaced = c.goesOn && c.way == Way::handedOver;
        EXPECT_EQ(&state().editorState() == before, !replaced);
        EXPECT_EQ(state().currentProjectURL(), replaced ? other : current);
        EXPECT_EQ(state().editorState().layers().size(), replaced ? 0u : 1u);
        EXPECT_EQ(state().phase(), AppPhase::editing());
        if (c.answer == QuitAnswer::saveAndQuit) {
            emptyPackage("Current.orvana");
            state().setToastMessage(std::nullopt);  // as its three seconds do
        }
    }
    // With nothing unsaved nothing is asked.
    asked.clear();
    shell->openUrls({QUrl::fromLocalFile(QString::fromStdString(current))});
    ASSERT_TRUE(waitUntil([&] { return state().currentProjectURL() == current; }));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(terminated, 0);
}

CaptureWindow window(std::uint32_t id, std::optional<CaptureApplication> owner, bool onScreen) {
    CaptureWindow w;
    w.windowID = id;
    w.owningApplication = std::move(owner);
    w.isOnScreen = onScreen;
    return w;
}

TEST(SelfRecordWindow, TakesTheFirstOnScreenWindowOfOursInListingOrder) {
    const OwnApplication own{"zelvo", 4242};
    const CaptureApplication ours{"Zelvo", "zelvo", 4242};
    const CaptureApplication renamed{"Zelvo", "zelvo-dev", 4242};  // ours by its process
    const CaptureApplication other{"Files", "nautilus", 77};
    const CaptureApplication sameNameOtherProcess{"Zelvo", "zelvo", 78};
    struct Case {
        std::vector<CaptureWindow> windows;
        std::optional<std::uint32_t> chosen;
    };
    const std::vector<Case> cases{
        {{window(1, std::nullopt, true), window(2, other, true), window(3, ours, false),
          window(4, ours, true), window(5, ours, true)},
         4},
        {{window(6, renamed, true)}, 6},
        {{window(7, sameNameOtherProcess, true)}, 7},  // the id alone counts, as a bundle id does
        {{window(8, other, true), window(9, ours, false), window(10, std::nullopt, true)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CaptureWindow> chosen = selfRecordWindow(c.windows, own);
        EXPECT_EQ(chosen ? std::optional<std::uint32_t>(chosen->windowID) : std::nullopt, c.chosen);
    }
}

TEST_F(ShellTest, RecordingTheOwnWindowChoosesItOrSaysWhyNot) {
    signInAndOnboard();
    const CaptureApplication ours{"Zelvo", "zelvo", kOwnProcess};
    screen->content.windows = {window(30, ours, false), window(31, ours, true)};
    shell->runCommand(AppCommand::recordZelvoWindow);
    settle();
    ASSERT_EQ(recordedWindows.size(), 1u);
    EXPECT_EQ(recordedWindows.front().windowID, 31u);
    EXPECT_EQ(state().phase(), AppPhase::recording());
    EXPECT_EQ(*calls, std::vector<std::string>{"start"});

    const std::vector<std::pair<int, std::string>> failures{
        {1, "Failed to find windows: "}, {0, "Could not find the Zelvo window to record."}};
    screen->content.windows = {window(32, ours, false)};
    for (const auto& [failingRequests, message] : failures) {
        state().setPhase(AppPhase::setup());
        state().setErrorMessage(std::nullopt);
        screen->failingContentRequests = failingRequests;
        shell->runCommand(AppCommand::recordZelvoWindow);
        settle();
        ASSERT_TRUE(state().errorMessage()) << message;
        EXPECT_EQ(state().errorMessage()->rfind(message, 0), 0u) << *state().errorMessage();
        EXPECT_EQ(state().phase(), AppPhase::setup());
    }
    EXPECT_EQ(recordedWindows.size(), 1u);
}

TEST_F(ShellTest, TheSystemEndsTheProgramWithoutAskingButStopsTheTakeFirst) {
    signInAndOnboard();
    state().setPhase(AppPhase::recording());
    shell->requestQuit(QuitOrigin::system);
    shell->requestQuit(QuitOrigin::system);  // a second signal while stopping
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(*calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(terminated, 0);
    settle();
    EXPECT_EQ(terminated, 1);

    // A signal arriving while the user is being asked wins over a "keep recording" answer.
    calls->clear();
    state().setPhase(AppPhase::recording());
    answer = QuitAnswer::keepRunning;
    duringQuestion = [this] { shell->requestQuit(QuitOrigin::system); };
    shell->requestQuit(QuitOrigin::user);
    EXPECT_EQ(asked, std::vector<QuitQuestion>{QuitQuestion::recordingInProgress});
    EXPECT_EQ(*calls, std::vector<std::string>{"stop"});
    settle();
    EXPECT_EQ(terminated, 2);
}

TEST_F(ShellTest, TheEndOfTheSessionWaitsOnlyForARunningTake) {
    signInAndOnboard();
    EXPECT_FALSE(shell->endSession());
    EXPECT_EQ(terminated, 1);
    state().setPhase(AppPhase::recording());
    EXPECT_TRUE(shell->endSession());
    EXPECT_EQ(terminated, 1);
    settle();
    EXPECT_EQ(terminated, 2);
    EXPECT_TRUE(asked.empty());
}

TEST_F(ShellTest, EditorAndRecordingServicesAreTheRealOnes) {
    const EditorServices& editor = state().editorServices();
    EXPECT_EQ(editor.clock, &app.clock);
    EXPECT_EQ(editor.timers, &app.timers);
    EXPECT_NE(dynamic_cast<DeferredAudioPlayers*>(editor.audioPlayers), nullptr);
    EXPECT_NE(dynamic_cast<CaptureAudioProcessing*>(editor.audioProcessing), nullptr);
    EXPECT_NE(dynamic_cast<CaptureWaveformSource*>(editor.waveforms), nullptr);
    EXPECT_NE(editor.transcription, nullptr);
    EXPECT_EQ(audioEngines, 0);  // no sound-server stream before a player is needed

    // A window take is framed while it runs and the frame goes with the stop.
    signInAndOnboard();
    coordinator->source = ScreenSourceKind::window;
    coordinator->rect = Rect(100, 50, 640, 480);
    shell->runCommand(AppCommand::startRecording);
    settle();
    ASSERT_EQ(state().phase(), AppPhase::recording());
    EXPECT_EQ(shell->regionHighlight().panels().size(), 4u);
    shell->runCommand(AppCommand::stopRecording);
    EXPECT_TRUE(shell->regionHighlight().panels().empty());
}

TEST_F(ShellTest, TheTrayIconFollowsTheStoredSettingWhileRunning) {
    shell = makeShell(true);
    shell->start();
    EXPECT_TRUE(shell->isTrayShown());
    // Written the way any other part of the program writes it: to the store, not to the shell.
    app.defaults.setBool(ZelvoApplication::kShowTrayIconKey, false);
    EXPECT_TRUE(waitUntil([&] { return !shell->isTrayShown(); }));
    app.defaults.setBool(ZelvoApplication::kShowTrayIconKey, true);
    EXPECT_TRUE(waitUntil([&] { return shell->isTrayShown(); }));
}

TEST_F(ShellTest, TheTrayIconHidesWhileATakeRunsWhenTheSettingSaysSo) {
    struct Case {
        bool hideWhileRecording;
        bool shownWhileRecording;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.hideWhileRecording);
        RecordingSettings settings;
        loadRecordingSettings(app.defaults, settings);
        settings.hideTrayIconWhileRecording = c.hideWhileRecording;
        saveRecordingSettings(app.defaults, settings);
        shell = makeShell(true);
        shell->start();
        EXPECT_TRUE(shell->isTrayShown());
        state().setPhase(AppPhase::recording());
        EXPECT_EQ(shell->isTrayShown(), c.shownWhileRecording);
        state().setPhase(AppPhase::setup());
        EXPECT_TRUE(shell->isTrayShown());
    }
}

TEST_F(ShellTest, ShowingTheWindowAgainInSetupRestartsTheCameraPreviewAndTheBubbleFollows) {
    VideoDevice cam;
    cam.uniqueID = "cam-a";
    cam.name = "Camera A";
    cam.modes = {{1280, 720, 30}};
    camera->deviceList = {cam};
    CameraService cameras(camera);
    auto discovery = cameras.discoverCameras();
    QCoro::waitFor(discovery);
    ASSERT_EQ(cameras.availableCameras().size(), 1u);
    std::optional<std::string> chosen = "cam-a";
    std::vector<bool> bubble;
    controlBar = ControlBarSources{&cameras, nullptr, [&] { return chosen; },
                                   [&](bool shown) { bubble.push_back(shown); }};
    shell = makeShell(false);
    signInAndOnboard();

    shell->showMainWindow();  // before the first showing: nothing restarts yet
    EXPECT_TRUE(camera->streams.empty());
    shell->start();
    settle();
    shell->hideMainWindow();
    EXPECT_EQ(bubble, std::vector<bool>{false});

    shell->showMainWindow();
    // The preview starts once the camera's queue has answered.
    ASSERT_TRUE(waitUntil([&] { return camera->streams.size() == 1u; }));
    EXPECT_EQ(camera->streams[0]->request().uniqueID, "cam-a");
    app.timers.advance(std::chrono::milliseconds(249));
    EXPECT_EQ(bubble, std::vector<bool>{false});
    app.timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(bubble, (std::vector<bool>{false, true}));

    // A camera that cannot start leaves the window shown without a bubble; one no longer listed
    // is passed over.
    shell->hideMainWindow();
    EXPECT_TRUE(waitUntil([&] { return camera->streams[0]->isStopped(); }));
    camera->startFailure = captureError(CaptureErrorCode::VideoDeviceNotFound, "cam-a");
    testing::LogCapture logs;
    bubble.clear();
    shell->showMainWindow();
    EXPECT_TRUE(waitUntil([&] { return logs.contains("[MenuBar] Camera restart failed: "); }));
    app.timers.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(bubble, std::vector<bool>{});
    camera->startFailure.reset();
    chosen = "gone";
    shell->showMainWindow();
    settle();
    EXPECT_EQ(camera->streams.size(), 1u);

    // Outside setup no camera is touched; entering the editor only closes the bubble.
    state().setPhase(AppPhase::editing());
    EXPECT_EQ(bubble, std::vector<bool>{false});
    bubble.clear();
    chosen = "cam-a";
    shell->showMainWindow();
    shell->hideMainWindow();
    settle();
    EXPECT_EQ(camera->streams.size(), 1u);
    EXPECT_EQ(bubble, std::vector<bool>{});
}

}  // namespace
}  // namespace zelvo
