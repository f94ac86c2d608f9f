#pragma once
// The recording engine the program runs with: the desktop coordinator over the X display, the
// sound server and the video devices, and its hooks into the shell. Thread: main thread.

#include <memory>

#include "app/ZelvoApplication.h"
#include "recording/DesktopRecordingCoordinator.h"

namespace zelvo {

class AppState;
class ScreenCapture;
class ScreenCursorFeed;

// The screen backend of the session: X11, or in a Wayland session the desktop portal with
// XWayland's displays (the pointer positions of its streams go to `cursor`, when given).
std::unique_ptr<ScreenCapture> makeDesktopScreenCapture(std::shared_ptr<ScreenCursorFeed> cursor);

// With `liveTranscriber`, every take with a microphone gets live captions.
std::unique_ptr<DesktopRecordingCoordinator> makeDesktopRecordingCoordinator(LiveTranscriberFactory liveTranscriber = {});

// Points the shell's window choice and its control-bar preview and meter at the coordinator, which
// must outlive the application.
void attachDesktopRecording(ApplicationSetup& setup, DesktopRecordingCoordinator& coordinator);

}  // namespace zelvo
