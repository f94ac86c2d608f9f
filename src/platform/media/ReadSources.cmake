# Opening, probing, compositions, readers and generators.
list(APPEND ZELVO_MEDIA_SOURCES
  Asset.cpp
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
  tests/CompositionTests.cpp
  tests/FixtureMedia.cpp
  tests/OutsideFileTests.cpp
  tests/VideoCompositionReaderTests.cpp)
