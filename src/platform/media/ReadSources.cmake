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
  tests/FixtureMedia.cpp
  tests/ImageGeneratorTests.cpp
  tests/OutsideFileTests.cpp
  tests/VideoCompositionReaderTests.cpp)
