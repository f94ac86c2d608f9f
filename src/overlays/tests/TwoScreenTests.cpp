// The overlays on a desktop of two screens side by side: an X server of its own (Xvfb), one wide
// screen that RandR splits into two monitors, as a desktop with two displays shows them to programs.
// The window picker finds and picks another program's window on the second screen, and the drawing
// panel of a take that records one display covers that display only.
#include "IntegrationEnvironment.h"
#include "overlays/DrawingOverlay.h"
#include "overlays/OverlayScreens.h"
#include "overlays/WindowPicker.h"
#include "platform/core/testing/ManualClock.h"
#include "platform/core/testing/ManualTimerSource.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelvo::overlays {
namespace {

using namespace std::chrono_literals;

const Rect kLeft(0, 0, 1920, 1080), kRight(1920, 0, 1920, 1080);
const Rect kOtherWindow(2300, 300, 500, 400);  // the other program's window, on the right screen

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        rest.erase(0, colon + 1);
    }
    return false;
}

// Starts `args` as a child process of the test; its id, or none.
std::optional<pid_t> spawn(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

void stop(std::optional<pid_t>& pid) {
    if (!pid) return;
    ::kill(*pid, SIGTERM);
    ::waitpid(*pid, nullptr, 0);
    pid.reset();
}

// The X server, its two monitors, the other program and the application, for the whole program.
class TwoScreens : public ::testing::Environment {
public:
    static inline std::string problem;  // why the desktop could not be made

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xrandr", "xdpyinfo", "xlogo"})
            if (!onPath(tool)) {
                problem = std::string(tool) + " is not installed (scripts/setup installs it)";
                return;
            }
        int number = 0;
        for (int n = 400; n < 500 && !number; ++n)
            if (!std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
                !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                number = n;
        if (!number) {
            problem = "no free X display number";
            return;
        }
        display_ = ":" + std::to_string(number);
        // -noreset: the monitors must outlive the xrandr calls that make them.
        server_ = spawn({"Xvfb", display_, "-screen", "0", "3840x1080x24", "-nolisten", "tcp", "-noreset"});
        setenv("DISPLAY", display_.c_str(), 1);
        bool up = false;
        for (int i = 0; i < 100 && server_ && !up; ++i) {
            up = std::system("xdpyinfo >/dev/null 2>&1") == 0;
            if (!up) std::this_thread::sleep_for(50ms);
        }
        // The first monitor takes over the screen's own output, so RandR lists exactly these two.
        if (!up || std::system("xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen >/dev/null 2>&1") != 0 ||
            std::system("xrandr --setmonitor RIGHT 1920/508x1080/286+1920+0 none >/dev/null 2>&1") != 0) {
            problem = "Xvfb with two RandR monitors did not start";
            return;
        }
        other_ = spawn({"xlogo", "-geometry", "500x400+2300+300"});
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "zelvo_overlays_two_screens";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }

    void TearDown() override {
        app_.reset();
        stop(other_);
        stop(server_);
    }

private:
    std::string display_;
    std::optional<pid_t> server_, other_;
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kDesktop = ::testing::AddGlobalTestEnvironment(new TwoScreens);

#define REQUIRE_TWO_SCREENS()                                                                 \
    do {                                                                                      \
        if (!TwoScreens::problem.empty()) {                                                   \
            if (::zelvo::test::integrationRequired()) FAIL() << TwoScreens::problem;          \
            GTEST_SKIP() << TwoScreens::problem;                                              \
        }                                                                                     \
    } while (0)

TEST(TwoScreens, ThePickerFindsAndPicksAnotherProgramsWindowOnTheSecondScreen) {
    REQUIRE_TWO_SCREENS();
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    EXPECT_EQ(toRect(QGuiApplication::primaryScreen()->geometry()), kLeft);

    // The other program's window, as the desktop's stack lists it once it is shown.
    std::unique_ptr<WindowStack> probe;
    std::optional<std::uint32_t> other;
    Rect otherFrame;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            probe = makeWindowStackX11(1);
            if (!probe) return false;
            // Placed as asked, give or take the window's border.
            for (const StackedWindow& w : probe->frontToBack())
                if (w.frame.size == kOtherWindow.size && std::abs(w.frame.x() - kOtherWindow.x()) <= 2 &&
                    std::abs(w.frame.y() - kOtherWindow.y()) <= 2) {
                    other = w.windowID;
                    otherFrame = w.frame;
                }
            return other.has_value();
        },
        10000))
        << [&] {
               std::string listed;
               if (probe)
                   for (const StackedWindow& w : probe->frontToBack())
                       listed += std::to_string(w.windowID) + " " + std::to_string(int(w.frame.x())) + "," +
                                 std::to_string(int(w.frame.y())) + " " + std::to_string(int(w.frame.width())) + "x" +
                                 std::to_string(int(w.frame.height())) + "; ";
               return listed;
           }();
    probe.reset();

    WindowInfo offered;
    offered.windowID = *other;
    offered.appName = "xlogo";
    offered.title = "xlogo";
    offered.bounds = otherFrame;
    offered.scWindow.windowID = *other;
    offered.scWindow.frame = otherFrame;
    std::optional<std::optional<CaptureWindow>> picked;
    auto* picker = new WindowPickerOverlay();  // the X display's own stack
    picker->show({offered}, [&](std::optional<CaptureWindow> w, bool) { picked = w; });

    // One panel per screen, each on its own screen.
    ASSERT_EQ(picker->panels().size(), 2u);
    EXPECT_EQ(toRect(picker->panels()[0]->geometry()), kLeft);
    EXPECT_EQ(toRect(picker->panels()[1]->geometry()), kRight);
    QWidget* right = picker->panels()[1];
    const QPoint inside = right->mapFromGlobal(QPoint(2400, 400));
    // The panels may still be on their way to the screen on a busy machine: move until one answers.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::mouseMove(right, inside);
            return picker->card(1)->isVisible();
        },
        5000));
    EXPECT_FALSE(picker->card(0)->isVisible());
    // The card sits on the window's middle, in the right screen's panel.
    EXPECT_NEAR(picker->card(1)->geometry().center().x(), otherFrame.midX() - kRight.x(), 1);
    EXPECT_NEAR(picker->card(1)->geometry().center().y(), otherFrame.midY(), 1);
    QTest::mouseClick(right, Qt::LeftButton, {}, inside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picked.has_value(); }, 2000));
    ASSERT_TRUE(*picked);
    EXPECT_EQ((*picked)->windowID, *other);
    EXPECT_TRUE(QTest::qWaitFor([] { return WindowPickerOverlay::active() == nullptr; }, 2000));
}

