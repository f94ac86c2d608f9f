# Export, view keyframes, cursor, captions, background, brand, opening slide and small settings.
# Paths relative to src/model.
list(APPEND ZELVO_MODEL_SOURCES
  AnimationSettings.cpp
  AudioPanelSettings.cpp
  BackgroundSettings.cpp
  CanvasPreset.cpp
  CloserSettings.cpp
  CursorSet.cpp
  CursorSettings.cpp
  CursorSetEditing.cpp
  DiagnosticsLog.cpp
  ExportSettings.cpp
  KeyboardOverlaySettings.cpp
  Layout.cpp
  StandardLayout.cpp
  LogoOverlay.cpp
  TextPreset.cpp
  TouchVisualizationSettings.cpp
  ThumbnailSettings.cpp
  TranscriptionSegment.cpp
  TranscriptionStyle.cpp
  VideoContentKind.cpp
  ViewKeyframe.cpp)
list(APPEND ZELVO_MODEL_TEST_SOURCES
  tests/AnimationSettingsTests.cpp
  tests/AudioPanelSettingsTests.cpp
  tests/BackgroundSettingsTests.cpp
  tests/CanvasPresetTests.cpp
  tests/CloserSettingsTests.cpp
  tests/CursorSetTests.cpp
  tests/CursorSettingsTests.cpp
  tests/CursorSetEditingTests.cpp
  tests/DecoderKindTests.cpp
  tests/DiagnosticsLogTests.cpp
  tests/ExportSettingsTests.cpp
  tests/KeyboardOverlaySettingsTests.cpp
  tests/LayoutTests.cpp
  tests/LogoOverlayTests.cpp
  tests/SettingsFixtureTests.cpp
  tests/StandardLayoutTests.cpp
  tests/ThumbnailSettingsTests.cpp
  tests/TranscriptionSegmentTests.cpp
  tests/VideoContentKindTests.cpp
  tests/ViewKeyframeTests.cpp)
