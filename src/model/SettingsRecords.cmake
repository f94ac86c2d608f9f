# Export, view keyframes, cursor, captions, background, brand, opening slide and small settings.
# Paths relative to src/model.
list(APPEND ZELVO_MODEL_SOURCES
  ExportSettings.cpp
  LogoOverlay.cpp
  VideoContentKind.cpp)
list(APPEND ZELVO_MODEL_TEST_SOURCES
  tests/ExportSettingsTests.cpp
  tests/LogoOverlayTests.cpp
  tests/VideoContentKindTests.cpp)
