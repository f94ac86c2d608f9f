#pragma once
// The frame of one render: frame duration, even render size and the movie's length.

#include "model/ExportSettings.h"
#include "platform/core/Geometry.h"
#include "platform/core/MediaTime.h"

#include <optional>
#include <vector>

namespace zelvo {

// The exact duration of one frame: 1/60 for 60, 1001/30000 for 29.97, 2/25 for 12.5. Throws the
// export's invalidFrameRate error for a rate that is not finite or lies outside 1 to 240.
MediaTime frameDuration(double frameRate);

// Each side rounded down to an even number of pixels; this one size serves the compositor, the
// layer records, the closing clip and the encoder. Throws invalidResolution below 2 x 2.
Size renderSize(const VideoResolution& resolution);

// The timeline's duration, or when it is not positive, the longest of the probed source durations
// (absent: the file could not be read). Not finite or not positive when nothing gives a length.
double exportLength(double timelineDuration, const std::vector<std::optional<double>>& probedDurations);

// The export length on the 1/600 s grid.
MediaTime totalDuration(double exportLength);

}  // namespace zelvo
