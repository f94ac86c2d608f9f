# Opening, probing, compositions, readers and generators.
list(APPEND ZELVO_MEDIA_SOURCES
  Asset.cpp
  AudioFileReader.cpp
  AudioMix.cpp
  AudioMixReader.cpp
  AudioTrackDecoder.cpp
  Composition.cpp
  FFmpegHandles.cpp
  FrameConverter.cpp
  FramePool.cpp
  ImageGenerator.cpp
  MediaError.cpp
  MediaInput.cpp
  OutsideFile.cpp
  VideoCompositionReader.cpp
  VideoTrackDecoder.cpp)
# libyuv turns 8-bit 4:2:0, 4:2:2 and 4:4:4 pictures into BGRA about ten times faster than swscale's
# accurate path, with the same bilinear chroma; it has no pkg-config file.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(zelvo_libyuv INTERFACE)
target_include_directories(zelvo_libyuv SYSTEM INTERFACE ${LIBYUV_INCLUDE_DIR})
target_link_libraries(zelvo_libyuv INTERFACE ${LIBYUV_LIBRARY})
list(APPEND ZELVO_MEDIA_PRIVATE_DEPS zelvo_libyuv)

list(APPEND ZELVO_MEDIA_TEST_SOURCES
  tests/AssetTests.cpp
  tests/AudioFileReaderTests.cpp
  tests/AudioMixReaderTests.cpp
  tests/CompositionTests.cpp
  tests/FrameConverterTests.cpp
  tests/FramePoolTests.cpp
  tests/MappedMemoryTests.cpp
  tests/ImageGeneratorTests.cpp
  tests/OutsideFileTests.cpp
  tests/VideoCompositionReaderTests.cpp)

# The probe and first decode of outside media under a fuzzer (a replay of the seeds without clang).
zelvo_fuzzer(zelvo_media_probe_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/AssetProbeFuzzer.cpp
  DEPS zelvo_platform_media PkgConfig::FFMPEG
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/probe-corpus)
