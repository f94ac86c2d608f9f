# The screen side of capture: the pause flag, the frame gate, the sound cuts and the held last
# picture every writer shares, the screen and system-audio writers, the screen capture service and
# the recording session record.
find_package(QCoro6 REQUIRED COMPONENTS Core)
set(ZELVO_CAPTURE_SCREEN_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/AtomicPauseFlag.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DeviceMovie.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FrameBackpressure.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MicrophoneBuffers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RecordingSession.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ScreenCaptureService.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ScreenCaptureService.h
  ${CMAKE_CURRENT_SOURCE_DIR}/ScreenOutputHandler.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ScreenStreamWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SystemAudioWriter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WindowInfo.cpp)
set(ZELVO_CAPTURE_SCREEN_PUBLIC_DEPS
  zelvo_platform_core zelvo_platform_media zelvo_platform_capture zelvo_model Qt6::Core Qt6::Gui Qt6::Concurrent QCoro6::Core)
set(ZELVO_CAPTURE_SCREEN_PRIVATE_DEPS)
