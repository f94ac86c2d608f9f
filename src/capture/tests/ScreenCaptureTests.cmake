# Tests of the screen side.
zelvo_test(zelvo_capture_screen_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PauseAndBackpressureTests.cpp
  DEPS zelvo_capture zelvo_platform_core_testing)
