set(ZELVO_RECORDING_COORDINATOR_TESTS
  CoordinatorFlowTests.cpp
  CoordinatorHarness.cpp
  CursorTrackerTests.cpp
  InstantCompositionTests.cpp
  KeyTrackerTests.cpp
  RecordingChecksTests.cpp
  RecordingSettingsTests.cpp
  RecordingTimerTests.cpp
  RecordingTypesTests.cpp
  TakeRecordTests.cpp)
set(ZELVO_RECORDING_X11_TESTS
  RecordingInputX11Tests.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/media/tests/DecodedMedia.cpp)
set(ZELVO_RECORDING_COORDINATOR_TEST_DEPS zelvo_platform_capture_testing zelvo_stall_watchdog)
