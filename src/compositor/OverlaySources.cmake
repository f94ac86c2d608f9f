set(ZELVO_COMPOSITOR_OVERLAY_SOURCES
  AnimatedGradientRenderer.cpp
  CameraBubbleRenderer.cpp
  DrawingOverlayRenderer.cpp
  ImagePalette.cpp
  TouchOverlayRenderer.cpp)
