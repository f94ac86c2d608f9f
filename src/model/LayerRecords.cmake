# Coding rules, layers, events and the timeline. Paths relative to src/model.
list(APPEND ZELVO_MODEL_SOURCES
  Coding.cpp
  CodableColor.cpp)
list(APPEND ZELVO_MODEL_TEST_SOURCES
  tests/CodingTests.cpp)
