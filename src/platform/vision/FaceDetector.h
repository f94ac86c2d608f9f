#pragma once
// Face detection for the beauty filter: the largest face of a picture with its eyes, found by
// OpenCV's Haar cascades (opencv-data) on a downscaled grey copy. One detector may be shared;
// detect() serialises its own use of the cascades. Any thread.

#include "platform/core/Geometry.h"
#include "platform/media/PixelBuffer.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelvo {

struct DetectedFace {
    Rect bounds;             // pixels of the picture, top-left origin
    std::vector<Rect> eyes;  // within the picture, left to right; may be empty
};

class FaceDetector {
public:
    virtual ~FaceDetector() = default;
    virtual std::optional<DetectedFace> detect(const PixelBuffer& picture) = 0;

    // The cascades of opencv-data; a detector that finds nothing when they cannot be loaded.
    static std::shared_ptr<FaceDetector> createCascade();
};

}  // namespace zelvo
