#pragma once
// What the recording bars and their panels are built over: the application state, the desktop
// recording coordinator with its four capture services, the usage events, and the desktop's parts
// the shell gives (hiding the window, the camera bubble, the window and area choosers, the drawing
// panel, the settings pages, the open panel, display snapshots). A missing part leaves its control
// without effect or disabled. Thread: main thread.

#include "accounts/AnalyticsEvent.h"
#include "capture/WindowInfo.h"
#include "model/DrawingStroke.h"
#include "platform/cloud/AnalyticsClient.h"
#include "platform/core/Geometry.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace zelvo {

class AppState;
class DesktopRecordingCoordinator;
class ScreenCapture;
class TimerSource;
class UserDefaults;

using BarEvents = std::function<void(AnalyticsEvent, const AnalyticsProperties&)>;
// A chooser's answer: what was chosen (none: cancelled) and whether the user asked to start at once.
using WindowChoice = std::function<void(std::optional<CaptureWindow> window, bool startRecording)>;
using RegionChoice = std::function<void(std::optional<Rect> region, bool startRecording)>;

// The drawing panel the in-recording bar switches on and off.
class DrawingModeControl {
public:
    struct Request {
        DrawingPalette palette = DrawingPalette::brand;
        // The drawing clock counts from this date, so it starts at the recording's elapsed time.
        std::chrono::system_clock::time_point recordingStartTime;
        std::optional<Rect> region;  // the recorded window's or area's rectangle
        std::function<void()> onDismiss;  // Escape while drawing
    };
    virtual ~DrawingModeControl() = default;
    virtual void show(Request request) = 0;
    virtual void hide() = 0;
    virtual void setPalette(DrawingPalette palette) = 0;
};

struct RecordingUiServices {
    AppState* state = nullptr;                         // required
    DesktopRecordingCoordinator* coordinator = nullptr;  // required
    UserDefaults* defaults = nullptr;                  // required
    TimerSource* timers = nullptr;                     // the Qt timers when null
    BarEvents track;
    std::function<void()> hideMainWindow;
    std::function<void(bool shown)> cameraBubble;
    // Opens the window picker over the offered windows; the answer comes once, after it has closed.
    std::function<void(std::vector<WindowInfo> windows, WindowChoice done)> launchWindowPicker;
    // Opens the area selector on every screen; the area is in global top-left desktop coordinates.
    std::function<void(RegionChoice done)> launchRegionSelector;
    DrawingModeControl* drawing = nullptr;
    std::function<void()> openScreenRecordingSettings;
    std::function<void()> openMicrophoneSettings;
    // Applies "demo.showRecordingUIToOtherRecorders" to every open window at once.
    std::function<void(bool visible)> applyDemoSharing;
    std::function<std::optional<std::filesystem::path>(QWidget* parent)> chooseVideo;
    // The program's main menus, listed at the top of the gear menu: the bar's window has no menu bar.
    std::function<std::vector<QMenu*>()> programMenus;
    // Opens the permissions panel anchored above `anchor`.
    std::function<void(QWidget* anchor)> showPermissionsPopover;
    // The screen seam the display cards take their small snapshots from; none shows plain tiles.
    std::shared_ptr<ScreenCapture> snapshots;
    std::string shortVersion;
    std::string build;
    std::filesystem::path executable;  // its date is the build's time in the settings menu
    std::function<std::chrono::system_clock::time_point()> now;  // the system clock when empty
};

}  // namespace zelvo
