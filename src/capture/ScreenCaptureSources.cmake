# The screen side of capture: the pause flag and frame gate every writer shares, the recorded-source
# records, the screen and system-audio writers and the screen capture service.
set(ZELVO_CAPTURE_SCREEN_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/AtomicPauseFlag.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FrameBackpressure.cpp)
set(ZELVO_CAPTURE_SCREEN_PUBLIC_DEPS zelvo_platform_core zelvo_platform_media zelvo_platform_capture Qt6::Core)
set(ZELVO_CAPTURE_SCREEN_PRIVATE_DEPS)
