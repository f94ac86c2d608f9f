#include "app/RootRouting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelvo {
namespace {

using Kind = AppPhase::Kind;

struct PhaseRow {
    Kind phase;
    RootScreen screen;
    WindowLevel level;
    int kind;
};

constexpr std::array<PhaseRow, 7> kPhaseRows{{
    {Kind::setup, RootScreen::floatingBar, WindowLevel::floating, 0},
    {Kind::countdown, RootScreen::countdownBar, WindowLevel::floating, 1},
    {Kind::recording, RootScreen::recordingBar, WindowLevel::floating, 2},
    {Kind::editing, RootScreen::editor, WindowLevel::normal, 3},
    {Kind::exporting, RootScreen::editorWithExport, WindowLevel::normal, 4},
    {Kind::instantResult, RootScreen::instantResult, WindowLevel::floating, 5},
    {Kind::instantSetup, RootScreen::instantSetup, WindowLevel::normal, 6},
}};

const PhaseRow& rowOf(const AppPhase& phase) {
    for (const PhaseRow& row : kPhaseRows) {
        if (row.phase == phase.kind) return row;
    }
    return kPhaseRows.front();
}

bool windowShouldFloat(const RootInputs& in) {
    if (in.isUpdateRequired || !in.isAuthenticated || !in.hasCompletedOnboarding) return true;
    return rowOf(in.phase).level == WindowLevel::floating;
}

}  // namespace

RootScreen chooseScreen(const RootInputs& in) {
    if (in.isUpdateRequired) return RootScreen::forceUpdate;
    if (!in.isSessionRestored) return RootScreen::black;
    if (!in.isAuthenticated) return RootScreen::signIn;
    if (!in.hasCompletedOnboarding) return RootScreen::onboarding;
    return rowOf(in.phase).screen;
}

WindowStyle windowStyle(const RootInputs& in) {
    const bool floats = windowShouldFloat(in);
    const bool instant = in.phase.kind == Kind::instantSetup || in.phase.kind == Kind::instantResult;
    return WindowStyle{floats ? WindowLevel::floating : WindowLevel::normal, floats && !instant,
                       in.phase.kind == Kind::instantSetup,
                       !in.isAuthenticated || !in.hasCompletedOnboarding};
}

int phaseKind(const AppPhase& phase) { return rowOf(phase).kind; }

const char* screenName(RootScreen screen) {
    switch (screen) {
        case RootScreen::forceUpdate:
            return "Update Required";
        case RootScreen::black:
            return "";
        case RootScreen::signIn:
            return "Sign In";
        case RootScreen::onboarding:
            return "Onboarding";
        case RootScreen::floatingBar:
            return "Setup";
        case RootScreen::countdownBar:
            return "Countdown";
        case RootScreen::recordingBar:
            return "Recording";
        case RootScreen::editor:
            return "Editing";
        case RootScreen::editorWithExport:
            return "Exporting";
        case RootScreen::instantSetup:
            return "Instant Setup";
        case RootScreen::instantResult:
            return "Instant Result";
    }
    return "";
}

Qt::WindowStates floatingWindowState(Qt::WindowStates state) {
    return state & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
}

Rect documentWindowFrame(const Rect& available, const Size& size) {
    const double width = std::min(size.width, available.size.width);
    const double height = std::min(size.height, available.size.height);
    return Rect(available.origin.x + std::floor((available.size.width - width) / 2),
                available.origin.y + std::floor((available.size.height - height) / 2), width, height);
}

Rect instantSetupFrame(const Rect& available) {
    return documentWindowFrame(available, Size{std::min(std::floor(0.9 * available.width()), 580.0),
                                               std::min(std::floor(0.92 * available.height()), 1040.0)});
}

bool isCapturing(const AppPhase& phase) {
    return phase.kind == AppPhase::Kind::recording || phase.kind == AppPhase::Kind::countdown;
}

}  // namespace zelvo
