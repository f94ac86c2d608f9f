# Movie and GIF writers.
list(APPEND ZELVO_MEDIA_SOURCES
  BgraToYuv420.cpp
  GifWriter.cpp
  MovieWriter.cpp
  PartialFile.cpp
  WriterError.cpp)
list(APPEND ZELVO_MEDIA_TEST_SOURCES
  tests/BgraToYuv420Tests.cpp
  tests/GifWriterTests.cpp
  tests/MovieWriterTests.cpp)

pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
list(APPEND ZELVO_MEDIA_PRIVATE_DEPS PkgConfig::IMAGEQUANT)

# The GIF writer runs libimagequant on its own threads and keeps its OpenMP teams to one thread there.
find_package(OpenMP REQUIRED COMPONENTS CXX)
list(APPEND ZELVO_MEDIA_PRIVATE_DEPS OpenMP::OpenMP_CXX)
