# Tests of microphones, cameras, devices and audio processing.
set(ZELVO_CAPTURE_MEDIA_FIXTURES
  ${PROJECT_SOURCE_DIR}/src/platform/media/tests/FixtureMedia.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/media/tests/DecodedMedia.cpp)

zelvo_test(zelvo_capture_audio_processing_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioProcessingTests.cpp
    ${ZELVO_CAPTURE_MEDIA_FIXTURES}
  DEPS zelvo_capture zelvo_platform_core_testing PkgConfig::FFMPEG)
if(TARGET zelvo_capture_audio_processing_tests)
  target_include_directories(zelvo_capture_audio_processing_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/src/platform/media/tests ${CMAKE_CURRENT_LIST_DIR})
endif()

zelvo_test(zelvo_capture_device_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CameraAndDeviceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MicrophoneTests.cpp
    ${ZELVO_CAPTURE_MEDIA_FIXTURES}
  DEPS zelvo_capture zelvo_platform_capture_testing zelvo_platform_core_testing PkgConfig::FFMPEG)
if(TARGET zelvo_capture_device_tests)
  target_include_directories(zelvo_capture_device_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/src/platform/media/tests ${CMAKE_CURRENT_LIST_DIR})
endif()

zelvo_test(zelvo_capture_device_integration_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioFixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MicrophonePulseTests.cpp
    ${ZELVO_CAPTURE_MEDIA_FIXTURES}
  DEPS zelvo_capture zelvo_platform_core_testing PkgConfig::FFMPEG
  LABEL integration)
if(TARGET zelvo_capture_device_integration_tests)
  target_include_directories(zelvo_capture_device_integration_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/src/platform/media/tests ${CMAKE_CURRENT_LIST_DIR})
endif()
