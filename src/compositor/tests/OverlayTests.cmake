# Tests of the overlay and animated-background drawing.
zelvo_test(zelvo_compositor_overlay_tests
  SOURCES
    AnimatedGradientTests.cpp
    CameraBubbleTests.cpp
    DrawingOverlayTests.cpp
    TouchOverlayTests.cpp
  DEPS zelvo_compositor Qt6::Gui)
