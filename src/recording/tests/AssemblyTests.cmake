set(ZELVO_RECORDING_ASSEMBLY_TESTS
  InstantMovieFinishTests.cpp
  SessionAssemblyTests.cpp)
set(ZELVO_RECORDING_ASSEMBLY_TEST_DEPS)
