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
list(APPEND ZELVO_MEDIA_TEST_SOURCES
  tests/AssetTests.cpp
  tests/AudioFileReaderTests.cpp
  tests/AudioMixReaderTests.cpp
  tests/CompositionTests.cpp
  tests/FramePoolTests.cpp
  tests/ImageGeneratorTests.cpp
  tests/OutsideFileTests.cpp
  tests/VideoCompositionReaderTests.cpp)

# The probe and first decode of outside media under a fuzzer (a replay of the seeds without clang).
zelvo_fuzzer(zelvo_media_probe_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/AssetProbeFuzzer.cpp
  DEPS zelvo_platform_media PkgConfig::FFMPEG
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/probe-corpus)
