set(ZELVO_RECORDING_COORDINATOR_SOURCES
  CursorTracker.cpp
  KeyTracker.cpp
  RecordingCoordinator.cpp
  RecordingChecks.cpp
  RecordingSettings.cpp
  RecordingTimer.cpp
  RecordingTypes.cpp)