TEST(TwoScreens, TheDrawingPanelOfAOneDisplayTakeCoversThatDisplayOnly) {
    REQUIRE_TWO_SCREENS();
    testing::ManualClock clock{100};
    testing::ManualTimerSource timers{clock};
    DrawingOverlay overlay{DrawingOverlayOptions{&clock, &timers, {}}};
    overlay.setRecordedDisplays({kRight});
    overlay.show();
    ASSERT_EQ(overlay.panels().size(), 1u);
    EXPECT_EQ(toRect(overlay.panels()[0]->geometry()), kRight);
    // Points are normalised to the recorded display.
    QWidget* panel = overlay.panels()[0];
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(960, 540));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(960, 540));
    ASSERT_EQ(overlay.store().strokes().size(), 1u);
    EXPECT_DOUBLE_EQ(overlay.store().strokes()[0].points[0].position.x, 0.5);
    EXPECT_DOUBLE_EQ(overlay.store().strokes()[0].points[0].position.y, 0.5);

    // Both displays recorded: a panel on each; a region: the screens under it.
    struct Case {
        std::vector<Rect> displays;
        std::optional<Rect> region;
        std::vector<Rect> panels;
    };
    const Case cases[] = {{{kLeft, kRight}, std::nullopt, {kLeft, kRight}},
                          {{}, Rect(1800, 100, 300, 200), {Rect(1800, 100, 120, 200), Rect(1920, 100, 180, 200)}},
                          {{}, Rect(2000, 100, 300, 200), {Rect(2000, 100, 300, 200)}}};
    for (const Case& c : cases) {
        overlay.setRecordedDisplays(c.displays);
        overlay.setRecordingRegion(c.region);
        overlay.show();
        std::vector<Rect> shown;
        for (QWidget* p : overlay.panels()) shown.push_back(toRect(p->geometry()));
        EXPECT_EQ(shown, c.panels) << c.displays.size();
    }
    overlay.hide();
}

}  // namespace
}  // namespace zelvo::overlays
