# Coding rules, layers, events and the timeline. Paths relative to src/model.
list(APPEND ZELVO_MODEL_SOURCES
  Coding.cpp
  JsonWriter.cpp
  JsonStreamReader.cpp
  CodableColor.cpp
  MaskShape.cpp
  CameraShapeOptions.cpp
  VideoEffect.cpp
  ShadowSettings.cpp
  ChromaKeySettings.cpp
  ColorCorrection.cpp
  LayerAnimation.cpp
  CapturedSource.cpp
  VideoLayer.cpp
  LayerEdits.cpp
  CameraPlacement.cpp
  CameraChanges.cpp
  LayerLook.cpp
  CursorEvent.cpp
  DrawingStroke.cpp
  TouchGesture.cpp
  KeyNames.cpp
  Timeline.cpp)
list(APPEND ZELVO_MODEL_TEST_SOURCES
  tests/CodingTests.cpp
  tests/MaskShapeTests.cpp
  tests/CameraShapeOptionsTests.cpp
  tests/LayerDressingTests.cpp
  tests/VideoLayerTests.cpp
  tests/LayerEditsTests.cpp
  tests/CameraPlacementTests.cpp
  tests/CameraChangesTests.cpp
  tests/CursorEventTests.cpp
  tests/TimelineTests.cpp
  tests/TouchGestureTests.cpp
  tests/KeyNamesTests.cpp)

# The readers of project JSON under a fuzzer (a replay of the seeds without clang).
zelvo_fuzzer(zelvo_model_project_json_fuzzer
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ProjectJsonFuzzer.cpp
  DEPS zelvo_model
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
