find_package(QCoro6 REQUIRED COMPONENTS Core)

set(ZELVO_RECORDING_ASSEMBLY_SOURCES
  InstantMovieFinish.cpp
  SessionAssembly.cpp)
set(ZELVO_RECORDING_ASSEMBLY_DEPS Qt6::Concurrent QCoro6::Core PkgConfig::FFMPEG)
