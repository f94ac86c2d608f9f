#pragma once
// A project with known values for the panels' tests: what each layer, track and setting holds is
// written out here, so a test can check a control against it. Plain values, usable on any thread.

#include <filesystem>

#include "model/ProjectDocument.h"

namespace zelvo::testing {

struct KnownDocument {
    static constexpr double kDuration = 3600;  // an hour
    static constexpr double kPlayhead = 754;   // 12:34
    // The layers in drawing order, bottom first.
    enum Layer { screen, camera, window, region, importedVideo, secondScreen, layerCount };
};

// Six layers: "Display 1" (the whole frame, a shadow), "Camera" (a circle at the bottom right, a
// border), "Browser" (a window), "Selection" (a region), "Intro" (an imported movie, hidden) and
// "Display 2" (small at the top left, half opaque); their movie files are named after them in `media`
// (the files are not written). Tracks for the screen, the camera, the voice (media/voice.m4a) and
// music (media/music.m4a) in clips over the hour; a cursor move every second and a left click every
// minute; a gradient background with 8 % padding and 14 pt corners; the cursor at 1.5 times its size,
// hidden after 2 s without moving, with click zoom.
ProjectDocument knownDocument(const std::filesystem::path& media);

}  // namespace zelvo::testing
