#pragma once
// The values of one layer's render record that the export works out itself (the compositor's mask
// and the source track's transform and size are added where the record is filled).

#include "export/ExportSnapshot.h"
#include "platform/core/Geometry.h"

#include <utility>
#include <vector>

namespace zelvo {

struct LayerRecordValues {
    bool isScreen = true;
    double contentPadding = 0;
    double contentCornerRadius = 0;
    Size renderSize;  // the even render size the compositor fills
    double cornerRadiusReferenceHeight = 1080;
    Size maskSize;  // the layer's box with content and layer padding taken off
    std::vector<std::pair<double, double>> hiddenRanges;  // closed, timeline seconds, track order
};

bool isScreenSource(const CapturedSource& source);

// One range per disabled clip of the layer (duration above 0) on its timeline track; unsorted, unmerged.
std::vector<std::pair<double, double>> hiddenRanges(const Track* layerTrack, const Uuid& layerID);

LayerRecordValues layerRecordValues(const VideoLayer& layer, const Track* layerTrack,
                                    const ExportSnapshot& snapshot, const Size& renderSize);

}  // namespace zelvo
