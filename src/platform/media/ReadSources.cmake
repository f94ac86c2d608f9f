# Opening, probing, compositions, readers and generators.
list(APPEND ZELVO_MEDIA_SOURCES
  FFmpegHandles.cpp
  MediaError.cpp
  MediaInput.cpp
  OutsideFile.cpp)
list(APPEND ZELVO_MEDIA_TEST_SOURCES
  tests/FixtureMedia.cpp
  tests/OutsideFileTests.cpp)
