#pragma once
// Single pictures of a movie's first video track at requested times, within a tolerance, optionally
// turned upright and scaled down to a maximum size. Requests in time order decode sequentially.
// Owned by one thread; cancelAllImageGeneration() may be called from any thread.

#include "platform/core/MediaTime.h"
#include "platform/media/Asset.h"
#include "platform/media/PixelBuffer.h"

#include <atomic>
#include <memory>

namespace zelvo {

struct ImageGeneratorOptions {
    bool appliesPreferredTrackTransform = false;
    MediaTime requestedTimeToleranceBefore = MediaTime::zero();
    MediaTime requestedTimeToleranceAfter = MediaTime::zero();
    // Pictures larger than this are scaled down keeping their aspect ratio; 0 puts no limit on a side.
    int maximumWidth = 0;
    int maximumHeight = 0;
};

struct GeneratedImage {
    PixelBufferRef pixels;
    MediaTime actualTime;  // the stamp of the picture returned
};

class ImageGenerator {
public:
    // Throws zelvo::Error when the asset has no video track.
    explicit ImageGenerator(AssetRef asset, ImageGeneratorOptions options = {});
    ~ImageGenerator();
    ImageGenerator(const ImageGenerator&) = delete;
    ImageGenerator& operator=(const ImageGenerator&) = delete;

    // The picture shown at `requestedTime`, or one within the tolerance of it. Throws zelvo::Error
    // (a damaged file, or Cancelled after cancelAllImageGeneration()).
    GeneratedImage copyImage(const MediaTime& requestedTime);
    void cancelAllImageGeneration() { cancelled_ = true; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace zelvo
