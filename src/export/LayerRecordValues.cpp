#include "export/LayerRecordValues.h"

#include <algorithm>

namespace zelvo {

bool isScreenSource(const CapturedSource& source) { return !source.isCamera(); }

std::vector<std::pair<double, double>> hiddenRanges(const Track* layerTrack, const Uuid& layerID) {
    std::vector<std::pair<double, double>> ranges;
    if (!layerTrack) return ranges;
    for (const Clip& clip : layerTrack->clips) {
        if (clip.layerID != layerID || !clip.isDisabled || !(clip.duration > 0)) continue;
        ranges.emplace_back(clip.startTime, std::max(clip.startTime, clip.startTime + clip.duration));
    }
    return ranges;
}

LayerRecordValues layerRecordValues(const VideoLayer& layer, const Track* layerTrack,
                                    const ExportSnapshot& snapshot, const Size& renderSize) {
    LayerRecordValues values;
    values.isScreen = isScreenSource(layer.source);
    if (values.isScreen) {
        values.contentPadding = snapshot.background.contentPadding;
        values.contentCornerRadius = snapshot.background.contentCornerRadius;
    }
    values.renderSize = renderSize;
    values.cornerRadiusReferenceHeight = snapshot.editorCanvasHeight;
    const double factor = (1 - 2 * values.contentPadding) * (1 - 2 * layer.padding);
    values.maskSize = {layer.size.width * renderSize.width * factor,
                       layer.size.height * renderSize.height * factor};
    values.hiddenRanges = hiddenRanges(layerTrack, layer.id);
    return values;
}

}  // namespace zelvo
