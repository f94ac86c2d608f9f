#pragma once
// The picture an Instant take composites live: the screen filling the content area over the preferred
// background, and the camera in its stored corner with the stored shape, built from the stored
// Instant preferences. Plain values and pure functions, usable on any thread.

#include "model/BackgroundSettings.h"
#include "model/MaskShape.h"
#include "platform/core/Geometry.h"
#include "platform/media/MovieWriter.h"
#include "recording/LiveCompositor.h"

#include <optional>
#include <utility>
#include <vector>

namespace zelvo {

// What the editor's preferences say about an Instant take's look, read when the take starts.
struct InstantPreferences {
    BackgroundSettings background;
    bool containerShadow = true;
    std::optional<std::pair<Point, Size>> cameraLayout;  // position and size, fractions of the frame
    MaskShape cameraMask;
    std::optional<double> cameraCornerRadius;  // already a fraction; none when never stored
    double cameraPadding = -1;                 // negative when never stored
    bool cameraShadow = true;
    std::vector<MetadataItem> metadata;  // the user's content kind, written into the movie
};

inline constexpr int kInstantRenderHeight = 1080;
inline constexpr int kInstantFrameRate = 60;

// The width of the 1080-line movie for a source of `nativeSize`, rounded and made even; 1920 for a
// source without height.
int instantRenderWidth(Size nativeSize);
// The camera's width-to-height ratio in pixels for its mask.
double cameraShapeFactor(const MaskShape& mask);

InstantComposition buildInstantComposition(const InstantPreferences& preferences, Size primaryNativeSize,
                                           bool withCamera);

}  // namespace zelvo
