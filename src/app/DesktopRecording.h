#pragma once
// The recording engine the program runs with: the desktop coordinator over the X display, the
// sound server and the video devices, and its hooks into the shell. Thread: main thread.

#include <memory>

#include "app/ZelvoApplication.h"
#include "recording/DesktopRecordingCoordinator.h"

namespace zelvo {

std::unique_ptr<DesktopRecordingCoordinator> makeDesktopRecordingCoordinator();

// Points the shell's window choice and its control-bar preview and meter at the coordinator, which
// must outlive the application.
void attachDesktopRecording(ApplicationSetup& setup, DesktopRecordingCoordinator& coordinator);

}  // namespace zelvo
