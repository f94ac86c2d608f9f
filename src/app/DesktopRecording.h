#pragma once
// The recording engine the program runs with: the desktop coordinator over the X display, the
// sound server and the video devices, and its hooks into the shell. Thread: main thread.

#include <memory>

#include "app/ZelvoApplication.h"
#include "recording/DesktopRecordingCoordinator.h"

namespace zelvo {

namespace overlays {
class RecordingOverlaySet;
}

class AppState;
class AudioPlayerFactory;
class ScreenCapture;
class ScreenCursorFeed;

// The screen backend of the session: X11, or in a Wayland session the desktop portal with
// XWayland's displays (the pointer positions of its streams go to `cursor`, when given).
// `settings` keeps the portal's restore token.
std::unique_ptr<ScreenCapture> makeDesktopScreenCapture(UserDefaults& settings, std::shared_ptr<ScreenCursorFeed> cursor);

// Hooks the on-screen panels into a coordinator's options: the camera bubble, the drawing panel and
// whether it has the pointer (no cursor is sampled then). The panels must outlive the coordinator.
void attachRecordingOverlays(DesktopRecordingCoordinatorOptions& options, overlays::RecordingOverlaySet& overlays);

// Opens the window that plays an imported movie during its take, its sound through `audio` (an
// output of its own, made at the first such take, when none).
ImportedVideoPlayerFactory importedVideoWindowFactory(std::shared_ptr<AudioPlayerFactory> audio = nullptr);

// Over the program's store and takes folder. With `liveTranscriber`, every take with a microphone
// gets live captions; with `overlays`, the take shows the camera bubble and takes the live drawing.
std::unique_ptr<DesktopRecordingCoordinator> makeDesktopRecordingCoordinator(
    UserDefaults& defaults, const PrivateFolders& folders, LiveTranscriberFactory liveTranscriber = {},
    overlays::RecordingOverlaySet* overlays = nullptr);

// Points the shell's window choice and its control-bar preview and meter at the coordinator, which
// must outlive the application; with `overlays` (which must outlive both) also the countdown, the
// camera bubble, the window picker, the area selector and the drawing panel, whose clock stands
// still while the take is paused.
void attachDesktopRecording(ApplicationSetup& setup, DesktopRecordingCoordinator& coordinator,
                            overlays::RecordingOverlaySet* overlays = nullptr);
// The overlay part of the above alone, for a coordinator over other capture seams.
void attachOverlayHooks(ApplicationSetup& setup, DesktopRecordingCoordinator& coordinator,
                        overlays::RecordingOverlaySet& overlays);

}  // namespace zelvo
