#include "export/LayerRecordValues.h"

namespace zelvo {

LayerRecordValues layerRecordValues(const VideoLayer& layer, const Track* layerTrack,
                                    const ExportSnapshot& snapshot, const Size& renderSize) {
    return layerRecordValues(layer, layerTrack, snapshot.background, snapshot.editorCanvasHeight, renderSize);
}

}  // namespace zelvo
