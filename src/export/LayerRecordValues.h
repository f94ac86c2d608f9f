#pragma once
// A layer's record values as the export works them out: the render model's own, at the snapshot's
// canvas height.

#include "compositor/RenderModel.h"
#include "export/ExportSnapshot.h"

namespace zelvo {

LayerRecordValues layerRecordValues(const VideoLayer& layer, const Track* layerTrack,
                                    const ExportSnapshot& snapshot, const Size& renderSize);

}  // namespace zelvo
