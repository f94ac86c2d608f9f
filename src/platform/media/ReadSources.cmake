# Opening, probing, compositions, readers and generators.
list(APPEND ZELVO_MEDIA_SOURCES
  Asset.cpp
  AudioMix.cpp
  AudioMixReader.cpp
  AudioTrackDecoder.cpp
  Composition.cpp
  FFmpegHandles.cpp
  FrameConverter.cpp
  MediaError.cpp
  MediaInput.cpp
  OutsideFile.cpp
  VideoCompositionReader.cpp
  VideoTrackDecoder.cpp)
list(APPEND ZELVO_MEDIA_TEST_SOURCES
  tests/AssetTests.cpp
  tests/AudioMixReaderTests.cpp
  tests/CompositionTests.cpp
  tests/FixtureMedia.cpp
  tests/OutsideFileTests.cpp
  tests/VideoCompositionReaderTests.cpp)
