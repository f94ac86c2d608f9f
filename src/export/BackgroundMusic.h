#pragma once
// The background music's trim window and its copies laid end to end under the whole export.

#include "compositor/ClipPlacement.h"

#include <optional>
#include <vector>

namespace zelvo {

struct MusicWindow {
    double start = 0;
    double end = 0;
    double length() const { return end - start; }
};

// The trim window inside a file of `fileDuration` seconds; a trim end of 0 or less means the file's
// end. None when less than one tick of 1/600 s is left, so the fill always advances.
std::optional<MusicWindow> musicWindow(double trimStart, double trimEnd, double fileDuration);

// Copies of the window from 0, abutting, the last one cut to end exactly at `totalDuration`.
std::vector<ClipInsertion> musicFill(const MusicWindow& window, const MediaTime& totalDuration);

}  // namespace zelvo
