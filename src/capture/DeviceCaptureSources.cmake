# Microphones, cameras, capture devices and the offline audio tools.
find_package(QCoro6 REQUIRED COMPONENTS Core)

set(ZELVO_CAPTURE_DEVICE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AudioProcessingService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioProcessingStages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoDeviceRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoDeviceWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WaveformExtractor.cpp)
set(ZELVO_CAPTURE_DEVICE_PUBLIC_DEPS
  zelvo_platform_core zelvo_platform_media zelvo_platform_capture zelvo_model Qt6::Core Qt6::Concurrent
  QCoro6::Core)
set(ZELVO_CAPTURE_DEVICE_PRIVATE_DEPS PkgConfig::FFMPEG)
