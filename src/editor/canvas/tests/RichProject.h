#pragma once
// A project that uses nearly everything a frame can show, for comparing the canvas with the export
// and for opening by hand: every mask shape, each border style, view keyframes that move, size, fade,
// reshape and hide layers, a hidden layer, a layer whose clip ends early, speed changes, an animated
// gradient, logo, captions, cursor with clicks, touch, drawing, keys, an opening slide and a closing
// clip. Its movies (solid colours that change each frame, 30 fps) are written beside it.

#include "model/ProjectDocument.h"

#include <filesystem>
#include <vector>

namespace zelvo::testing {

struct RichProject {
    ProjectDocument document;
    std::filesystem::path openingMovie;  // for the opening slide's "Video" mode
    // The view keyframes' times, in order: each one's transition runs from the one before.
    std::vector<double> keyframeTimes;
    double clipEnd = 0;  // where the device layer's only clip ends
};

inline constexpr double kRichProjectLength = 6.0;

// Writes the movies into `folder` (which must exist) and returns the project that plays them. The
// opening slide is a text title; its settings hold a frame, an image and a movie for the other modes.
// Drawn at 1280 x 720.
RichProject richProject(const std::filesystem::path& folder);

// The project written as the package `package` (…/Rich.orvana), its layers' movies copied in; the
// opening and closing movies stay beside it in "<name> media".
RichProject writeRichProjectPackage(const std::filesystem::path& package);

}  // namespace zelvo::testing
