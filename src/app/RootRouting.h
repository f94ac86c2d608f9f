#pragma once
// Which screen the main window shows and how the window behaves for it, derived from the
// application state's gates and phase alone. Also where a document window opens when it takes the
// bar's place. Plain functions over values, usable on any thread.

#include "platform/core/Geometry.h"
#include "state/AppPhase.h"

#include <QtCore/qnamespace.h>

namespace zelvo {

enum class RootScreen {
    forceUpdate,
    black,  // the stored sign-in is still being restored
    signIn,
    onboarding,
    floatingBar,   // setup
    countdownBar,  // countdown: a bar of its own, built afresh when the countdown starts
    recordingBar,
    editor,
    editorWithExport,  // the editor with the export dialog as a sheet
    instantSetup,
    instantResult,
};

struct RootInputs {
    bool isUpdateRequired = false;
    bool isSessionRestored = false;
    bool isAuthenticated = false;
    bool hasCompletedOnboarding = false;
    AppPhase phase;
};

enum class WindowLevel { normal, floating };

struct WindowStyle {
    WindowLevel level = WindowLevel::normal;
    bool movableByBackground = false;
    bool resizablePanel = false;
    bool needsKeyInput = false;
    bool operator==(const WindowStyle&) const = default;
};

RootScreen chooseScreen(const RootInputs& inputs);
WindowStyle windowStyle(const RootInputs& inputs);
// The key of the phase cross-fade: setup 0, countdown 1 (whatever its seconds), recording 2,
// editing 3, exporting 4, instantResult 5, instantSetup 6.
int phaseKind(const AppPhase& phase);
// A countdown or a take is under way: documents wait for its end and the tray may hide.
bool isCapturing(const AppPhase& phase);
// The phase's name as a placeholder screen shows it.
const char* screenName(RootScreen screen);

// The window state a floating-level window keeps of `state`: never maximized or full screen.
Qt::WindowStates floatingWindowState(Qt::WindowStates state);

// Where a window that turns from the floating bar into a document window (the editor after a
// take) goes: its frame of `size`, shrunk to the available area where larger, centred on it.
Rect documentWindowFrame(const Rect& available, const Size& size);

// The Instant setup's frame when it opens from the bar: min(90 % of the available width, 580) by
// min(92 % of the available height, 1040), centred in the available area.
Rect instantSetupFrame(const Rect& available);

}  // namespace zelvo
