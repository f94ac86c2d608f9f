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
  LABEL integration
  LOCK desktop)
if(TARGET zelvo_capture_screen_recording_tests)
  target_include_directories(zelvo_capture_screen_recording_tests PRIVATE
    ${ZELVO_SOURCE_ROOT}/platform/capture/tests)
endif()

# The screen service on the Wayland backend, in the headless session of scripts/test.d/wayland.sh.
zelvo_test(zelvo_capture_screen_wayland_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenRecordingWaylandTests.cpp
    ${ZELVO_SOURCE_ROOT}/platform/media/tests/DecodedMedia.cpp
  DEPS zelvo_capture PkgConfig::FFMPEG
  LABEL integration
  LOCK wayland)
if(TARGET zelvo_capture_screen_wayland_tests)
  target_include_directories(zelvo_capture_screen_wayland_tests PRIVATE
    ${ZELVO_SOURCE_ROOT}/platform/capture/tests)
  target_compile_definitions(zelvo_capture_screen_wayland_tests PRIVATE
    ZELVO_WAYLAND_SQUARE="$<TARGET_FILE:wayland-square>")
  add_dependencies(zelvo_capture_screen_wayland_tests wayland-square)
endif()
