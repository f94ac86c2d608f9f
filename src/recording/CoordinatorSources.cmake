set(ZELVO_RECORDING_COORDINATOR_SOURCES
  CursorTracker.cpp
  DesktopRecordingCoordinator.cpp
  DesktopRecordingCoordinatorStart.cpp
  DesktopRecordingCoordinatorStop.cpp
  ImportedMovieErrors.cpp
  InstantCompositionBuilder.cpp
  KeyTracker.cpp
  LiveCompositor.cpp
  RecordingCoordinator.cpp
  RecordingChecks.cpp
  RecordingSettings.cpp
  RecordingTimer.cpp
  RecordingTypes.cpp
  TakeRecord.cpp)
set(ZELVO_RECORDING_COORDINATOR_DEPS Qt6::Concurrent)
