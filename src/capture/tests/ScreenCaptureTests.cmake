# Tests of the screen side.
zelvo_test(zelvo_capture_screen_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/PauseAndBackpressureTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RecordingSessionTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenCaptureServiceTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenWritersTests.cpp
    ${ZELVO_SOURCE_ROOT}/platform/media/tests/DecodedMedia.cpp
  DEPS zelvo_capture zelvo_platform_core_testing zelvo_platform_capture_testing PkgConfig::FFMPEG)

zelvo_test(zelvo_capture_screen_recording_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenRecordingTests.cpp
    ${ZELVO_SOURCE_ROOT}/platform/capture/tests/X11TestWindows.cpp
    ${ZELVO_SOURCE_ROOT}/platform/media/tests/DecodedMedia.cpp
  DEPS zelvo_capture PkgConfig::FFMPEG PkgConfig::XCB PkgConfig::PULSE_SIMPLE PkgConfig::PULSE
  LABEL integration)
if(TARGET zelvo_capture_screen_recording_tests)
  target_include_directories(zelvo_capture_screen_recording_tests PRIVATE
    ${ZELVO_SOURCE_ROOT}/platform/capture/tests)
endif()
